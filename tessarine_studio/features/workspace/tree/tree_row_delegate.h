#pragma once

// How a project-tree row looks: the kind badge (icon in the kind colour on a faint square) and
// the label, bold in the theme's primary colour while the row's record is selected.

#include "features/workspace/tree/ws_node.h"

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

namespace tessarine_studio {

QString kindIcon(const WSNode& node);
QColor kindColor(const WSNode& node);
// The chip that follows the pointer while a row is dragged.
QPixmap treeDragFeedback(const WSNode& node);

class TreeRowDelegate : public QStyledItemDelegate {
public:
    TreeRowDelegate(std::function<QString()> selectedId, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<QString()> selectedId_;
};

}  // namespace tessarine_studio
