/*
 * Lays items out left to right and starts a new row when the next one would pass the right edge.
 * One routine, arrange, both measures and places, so the height reported for a width agrees with
 * the geometry set later. Items are owned by the layout until takeAt hands them out.
 */
#include "features/world/wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace tessarine_studio {

WrapLayout::WrapLayout(QWidget* parent, int spacing, int lineSpacing)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves deleting the items to its subclass; takeAt returns null once the list is empty,
// which ends the loop.
WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    // Wrapping can go down to one item a row, so the largest single item sets the minimum.
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    // One row as wide as all items, the natural wish before a width is known.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        if (width > 0) width += spacing_;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Returns the height used, margins included. With spacing 6 and no margins, three 40x20 items in
// width 100 need 40, 86, then 132, so the third wraps to y 26 and the result is 46.
int WrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    int rowStart = 0;
    const auto placeRow = [&](int from, int to, int rowHeight) {
        int x = area.x();
        for (int i = from; i < to; ++i) {
            QLayoutItem* item = items_[i];
            if (item->isEmpty()) continue;
            const QSize hint = item->sizeHint();
            // A 20-high item in a 30-high row moves down by 5.
            if (apply) item->setGeometry(QRect(QPoint(x, y + (rowHeight - hint.height()) / 2), hint));
            x += hint.width() + spacing_;
        }
    };
    int x = 0;
    int rowHeight = 0;
    for (int i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        const int needed = x == 0 ? hint.width() : x + spacing_ + hint.width();
        // The first item of a row is placed even when wider than the area, so no empty row
        // precedes it.
        if (x > 0 && needed > area.width()) {
            placeRow(rowStart, i, rowHeight);
            y += rowHeight + lineSpacing_;
            rowStart = i;
            x = hint.width();
            rowHeight = hint.height();
        } else {
            x = needed;
            rowHeight = std::max(rowHeight, hint.height());
        }
    }
    // The last row has no following item to trigger its placement.
    placeRow(rowStart, static_cast<int>(items_.size()), rowHeight);
    const QMargins m = contentsMargins();
    return y + rowHeight - rect.y() + m.bottom();
}

}  // namespace tessarine_studio
