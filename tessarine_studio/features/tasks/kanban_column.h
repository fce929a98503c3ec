#pragma once
// One status column of the task board: its header with the count, the cards, the empty state,
// and the drop target for the studio's task drags.

#include "features/tasks/task_board_model.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMimeData;
class QScrollArea;
class QStackedWidget;

namespace tessarine_studio {

class TaskCardList;

class KanbanColumn : public QFrame {
public:
    KanbanColumn(const TaskColumnDef& def, QWidget* parent = nullptr);

    const TaskColumnDef& definition() const { return def_; }
    // The column's tasks out of the whole list (exact status), and the whole list for drops.
    void setTasks(std::shared_ptr<const std::vector<tessarine_client::Task>> all);
    TaskCardList* cards() const { return cards_; }
    int count() const;
    QLabel* countBadge() const { return badge_; }
    bool showsEmptyState() const;

    // Runs with the dropped task; the column has already refused its own tasks.
    void onDrop(std::function<void(const tessarine_client::Task&)> dropped) { dropped_ = std::move(dropped); }

    // The task a drag carries if this column takes it: a drag of this studio, of a task on the
    // board, whose status is not this column's.
    const tessarine_client::Task* acceptedTask(const QMimeData* mime, bool fromThisStudio) const;
    // Takes a drop: true when the column accepted it (the status change follows on the next turn).
    bool takeDrop(const QMimeData* mime, bool fromThisStudio);
    bool isHighlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHighlighted(bool on);

    TaskColumnDef def_;
    std::shared_ptr<const std::vector<tessarine_client::Task>> all_;  // shared by the three columns
    TaskCardList* cards_;
    QLabel* badge_;
    QStackedWidget* body_;
    QScrollArea* scroll_;
    bool highlighted_ = false;
    std::function<void(const tessarine_client::Task&)> dropped_;
};

}  // namespace tessarine_studio
