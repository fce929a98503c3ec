/*
 * Places items at their size hints in left-to-right rows. Measuring and placing share arrange(),
 * so the height reported for a width matches the rows setGeometry() produces.
 */
#include "features/export/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace tessarine_studio::export_screens {

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// A layout owns its items, so each is taken out and deleted until takeAt() returns null.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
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
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    int rowCount = 0;
    for (QLayoutItem* item : items_) {
        // Hidden widgets take neither room nor gap.
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        // The first item of a row is never wrapped, even if too wide. QRect::right() is one less
        // than the true edge, hence the + 1. At width 100 with gap 10, the third 40-wide item
        // starts at 100 and wraps.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        if (rowHeight == 0) ++rowCount;
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap_;
        rowHeight = std::max(rowHeight, hint.height());
    }
    if (rows) *rows = rowCount;
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace tessarine_studio::export_screens
