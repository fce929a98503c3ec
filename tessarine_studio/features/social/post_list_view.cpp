/*
 * Lays out, draws and handles clicks on the tiles of a scrolling list of posts.
 * PostTileDelegate::layoutFor is the shared centre: sizeHint takes the tile height from it, paint
 * draws into its rectangles, and editorEvent and PostListView::tileLayout test or report the same
 * ones, so what is drawn and what can be clicked move together. PostListModel holds the posts and
 * the selected id, which paint reads. A click changes nothing by itself: editorEvent passes it to
 * the onTag, onVote or onSelect callback, and whoever set them updates the model.
 */
#include "features/social/post_list_view.h"

#include "ui/components/avatar_circle.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/definitions/author_profile.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

namespace tessarine_studio {

using tessarine_client::DiscussionPost;

namespace {

constexpr int kPadX = 14;
constexpr int kPadY = 12;
constexpr int kAvatar = 32;
constexpr int kMetaHeight = 20;
constexpr std::size_t kListChips = 4;

// Measuring in layoutFor and drawing in paint both take their fonts from titleFont and smallFont;
// a size changed in one place only would make text overflow its rectangle.
QFont titleFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(14);
    f.setBold(true);
    return f;
}

QFont smallFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(12);
    return f;
}

// sizeHint runs before a tile has its final place, so the width comes from the view's viewport;
// the option's own rectangle serves only when there is no item view.
int viewWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
    return option.rect.width();
}

}  // namespace

// ---- model ------------------------------------------------------------------------------------------

void PostListModel::setSelectedId(std::optional<tessarine_client::UuidValue> id) {
    // Setting the same id again, or clearing an empty selection, costs no repaint. The selection
    // is held by id and not by row, so replacing the posts leaves it alone, and an id that is not
    // in the list marks no tile.
    if (selected_ == id) return;
    selected_ = std::move(id);
    repaintAll();
}

// ---- delegate ---------------------------------------------------------------------------------------

PostTileLayout PostTileDelegate::layoutFor(const QRect& rect, const DiscussionPost& post, const QFont& font) {
    PostTileLayout l;
    l.avatar = QRect(rect.left() + kPadX, rect.top() + kPadY, kAvatar, kAvatar);
    // QRect::right() is the last pixel inside, hence the + 1 before the gap of 10. For a tile
    // starting at 0 the avatar covers 14 to 45 and the text starts at 56; in a tile 300 wide the
    // text width is 299 - 14 - 56 = 229.
    const int x = l.avatar.right() + 1 + 10;
    const int width = std::max(40, rect.right() - kPadX - x);
    const QFont tf = titleFont(font);
    const QFontMetrics tm(tf);
    // Two lines at most; deciding by the title's width keeps the height cheap for long lists.
    l.titleLines = tm.horizontalAdvance(QString::fromStdString(post.title)) > width ? 2 : 1;
    l.title = QRect(x, rect.top() + kPadY, width, tm.lineSpacing() * l.titleLines);
    const QFontMetrics sm(smallFont(font));
    l.writer = QRect(x, l.title.bottom() + 2, width, sm.lineSpacing());
    int y = std::max(l.writer.bottom(), l.avatar.bottom()) + 8;
    // Without tags the chip row takes no height, so tiles differ in height and have to be measured
    // one by one.
    if (!post.tags.empty()) {
        l.chips = chipRow(QPoint(x, y), x + width, post.tags, kListChips, font);
        y += kChipHeight + 8;
    }
    const QFont small = smallFont(font);
    const VoteRowGeometry votes = voteRowGeometry(QPoint(x, y), kMetaHeight, small, post.upvotes, post.downvotes);
    l.votes = votes.whole();
    // The click areas reach 4 pixels past each side of the drawn arrows, so a 16 pixel arrow would
    // answer over 24.
    l.upArrow = votes.up.adjusted(-4, -4, 4, 4);
    l.downArrow = votes.down.adjusted(-4, -4, 4, 4);
    // Icon of 16, gap of 4, the number and 2 spare pixels; paint places the number at the matching
    // offset of 20.
    const int commentsWidth = 16 + 4 + sm.horizontalAdvance(QString::number(post.commentCount)) + 2;
    l.comments = QRect(l.votes.right() + 1 + 16, y, commentsWidth, kMetaHeight);
    // The age gets what is left of the row, and a width of 0 when a narrow tile has nothing left.
    l.age = QRect(l.comments.right() + 8, y, std::max(0, rect.right() - kPadX - l.comments.right() - 8), kMetaHeight);
    return l;
}

QSize PostTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: the delegate works only on indexes that come straight from a
    // PostListModel, not through a proxy model.
    const auto* model = static_cast<const PostListModel*>(index.model());
    const DiscussionPost* post = model->at(index.row());
    if (!post) return {};
    const int width = viewWidth(option);
    // The height of 100 is a placeholder; layoutFor reads only the left, top and right edges of
    // the rectangle.
    const PostTileLayout l = layoutFor(QRect(0, 0, width, 100), *post, option.font);
    return {width, l.votes.bottom() + 1 + kPadY};
}

void PostTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const PostListModel*>(index.model());
    const DiscussionPost* post = model->at(index.row());
    if (!post) return;
    const QColor primary = option.palette.color(QPalette::Link);
    const bool selected = model->isSelected(post->id);
    const PostTileLayout l = layoutFor(option.rect, *post, option.font);
    // The view uses one painter for many tiles, so pen and font changes must be undone before
    // returning.
    painter->save();
    if (selected) {
        QColor tint = primary;
        tint.setAlphaF(0.08);
        painter->fillRect(option.rect, tint);
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), 3, option.rect.height()), primary);
    }
    // A post may have no author, and an author may lack a pen name or a picture; the optionals
    // then stay empty.
    const tessarine_client::AuthorProfile* writer = post->author.get();
    std::optional<QString> penName;
    std::optional<QString> avatarUrl;
    if (writer && writer->penName) penName = QString::fromStdString(*writer->penName);
    if (writer && writer->avatarUrl) avatarUrl = QString::fromStdString(*writer->avatarUrl);
    paintAvatar(*painter, l.avatar, penName, avatarUrl, primary, painter->device()->devicePixelRatioF());

    paintWrappedText(*painter, l.title, QString::fromStdString(post->title), titleFont(option.font),
                     selected ? primary : TessarineColors::ink, 2);
    const QFont small = smallFont(option.font);
    painter->setFont(small);
    painter->setPen(mutedInk());
    painter->drawText(l.writer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(small).elidedText(writerName(writer), Qt::ElideRight, l.writer.width()));
    paintChips(*painter, l.chips, primary, option.font);
    // The geometry is computed again with the height, font and counts layoutFor used. Changing
    // them here alone would move the arrows away from their click areas.
    paintVoteRow(*painter, voteRowGeometry(l.votes.topLeft(), kMetaHeight, small, post->upvotes, post->downvotes),
                 post->upvotes, post->downvotes, model->voteOn(post->id), mutedInk(), small);
    const QRect icon(l.comments.left(), l.comments.top() + 2, 16, 16);
    painter->drawPixmap(icon, materialPixmap(QStringLiteral("mode_comment"), 16, mutedInk(), painter->device()->devicePixelRatioF()));
    painter->setFont(small);
    painter->setPen(mutedInk());
    painter->drawText(l.comments.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QString::number(post->commentCount));
    painter->drawText(l.age, Qt::AlignRight | Qt::AlignVCenter, timeAgo(post->createdAt, now()));
    // The divider under the tile.
    QColor line = TessarineColors::softInk;
    line.setAlphaF(0.15);
    painter->setPen(line);
    // The bottom edge of a QRect is its last row inside: a tile from 0 with height 96 gets its
    // line at 95, not on the next tile.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

bool PostTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    // A press is claimed but does nothing; the action waits for the release. Other events are left
    // to the view.
    if (event->type() != QEvent::MouseButtonRelease) return event->type() == QEvent::MouseButtonPress;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const DiscussionPost* post = static_cast<PostListModel*>(model)->at(index.row());
    if (!post) return false;
    const PostTileLayout l = layoutFor(option.rect, *post, option.font);
    const QPoint at = mouse->position().toPoint();
    // Copies: a callback may replace the list this post lives in.
    const DiscussionPost copy = *post;
    // The chips belong to the local layout, so the tag handed to the callback stays valid even if
    // the posts are replaced meanwhile.
    for (const ChipGeometry& chip : l.chips) {
        if (!chip.box.contains(at)) continue;
        if (onTag) onTag(chip.tag);
        return true;
    }
    // Chips and arrows return before onSelect, so filtering by a tag or voting does not also
    // select the post. Where the widened arrow areas overlap, the up arrow wins.
    if (l.upArrow.contains(at) || l.downArrow.contains(at)) {
        if (onVote) onVote(copy.id, l.upArrow.contains(at) ? 1 : -1);
        return true;
    }
    if (onSelect) onSelect(copy);
    return true;
}

// ---- view -------------------------------------------------------------------------------------------

PostListView::PostListView(QWidget* parent)
    : QListView(parent), model_(new PostListModel(this)), delegate_(new PostTileDelegate(this)) {
    setObjectName(QStringLiteral("discussionPostList"));
    setModel(model_);
    setItemDelegate(delegate_);
    // Qt's own selection is off because the selected tile is the one whose id PostListModel holds.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tile heights depend on the width through the title's line count, so a resize has to lay the
    // items out again.
    setResizeMode(QListView::Adjust);
    // Long feeds are laid out a part at a time instead of all at once.
    setLayoutMode(QListView::Batched);
    // A feed of 1000 posts is laid out in five passes.
    setBatchSize(200);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
}

PostTileLayout PostListView::tileLayout(int row) const {
    const DiscussionPost* post = model_->at(row);
    if (!post) return {};
    // visualRect already accounts for scrolling, so the result fits mouse positions in the
    // viewport.
    return PostTileDelegate::layoutFor(visualRect(model_->index(row)), *post, font());
}

}  // namespace tessarine_studio
