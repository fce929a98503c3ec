#pragma once

// The plot scene editor: a scene card's title, summary, point of view, location, status, type,
// goal, conflict, outcome, word target and notes. It saves nothing itself: it gives the edited
// scene back, or none on Cancel and Delete (the caller deletes after Delete).

#include "core/state/provider_container.h"

#include "protocol/definitions/plot_records.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace tessarine_studio {

class TessarineDialog;

// A search field over the project's world nodes of one kind; only picking a row sets the value.
class WorldNodePicker : public QWidget {
public:
    WorldNodePicker(ProviderContainer& container, tessarine_client::UuidValue projectId,
                    tessarine_client::WorldNodeType type, QString label, std::optional<QString> value,
                    QWidget* parent = nullptr);
    ~WorldNodePicker() override;

    const std::optional<QString>& value() const { return value_; }
    bool isOpen() const { return open_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QLabel* status() const { return status_; }
    QToolButton* clearButton() const { return clear_; }
    // The field tap and the toggle: refresh, then open or close the list.
    void toggle();
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listen();
    void setValue(std::optional<QString> value);

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    tessarine_client::WorldNodeType type_;
    QString kindName_;
    std::optional<QString> value_;
    bool open_ = false;
    QLineEdit* search_;
    QToolButton* clear_;
    QToolButton* toggle_;
    QListWidget* list_;
    QLabel* status_;
    QLabel* chip_;
    QWidget* panel_;
    ProviderSubscription subscription_;
};

class EditSceneDialog {
public:
    static constexpr int kWidth = 560;
    // Resolves to the edited scene on Save; none on Cancel, dismissal or Delete (onDelete then runs
    // after the dialog has closed).
    static QCoro::Task<std::optional<tessarine_client::PlotScene>> show(QWidget* context, ProviderContainer& container,
                                                                        tessarine_client::UuidValue projectId,
                                                                        tessarine_client::PlotScene scene,
                                                                        std::function<void()> onDelete);
    struct Outcome {
        std::optional<tessarine_client::PlotScene> saved;
        bool deleteAsked = false;
    };
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                   const tessarine_client::PlotScene& scene, std::shared_ptr<Outcome> outcome);
};

}  // namespace tessarine_studio
