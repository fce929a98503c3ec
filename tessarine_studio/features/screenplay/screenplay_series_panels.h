#pragma once

// The two series panels of a screenplay tab: the season board (one card per episode of the open
// episode's season) and the series bible (the project's reusable facts, with a form to add one).

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tessarine_studio {

class SeasonBoard : public QWidget {
    Q_OBJECT
public:
    explicit SeasonBoard(QWidget* parent = nullptr);
    std::function<void(const tessarine_client::ScreenplayEpisode&)> onOpen;

    void setEpisodes(const tessarine_client::RecordList<tessarine_client::ScreenplayEpisode>& episodes,
                     const std::optional<tessarine_client::UuidValue>& openEpisodeId);

    static QColor statusColor(const std::string& status);
    // Cards by episode id (codes may repeat within a season).
    QWidget* card(const tessarine_client::UuidValue& episodeId) const;
    int cardCount() const { return static_cast<int>(cards_.size()); }
    bool showsEmptyText() const;

private:
    QVBoxLayout* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* scroll_ = nullptr;
    std::map<std::string, QWidget*> cards_;
};

class SeriesBiblePanel : public QWidget {
    Q_OBJECT
public:
    static const QStringList& kinds();  // "character", "location", "rule", "arc", "continuity"

    // The write: kind, trimmed name, trimmed body.
    using Upsert = std::function<QCoro::Task<void>(QString kind, QString name, QString body)>;
    explicit SeriesBiblePanel(Upsert upsert, QWidget* parent = nullptr);

    void setEntries(const tessarine_client::RecordList<tessarine_client::ScreenplayBibleEntry>& entries);
    // "Add to bible".
    void add();

    QComboBox* kindBox() const { return kind_; }
    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* bodyField() const { return body_; }
    QPushButton* addButton() const { return add_; }
    QString errorText() const;
    bool busy() const { return busy_; }
    QWidget* card(const tessarine_client::UuidValue& id) const;

private:
    void setBusy(bool on);

    Upsert upsert_;
    QLabel* error_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QPushButton* add_ = nullptr;
    bool busy_ = false;
    std::map<std::string, QWidget*> cards_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
