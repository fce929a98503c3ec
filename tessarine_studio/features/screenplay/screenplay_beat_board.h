#pragma once

// The beats panel: one card per scene in four status columns, with filters. It derives the
// beats from the script it is given and hands every edit to its host. Cards are kept by the
// scene's element id and only those whose beat changed are touched, so a keystroke in a long
// script costs one card, not two hundred.

#include "features/screenplay/screenplay_studio_model.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ScreenplayBeatCard;

class ScreenplayBeatBoard : public QWidget {
    Q_OBJECT
public:
    explicit ScreenplayBeatBoard(QWidget* parent = nullptr);

    std::function<void(const QString& id)> onSelect;
    std::function<void(const QString& id, ScreenplayBeatStatus status)> onStatusChanged;
    std::function<void(const ScreenplayBeat& beat)> onEditDetails;

    void setDocument(const tessarine_export::ScriptDocument& document, const std::optional<QString>& selectedId);

    // Filters, as the chip and the two menus set them.
    void setUnplannedOnly(bool on);
    void setTagFilter(const std::optional<QString>& tag);
    void setStatusFilter(const std::optional<ScreenplayBeatStatus>& status);
    // The tag menu's entries as it would open now: "All tags", then the script's tags.
    QStringList tagMenuEntries() const;

    QString countText() const;
    // The cards shown in a column, by beat title.
    QStringList columnTitles(ScreenplayBeatStatus status) const;
    QWidget* card(const QString& blockId) const;
    bool showsEmptyText() const;

private:
    struct Column {
        QWidget* box = nullptr;
        QVBoxLayout* layout = nullptr;
        QLabel* count = nullptr;
        std::vector<ScreenplayBeatCard*> cards;  // in the order shown
    };

    void rebuild();
    ScreenplayBeatCard* makeCard(const QString& blockId);

    tessarine_export::ScriptDocument document_;
    std::optional<QString> selectedId_;
    std::optional<ScreenplayBeatStatus> statusFilter_;
    std::optional<QString> tagFilter_;
    bool unplannedOnly_ = false;
    QLabel* count_ = nullptr;
    QToolButton* unplanned_ = nullptr;
    QToolButton* tagMenu_ = nullptr;
    QToolButton* statusMenu_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    std::map<ScreenplayBeatStatus, Column> columnBoxes_;
    std::map<ScreenplayBeatStatus, QStringList> columns_;
    std::map<QString, ScreenplayBeatCard*> cards_;
    ScreenplayBeatPageCounts pageCounts_;
};

}  // namespace tessarine_studio
