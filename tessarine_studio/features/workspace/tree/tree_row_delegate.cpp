/*
 * Draws a tree row and the chip shown while dragging, taking icon, colour and picture from the
 * row's kind. paint asks picture for the row's state; the first ask for an address files a pending
 * entry in pictures_ and starts a load, whose callback fills the entry and calls repaint_, so a
 * later paint finds the image. Until then the kind badge is drawn. Entries are not removed, so a
 * failed address is not tried again by the same delegate.
 */
#include "features/workspace/tree/tree_row_delegate.h"

#include "features/workspace/tree/tree_menu.h"
#include "features/workspace/tree/tree_model.h"
#include "features/workspace/tree/tree_node_kinds.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/utils/image_url.h"

#include <QPainter>
#include <QPainterPath>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

const QColor kRowInk(0xF2, 0xEB, 0xDD);

}  // namespace

// A kind's function goes first and its answer is used as it is; the help icon is for a kind with
// neither function nor icon name.
QString kindIcon(const WSNode& n) {
    const TreeNodeKind& k = treeNodeKindOf(n);
    if (k.icon) return k.icon(n);
    return k.iconName.isEmpty() ? QStringLiteral("help_outline") : k.iconName;
}

// A default QColor is invalid, so a kind that sets no colour, such as a scene, ends at mist.
QColor kindColor(const WSNode& n) {
    const TreeNodeKind& k = treeNodeKindOf(n);
    if (k.colour) return k.colour(n);
    return k.colourValue.isValid() ? k.colourValue : TessarineColors::mist;
}

QPixmap treeDragFeedback(const WSNode& node) {
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics fm(font);
    // Left margin, icon, gap, text, right margin: a label 80 pixels wide gives 122. The text below
    // starts at 32, the sum of the first three.
    const int w = 10 + 16 + 6 + fm.horizontalAdvance(node.label) + 10;
    const int h = std::max(16, fm.height()) + 12;
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = currentTheme().colorScheme.primary;
    border.setAlphaF(0.6f);
    p.setPen(QPen(border, 1));
    p.setBrush(TessarineColors::interfaceBlue);
    // The half-pixel inset centres the one-pixel pen on whole pixels; at 0 the outline would be
    // cut at the edges.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    materialIcon(kindIcon(node), 16, kindColor(node)).paint(&p, QRect(10, (h - 16) / 2, 16, 16));
    p.setPen(kRowInk);
    p.setFont(font);
    p.drawText(QRect(32, 0, w - 32, h), Qt::AlignVCenter | Qt::AlignLeft, node.label);
    return pm;
}

std::optional<QUrl> rowPictureUrl(const WSNode& n) {
    const TreeNodeKind& k = treeNodeKindOf(n);
    if (k.showsThumbnail && !n.thumbnailPath.isEmpty()) return QUrl::fromUserInput(n.thumbnailPath);
    if (k.showsCover)
        if (const auto url = coverImageUrl(n.coverPath.isEmpty() ? std::nullopt : std::optional<QString>(n.coverPath)))
            return QUrl::fromUserInput(*url);
    return std::nullopt;
}

// selectedId is called without a check and must be set; repaint may be empty.
TreeRowDelegate::TreeRowDelegate(std::function<QString()> selectedId, std::function<void()> repaint, QObject* parent)
    : QStyledItemDelegate(parent), selectedId_(std::move(selectedId)), repaint_(std::move(repaint)) {}

TreeRowDelegate::Picture TreeRowDelegate::picture(const WSNode& node) const {
    const auto url = rowPictureUrl(node);
    if (!url || !url->isValid()) return Picture::none;
    const QString key = url->toString();
    if (const auto it = pictures_.constFind(key); it != pictures_.constEnd()) {
        if (!it->done) return Picture::loading;
        return it->image.isNull() ? Picture::failed : Picture::loaded;
    }
    // The pending entry goes in before the load starts, so paints that come meanwhile report
    // loading instead of starting another.
    pictures_.insert(key, Loaded{});
    auto* self = const_cast<TreeRowDelegate*>(this);
    // The loader answers at once for local files and cached pictures, later for the network.
    BookCoverImage::defaultImageLoader(*url, self, [self, key](QImage image) {
        // Looks the entry up by key, as a reference held across the load could dangle once other
        // pictures make the hash grow.
        self->pictures_[key] = Loaded{true, std::move(image)};
        if (self->repaint_) self->repaint_();
    });
    const Loaded& now = pictures_[key];
    if (!now.done) return Picture::loading;
    return now.image.isNull() ? Picture::failed : Picture::loaded;
}

namespace {

// The picture scaled to cover the box and cut to it, corners rounded.
void paintCovering(QPainter* p, const QImage& image, const QRect& box, qreal radius) {
    // One side fits and the other overhangs: a 100 by 200 image for a 24 by 24 box becomes 24 by
    // 48, and the source starts 12 pixels down.
    const QImage scaled = image.scaled(box.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect source((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2, box.width(),
                       box.height());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), radius, radius);
    p->save();
    p->setClipPath(clip);
    p->drawImage(box, scaled, source);
    p->restore();
}

}  // namespace

QSize TreeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), 32);
}

void TreeRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* node = static_cast<const TreeNode*>(index.data(WorkspaceTreeModel::kNodeRole).value<const void*>());
    if (!node || !node->data) return;
    const WSNode& n = *node->data;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, QColor(255, 255, 255, 10));
    const QRect badge(r.left() + 2, r.top() + (r.height() - 24) / 2, 24, 24);
    // Loaded implies that the row has an address and pictures_ holds its image, so neither is
    // checked again.
    if (picture(n) == Picture::loaded) {
        // A book's cover is 20 by 26 pixels; a planning item's thumbnail fills the badge.
        const QImage& image = pictures_[rowPictureUrl(n)->toString()].image;
        if (treeNodeKindOf(n).showsCover)
            paintCovering(p, image, QRect(badge.left() + 2, r.top() + (r.height() - 26) / 2, 20, 26), 3);
        else paintCovering(p, image, badge, 4);
    } else {
        // Kind badge: a 24-pixel square tinted with the kind colour, the icon at 15 pixels.
        const QColor color = kindColor(n);
        QColor tint = color;
        tint.setAlphaF(0.05f);
        p->setPen(Qt::NoPen);
        p->setBrush(tint);
        p->drawRoundedRect(badge, 6, 6);
        // The insets leave 24 - 4 - 5 = 15 pixels each way, the icon's size.
        materialIcon(kindIcon(n), 15, color).paint(p, badge.adjusted(4, 4, -5, -5));
    }
    const bool selected = n.hasId() && n.id == selectedId_();
    QFont font = option.font;
    font.setPixelSize(13);
    font.setBold(selected);
    p->setFont(font);
    p->setPen(selected ? currentTheme().colorScheme.primary : kRowInk);
    // right() is the last pixel inside, so in a row of 200 pixels starting at 0 the badge ends at
    // 25 and the text takes 33 to 196.
    const QRect textRect(badge.right() + 8, r.top(), r.right() - badge.right() - 10, r.height());
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(font).elidedText(n.rowText(), Qt::ElideRight, textRect.width()));
    p->restore();
}

}  // namespace tessarine_studio
