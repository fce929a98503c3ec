#pragma once
// The cards of one board column, painted by one widget: a column may hold thousands of tasks, so
// cards are rows it measures and paints (only those in view), not widgets of their own. A card
// is dragged at once with the pointer and carries the task's id in the studio's own MIME type.

#include "protocol/date_time.h"
#include "protocol/definitions/task_record.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace tessarine_studio {

// The MIME type of a dragged task: its id as UTF-8 text.
inline constexpr char kTaskMimeType[] = "application/x-tessarine-task-id";
QMimeData* taskMimeData(const tessarine_client::Task& task);
// The task id a drag carries, or none when it is not one of the studio's task drags.
std::optional<QString> taskIdOf(const QMimeData* mime);

// A text's width on a card: estimated from its characters' advances, and shaped only when the
// estimate lies too near the width to tell the lines (both negative while not known).
struct TextWidth {
    static constexpr double kUnknown = -2;  // not estimated yet; -1: cannot be estimated
    double estimate = kUnknown;
    double exact = -1;
};

class TaskCardList : public QWidget {
public:
    explicit TaskCardList(QWidget* parent = nullptr);

    void setTasks(std::vector<tessarine_client::Task> tasks);
    const std::vector<tessarine_client::Task>& tasks() const { return tasks_; }
    // Runs when a card is tapped (pressed and released without dragging).
    void onTapped(std::function<void(const tessarine_client::Task&)> tapped) { tapped_ = std::move(tapped); }
    // The clock that decides overdue due dates (tests fix it).
    void setClock(std::function<tessarine_client::DateTime()> clock) { clock_ = std::move(clock); }

    // Where each card lies, in list order (tests and the e2e drive pointers with it).
    QRect cardRect(int index) const;
    int cardAt(const QPoint& point) const;
    int draggingIndex() const { return dragging_; }
    int hoveredIndex() const { return hovered_; }
    // How many texts were measured for cards so far (each at most once, whatever the width).
    int measuredTexts() const { return measuredTexts_; }

    // The card as the pointer carries it while dragging (280 wide).
    QPixmap dragPixmap(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kGap = 8;
    static constexpr int kDragWidth = 280;
    // The width a card of this width gives its title and description.
    static int textWidth(int cardWidth);
    // The fonts of a card's title and description.
    static const QFont& titleFont();
    static const QFont& descriptionFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Row {
        QString title;  // on one line
        QString plain;  // the description's plain text, on one line
        int height = 0;
        int top = 0;
        // Widths that do not depend on the column's: measured once, when first needed.
        mutable TextWidth titleWidth;
        mutable TextWidth plainWidth;
        mutable std::vector<int> chipWidths;
        mutable bool chipsMeasured = false;
    };
    void relayout(int width);
    int measure(const tessarine_client::Task& task, const Row& row, int width) const;
    void paintCard(QPainter& painter, const tessarine_client::Task& task, const Row& row, const QRect& box,
                   bool hovered, bool faded, const tessarine_client::DateTime& now) const;
    void startDrag(int index, const QPoint& pressPoint);

    std::vector<tessarine_client::Task> tasks_;
    std::vector<Row> rows_;
    int laidOutWidth_ = -1;
    int totalHeight_ = 0;
    int hovered_ = -1;
    int pressed_ = -1;
    int dragging_ = -1;
    QPoint pressPoint_;
    mutable int measuredTexts_ = 0;           // texts shaped to measure cards, for tests
    mutable QHash<QString, int> chipWidths_;  // by icon and label
    std::function<void(const tessarine_client::Task&)> tapped_;
    std::function<tessarine_client::DateTime()> clock_;
};

// Texts of a card's chips, in order: priority, due date, team, assignee.
struct TaskChip {
    QString label;
    QColor color;
    const char* icon = nullptr;
};
std::vector<TaskChip> taskChips(const tessarine_client::Task& task, const tessarine_client::DateTime& now);

}  // namespace tessarine_studio
