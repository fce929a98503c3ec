/*
 * Shows one scene's comments as threads and lets the user add, answer, resolve, delete and jump to
 * them. The panel's binding watches the scene's comments; each render groups the flat list into
 * threads and hands each one to a view matched by comment id, so a view and the reply being typed
 * in it survive a reload. Actions run the other way, as launched coroutines that call
 * CommentActions. They never edit the displayed list themselves: a change appears when the
 * provider yields new comments. Coroutines that touch a widget after waiting hold it weakly and
 * check it first.
 */
#include "features/manuscript/review/comments_panel.h"

#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/review/review_actions.h"
#include "features/manuscript/review/review_models.h"

#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

const QColor kCommentGrey = QColor(0x9A, 0x9C, 0xB8);
const QColor kCommentRed = QColor::fromRgba(0xFFEF5350);
const QColor kCommentGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kCommentAccent = QColor::fromRgba(0xFF6366F1);

// Only a missing pen name falls back to "Author"; an empty one is shown as it is.
QString commentPenName(const tc::SceneComment& c) {
    return c.authorPenName ? QString::fromStdString(*c.authorPenName) : QStringLiteral("Author");
}

// The age is measured when the label is built, so it moves on only when the thread is rebuilt.
QString commentAge(const tc::SceneComment& c) {
    return formatAge(c.createdAt.toQDateTime(), QDateTime::currentDateTime());
}

QToolButton* commentActionButton(const QString& icon, const QString& tip, const QColor& colour, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(materialIcon(icon, 16, colour));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The heights come from the field's own font plus 14 pixels: with a line spacing of 16, two to
// three lines give 46 to 62 pixels. Tab moves the focus on instead of typing a tab character.
QPlainTextEdit* commentTextField(const QString& hint, int minLines, int maxLines, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * minLines + 14);
    field->setMaximumHeight(line * maxLines + 14);
    return field;
}

// A label that runs an action when clicked.
class CommentClickLabel final : public QLabel {
public:
    // The action may be empty; the release handler checks it before calling.
    CommentClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The action runs on release and only inside the label, so a press can be cancelled by
    // dragging away. The base handler still runs after the action, which therefore must not delete
    // this label directly; deleteLater is fine.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

// Each comment without a parent starts a thread, and the whole list is scanned for its replies, so
// the input may come in any order. A resolved comment that is filtered out takes its replies with
// it, while a reply's own resolved state is not looked at. A reply whose parent is not a listed
// top-level comment appears in no thread. Threads hold copies, so the result does not depend on
// the input staying alive.
std::vector<CommentThread> commentThreads(const std::vector<tc::SceneComment>& comments, bool showResolved) {
    std::vector<CommentThread> threads;
    for (const auto& c : comments) {
        if (c.parentId) continue;
        if (!showResolved && c.resolvedAt) continue;
        CommentThread t{c, {}};
        for (const auto& r : comments)
            if (r.parentId && *r.parentId == c.id) t.replies.push_back(r);
        // Replies run from oldest to newest, and those with equal times stay in list order.
        std::stable_sort(t.replies.begin(), t.replies.end(), [](const tc::SceneComment& a, const tc::SceneComment& b) {
            return a.createdAt < b.createdAt;
        });
        threads.push_back(std::move(t));
    }
    // Equal anchors keep the server's order.
    std::stable_sort(threads.begin(), threads.end(), [](const CommentThread& a, const CommentThread& b) {
        // A comment without an anchor counts as -1 and so comes before the anchored ones: anchors
        // 12, none, 5 are listed as none, 5, 12.
        return a.comment.anchorIndex.value_or(-1) < b.comment.anchorIndex.value_or(-1);
    });
    return threads;
}

// Every fixed widget is created once here, and render only shows, hides or refills them. An empty
// message callback is replaced by the default one, so later code calls message_ without checking
// it. The editor source is kept as a function and asked when needed, because the open editor can
// change or be absent.
CommentsPanel::CommentsPanel(ProviderContainer& container, EditorStateSource editor,
                             std::optional<tc::UuidValue> sceneId, ReviewMessage message, QWidget* parent)
    : QWidget(parent),
      container_(container),
      editor_(std::move(editor)),
      sceneId_(std::move(sceneId)),
      message_(message ? std::move(message) : defaultReviewMessage()) {
    setObjectName(QStringLiteral("commentsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    // This text and scenePart_ take turns: render shows exactly one of them, depending on whether
    // a scene is set.
    noScene_ = makeCentredText(QStringLiteral("Select a scene to view comments"), this);
    outer->addWidget(noScene_);
    scenePart_ = new QWidget(this);
    auto* column = new QVBoxLayout(scenePart_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    composer_ = commentTextField(QStringLiteral("Add a comment… (select text first to anchor it)"), 2, 3, scenePart_);
    composer_->setObjectName(QStringLiteral("commentComposer"));
    column->addWidget(composer_);
    auto* addRow = new QHBoxLayout;
    addRow->addStretch(1);
    add_ = new QPushButton(QStringLiteral("Add Comment"), scenePart_);
    add_->setObjectName(QStringLiteral("addComment"));
    connect(add_, &QPushButton::clicked, this, &CommentsPanel::addComment);
    // The busy bar takes the button's place while a comment is being posted; setPosting swaps the
    // two.
    addBusy_ = makeBusyBar(scenePart_);
    addBusy_->setFixedWidth(90);
    addBusy_->hide();
    addRow->addWidget(addBusy_);
    addRow->addWidget(add_);
    column->addLayout(addRow);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("COMMENTS"), scenePart_);
    QFont hf = title->font();
    hf.setBold(true);
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    title->setFont(hf);
    header->addWidget(title, 1);
    toggle_ = new CommentClickLabel(
        QStringLiteral("Show Resolved"),
        [this] {
            // The flag is local to the panel and not watched by anything, so the render has to be
            // asked for. It goes through the binding, which supplies the ref that render needs.
            showResolved_ = !showResolved_;
            binding_->render();
        },
        scenePart_);
    toggle_->setObjectName(QStringLiteral("resolvedToggle"));
    toggle_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(kCommentAccent.lighter(130))));
    header->addWidget(toggle_);
    column->addLayout(header);
    busy_ = makeBusyBar(scenePart_);
    column->addWidget(busy_);
    listMessage_ = makeCentredText(QString(), scenePart_);
    listMessage_->setObjectName(QStringLiteral("commentsMessage"));
    column->addWidget(listMessage_);
    auto* scroll = new QScrollArea(scenePart_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("commentThreads"));
    list_ = new QVBoxLayout(host);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    // The stretch keeps a short list at the top. Render removes it with the other items and adds
    // it again at the end.
    list_->addStretch(1);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    outer->addWidget(scenePart_, 1);
    // The binding comes last because render uses all the widgets made above.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// Setting the scene already shown does nothing, so its views and any reply being typed are kept.
void CommentsPanel::setScene(const std::optional<tc::UuidValue>& sceneId) {
    if (sceneId == sceneId_) return;
    sceneId_ = sceneId;
    // The views are dropped here and not left to render, which returns early when there is no
    // scene and would leave them in place. They are hidden at once because deleteLater waits for
    // the event loop.
    for (auto& [id, view] : threads_) {
        view->hide();
        view->deleteLater();
    }
    threads_.clear();
    binding_->render();
}

// The layout is read instead of threads_, since the map is ordered by comment id and the layout by
// position on screen. The stretch has no widget and is skipped by the cast.
std::vector<CommentThreadView*> CommentsPanel::threadViews() const {
    std::vector<CommentThreadView*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* v = qobject_cast<CommentThreadView*>(list_->itemAt(i)->widget())) out.push_back(v);
    return out;
}

// Brings the panel in line with the scene, the resolved filter and the provider's current value.
// It runs when the watched comments change and when setScene or the toggle asks for it.
void CommentsPanel::render(ConsumerRef& ref) {
    noScene_->setVisible(!sceneId_);
    scenePart_->setVisible(sceneId_.has_value());
    toggle_->setText(showResolved_ ? QStringLiteral("Hide Resolved") : QStringLiteral("Show Resolved"));
    // Without a scene there is no provider to watch, so the run ends before the watch.
    if (!sceneId_) return;
    const auto value = ref.watch(sceneCommentsProvider(OptionalId(*sceneId_)));
    // The bar is for a first load only. A reload that still has a value or an error to show leaves
    // that on screen.
    const bool loading = value.isLoading() && !value.hasValue() && !value.hasError();
    busy_->setVisible(loading);
    std::vector<CommentThread> threads;
    // An error leaves `threads` empty, as does a first load, so the code below then drops the
    // views that were shown.
    if (value.hasError()) {
        listMessage_->setText(QStringLiteral("Error: ") + value.errorMessage());
        listMessage_->show();
    } else if (const auto* comments = value.valueOrNull()) {
        threads = commentThreads(*comments, showResolved_);
        listMessage_->setText(showResolved_ ? QStringLiteral("No comments on this scene.")
                                            : QStringLiteral("No open comments."));
        listMessage_->setVisible(threads.empty());
    } else {
        listMessage_->hide();
    }
    // Reuse the views of threads still listed, in the new order; drop the rest.
    std::map<tc::UuidValue, CommentThreadView*> kept;
    while (list_->count() > 0) delete list_->takeAt(0);
    // Each view that is still wanted moves from threads_ to kept, so what remains in threads_
    // afterwards is exactly what has gone. With threads 1, 2, 3 shown and 3, 1, 4 arriving, 3 and
    // 1 are reused, 4 is created and 2 is left over for removal.
    for (const CommentThread& t : threads) {
        CommentThreadView* view = nullptr;
        if (auto it = threads_.find(t.comment.id); it != threads_.end()) {
            view = it->second;
            threads_.erase(it);
        } else {
            view = new CommentThreadView(container_, editor_, message_, list_->parentWidget());
        }
        view->setThread(t);
        // Emptying the layout deleted only its items, not the views, so a reused view is simply
        // added again at its new place.
        list_->addWidget(view);
        view->show();
        kept[t.comment.id] = view;
    }
    list_->addStretch(1);
    // These threads were deleted, resolved while resolved ones are hidden, or otherwise left the
    // list.
    for (auto& [id, view] : threads_) {
        view->hide();
        view->deleteLater();
    }
    threads_ = std::move(kept);
}

// The flag and the two widgets change together: the flag makes addComment refuse a second post
// while the first is still running.
void CommentsPanel::setPosting(bool posting) {
    posting_ = posting;
    add_->setVisible(!posting);
    addBusy_->setVisible(posting);
}

// Blank text, no scene or a post under way makes this a no-op. The composer keeps its text until
// the post succeeds, so after a failure the user can try again.
void CommentsPanel::addComment() {
    const QString body = composer_->toPlainText().trimmed();
    if (body.isEmpty() || !sceneId_ || posting_) return;
    // The id is copied because the panel may be switched to another scene while the post is
    // running.
    const tc::UuidValue sceneId = *sceneId_;
    std::optional<int> index;
    std::optional<int> length;
    std::optional<std::string> quote;
    // The selection anchors the comment only when it lies in the scene the comment is filed under.
    if (DocumentEditorState* state = editor_ ? editor_() : nullptr; state && state->focusedSceneId() == sceneId) {
        // Position and length are taken from the selection as it stands, but the quote is stored
        // only when the selected text is more than white space.
        const SelectionInfo selection = state->getCurrentSelection();
        index = selection.start;
        length = selection.length;
        if (selection.text && !selection.text->trimmed().isEmpty()) quote = selection.text->trimmed().toStdString();
    }
    setPosting(true);
    QPointer<CommentsPanel> self(this);
    ProviderContainer* container = &container_;
    // The coroutine receives everything as parameters and captures nothing. Parameters are copied
    // into its frame, whereas captures would live in the lambda object, which is destroyed at the
    // end of this statement, possibly before the coroutine resumes.
    launch(
        QStringLiteral("CommentsPanel"),
        [](QPointer<CommentsPanel> self, ProviderContainer* container, tc::UuidValue sceneId, std::optional<int> index,
           std::optional<int> length, std::optional<std::string> quote, std::string body) -> QCoro::Task<void> {
            // The exception is carried out of the handler so that success and failure both pass
            // the check that the panel still exists.
            std::exception_ptr failure;
            try {
                co_await CommentActions::createComment(*container, sceneId, index, length, quote, body);
            } catch (...) {
                failure = std::current_exception();
            }
            // The panel may have been destroyed during the wait, so none of its members is touched
            // before this line.
            if (!self) co_return;
            self->setPosting(false);
            if (failure) {
                self->message_(self, QStringLiteral("Error: ") + errorText(failure));
                co_return;
            }
            self->composer_->clear();
        }(self, container, sceneId, index, length, quote, body.toStdString()));
}

// The view has two parts: contentHost, which is refilled on each rebuild, and the reply composer,
// which sits outside it so that the text, cursor and focus in the reply field are not lost when
// the comments reload.
CommentThreadView::CommentThreadView(ProviderContainer& container, EditorStateSource editor, ReviewMessage message,
                                     QWidget* parent)
    : QWidget(parent), container_(container), editor_(std::move(editor)), message_(std::move(message)) {
    setObjectName(QStringLiteral("commentThread"));
    // A QWidget subclass that does not paint itself needs this attribute for the background and
    // border that rebuild sets through the style sheet.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* contentHost = new QWidget(this);
    content_ = new QVBoxLayout(contentHost);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(6);
    column->addWidget(contentHost);
    composer_ = new QWidget(this);
    auto* composerColumn = new QVBoxLayout(composer_);
    composerColumn->setContentsMargins(0, 4, 0, 0);
    replyField_ = commentTextField(QStringLiteral("Reply…"), 1, 3, composer_);
    replyField_->setObjectName(QStringLiteral("replyField"));
    composerColumn->addWidget(replyField_);
    auto* sendRow = new QHBoxLayout;
    sendRow->addStretch(1);
    send_ = new QPushButton(QStringLiteral("Send"), composer_);
    send_->setObjectName(QStringLiteral("sendReply"));
    connect(send_, &QPushButton::clicked, this, &CommentThreadView::submitReply);
    sendRow->addWidget(send_);
    composerColumn->addLayout(sendRow);
    // The composer starts closed; toggleReply opens it.
    composer_->hide();
    column->addWidget(composer_);
}

// Start and length only make sense as a pair. A comment can still carry a quote without them,
// which is then shown but cannot be clicked.
bool CommentThreadView::canJump() const { return thread_.comment.anchorIndex && thread_.comment.anchorLength; }

// Called on each render, for new and reused views alike. A thread that has become resolved closes
// its composer, because a resolved thread takes no replies; the text in the field is not cleared.
void CommentThreadView::setThread(const CommentThread& thread) {
    thread_ = thread;
    if (thread_.comment.resolvedAt) replying_ = false;
    rebuild();
}

// Everything in content_ is discarded and built anew from thread_, so pointers to widgets made
// here must not be kept between calls.
void CommentThreadView::rebuild() {
    clearReviewLayout(content_);
    const tc::SceneComment& c = thread_.comment;
    const bool resolved = c.resolvedAt.has_value();
    // A resolved thread is fainter than an open one: fill alpha 6 instead of 14 and border alpha
    // 10 instead of 28, out of 255. The id selector keeps the border off the child widgets.
    setStyleSheet(
        QStringLiteral(
            "QWidget#commentThread { background: rgba(255,255,255,%1); border: 1px solid rgba(255,255,255,%2);"
            " border-radius: 12px; }")
            .arg(resolved ? 6 : 14)
            .arg(resolved ? 10 : 28));
    QWidget* host = content_->parentWidget();
    if (c.anchorQuote && !QString::fromStdString(*c.anchorQuote).isEmpty()) {
        auto* quoteRow = new QWidget(host);
        quoteRow->setObjectName(QStringLiteral("commentQuote"));
        quoteRow->setAttribute(Qt::WA_StyledBackground, true);
        quoteRow->setStyleSheet(
            QStringLiteral("QWidget#commentQuote { border-left: 3px solid %1; }").arg(cssColour(kCommentAccent)));
        auto* row = new QHBoxLayout(quoteRow);
        row->setContentsMargins(8, 2, 0, 2);
        // The click handler holds the view weakly and does nothing once it has gone.
        QPointer<CommentThreadView> self(this);
        const QString text = QStringLiteral("\"") + QString::fromStdString(*c.anchorQuote) + QStringLiteral("\"");
        QLabel* quote = canJump() ? new CommentClickLabel(
                                        text,
                                        [self] {
                                            if (self) self->jumpToAnchor();
                                        },
                                        quoteRow)
                                  : new QLabel(text, quoteRow);
        quote->setObjectName(QStringLiteral("commentQuoteText"));
        quote->setWordWrap(true);
        quote->setTextFormat(Qt::PlainText);
        // A long quote is cut off after about three lines: with a line spacing of 15 the limit is
        // 47 pixels.
        quote->setMaximumHeight(quote->fontMetrics().lineSpacing() * 3 + 2);
        QFont f = quote->font();
        f.setItalic(true);
        quote->setFont(f);
        row->addWidget(quote, 1);
        if (canJump()) {
            auto* pin = new QLabel(quoteRow);
            pin->setPixmap(materialIcon(QStringLiteral("location_on"), 14, kCommentAccent).pixmap(14, 14));
            row->addWidget(pin);
        }
        content_->addWidget(quoteRow);
    }
    auto* body = new QLabel(QString::fromStdString(c.body), host);
    body->setObjectName(QStringLiteral("commentBody"));
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    if (resolved) body->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(kCommentGrey)));
    content_->addWidget(body);

    auto* header = new QHBoxLayout;
    auto* who = new QLabel(commentPenName(c) + QStringLiteral(" · ") + commentAge(c), host);
    who->setObjectName(QStringLiteral("commentAuthor"));
    who->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(cssColour(kCommentGrey)));
    header->addWidget(who, 1);
    // Only an open thread offers a reply button, in step with the check in toggleReply.
    if (!resolved) {
        QToolButton* reply = commentActionButton(QStringLiteral("reply"), QStringLiteral("Reply"), kCommentGrey, host);
        reply->setObjectName(QStringLiteral("replyButton"));
        connect(reply, &QToolButton::clicked, this, &CommentThreadView::toggleReply);
        header->addWidget(reply);
    }
    // One button serves both directions. Its look is fixed here, while toggleResolve decides from
    // thread_ at the time of the click.
    QToolButton* resolve =
        resolved ? commentActionButton(QStringLiteral("check_circle"), QStringLiteral("Unresolve"), kCommentGreen, host)
                 : commentActionButton(QStringLiteral("check_circle_outline"), QStringLiteral("Resolve"), kCommentGrey,
                                       host);
    resolve->setObjectName(QStringLiteral("resolveButton"));
    connect(resolve, &QToolButton::clicked, this, &CommentThreadView::toggleResolve);
    header->addWidget(resolve);
    QToolButton* remove =
        commentActionButton(QStringLiteral("delete_outline"), QStringLiteral("Delete"), kCommentRed, host);
    remove->setObjectName(QStringLiteral("deleteComment"));
    // thread_ is read when the button is clicked, so the comment removed is the one the view holds
    // at that moment.
    connect(remove, &QToolButton::clicked, this, [this] { deleteComment(thread_.comment); });
    header->addWidget(remove);
    content_->addLayout(header);

    if (!thread_.replies.empty()) {
        auto* line = new QFrame(host);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,30);"));
        content_->addWidget(line);
    }
    for (const tc::SceneComment& r : thread_.replies) {
        auto* replyRow = new QWidget(host);
        replyRow->setObjectName(QStringLiteral("commentReply"));
        auto* row = new QHBoxLayout(replyRow);
        row->setContentsMargins(8, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        auto* replyBody = new QLabel(QString::fromStdString(r.body), replyRow);
        replyBody->setObjectName(QStringLiteral("replyBody"));
        replyBody->setWordWrap(true);
        replyBody->setTextFormat(Qt::PlainText);
        auto* replyWho = new QLabel(commentPenName(r) + QStringLiteral(" · ") + commentAge(r), replyRow);
        replyWho->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(cssColour(kCommentGrey)));
        texts->addWidget(replyBody);
        texts->addWidget(replyWho);
        row->addLayout(texts, 1);
        QToolButton* del = commentActionButton(QStringLiteral("delete_outline"), QStringLiteral("Delete reply"),
                                               kCommentRed, replyRow);
        del->setObjectName(QStringLiteral("deleteReply"));
        // The handler copies the reply, because the loop variable refers into thread_.replies,
        // which the next setThread replaces.
        connect(del, &QToolButton::clicked, this, [this, r] { deleteComment(r); });
        row->addWidget(del, 0, Qt::AlignTop);
        content_->addWidget(replyRow);
    }
    // The composer is outside the rebuilt part, so its visibility is set again here, after
    // setThread may have closed it.
    composer_->setVisible(replying_);
}

// Closing the composer this way keeps the typed text, which is there again when it is reopened.
void CommentThreadView::toggleReply() {
    if (thread_.comment.resolvedAt) return;
    replying_ = !replying_;
    composer_->setVisible(replying_);
    if (replying_) replyField_->setFocus();
}

// The flag is what submitReply tests; the disabled button and its "…" text show the same state to
// the user.
void CommentThreadView::setSending(bool sending) {
    sending_ = sending;
    send_->setEnabled(!sending);
    send_->setText(sending ? QStringLiteral("…") : QStringLiteral("Send"));
}

// Works like CommentsPanel::addComment: the text is checked first, sending is marked before the
// launch, and the field is cleared only on success.
void CommentThreadView::submitReply() {
    const QString body = replyField_->toPlainText().trimmed();
    if (body.isEmpty() || sending_) return;
    setSending(true);
    // The ids and the text are copied into the coroutine's parameters now, so a setThread during
    // the wait cannot redirect the reply. Passing them as parameters also avoids captures that
    // would die with the lambda.
    launch(QStringLiteral("CommentThread"),
           [](QPointer<CommentThreadView> self, ProviderContainer* container, tc::UuidValue parentId,
              tc::UuidValue sceneId, std::string body) -> QCoro::Task<void> {
               std::exception_ptr failure;
               try {
                   co_await CommentActions::reply(*container, parentId, body, sceneId);
               } catch (...) {
                   failure = std::current_exception();
               }
               // A render may have dropped this view while the reply was being sent.
               if (!self) co_return;
               self->setSending(false);
               if (failure) {
                   self->message_(self, QStringLiteral("Error: ") + errorText(failure));
                   co_return;
               }
               self->replyField_->clear();
               // The flag is reset as well as hiding the composer, otherwise the next rebuild
               // would open it again.
               self->replying_ = false;
               self->composer_->hide();
           }(QPointer<CommentThreadView>(this), &container_, thread_.comment.id, thread_.comment.sceneId,
                                                       body.toStdString()));
}

void CommentThreadView::toggleResolve() {
    ProviderContainer* container = &container_;
    // The copy fixes both the comment and the direction: one that has a resolved time is reopened,
    // any other is resolved. The coroutine touches no widget afterwards, so it needs no pointer to
    // the view.
    const tc::SceneComment comment = thread_.comment;
    // A failure is the facade's console line only; the list stays as it was.
    launch(QStringLiteral("CommentThread"),
           [](ProviderContainer* container, tc::SceneComment comment) -> QCoro::Task<void> {
               if (comment.resolvedAt) co_await CommentActions::unresolve(*container, comment);
               else co_await CommentActions::resolve(*container, comment);
           }(container, comment));
}

// Serves the thread's own comment and its replies alike. The argument may refer into thread_, so
// it is copied into the coroutine before the dialog opens; nothing is removed here directly, the
// removal is handed to the confirmation dialog.
void CommentThreadView::deleteComment(const tc::SceneComment& comment) {
    ProviderContainer* container = &container_;
    launch(QStringLiteral("CommentThread"),
           [](QPointer<CommentThreadView> self, ProviderContainer* container,
              tc::SceneComment comment) -> QCoro::Task<void> {
               if (!self) co_return;
               // Named arguments only: temporaries inside a co_await are not safe with our compiler.
               const std::function<QCoro::Task<void>()> remove = [container, comment]() -> QCoro::Task<void> {
                   // This inner lambda is itself a coroutine that reads its captures. They are
                   // held by `remove`, a local of the outer coroutine, which stays alive until the
                   // awaited dialog has ended.
                   co_await CommentActions::remove(*container, comment);
               };
               const QString title = QStringLiteral("Delete comment?");
               const QString message = QStringLiteral("This comment will be permanently removed.");
               QWidget* context = self.data();
               co_await ConfirmDeleteDialog::run(context, remove, title, message);
           }(QPointer<CommentThreadView>(this), container, comment));
}

// Does nothing when the comment has no full anchor or no editor is open. The editor is asked for
// at the click, and the comment's scene goes along with the position so that the anchor is looked
// up in the right scene.
void CommentThreadView::jumpToAnchor() {
    if (!canJump()) return;
    DocumentEditorState* state = editor_ ? editor_() : nullptr;
    if (!state) return;
    state->selectAndScrollToAnchor(int(*thread_.comment.anchorIndex), int(*thread_.comment.anchorLength),
                                   thread_.comment.sceneId);
}

}  // namespace tessarine_studio
