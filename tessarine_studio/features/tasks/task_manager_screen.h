#pragma once
// The tasks section: the author's tasks as a kanban board of three status columns. A card
// dragged to another column changes the task's status; a tap opens its details; "New Task"
// opens the new-task dialog. Under 600 pixels the columns sit in tabs, one at a time.

#include "protocol/uuid_value.h"

#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QHBoxLayout;

namespace tessarine_studio {

class KanbanColumn;
class ProviderContainer;
class WidgetBinding;

class TaskManagerScreen : public QWidget {
public:
    TaskManagerScreen(ProviderContainer& container, tessarine_client::UuidValue projectId, QWidget* parent = nullptr);

    const tessarine_client::UuidValue& projectId() const { return projectId_; }
    KanbanColumn* column(int index) const { return columns_[static_cast<std::size_t>(index)]; }
    QPushButton* newTaskButton() const { return newTask_; }
    // What the body shows now: "board", "error" or "loading".
    QString bodyState() const;
    QLabel* errorLabel() const { return error_; }
    bool isNarrow() const { return narrow_; }
    QTabWidget* tabs() const { return tabs_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void arrange();
    void dropOn(int column, const tessarine_client::Task& task);

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    std::array<KanbanColumn*, 3> columns_{};
    QPushButton* newTask_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* board_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* spinner_ = nullptr;
    WidgetBinding* binding_ = nullptr;
    bool narrow_ = false;
    bool arranged_ = false;
};

// The section's content: the screen for the current project, rebuilt when the project changes,
// or "Select a project to manage tasks." while none is loaded.
QWidget* makeTasksSection(ProviderContainer& container, QWidget* parent);

}  // namespace tessarine_studio
