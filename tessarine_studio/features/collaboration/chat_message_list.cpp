/*
 * Shows a chat log as a scrolling list of messages, each with avatar, author, time and wrapped
 * text. ChatMessageModel exposes the first part of a shared ChatLog as rows and tells the view
 * what changed. ChatBubbleDelegate reads the messages straight from that log, measuring a row in
 * sizeHint and drawing it in paint, so both must use the same fonts, paddings and text width.
 * ChatMessageList creates the two and sets up the view.
 */
#include "features/collaboration/chat_message_list.h"

#include "features/collaboration/chat_provider.h"

#include "ui/components/avatar_circle.h"

#include <QPainter>

#include <algorithm>
#include <QScrollBar>

namespace tessarine_studio {

namespace {

constexpr int kPad = 8;
constexpr int kAvatar = 28;
constexpr int kGap = 10;
const QColor kName(0xF2, 0xF3, 0xFA);
const QColor kText(0xDD, 0xDF, 0xEE);
const QColor kTime(0x9A, 0x9D, 0xB8);
const QColor kAvatarFill(0x7E, 0xB8, 0xA4);

}  // namespace

// The rows are the first count messages of the log. If the same log only grew, just the new rows
// are announced: going from 3 to 5 inserts rows 3 to 4, and the others stay untouched. Another log
// or a smaller count resets the whole view. count must not exceed the log's size, since data()
// checks the row against count_ alone.
void ChatMessageModel::show(std::shared_ptr<const ChatLog> log, std::size_t count) {
    const int next = int(count);
    if (log != log_ || next < count_) {
        beginResetModel();
        log_ = std::move(log);
        count_ = next;
        endResetModel();
        return;
    }
    if (next == count_) return;
    // Qt wants this call before the row count changes, and its last row is inclusive.
    beginInsertRows({}, count_, next - 1);
    count_ = next;
    endInsertRows();
}

int ChatMessageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const {
    if (!log_ || !index.isValid() || index.row() >= count_) return {};
    const auto& m = log_->messages()[std::size_t(index.row())];
    if (role == Qt::DisplayRole) return QString::fromStdString(m.content);
    if (role == Qt::AccessibleTextRole) return chatAuthorName(m) + QStringLiteral(": ") + QString::fromStdString(m.content);
    return {};
}

ChatBubbleDelegate::ChatBubbleDelegate(const ChatMessageModel* model, QListView* view)
    : QStyledItemDelegate(view), model_(model), view_(view) {
    // The fonts are copied from the view once, here. The size is set first, so the name font
    // inherits the 13 pixels.
    textFont_ = view->font();
    textFont_.setPixelSize(13);
    nameFont_ = textFont_;
    nameFont_.setBold(true);
    timeFont_ = textFont_;
    timeFont_.setPixelSize(11);
}

// What the avatar and paddings leave over: a row of 300 gives 300 - 16 - 28 - 10 = 246. Measuring
// and painting share it so that lines break at the same places; the minimum of 40 keeps a very
// narrow view from reaching zero or less.
int ChatBubbleDelegate::textWidth(int rowWidth) const { return std::max(40, rowWidth - kPad * 2 - kAvatar - kGap); }

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = view_->viewport()->width();
    // Wrapping depends on the width, so a new width drops all remembered heights.
    if (width != cachedWidth_) {
        cachedWidth_ = width;
        heights_.clear();
    }
    if (auto found = heights_.constFind(index.row()); found != heights_.constEnd()) return {width, *found};
    const ChatLog* log = model_->log();
    // Returned without being remembered, so the row is measured properly once its message is
    // there.
    if (!log || index.row() >= int(log->size())) return {width, 0};
    const auto& m = log->messages()[std::size_t(index.row())];
    const QFontMetrics text(textFont_);
    const QFontMetrics name(nameFont_);
    const QRect body = text.boundingRect(QRect(0, 0, textWidth(width), 1 << 20), Qt::TextWordWrap,
                                         QString::fromStdString(m.content));
    // A name 16 high over text 48 high gives 66 + 16 = 82; a short message still gets the avatar's
    // 28 plus 16.
    const int height = std::max(kAvatar, name.height() + 2 + body.height()) + kPad * 2;
    heights_.insert(index.row(), height);
    return {width, height};
}

void ChatBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ChatLog* log = model_->log();
    if (!log || index.row() >= int(log->size())) return;
    const auto& m = log->messages()[std::size_t(index.row())];
    const QRect r = option.rect;
    // The view draws its rows with one painter, so fonts, pens and hints must not leak into the
    // next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QString who = chatAuthorName(m);
    const QRect avatar(r.left() + kPad, r.top() + kPad, kAvatar, kAvatar);
    auto text = [](const std::optional<std::string>& v) { return v ? std::optional(QString::fromStdString(*v)) : std::nullopt; };
    paintAvatar(*painter, QRectF(avatar), m.author ? text(m.author->penName) : std::nullopt,
                m.author ? text(m.author->avatarUrl) : std::nullopt, kAvatarFill, painter->device()->devicePixelRatioF());
    painter->setFont(nameFont_);
    // QRect::right() is left + width - 1, so the text starts 45 pixels into the row, not 46.
    const int left = avatar.right() + kGap;
    const QFontMetrics name(nameFont_);
    painter->setPen(kName);
    // Given a point, drawText takes it as the baseline, hence the ascent. The time below uses the
    // same baseline despite its smaller font.
    painter->drawText(QPoint(left, r.top() + kPad + name.ascent()), who);
    painter->setFont(timeFont_);
    painter->setPen(kTime);
    painter->drawText(QPoint(left + name.horizontalAdvance(who) + 8, r.top() + kPad + name.ascent()),
                      chatTimeText(m.sentAt));
    painter->setFont(textFont_);
    painter->setPen(kText);
    const QRect body(left, r.top() + kPad + name.height() + 2, textWidth(r.width()), r.height());
    painter->drawText(body, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(m.content));
    painter->restore();
}

ChatMessageList::ChatMessageList(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("chatMessages"));
    // The model comes first because the delegate is given its pointer. Both are children of the
    // list and are deleted with it; setItemDelegate itself takes no ownership.
    model_ = new ChatMessageModel(this);
    setModel(model_);
    setItemDelegate(new ChatBubbleDelegate(model_, this));
    // Rows differ in height, and scrolling by whole items would jump past a tall message.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Rows are measured a batch at a time, so that a long history shows before all are measured.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    verticalScrollBar()->setSingleStep(24);
}

}  // namespace tessarine_studio
