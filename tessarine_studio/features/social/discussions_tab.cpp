/*
 * Shows the feed beside the opened post, or one of the two at a time in a narrow window, and runs
 * the dialog that sends a new post. Clicks change selected_, tag_ and panel_; arrange() then
 * derives from selected_ and narrow_ which parts are visible. Filter changes and votes go out
 * through the notifiers, and their results come back through the one binding that fills the list.
 * The new-post dialog is a coroutine that ends when the dialog does, after which the tab reads the
 * lists again.
 */
#include "features/social/discussions_tab.h"

#include "features/social/post_detail_panel.h"
#include "features/social/post_list_view.h"
#include "features/social/social_widgets.h"

#include "core/events/app_events.h"
#include "core/providers/core_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/utils/responsive.h"

#include "protocol/definitions/author_profile.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::DiscussionPost;
using tessarine_client::UuidValue;

namespace {

// Width of the list column beside the detail area; arrange() lifts it in a narrow window.
constexpr int kListWidth = 340;
const QString kTabOwner = QStringLiteral("DiscussionsTab");

QColor bandColour() { return QColor(0xF6, 0xF7, 0xFB); }

QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(materialIcon(icon, 18, TessarineColors::softInk));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Reads the profile once, without watching it. The error is tested first, so a failed profile
// counts as no author.
std::optional<UuidValue> signedInAuthorId(ProviderContainer& container) {
    const auto profile = container.read(authorProfileProvider);
    if (profile.hasError() || !profile.valueOrNull()) return std::nullopt;
    return profile.valueOrNull()->id;
}

}  // namespace

// Builds all widgets first, then connects them, then binds: the binding's callback uses list_ and
// listPage_, and arrange() touches nearly every part made here.
DiscussionsTab::DiscussionsTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("discussionsTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: a forum icon and the title on a light band with a thin line under it.
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("discussionsHeader"));
    header_->setAutoFillBackground(true);
    // The style is tied to the object name, so the background and the border do not spread to the
    // labels inside.
    header_->setStyleSheet(QStringLiteral("#discussionsHeader{background:%1;border-bottom:1px solid rgba(0,0,0,25);}")
                               .arg(bandColour().name()));
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(24, 16, 24, 16);
    auto* forum = new QLabel(header_);
    forum->setPixmap(materialIcon(QStringLiteral("forum"), 22, palette().color(QPalette::Link)).pixmap(22, 22));
    auto* title = new QLabel(QStringLiteral("Discussions"), header_);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:700;"));
    headerRow->addWidget(forum);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    outer->addWidget(header_);

    // The bar of a narrow window with a post open: back and the post's title.
    narrowBar_ = new QWidget(this);
    auto* narrowRow = new QHBoxLayout(narrowBar_);
    narrowRow->setContentsMargins(8, 8, 16, 8);
    back_ = iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), narrowBar_);
    back_->setObjectName(QStringLiteral("discussionBack"));
    narrowTitle_ = new QLabel(narrowBar_);
    // Titles are text written by authors: plain format shows any markup in them as typed.
    narrowTitle_->setTextFormat(Qt::PlainText);
    narrowTitle_->setStyleSheet(QStringLiteral("font-weight:700;font-size:15px;"));
    // With the Ignored policy a long title does not widen the tab; the label gets the width the
    // row has left, and arrange() cuts the title to that width.
    narrowTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    narrowRow->addWidget(back_);
    narrowRow->addWidget(narrowTitle_, 1);
    connect(back_, &QToolButton::clicked, this, &DiscussionsTab::clearSelection);
    outer->addWidget(narrowBar_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    leftColumn_ = new QWidget(this);
    auto* left = new QVBoxLayout(leftColumn_);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);

    // Search bar: the field, "Post", and the chosen tag under them.
    searchBar_ = new QWidget(leftColumn_);
    searchBar_->setObjectName(QStringLiteral("feedSearchBar"));
    searchBar_->setStyleSheet(QStringLiteral("#feedSearchBar{background:%1;border-bottom:1px solid rgba(0,0,0,25);}")
                                  .arg(bandColour().name()));
    auto* barColumn = new QVBoxLayout(searchBar_);
    barColumn->setContentsMargins(12, 10, 12, 10);
    barColumn->setSpacing(6);
    auto* barRow = new QHBoxLayout;
    search_ = new QLineEdit(searchBar_);
    search_->setObjectName(QStringLiteral("feedSearch"));
    search_->setPlaceholderText(QStringLiteral("Search posts\u2026"));
    search_->addAction(materialIcon(QStringLiteral("search"), 16, TessarineColors::softInk), QLineEdit::LeadingPosition);
    newPost_ = new QPushButton(materialIcon(QStringLiteral("edit"), 16, Qt::white), QStringLiteral("Post"), searchBar_);
    newPost_->setObjectName(QStringLiteral("newPostButton"));
    newPost_->setCursor(Qt::PointingHandCursor);
    newPost_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                           "padding:6px 12px;font-weight:600;}")
                                .arg(palette().color(QPalette::Link).name()));
    barRow->addWidget(search_, 1);
    barRow->addWidget(newPost_);
    barColumn->addLayout(barRow);
    tagLine_ = new QWidget(searchBar_);
    auto* tagRow = new QHBoxLayout(tagLine_);
    tagRow->setContentsMargins(2, 0, 0, 0);
    tagRow->setSpacing(6);
    auto* tagIcon = new QLabel(tagLine_);
    tagIcon->setPixmap(materialIcon(QStringLiteral("local_offer"), 14, palette().color(QPalette::Link)).pixmap(14, 14));
    tagLabel_ = new QLabel(tagLine_);
    tagLabel_->setObjectName(QStringLiteral("chosenTag"));
    // A tag is author text too, so it is not read as markup.
    tagLabel_->setTextFormat(Qt::PlainText);
    tagLabel_->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(palette().color(QPalette::Link).name()));
    clearTag_ = iconButton(QStringLiteral("close"), QStringLiteral("Clear tag"), tagLine_);
    clearTag_->setObjectName(QStringLiteral("clearTag"));
    clearTag_->setIconSize(QSize(14, 14));
    tagRow->addWidget(tagIcon);
    tagRow->addWidget(tagLabel_);
    tagRow->addWidget(clearTag_);
    tagRow->addStretch(1);
    barColumn->addWidget(tagLine_);
    tagLine_->hide();
    left->addWidget(searchBar_);

    list_ = new PostListView;
    listPage_ = new LoadingPage(list_, leftColumn_);
    left->addWidget(listPage_, 1);
    body->addWidget(leftColumn_);

    divider_ = new QFrame(this);
    static_cast<QFrame*>(divider_)->setFrameShape(QFrame::VLine);
    divider_->setStyleSheet(QStringLiteral("color:rgba(0,0,0,25);"));
    body->addWidget(divider_);

    detailArea_ = new QWidget(this);
    auto* detail = new QVBoxLayout(detailArea_);
    detail->setContentsMargins(0, 0, 0, 0);
    QLabel* faint = nullptr;
    // No icon name is passed here; the call hands back its icon label through the last argument,
    // and the faint picture is put into it and shown below.
    emptyDetail_ = centredMessage(QString(), QStringLiteral("Select a post to read."), false, detailArea_, nullptr, &faint);
    faint->setPixmap(materialIcon(QStringLiteral("forum"), 64, QColor(0, 0, 0, 40)).pixmap(64, 64));
    faint->show();
    detail->addWidget(emptyDetail_);
    body->addWidget(detailArea_, 1);

    // What the author does here.
    connect(search_, &QLineEdit::textEdited, this, [this] { applyFilter(); });
    // tag_ is reset first because both calls after it read it. The typed search text stays in
    // force.
    connect(clearTag_, &QToolButton::clicked, this, [this] {
        tag_.reset();
        showChosenTag();
        applyFilter();
    });
    connect(newPost_, &QPushButton::clicked, this, &DiscussionsTab::showNewPostDialog);
    // The list's tiles report through these callbacks. A tag picked in the list leaves an open
    // post open, while one picked in the post's panel closes it.
    list_->tileDelegate()->onSelect = [this](const DiscussionPost& post) { select(post); };
    list_->tileDelegate()->onTag = [this](const QString& tag) { chooseTag(tag, false); };
    // Nothing is changed in the list here. votePost() reads the votes and the feed again after
    // sending, and the binding below carries both into the model.
    list_->tileDelegate()->onVote = [this](const UuidValue& id, int value) {
        launch(kTabOwner, container_.read(myVotesProvider.notifier()).votePost(id, value));
    };

    // Runs again when the votes or the feed change. Both are watched before the first return, so
    // votes reach the model even while the feed shows an error or a spinner.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto votes = ref.watch(myVotesProvider);
        if (const DiscussionVoteList* v = votes.valueOrNull()) list_->postModel()->setVotes(*v);
        const auto feed = ref.watch(discussionFeedProvider);
        // An error takes the place of the list and leaves the posts in the model and shown_ as
        // they were.
        if (feed.hasError()) {
            listPage_->showMessage(QString(), QStringLiteral("Error: ") + feed.errorMessage(), true);
            return;
        }
        const DiscussionPostList* posts = feed.valueOrNull();
        if (!posts) {
            listPage_->showSpinner();
            return;
        }
        // A reload keeps the shown list until the new one comes; only a new list is set again.
        if (shown_.valueOrNull() != posts) list_->postModel()->setPosts(*posts);
        // The test above compares addresses, not contents, so the state kept here decides whether
        // the next run sets the posts again. A run caused by new votes alone thus need not reset
        // the list.
        shown_ = feed;
        if (posts->empty()) listPage_->showMessage(QStringLiteral("forum"), QStringLiteral("No posts yet. Be the first!"), false);
        else listPage_->showContent();
    });
    // A first measure only: showEvent() and resizeEvent() take it again once the tab has its real
    // size.
    narrow_ = isMobileScreen(*this);
    arrange();
}

// Takes the field and tag_ as they are at the call, so callers must bring both up to date first.
// It runs at each edit the author makes in the search field and after a tag is chosen or cleared.
void DiscussionsTab::applyFilter() {
    container_.read(discussionFeedProvider.notifier()).filter(search_->text(), tag_);
}

// Opens a post, or brings the open one up to date. The same id keeps its panel and only hands it
// the new record; another id gets a new panel. The margins of a panel follow the narrow_ given
// when it is made, so a kept panel does not change them.
void DiscussionsTab::select(const DiscussionPost& post) {
    selected_ = post;
    list_->postModel()->setSelectedId(post.id);
    if (panel_ && panel_->postId() == post.id) {
        panel_->setPost(post);
    } else {
        // On the first opening panel_ is null, and deleting null does nothing.
        delete panel_;
        panel_ = new PostDetailPanel(container_, post, narrow_, detailArea_);
        panel_->onTag = [this](const QString& tag) { chooseTag(tag, true); };
        detailArea_->layout()->addWidget(panel_);
    }
    narrowTitle_->setText(QString::fromStdString(post.title));
    arrange();
}

// Goes back to having no post: the list loses its highlight, and arrange() shows the empty hint in
// a wide window or the list in a narrow one.
void DiscussionsTab::clearSelection() {
    selected_.reset();
    list_->postModel()->setSelectedId(std::nullopt);
    // Deleted later: the back button or a chip of the panel may be what called this.
    if (panel_) panel_->deleteLater();
    // Set to null at once although the widget lives until the event loop deletes it: arrange()
    // then leaves it alone, and a select() before that builds a new panel.
    panel_ = nullptr;
    arrange();
}

// A chosen tag replaces the search instead of narrowing it: after typing "dragon" and picking
// "fantasy", the filter holds only the tag. The argument is copied into tag_ before the panel it
// may come from is closed.
void DiscussionsTab::chooseTag(const QString& tag, bool closePost) {
    tag_ = tag;
    if (closePost) clearSelection();
    // Emptied by the tab, not typed: the filter is applied once, below.
    search_->clear();
    showChosenTag();
    applyFilter();
}

void DiscussionsTab::showChosenTag() {
    tagLine_->setVisible(tag_.has_value());
    tagLabel_->setText(tag_.value_or(QString()));
}

// Without a signed-in author the button does nothing. Otherwise the dialog runs as a launched
// task, and this call returns at its first wait.
void DiscussionsTab::showNewPostDialog() {
    const auto authorId = signedInAuthorId(container_);
    if (!authorId) return;
    // The lambda captures nothing and takes all it needs as parameters: those are kept in the
    // coroutine, while the lambda itself is gone after this statement. The tab is held by a
    // QPointer, as it may be destroyed while the dialog is open; the container is a plain
    // reference and must outlive the task.
    launch(kTabOwner, [](QPointer<DiscussionsTab> self, ProviderContainer& c, UuidValue id) -> QCoro::Task<void> {
        // The namespace is written out because the bare name would find the member function, which
        // takes no arguments.
        co_await tessarine_studio::showNewPostDialog(self, c, id);
        // Whether or not a post was made.
        c.read(discussionFeedProvider.notifier()).refresh();
        c.read(myPostsProvider.notifier()).refresh();
    }(this, container_, *authorId));
}

// Sets visibility from two facts alone, so it can be called at any time and as often as needed.
// Wide: header, list, divider and detail area. Narrow without a post: header and list. Narrow with
// a post: the back bar and the detail area.
void DiscussionsTab::arrange() {
    const bool open = selected_.has_value();
    header_->setVisible(!narrow_ || !open);
    narrowBar_->setVisible(narrow_ && open);
    leftColumn_->setVisible(!narrow_ || !open);
    divider_->setVisible(!narrow_);
    detailArea_->setVisible(!narrow_ || open);
    emptyDetail_->setVisible(!open);
    if (panel_) panel_->setVisible(open);
    if (narrow_) {
        // setFixedWidth() sets both the minimum and the maximum, so both must be lifted here, or
        // the list would stay 340 wide in a narrow window.
        leftColumn_->setMinimumWidth(0);
        leftColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        leftColumn_->setFixedWidth(kListWidth);
    }
    // The title in the narrow bar is cut to fit.
    if (selected_) {
        const QString full = QString::fromStdString(selected_->title);
        // Cut from the full title each time, so a label that grew gets its words back. The floor
        // of 40 pixels keeps some text while the label has no real width yet.
        narrowTitle_->setText(
            narrowTitle_->fontMetrics().elidedText(full, Qt::ElideRight, std::max(40, narrowTitle_->width())));
        narrowTitle_->setToolTip(full.toHtmlEscaped());
    }
}

// The panel is made again only when the window crosses the narrow limit; other resizes just
// arrange the parts and cut the title anew.
void DiscussionsTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool narrow = isMobileScreen(*this);
    if (narrow != narrow_) {
        narrow_ = narrow;
        // The panel's margins follow the width: it is made again for the same post.
        if (selected_ && panel_) {
            // A copy, because select() assigns its argument to selected_ and must not be handed
            // selected_ itself.
            const DiscussionPost post = *selected_;
            // Removed before select(), which would otherwise find the same id and keep the old
            // panel with its old margins.
            delete panel_;
            panel_ = nullptr;
            select(post);
        }
    }
    arrange();
}

void DiscussionsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    narrow_ = isMobileScreen(*this);
    arrange();
}

// ---- the new-post dialog ----------------------------------------------------------------------------

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight:600;font-size:12px;"));
    return label;
}

}  // namespace

// Builds the form, shows it and waits until the dialog is closed. The button handlers refer to
// this coroutine's locals, which stay alive because it is suspended in the last line for as long
// as the dialog is shown. The result of the dialog is dropped, so cancelling and submitting look
// the same to the caller.
QCoro::Task<void> showNewPostDialog(QWidget* context, ProviderContainer& container, UuidValue authorId) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("newPostForm"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* error = new QLabel(content);
    error->setObjectName(QStringLiteral("newPostError"));
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color:#C62828;background:rgba(198,40,40,0.08);border:1px solid rgba(198,40,40,0.3);"
                                        "border-radius:8px;padding:8px 10px;"));
    error->hide();
    column->addWidget(error);
    auto* notice = new QLabel(QStringLiteral("Posts are reviewed before appearing publicly."), content);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color:%1;").arg(TessarineColors::softInk.name()));
    column->addWidget(notice);
    column->addWidget(fieldLabel(QStringLiteral("Title"), content));
    auto* title = new QLineEdit(content);
    title->setObjectName(QStringLiteral("newPostTitle"));
    TessarineDialog::inputDecoration(QStringLiteral("Title"), QStringLiteral("What's your post about?")).applyTo(title);
    column->addWidget(title);
    column->addWidget(fieldLabel(QStringLiteral("Body"), content));
    auto* body = new QPlainTextEdit(content);
    body->setObjectName(QStringLiteral("newPostBody"));
    body->setPlaceholderText(QStringLiteral("Share your thoughts\u2026"));
    body->setAccessibleName(QStringLiteral("Body"));
    // Tab moves on to the tags field instead of writing a tab into the body.
    body->setTabChangesFocus(true);
    // A plain text document gives its height in lines, not pixels. The field grows from 3 to 7
    // lines and scrolls after that: with a line spacing of 16, an empty body is 3 * 16 + 20 = 68
    // high and ten lines give 7 * 16 + 20 = 132.
    auto grow = [body] {
        const int lines =
            std::clamp(static_cast<int>(body->document()->documentLayout()->documentSize().height()), 3, 7);
        body->setFixedHeight(lines * body->fontMetrics().lineSpacing() + 20);
    };
    QObject::connect(body, &QPlainTextEdit::textChanged, body, grow);
    // Sets the starting height, as no text has changed yet.
    grow();
    column->addWidget(body);
    column->addWidget(fieldLabel(QStringLiteral("Tags"), content));
    auto* tags = new QLineEdit(content);
    tags->setObjectName(QStringLiteral("newPostTags"));
    TessarineDialog::inputDecoration(QStringLiteral("Tags"), QStringLiteral("fantasy, worldbuilding, writing-tips"),
                                     materialIcon(QStringLiteral("local_offer"), 16, TessarineColors::softInk))
        .applyTo(tags);
    column->addWidget(tags);

    // Declared before the buttons, since the dialog needs the buttons and their handlers need the
    // dialog. The handlers hold it by reference and so see the dialog assigned further down; the
    // same goes for submit inside its own handler.
    QPointer<TessarineDialog> dialog;
    DialogActionButton* submit = nullptr;
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [&dialog] {
            if (dialog) dialog->closeWith(std::nullopt);
        },
        false);
    submit = TessarineDialog::actionButton(QStringLiteral("Submit for Review"), [&] {
        // A press while a post is being sent is ignored, so one post is not sent twice.
        if (submit->isLoading()) return;
        // Trimmed before the test, so a title or body of blanks counts as missing; the trimmed
        // texts are also what is sent.
        const QString t = title->text().trimmed();
        const QString b = body->toPlainText().trimmed();
        if (t.isEmpty() || b.isEmpty()) {
            error->setText(QStringLiteral("Title and body are required."));
            error->show();
            return;
        }
        // Set before the task starts, so the check above already holds during the wait. Only a
        // failure clears it; after a success the dialog closes.
        submit->setLoading(true);
        error->hide();
        // The task gets the texts and tags as copies made at the press, so later typing does not
        // change what is sent. The widgets go in as QPointers, because the dialog may be closed
        // and destroyed before the answer comes.
        launch(QStringLiteral("NewPostDialog"),
               [](QPointer<TessarineDialog> dialog, QPointer<DialogActionButton> button, QPointer<QLabel> error,
                  ProviderContainer& c, UuidValue id, QString title, QString body,
                  std::vector<std::string> tags) -> QCoro::Task<void> {
                   try {
                       co_await submitDiscussionPost(c, id, title, body, tags);
                   } catch (...) {
                       // A failure is shown inside the dialog, which stays open with its texts so
                       // the author can press again. If the dialog is gone or closed, the message
                       // is dropped.
                       const QString message = errorText(std::current_exception());
                       if (dialog && !dialog->isClosed() && error) {
                           error->setText(message);
                           error->show();
                           if (button) button->setLoading(false);
                       }
                       co_return;
                   }
                   // Only while the dialog is still open: a dialog closed meanwhile fires nothing.
                   if (!dialog || dialog->isClosed()) co_return;
                   // The event carries the trimmed title and is fired before the dialog closes,
                   // while the wait in showNewPostDialog() still stands.
                   AppEvent::fire(c, std::make_shared<DiscussionPostCreatedEvent>(title));
                   dialog->closeWith(1);
               }(dialog, submit, error, container, authorId, t, b, parsePostTags(tags->text())));
    });
    dialog = new TessarineDialog(QStringLiteral("New Post"), content,
                                 QList<QWidget*>{cancel, TessarineDialog::actionGap(), submit}, 580);
    dialog->setObjectName(QStringLiteral("newPostDialog"));
    dialog->contentArea()->setMaximumHeight(460);
    title->setFocus();
    // Both closeWith() calls, from Cancel and from a post that was sent, end this wait; the tab's
    // task then goes on to its refreshes.
    co_await showTessarineDialog(context, dialog);
}

}  // namespace tessarine_studio
