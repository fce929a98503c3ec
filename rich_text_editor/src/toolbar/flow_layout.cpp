/*
 * Places items left to right and starts a new row where the next one would overrun the width. One
 * routine does the row breaking, and the height and row queries use it without moving anything, so
 * the measured height agrees with the later placement. The size hints are worked out apart from
 * it, since they are given without a known width.
 */
#include "toolbar/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace rich_text_editor {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int runSpacing, Runs runs)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing < 0 ? spacing : runSpacing), runs_(runs) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and the base class cannot reach items_, so they are freed here. takeAt
// gives null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    if (runs_ == Runs::fromStart) return minimumSize();
    // One run holding everything.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        // Spacing is added only once some width is gathered: items of 30 and 50 with a spacing of
        // 4 ask for 84.
        width += (width > 0 ? spacing_ : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::rowsAt(int width) const {
    int rows = 0;
    arrange(QRect(0, 0, width, 0), false, &rows);
    return rows;
}

int FlowLayout::arrange(const QRect& rect, bool apply, int* rows) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    int rowCount = 0;
    qsizetype i = 0;
    while (i < items_.size()) {
        // Gather one run.
        qsizetype end = i;
        int runWidth = 0;
        int runHeight = 0;
        bool any = false;
        for (; end < items_.size(); ++end) {
            const QLayoutItem* item = items_[end];
            if (item->isEmpty()) continue;
            const QSize hint = item->sizeHint();
            const int next = runWidth + (any ? spacing_ : 0) + hint.width();
            // The first shown item is taken even if it is wider than the area; otherwise the run
            // would stay empty and the rest would go unplaced. In a width of 100 with a spacing of
            // 4, items of 40 add up to 40, 84, then 128, so the third opens a new row.
            if (any && next > area.width()) break;
            runWidth = next;
            runHeight = std::max(runHeight, hint.height());
            any = true;
        }
        // Reached only when every item is hidden; the height is then just the margins.
        if (!any) break;
        ++rowCount;
        if (apply) {
            const bool centred = runs_ == Runs::centred;
            int x = area.x() + (centred ? std::max(0, (area.width() - runWidth) / 2) : 0);
            for (qsizetype k = i; k < end; ++k) {
                QLayoutItem* item = items_[k];
                if (item->isEmpty()) continue;
                const QSize hint = item->sizeHint();
                const int top = y + (centred ? (runHeight - hint.height()) / 2 : 0);
                item->setGeometry(QRect(QPoint(x, top), hint));
                x += hint.width() + spacing_;
            }
        }
        y += runHeight;
        i = end;
        if (i < items_.size()) y += runSpacing_;
    }
    if (rows) *rows = rowCount;
    return y - rect.y() + contentsMargins().bottom();
}

}  // namespace rich_text_editor
