#include "features/workspace/tree/tree_row_delegate.h"

#include "features/workspace/tree/tree_menu.h"
#include "features/workspace/tree/tree_model.h"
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

QString planningIcon(std::optional<WSPlanningCat> cat) {
    if (!cat) return QStringLiteral("folder_rounded");
    static const char* const icons[] = {"account_tree_rounded", "dashboard_customize_rounded", "history_edu_rounded",
                                        "timeline_rounded", "sticky_note_2_rounded"};
    return QString::fromLatin1(icons[int(*cat)]);
}

QColor planningColor(std::optional<WSPlanningCat> cat) {
    if (!cat) return QColor(0xFF818CF8);
    static const QRgb colors[] = {0xFFB98CEA, 0xFF4FC9C0, 0xFFE6B964, 0xFF5BA4E6, 0xFFE6D15B};
    return QColor::fromRgba(colors[int(*cat)]);
}

QString pageIcon(std::optional<tc::FrontMatterPageType> type) {
    if (!type) return QStringLiteral("note_rounded");
    static const char* const icons[] = {
        "title",          "copyright",      "favorite_border",    "format_quote", "list_alt",  "text_snippet_outlined",
        "notes",          "people_outline", "menu_book_outlined", "start",        "last_page", "comment_outlined",
        "person_outline", "crop_portrait",  "edit_note"};
    return QString::fromLatin1(icons[int(*type)]);
}

QColor worldColor(std::optional<tc::WorldNodeType> type) {
    if (!type) return QColor::fromRgba(0xFFC4C5DA);
    static const QRgb colors[] = {0xFFD8B56A, 0xFF5BA4E6, 0xFF5BC97D, 0xFF9B8CEA, 0xFFB99CE6, 0xFFE6B964,
                                  0xFFE89B5B, 0xFF4FC9C0, 0xFF8FA8C4, 0xFFC9A05B, 0xFFC07BE6, 0xFFE67B7B,
                                  0xFF7BA8E6, 0xFF8FA8B5, 0xFF5BC2E6, 0xFF6BC98A, 0xFFD85B5B, 0xFF7B92E6,
                                  0xFF7BC95B, 0xFFCC9966, 0xFFE67BB5, 0xFFE6A65B};
    return QColor::fromRgba(colors[int(*type)]);
}

}  // namespace

QString kindIcon(const WSNode& n) {
    switch (n.kind) {
        case WSKind::book:
            return QStringLiteral("menu_book_rounded");
        case WSKind::pictureBook:
            return QStringLiteral("auto_stories_outlined");
        case WSKind::pictureBookPage:
            return QStringLiteral("description_outlined");
        case WSKind::comicBook:
            return QStringLiteral("view_quilt_outlined");
        case WSKind::screenplayProject:
        case WSKind::screenplayDocument:
            return QStringLiteral("theaters_outlined");
        case WSKind::screenplaySeason:
            return QStringLiteral("layers_outlined");
        case WSKind::frontMatter:
            return QStringLiteral("menu_book_outlined");
        case WSKind::backMatter:
            return QStringLiteral("book_outlined");
        case WSKind::customPage:
            return pageIcon(n.pageType);
        case WSKind::draft:
            return QStringLiteral("edit_note_rounded");
        case WSKind::part:
            return QStringLiteral("bookmarks_rounded");
        case WSKind::chapter:
            return QStringLiteral("article_rounded");
        case WSKind::scene:
            return n.isEmpty ? QStringLiteral("insert_drive_file_outlined") : QStringLiteral("description_rounded");
        case WSKind::world:
            return n.worldType ? worldTypeIcon(*n.worldType) : QStringLiteral("help_outline");
        case WSKind::planningFolder:
            return QStringLiteral("folder_rounded");
        default:
            return planningIcon(n.planningCat);
    }
}

QColor kindColor(const WSNode& n) {
    switch (n.kind) {
        case WSKind::book:
        case WSKind::frontMatter:
        case WSKind::backMatter:
            return QColor::fromRgba(0xFF6366F1);
        case WSKind::pictureBook:
        case WSKind::pictureBookPage:
            return QColor::fromRgba(0xFFD47A63);
        case WSKind::comicBook:
            return QColor::fromRgba(0xFF7D67C7);
        case WSKind::screenplayProject:
        case WSKind::screenplayDocument:
        case WSKind::screenplaySeason:
            return QColor::fromRgba(0xFF9A6A4F);
        case WSKind::customPage:
        case WSKind::part:
        case WSKind::planningFolder:
            return QColor::fromRgba(0xFF818CF8);
        case WSKind::draft:
            return QColor::fromRgba(0xFF5BA4E6);
        case WSKind::chapter:
            return QColor::fromRgba(0xFF4FC9C0);
        case WSKind::scene:
            return TessarineColors::mist;
        case WSKind::world:
            return worldColor(n.worldType);
        default:
            return planningColor(n.planningCat);
    }
}

QPixmap treeDragFeedback(const WSNode& node) {
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics fm(font);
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
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    materialIcon(kindIcon(node), 16, kindColor(node)).paint(&p, QRect(10, (h - 16) / 2, 16, 16));
    p.setPen(kRowInk);
    p.setFont(font);
    p.drawText(QRect(32, 0, w - 32, h), Qt::AlignVCenter | Qt::AlignLeft, node.label);
    return pm;
}

std::optional<QUrl> rowPictureUrl(const WSNode& n) {
    if (treeNodeIsPlanningItem(n.kind) && !n.thumbnailPath.isEmpty()) return QUrl::fromUserInput(n.thumbnailPath);
    if (n.kind == WSKind::book)
        if (const auto url = coverImageUrl(n.coverPath.isEmpty() ? std::nullopt : std::optional<QString>(n.coverPath)))
            return QUrl::fromUserInput(*url);
    return std::nullopt;
}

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
    pictures_.insert(key, Loaded{});
    auto* self = const_cast<TreeRowDelegate*>(this);
    // The loader answers at once for local files and cached pictures, later for the network.
    BookCoverImage::defaultImageLoader(*url, self, [self, key](QImage image) {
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
    if (picture(n) == Picture::loaded) {
        // A book's cover is 20 by 26 pixels; a planning item's thumbnail fills the badge.
        const QImage& image = pictures_[rowPictureUrl(n)->toString()].image;
        if (n.kind == WSKind::book)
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
        materialIcon(kindIcon(n), 15, color).paint(p, badge.adjusted(4, 4, -5, -5));
    }
    const bool selected = n.hasId() && n.id == selectedId_();
    QFont font = option.font;
    font.setPixelSize(13);
    font.setBold(selected);
    p->setFont(font);
    p->setPen(selected ? currentTheme().colorScheme.primary : kRowInk);
    const QRect textRect(badge.right() + 8, r.top(), r.right() - badge.right() - 10, r.height());
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(font).elidedText(n.rowText(), Qt::ElideRight, textRect.width()));
    p->restore();
}

}  // namespace tessarine_studio
