/*
 * Shows the tasks of one status and takes in tasks dragged from elsewhere on the board. setTasks()
 * receives the whole list, keeps a share of it and passes the matching tasks to the cards, the
 * badge and the empty state. The drag handlers look the dragged id up in that same list, so drags
 * are refused until setTasks() has run. A drop changes no status here: a copy of the task goes to
 * the callback on a later turn of the event loop, and the column changes when setTasks() is called
 * again.
 */
#include "features/tasks/kanban_column.h"

#include "features/tasks/task_card_list.h"
#include "ui/theme/tessarine_colors.h"

#include "material_icons.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::Task;

namespace column_detail {

// Works on its own copy, so the shared theme colors stay as they are. The alpha, from 0 to 1,
// replaces the old one and is not multiplied with it.
QColor columnAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

QString columnRgba(const QColor& c) {
    return QStringLiteral("columnRgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

}  // namespace column_detail
using namespace column_detail;

KanbanColumn::KanbanColumn(const TaskColumnDef& def, QWidget* parent) : QFrame(parent), def_(def) {
    // Without this Qt delivers no drag or drop events to the column.
    setAcceptDrops(true);
    setObjectName(QStringLiteral("kanbanColumn_%1").arg(QString::fromLatin1(def.status)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 12, 10, 10);
    layout->setSpacing(10);

    // Header: icon in a tinted square, label, count badge.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(tessarine_icons::glyphText(def.icon));
    icon->setFont(tessarine_icons::iconFont(14));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(24, 24);
    icon->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;")
                            .arg(def.accent.name(), columnRgba(columnAlpha(def.accent, 0.12))));
    auto* label = new QLabel(QString::fromLatin1(def.label));
    QFont labelFont = label->font();
    labelFont.setPixelSize(12);
    labelFont.setBold(true);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setFont(labelFont);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(TessarineColors::ink.name()));
    badge_ = new QLabel(QStringLiteral("0"));
    badge_->setObjectName(QStringLiteral("countBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumWidth(24);
    badge_->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:1px 7px;font-weight:600;")
                              .arg(def.accent.name(), columnRgba(columnAlpha(def.accent, 0.12))));
    header->addWidget(icon);
    header->addWidget(label);
    header->addStretch(1);
    header->addWidget(badge_);
    // The header's widgets were made without a parent; attaching the layout makes them children of
    // the column, which then deletes them.
    layout->addLayout(header);

    // The order of the pages matters: the cards are index 0 and the empty state index 1, and
    // setTasks() and showsEmptyState() use those numbers.
    body_ = new QStackedWidget;
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the card list follow the viewport's width, which it has to since there is no horizontal
    // scroll bar.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll_->viewport()->setAutoFillBackground(false);
    cards_ = new TaskCardList;
    // setWidget() switches on the widget's background filling, so the call that switches it off
    // must come after it.
    scroll_->setWidget(cards_);
    // The cards lie on the column's own ground.
    cards_->setAutoFillBackground(false);
    body_->addWidget(scroll_);

    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto* inbox = new QLabel(tessarine_icons::glyphText("inbox"));
    inbox->setFont(tessarine_icons::iconFont(28));
    inbox->setAlignment(Qt::AlignCenter);
    inbox->setStyleSheet(QStringLiteral("color:%1;").arg(columnRgba(columnAlpha(TessarineColors::softInk, 0.35))));
    auto* none = new QLabel(QStringLiteral("No tasks here"));
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(QStringLiteral("color:%1;").arg(columnRgba(columnAlpha(TessarineColors::softInk, 0.6))));
    emptyLayout->addWidget(inbox);
    emptyLayout->addWidget(none);
    // One part of the spare height goes above and two below: with 300 pixels to spare, the text
    // starts 100 down.
    emptyLayout->addStretch(2);
    body_->addWidget(empty);
    layout->addWidget(body_, 1);
}

// The list must not be null, as it is dereferenced at once.
void KanbanColumn::setTasks(std::shared_ptr<const std::vector<Task>> all) {
    all_ = std::move(all);
    std::vector<Task> mine;
    // Copied out of the shared list, so the cards do not depend on how long that list lives.
    for (const auto* t : tasksInColumn(*all_, def_.status)) mine.push_back(*t);
    // The badge and the page are set first, because mine is moved away into the cards afterwards.
    badge_->setText(QString::number(mine.size()));
    body_->setCurrentIndex(mine.empty() ? 1 : 0);
    cards_->setTasks(std::move(mine));
    // A refresh in the middle of a drag also ends the highlight.
    setHighlighted(false);
}

int KanbanColumn::count() const { return static_cast<int>(cards_->tasks().size()); }
bool KanbanColumn::showsEmptyState() const { return body_->currentIndex() == 1; }

// The result points into all_ and is good only until the next setTasks(). A task already in this
// column gives null, just like an unknown one.
const Task* KanbanColumn::acceptedTask(const QMimeData* mime, bool fromThisStudio) const {
    if (!fromThisStudio) return nullptr;  // drops from other programs are refused
    const auto id = taskIdOf(mime);
    if (!id) return nullptr;
    // Null until the first setTasks().
    if (!all_) return nullptr;
    for (const auto& t : *all_)
        if (QString::fromStdString(t.id.toString()) == *id) return t.status == def_.status ? nullptr : &t;
    return nullptr;
}

void KanbanColumn::setHighlighted(bool on) {
    // Skips the repaint when nothing changes.
    if (highlighted_ == on) return;
    highlighted_ = on;
    update();
}

void KanbanColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor background =
        highlighted_ ? columnAlpha(def_.accent, 0.07) : columnAlpha(TessarineColors::softInk, 0.03);
    const QColor border = highlighted_ ? columnAlpha(def_.accent, 0.35) : columnAlpha(TessarineColors::softInk, 0.08);
    const qreal width = highlighted_ ? 1.5 : 1.0;
    p.setPen(QPen(border, width));
    p.setBrush(background);
    // The pen is centered on the outline, so the rectangle is drawn in by half its width, 0.75 for
    // the highlighted 1.5; otherwise the outer half would be cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
}

void KanbanColumn::dragEnterEvent(QDragEnterEvent* event) {
    // Qt gives a source only for drags begun in this same application, so a non-null one marks the
    // studio's own.
    if (acceptedTask(event->mimeData(), event->source() != nullptr)) {
        event->acceptProposedAction();
        setHighlighted(true);
    } else {
        event->ignore();
    }
}

void KanbanColumn::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptedTask(event->mimeData(), event->source() != nullptr)) event->acceptProposedAction();
    else event->ignore();
}

void KanbanColumn::dragLeaveEvent(QDragLeaveEvent*) { setHighlighted(false); }

void KanbanColumn::dropEvent(QDropEvent* event) {
    if (takeDrop(event->mimeData(), event->source() != nullptr)) event->acceptProposedAction();
    else event->ignore();
}

bool KanbanColumn::takeDrop(const QMimeData* mime, bool fromThisStudio) {
    // Qt sends no leave event after a drop, so the highlight is cleared here, for refused drops
    // too.
    setHighlighted(false);
    // Points into all_, which may be replaced before the timer fires, so the timer carries a copy.
    // With the column as its context object, the call is dropped if the column is destroyed first.
    const Task* task = acceptedTask(mime, fromThisStudio);
    if (!task) return false;
    // After the drag has ended: the change redraws the board under the drag's own loop.
    QTimer::singleShot(0, this, [this, dropped = *task] {
        if (dropped_) dropped_(dropped);
    });
    // Returned before the callback has run: true means the drop was taken, not that the status has
    // changed.
    return true;
}

}  // namespace tessarine_studio
