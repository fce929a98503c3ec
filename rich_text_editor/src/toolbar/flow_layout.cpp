#include "toolbar/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace rich_text_editor {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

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
    // One run holding everything.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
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

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    qsizetype i = 0;
    while (i < items_.size()) {
        // Gather one run.
        qsizetype end = i;
        int runWidth = 0;
        int runHeight = 0;
        for (; end < items_.size(); ++end) {
            const QLayoutItem* item = items_[end];
            if (item->isEmpty()) continue;
            const QSize hint = item->sizeHint();
            const int next = runWidth + (runWidth > 0 ? spacing_ : 0) + hint.width();
            if (runWidth > 0 && next > area.width()) break;
            runWidth = next;
            runHeight = std::max(runHeight, hint.height());
        }
        if (apply) {
            int x = area.x() + std::max(0, (area.width() - runWidth) / 2);
            for (qsizetype k = i; k < end; ++k) {
                QLayoutItem* item = items_[k];
                if (item->isEmpty()) continue;
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (runHeight - hint.height()) / 2), hint));
                x += hint.width() + spacing_;
            }
        }
        y += runHeight;
        i = end;
        if (i < items_.size()) y += runSpacing_;
    }
    return y - rect.y() + contentsMargins().bottom();
}

}  // namespace rich_text_editor
