#pragma once

// The beats panel: one card per scene in four status columns, with filters. It derives the
// beats from the script it is given and hands every edit to its host.

#include "features/screenplay/screenplay_studio_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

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
    void rebuild();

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
    std::map<ScreenplayBeatStatus, QStringList> columns_;
    std::map<QString, QWidget*> cards_;
};

}  // namespace tessarine_studio
