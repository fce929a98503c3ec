/*
 * Shows one open post with its votes, tags and body, a field for a new comment, and the comments
 * as painted rows in a list that never scrolls by itself. The constructor builds the widgets,
 * showPost fills those that depend on the post alone, and the binding fills votes and comments
 * whenever their providers change. Votes leave through the votes notifier; a comment is sent by a
 * coroutine that may outlive the panel. One layout function gives the comment rows their height,
 * their drawing and their click areas, so a change to it moves all three together.
 */
#include "features/social/post_detail_panel.h"

#include "features/social/social_widgets.h"

#include "core/providers/core_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/definitions/author_profile.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::DiscussionComment;
using tessarine_client::DiscussionPost;

namespace {

// The gap is kept above and below each card, so neighbouring cards stand 12 pixels apart. kMeta is
// the height of both the name line and the vote row.
constexpr int kCardGap = 6;
constexpr int kCardPad = 14;
constexpr int kCommentAvatar = 32;
constexpr int kMeta = 22;

// Used for measuring the wrapped body as well as for painting it; with two different fonts the
// text would no longer fit the height worked out for it.
QFont bodyFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(13);
    return f;
}

QFont nameFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}

QFont metaFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(12);
    return f;
}

}  // namespace

// ---- comments ---------------------------------------------------------------------------------------

CommentCardLayout CommentCardDelegate::layoutFor(const QRect& rect, const DiscussionComment& comment,
                                                 const QFont& font) {
    // Only the left, top and width of rect count, since the card's bottom is set last from its
    // content. For a row at 0,0 that is 400 wide, the card spans x 0 to 398 from y 6, the avatar
    // sits at 14,20, and the body starts at x 56, y 46 and is 328 wide. A body 16 high ends at y
    // 61, which puts the card's bottom at 75. With an empty body the avatar's bottom, 51, decides
    // instead, giving 65.
    CommentCardLayout l;
    l.card = rect.adjusted(0, kCardGap, -1, -kCardGap);
    l.avatar = QRect(l.card.left() + kCardPad, l.card.top() + kCardPad, kCommentAvatar, kCommentAvatar);
    const int x = l.avatar.right() + 1 + 10;
    const int right = l.card.right() - kCardPad;
    const QFont meta = metaFont(font);
    // The row's width depends on its counts and font, so it is first laid out at the origin just
    // to be measured, then placed to end at the right padding.
    const VoteRowGeometry probe = voteRowGeometry(QPoint(0, 0), kMeta, meta, comment.upvotes, comment.downvotes);
    const int votesWidth = probe.whole().width();
    const VoteRowGeometry votes = voteRowGeometry(QPoint(right - votesWidth, l.card.top() + kCardPad), kMeta, meta,
                                                  comment.upvotes, comment.downvotes);
    l.votes = votes.whole();
    // Click areas reach 4 pixels beyond the arrows on each side; painting takes the arrows from
    // voteRowGeometry and is not affected.
    l.upArrow = votes.up.adjusted(-4, -4, 4, 4);
    l.downArrow = votes.down.adjusted(-4, -4, 4, 4);
    // The name keeps 10 pixels clear of the votes and never gets less than 20, so a very narrow
    // row cannot give it a negative width.
    l.name = QRect(x, l.card.top() + kCardPad, std::max(20, l.votes.left() - 10 - x), kMeta);
    const int bodyTop = std::max(l.name.bottom(), l.avatar.top() + kMeta) + 4;
    const QRect bounds = wrappedTextBounds(QString::fromStdString(comment.body), bodyFont(font), std::max(40, right - x));
    l.body = QRect(x, bodyTop, std::max(40, right - x), bounds.height());
    l.card.setBottom(std::max(l.body.bottom(), l.avatar.bottom()) + kCardPad);
    return l;
}

QSize CommentCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DiscussionComment* c = static_cast<const CommentListModel*>(index.model())->at(index.row());
    // The static_cast requires the view to hold a CommentListModel directly; a proxy model in
    // between would break it.
    if (!c) return {};
    int width = option.rect.width();
    // The viewport's width is preferred because the wrapping, and with it the height, must match
    // the width the rows really get. The 100 below is a placeholder that layoutFor overwrites.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) width = view->viewport()->width();
    const CommentCardLayout l = layoutFor(QRect(0, 0, width, 100), *c, option.font);
    return {width, l.card.bottom() + 1 + kCardGap};
}

void CommentCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const CommentListModel*>(index.model());
    const DiscussionComment* c = model->at(index.row());
    if (!c) return;
    const CommentCardLayout l = layoutFor(option.rect, *c, option.font);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor border = TessarineColors::softInk;
    border.setAlphaF(0.15);
    painter->setPen(QPen(border, 1));
    painter->setBrush(Qt::white);
    // Moving the edge in by half a pixel centres the 1-pixel pen on whole pixels, so the straight
    // sides are not smeared over two.
    painter->drawRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const tessarine_client::AuthorProfile* writer = c->author.get();
    paintAvatar(*painter, l.avatar, writer ? optionalText(writer->penName) : std::nullopt,
                writer ? optionalText(writer->avatarUrl) : std::nullopt, option.palette.color(QPalette::Link),
                painter->device()->devicePixelRatioF());
    const QFont name = nameFont(option.font);
    const QFont meta = metaFont(option.font);
    const QString age = timeAgo(c->createdAt, now());
    const QFontMetrics mm(meta);
    // ageWidth includes the 10-pixel gap before the age. With a name line of 200 and an age 40
    // wide, the name may take 150. A name 90 wide puts the age at 100; one elided at 150 puts it
    // at 160, ending exactly at 200. An empty age leaves the name the whole line.
    const int ageWidth = age.isEmpty() ? 0 : mm.horizontalAdvance(age) + 10;
    painter->setFont(name);
    painter->setPen(TessarineColors::ink);
    const QRect nameBox = l.name.adjusted(0, 0, -ageWidth, 0);
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(name).elidedText(writerName(writer), Qt::ElideRight, nameBox.width()));
    const int nameRight = nameBox.left() + std::min(nameBox.width(), QFontMetrics(name).horizontalAdvance(writerName(writer)));
    painter->setFont(meta);
    painter->setPen(mutedInk());
    painter->drawText(QRect(nameRight + 10, l.name.top(), ageWidth, l.name.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      age);
    paintVoteRow(*painter, voteRowGeometry(l.votes.topLeft(), kMeta, meta, c->upvotes, c->downvotes), c->upvotes,
                 c->downvotes, model->voteOn(c->id), mutedInk(), meta);
    paintWrappedText(*painter, l.body, QString::fromStdString(c->body), bodyFont(option.font), TessarineColors::ink);
    painter->restore();
}

bool CommentCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const DiscussionComment* c = static_cast<CommentListModel*>(model)->at(index.row());
    if (!c || mouse->button() != Qt::LeftButton) return false;
    const CommentCardLayout l = layoutFor(option.rect, *c, option.font);
    const QPoint at = mouse->position().toPoint();
    // The id is copied before the handler is called, because c points into the model and the
    // handler may lead to the model changing.
    const auto id = c->id;
    // A release on an arrow counts as handled even while no onVote is set. Elsewhere on the card
    // false is returned and the view goes on as usual.
    if (l.upArrow.contains(at) || l.downArrow.contains(at)) {
        if (onVote) onVote(id, l.upArrow.contains(at) ? 1 : -1);
        return true;
    }
    return false;
}

CommentListView::CommentListView(QWidget* parent)
    : QListView(parent), model_(new CommentListModel(this)), delegate_(new CommentCardDelegate(this)) {
    setObjectName(QStringLiteral("discussionComments"));
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // The view is always made as tall as its rows, so scrolling is left to the panel around it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    connect(model_, &QAbstractItemModel::modelReset, this, &CommentListView::fitToRows);
}

CommentCardLayout CommentListView::cardLayout(int row) const {
    const DiscussionComment* c = model_->at(row);
    if (!c) return {};
    return CommentCardDelegate::layoutFor(visualRect(model_->index(row)), *c, font());
}

// Adds up the row heights at the present viewport width and fixes the view to the sum; no rows
// give height 0. fittedWidth_ is stored before setFixedHeight because that call itself causes a
// resize: resizeEvent then finds the width unchanged and does not fit again.
void CommentListView::fitToRows() {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), 0);
    int height = 0;
    for (int row = 0; row < model_->rowCount(); ++row) height += delegate_->sizeHint(option, model_->index(row)).height();
    fittedWidth_ = width();
    setFixedHeight(height);
}

void CommentListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The rows wrap at the new width: their heights change with it.
    if (width() != fittedWidth_) fitToRows();
}

// ---- the panel --------------------------------------------------------------------------------------

PostDetailPanel::PostDetailPanel(ProviderContainer& container, DiscussionPost post, bool narrow, QWidget* parent)
    : QScrollArea(parent), container_(container), post_(std::move(post)) {
    setObjectName(QStringLiteral("postDetailPanel"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("postDetailPage"));
    auto* column = new QVBoxLayout(page);
    const int side = narrow ? 16 : 32;
    column->setContentsMargins(side, 24, side, 32);
    column->setSpacing(12);

    title_ = new QLabel(page);
    title_->setObjectName(QStringLiteral("postDetailTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title_->setStyleSheet(QStringLiteral("font-size:22px;font-weight:700;color:%1;").arg(TessarineColors::ink.name()));
    column->addWidget(title_);

    header_ = new QWidget(page);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    const tessarine_client::AuthorProfile* writer = post_.author.get();
    headerRow->addWidget(sharedAvatarCircle(writer ? optionalText(writer->penName) : std::nullopt,
                                            writer ? optionalText(writer->avatarUrl) : std::nullopt, header_));
    auto* who = new QVBoxLayout;
    who->setSpacing(0);
    writer_ = new QLabel(header_);
    writer_->setTextFormat(Qt::PlainText);
    writer_->setStyleSheet(QStringLiteral("font-weight:600;"));
    age_ = new QLabel(header_);
    age_->setTextFormat(Qt::PlainText);
    age_->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(mutedInk().name(QColor::HexArgb)));
    who->addWidget(writer_);
    who->addWidget(age_);
    headerRow->addLayout(who, 1);
    votes_ = new VoteRowWidget(header_);
    headerRow->addWidget(votes_, 0, Qt::AlignVCenter);
    column->addWidget(header_);

    chips_ = new TagChipsWidget(page);
    // Looks up the panel's own onTag at the click, so it may be set after construction.
    chips_->onTag = [this](const QString& tag) {
        if (onTag) onTag(tag);
    };
    column->addWidget(chips_);

    auto* bodyBox = new QFrame(page);
    bodyBox->setObjectName(QStringLiteral("postBodyBox"));
    bodyBox->setStyleSheet(QStringLiteral("#postBodyBox{background:white;border:1px solid rgba(0,0,0,30);border-radius:10px;}"));
    auto* bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->setContentsMargins(16, 14, 16, 14);
    body_ = new QLabel(bodyBox);
    body_->setObjectName(QStringLiteral("postDetailBody"));
    // Another author's words, shown as they are: no markup, no links, nothing loaded.
    body_->setTextFormat(Qt::PlainText);
    body_->setWordWrap(true);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body_->setOpenExternalLinks(false);
    body_->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(TessarineColors::inkBlack.name()));
    bodyLayout->addWidget(body_);
    column->addWidget(bodyBox);

    // The divider starts without text; showPost writes the comment count through divider_.
    column->addWidget(sectionDivider(QString(), &divider_, page));

    auto* input = new QHBoxLayout;
    input->setSpacing(8);
    commentField_ = new QPlainTextEdit(page);
    commentField_->setObjectName(QStringLiteral("commentField"));
    commentField_->setPlaceholderText(QStringLiteral("Write a comment\u2026"));
    commentField_->setTabChangesFocus(true);
    commentField_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A QPlainTextEdit's document layout reports its height in lines, not pixels, wrapped lines
    // included. With a line spacing of 16, an empty field is 1 * 16 + 18 = 34 high, and five lines
    // are held to 3 * 16 + 18 = 66.
    auto fit = [this] {
        // One line to three, then it scrolls.
        const int lines = std::clamp(static_cast<int>(commentField_->document()->documentLayout()->documentSize().height()),
                                     1, 3);
        commentField_->setFixedHeight(lines * commentField_->fontMetrics().lineSpacing() + 18);
    };
    connect(commentField_, &QPlainTextEdit::textChanged, this, fit);
    // textChanged has not fired yet, so the empty field needs this first call to get its one-line
    // height.
    fit();
    postButton_ = new QPushButton(QStringLiteral("Post"), page);
    postButton_->setObjectName(QStringLiteral("postCommentButton"));
    postButton_->setProperty("variant", QStringLiteral("filled"));
    postButton_->setCursor(Qt::PointingHandCursor);
    connect(postButton_, &QPushButton::clicked, this, &PostDetailPanel::submitComment);
    input->addWidget(commentField_, 1);
    input->addWidget(postButton_, 0, Qt::AlignTop);
    column->addLayout(input);

    comments_ = new CommentListView;
    commentsPage_ = new LoadingPage(comments_, page);
    column->addWidget(commentsPage_);
    column->addStretch(1);
    setWidget(page);

    comments_->cardDelegate()->onVote = [this](const tessarine_client::UuidValue& id, int value) {
        launch(QStringLiteral("PostDetailPanel"), container_.read(myVotesProvider.notifier()).voteComment(id, value));
    };
    // post_.id is read at the click, so after setPost a vote goes to the post now shown.
    votes_->onVote = [this](int value) {
        launch(QStringLiteral("PostDetailPanel"), container_.read(myVotesProvider.notifier()).votePost(post_.id, value));
    };

    // Each opening reads the comments again.
    container_.invalidate(postCommentsProvider(post_.id));
    // Writes to the title, writer, age, chips, body and divider, so it can run only once all of
    // them exist.
    showPost();
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto votes = ref.watch(myVotesProvider);
        const DiscussionVoteList noVotes;
        // Binds to the loaded list or to noVotes without copying either; noVotes is a named local
        // so that the reference stays valid to the end of the callback. Until votes load, the
        // counts still show, just with no vote of the reader's marked.
        const DiscussionVoteList& mine = votes.valueOrNull() ? *votes.valueOrNull() : noVotes;
        votes_->setVotes(post_.upvotes, post_.downvotes, voteFor(mine, post_.id));
        comments_->commentModel()->setVotes(mine);
        const auto comments = ref.watch(postCommentsProvider(post_.id));
        // An error replaces the list even if an older one is still held. Otherwise the list's
        // address is compared with the shown one: a run caused only by a vote finds the same
        // address and skips setComments, so the rows are not filled again.
        if (comments.hasError()) {
            commentsPage_->showMessage(QString(), QStringLiteral("Error loading comments: ") + comments.errorMessage(),
                                       true);
        } else if (const DiscussionCommentList* list = comments.valueOrNull()) {
            // Holding the shown value keeps its address from being reused by a new list.
            if (shownComments_.valueOrNull() != list) comments_->commentModel()->setComments(*list);
            shownComments_ = comments;
            commentsPage_->showContent();
        } else {
            commentsPage_->showSpinner();
        }
    });
}

// post_ is replaced first because both steps read it: showPost for the labels, then the binding
// for the vote counts and for the comments of post_.id.
void PostDetailPanel::setPost(DiscussionPost post) {
    post_ = std::move(post);
    showPost();
    if (binding_) binding_->render();
}

// The count in the divider is the post's own commentCount, not the length of the loaded list, so
// it is there before the comments arrive. The chip row is hidden when there are no tags, which
// also removes its spacing.
void PostDetailPanel::showPost() {
    title_->setText(QString::fromStdString(post_.title));
    writer_->setText(writerName(post_.author.get()));
    age_->setText(timeAgo(post_.createdAt, tessarine_client::DateTime::now()));
    chips_->setTags(post_.tags);
    chips_->setVisible(!post_.tags.empty());
    body_->setText(QString::fromStdString(post_.body));
    // No singular: "1 Comments", as the count stands.
    divider_->setText((QString::number(post_.commentCount) + QStringLiteral(" Comments")).toUpper());
}

// The disabled button is what keeps a second click from sending the same text twice; submitComment
// itself does not look at sending_.
void PostDetailPanel::setSending(bool sending) {
    sending_ = sending;
    postButton_->setEnabled(!sending);
    showProgressInsteadOfLabel(postButton_, sending);
}

// The text is trimmed first, so a field holding only spaces or line breaks sends nothing.
void PostDetailPanel::submitComment() {
    const QString text = commentField_->toPlainText().trimmed();
    if (text.isEmpty()) return;
    launch(QStringLiteral("PostDetailPanel"), sendComment(text));
}

// text is taken by value because the coroutine still needs it after submitComment has returned.
QCoro::Task<void> PostDetailPanel::sendComment(QString text) {
    const auto profile = container_.read(authorProfileProvider);
    // Without a loaded profile there is no author id to send under, so it ends here with the text
    // left in the field.
    if (profile.hasError() || !profile.valueOrNull()) co_return;
    const auto authorId = profile.valueOrNull()->id;
    // The panel may be deleted while the send is awaited. Everything the call needs is therefore a
    // local: the post is copied, the container is reached through its own reference, and the
    // QPointer turns null if the panel goes. After the await, no member may be touched before self
    // is checked.
    QPointer<PostDetailPanel> self(this);
    ProviderContainer& container = container_;
    const DiscussionPost post = post_;
    setSending(true);
    try {
        co_await submitDiscussionComment(container, authorId, post, text);
    } catch (...) {
        // The text stays in the field; the failure is printed where this was launched.
        if (self) self->setSending(false);
        throw;
    }
    if (!self) co_return;
    // Cleared only after success.
    commentField_->clear();
    setSending(false);
}

}  // namespace tessarine_studio
