#pragma once

// How a project-tree row looks: the kind badge (icon in the kind colour on a faint square) and
// the label, bold in the theme's primary colour while the row's record is selected.

#include "features/workspace/tree/ws_node.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessarine_studio {

QString kindIcon(const WSNode& node);
QColor kindColor(const WSNode& node);
// The chip that follows the pointer while a row is dragged.
QPixmap treeDragFeedback(const WSNode& node);

// The picture a row shows in place of its badge: a planning item's thumbnail, a book's cover.
std::optional<QUrl> rowPictureUrl(const WSNode& node);

class TreeRowDelegate : public QStyledItemDelegate {
public:
    // Repaint is called when a picture arrives (the view's viewport update).
    TreeRowDelegate(std::function<QString()> selectedId, std::function<void()> repaint, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    enum class Picture { none, loading, loaded, failed };
    // The row's picture, loaded once per address for the delegate's life; the first ask starts
    // the load. A failed load leaves the kind badge.
    Picture picture(const WSNode& node) const;

private:
    struct Loaded {
        bool done = false;
        QImage image;
    };
    std::function<QString()> selectedId_;
    std::function<void()> repaint_;
    mutable QHash<QString, Loaded> pictures_;
};

}  // namespace tessarine_studio
