/*
 * Lets the user comment on a screenplay or its active block, and browse and create named
 * snapshots. The inputs give a target, and the rendering step looks up the threads and revisions
 * for that target and rebuilds both lists from scratch. Sending, replying, resolving and saving
 * run as coroutines that pass their work to the review actions and report failures as a shell
 * message. Since the panel can be destroyed while one of them waits, they hold a guarded pointer
 * and check it before touching the panel again. The stored blocks serve the header text and the
 * snapshot payload.
 */
#include "features/screenplay/screenplay_review_panel.h"

#include "features/screenplay/creative_review.h"

#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace tessarine_studio {

using tessarine_client::CreativeReviewThread;
using tessarine_client::CreativeRevision;
using tessarine_client::CreativeTarget;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBlock;
using tessarine_client::UuidValue;

namespace {

QLabel* reviewBold(const QString& text) {
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A frame that reports left clicks through a plain function, since it declares no signals of its
// own. Rows without a handler ignore the click.
class ReviewTapRow : public QFrame {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onTap) onTap();
    }
};

// Takes items from the front until none are left and deletes each with its widget. The trailing
// stretch has no widget, and deleting null does nothing. Widgets inside a nested layout would stay
// behind, so rows have to be added as widgets, as render() does.
void reviewClear(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QString reviewKindLabel(tessarine_client::CreativeRevisionKind kind) {
    switch (kind) {
        case tessarine_client::CreativeRevisionKind::manual:
            return QStringLiteral("Manual");
        case tessarine_client::CreativeRevisionKind::automatic:
            return QStringLiteral("Automatic");
        case tessarine_client::CreativeRevisionKind::restore:
            return QStringLiteral("Restore");
    }
    // Only a value outside the enum gets here, and the row then shows an empty kind before the
    // time.
    return {};
}

}  // namespace

ScreenplayReviewPanel::ScreenplayReviewPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("screenplayReviewPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    auto* headerRow = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("edit_note"), 18, TessarineColors::mist).pixmap(18, 18));
    headerRow->addWidget(icon);
    headerRow->addWidget(reviewBold(QStringLiteral("Review & history")));
    headerRow->addStretch(1);
    header_ = new QLabel(QStringLiteral("Document"));
    header_->setObjectName(QStringLiteral("review-active-target"));
    header_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
    headerRow->addWidget(header_);
    column->addLayout(headerRow);

    auto* commentRow = new QHBoxLayout;
    comment_ = new QPlainTextEdit;
    comment_->setObjectName(QStringLiteral("review-comment"));
    comment_->setPlaceholderText(QStringLiteral("Add a review comment"));
    comment_->setAccessibleName(QStringLiteral("Add a review comment"));
    // Tab moves on to the next control and does not insert a tab character into the comment.
    comment_->setTabChangesFocus(true);
    // Room for three lines of the current font plus 16 pixels for frame and margins: a line
    // spacing of 18 gives 3 * 18 + 16 = 70.
    comment_->setFixedHeight(comment_->fontMetrics().lineSpacing() * 3 + 16);
    commentRow->addWidget(comment_, 1);
    auto* send = new QToolButton;
    send->setObjectName(QStringLiteral("review-send"));
    send->setToolTip(QStringLiteral("Send"));
    send->setIcon(materialIcon(QStringLiteral("send"), 18, TessarineColors::mist));
    // Becomes null when the panel is destroyed. Both button handlers below hold a copy.
    QPointer<ScreenplayReviewPanel> self(this);
    connect(send, &QToolButton::clicked, this, [self] {
        if (self) launch(QStringLiteral("ScreenplayReviewPanel"), self->addComment());
    });
    commentRow->addWidget(send);
    column->addLayout(commentRow);

    auto* snapshotRow = new QHBoxLayout;
    // Starts with the same name that snapshot() falls back to when the field is left blank.
    snapshot_ = new QLineEdit(QStringLiteral("Manual snapshot"));
    snapshot_->setObjectName(QStringLiteral("review-snapshot-name"));
    snapshot_->setPlaceholderText(QStringLiteral("Snapshot name"));
    snapshot_->setAccessibleName(QStringLiteral("Snapshot name"));
    snapshotRow->addWidget(snapshot_, 1);
    auto* take = new QToolButton;
    take->setObjectName(QStringLiteral("review-snapshot"));
    take->setToolTip(QStringLiteral("Create snapshot"));
    take->setIcon(materialIcon(QStringLiteral("bookmark"), 18, TessarineColors::mist));
    connect(take, &QToolButton::clicked, this, [self] {
        if (self) launch(QStringLiteral("ScreenplayReviewPanel"), self->snapshot());
    });
    snapshotRow->addWidget(take);
    column->addLayout(snapshotRow);

    column->addWidget(reviewBold(QStringLiteral("Comments")));
    auto* threadBody = new QWidget;
    threads_ = new QVBoxLayout(threadBody);
    threads_->setContentsMargins(0, 0, 0, 0);
    auto* threadScroll = new QScrollArea;
    threadScroll->setFrameShape(QFrame::NoFrame);
    threadScroll->setWidgetResizable(true);
    threadScroll->setWidget(threadBody);
    // The second selector reaches the body, which is a child of the viewport, itself a child of
    // the scroll area. QScrollArea turns on background filling for its widget, so styling only the
    // area would leave the body opaque.
    threadScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(threadScroll, 1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    column->addWidget(reviewBold(QStringLiteral("Version history")));
    auto* revisionBody = new QWidget;
    revisions_ = new QVBoxLayout(revisionBody);
    revisions_->setContentsMargins(0, 0, 0, 0);
    auto* revisionScroll = new QScrollArea;
    revisionScroll->setFrameShape(QFrame::NoFrame);
    revisionScroll->setWidgetResizable(true);
    revisionScroll->setFixedHeight(100);
    revisionScroll->setWidget(revisionBody);
    revisionScroll->setStyleSheet(threadScroll->styleSheet());
    column->addWidget(revisionScroll);

    // Created last, because render() clears and fills the two list layouts and they must exist by
    // then. Capturing this directly works because the panel owns the consumer.
    consumer_ = std::make_unique<ProviderConsumer>(container_, [this](ConsumerRef& ref) { render(ref); });
}

ScreenplayReviewPanel::~ScreenplayReviewPanel() = default;

// Takes over the whole input at once. The header is refreshed on each call, but the lists depend
// only on the target, so new blocks alone do not rebuild them.
void ScreenplayReviewPanel::setInputs(UuidValue projectId, UuidValue documentId, std::optional<QString> activeBlockId,
                                      RecordList<ScreenplayBlock> storedBlocks) {
    const bool same = projectId_ == projectId && documentId_ == documentId && activeBlockId_ == activeBlockId;
    projectId_ = projectId;
    documentId_ = documentId;
    activeBlockId_ = std::move(activeBlockId);
    blocks_ = std::move(storedBlocks);
    QString label = QStringLiteral("Document");
    if (activeBlockId_)
        for (const ScreenplayBlock& b : blocks_)
            if (QString::fromStdString(b.id.toString()).toLower() == *activeBlockId_) {
                label = QStringLiteral("Active block · ") + QString::fromStdString(b.elementType);
                break;
            }
    header_->setText(label);
    // Skips the rebuild while the target is the same, so that edits to the blocks do not recreate
    // the rows. The render count covers the very first call, whose inputs may equal the initial
    // empty ones.
    if (!same || consumer_->renderCount() == 0) consumer_->render();
}

// Names what a comment or snapshot belongs to. Without both a project and a document there is no
// target, and callers then do nothing.
std::optional<CreativeTarget> ScreenplayReviewPanel::target() const {
    if (!projectId_ || !documentId_) return std::nullopt;
    CreativeTarget t;
    t.projectId = *projectId_;
    t.assetType = tessarine_client::CreativeAssetType::screenplay;
    t.assetId = *documentId_;
    t.nodeType = tessarine_client::CreativeNodeType::document;
    if (activeBlockId_) {
        try {
            // The id is parsed before the node type changes. If parsing throws, the type is still
            // document and no node id is set, so a malformed block id gives a valid target for the
            // whole document.
            t.nodeId = UuidValue::parse(activeBlockId_->toStdString());
            t.nodeType = tessarine_client::CreativeNodeType::block;
        } catch (const std::exception&) {
        }
    }
    return t;
}

QString ScreenplayReviewPanel::headerText() const { return header_->text(); }
QStringList ScreenplayReviewPanel::threadTexts() const { return threadTexts_; }
QStringList ScreenplayReviewPanel::revisionTitles() const { return revisionTitles_; }

// QDateTime stops at milliseconds, so the remaining microseconds are appended by hand as three
// digits. A time ending in 123045 microseconds gives ".123" from Qt and a rest of 45, padded to
// "045", so the text ends in ".123045". A rest of zero adds nothing, and the text ends in ".123".
QString ScreenplayReviewPanel::timeText(const tessarine_client::DateTime& time) {
    const std::int64_t micros = time.microsecondsSinceEpoch();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (const int rest = static_cast<int>(micros % 1000); rest != 0)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

// Turns the blocks into a JSON array in their given order. The ordered type keeps the keys as
// inserted, where the default one would sort them, so equal blocks give the same text.
std::string ScreenplayReviewPanel::snapshotPayload(const RecordList<ScreenplayBlock>& blocks) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ScreenplayBlock& b : blocks) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        o["elementType"] = b.elementType;
        o["text"] = b.text;
        // Missing metadata is written as null, so the key is present for each block and a reader
        // need not tell "absent" from "empty".
        o["metadataJson"] = b.metadataJson ? nlohmann::ordered_json(*b.metadataJson) : nlohmann::ordered_json();
        list.push_back(std::move(o));
    }
    return list.dump();
}

// Indents by two spaces for reading and keeps the key order of the payload. Text that does not
// parse as JSON is returned unchanged, so the dialog can still show it.
QString ScreenplayReviewPanel::prettyPayload(const QString& payload) {
    try {
        return QString::fromStdString(nlohmann::ordered_json::parse(payload.toStdString()).dump(2));
    } catch (const std::exception&) {
        return payload;
    }
}

void ScreenplayReviewPanel::showFailure(const QString& what, const std::exception_ptr& error) {
    showShellMessage(this, what + errorText(error));
}

// Rebuilds both lists completely, which means row widgets do not survive a render. Handlers must
// therefore hold copies of what they need and not rely on their row.
void ScreenplayReviewPanel::render(ConsumerRef& ref) {
    reviewClear(threads_);
    reviewClear(revisions_);
    // These lists mirror the rows and back the text getters, so they are emptied together with the
    // layouts.
    threadTexts_.clear();
    revisionTitles_.clear();
    const auto t = target();
    // Without a target both lists stay empty, with no loading text, and neither provider is
    // consulted.
    if (!t) return;
    // The same key goes to both lookups, so comments and history belong to the same target.
    const std::string key = creativeTargetKey(*t);
    const auto threads = ref.watch(creativeThreadsProvider(key));
    const auto revisions = ref.watch(creativeRevisionsProvider(key));
    QPointer<ScreenplayReviewPanel> self(this);
    auto centred = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    // The value is checked first, so the error and loading texts appear only when there is no list
    // to show.
    if (const auto* list = threads.valueOrNull()) {
        if (list->empty()) threads_->addWidget(centred(QStringLiteral("No comments on this target yet.")));
        for (const CreativeReviewThread& thread : *list) {
            auto* row = new QFrame;
            row->setObjectName(QStringLiteral("review-thread"));
            auto* h = new QHBoxLayout(row);
            // Replies are only indented; rows keep the order of the list. A reply stands below its
            // parent only if the list puts it there.
            h->setContentsMargins(thread.parentId ? 20 : 0, 4, 0, 4);
            if (thread.parentId) {
                auto* arrow = new QLabel;
                arrow->setPixmap(
                    materialIcon(QStringLiteral("subdirectory_arrow_right"), 16, TessarineColors::mist).pixmap(16, 16));
                h->addWidget(arrow, 0, Qt::AlignTop);
            }
            auto* texts = new QVBoxLayout;
            auto* body = new QLabel(QString::fromStdString(thread.body));
            body->setWordWrap(true);
            body->setTextInteractionFlags(Qt::TextSelectableByMouse);
            texts->addWidget(body);
            const QString pen =
                thread.authorPenName ? QString::fromStdString(*thread.authorPenName) : QStringLiteral("Unknown author");
            auto* meta = new QLabel(pen + QStringLiteral(" · ") + timeText(thread.createdAt) + QStringLiteral(" · ") +
                                    (thread.resolvedAt ? QStringLiteral("Resolved") : QStringLiteral("Open")));
            meta->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
            meta->setWordWrap(true);
            texts->addWidget(meta);
            h->addLayout(texts, 1);
            threadTexts_ << QString::fromStdString(thread.body);
            // Only top-level comments can be answered or resolved here, which keeps threads one
            // level deep.
            if (!thread.parentId) {
                auto* reply = new QToolButton;
                reply->setObjectName(QStringLiteral("review-reply"));
                reply->setText(QStringLiteral("Reply"));
                reply->setToolTip(QStringLiteral("Reply"));
                reply->setIcon(materialIcon(QStringLiteral("reply"), 16, TessarineColors::mist));
                // Copies for the click handlers. The list and the optional target are local to
                // this call and are gone by the time a button is pressed.
                const CreativeTarget target = *t;
                const UuidValue id = thread.id;
                connect(reply, &QToolButton::clicked, this, [self, id, target] {
                    if (!self) return;
                    // The lambda captures nothing and gets its data as parameters. Parameters are
                    // copied into the coroutine frame, while captures would stay in the temporary
                    // lambda object, which is destroyed while the coroutine still waits.
                    launch(QStringLiteral("ScreenplayReviewPanel"),
                           [](QPointer<ScreenplayReviewPanel> self, UuidValue id,
                              CreativeTarget target) -> QCoro::Task<void> {
                               auto* content = new QWidget;
                               auto* col = new QVBoxLayout(content);
                               col->setContentsMargins(0, 0, 0, 0);
                               auto* field = new QPlainTextEdit;
                               field->setObjectName(QStringLiteral("review-reply-field"));
                               field->setPlaceholderText(QStringLiteral("Reply"));
                               field->setTabChangesFocus(true);
                               col->addWidget(field);
                               // Shared between the click handler and the coroutine, so the reply
                               // can be read after the dialog has closed without going back to the
                               // text field.
                               auto text = std::make_shared<QString>();
                               // The dialog's constructor needs its buttons, so they are made with
                               // empty callbacks and connected once the dialog exists.
                               auto* cancel = TessarineDialog::actionButton(
                                   QStringLiteral("Cancel"), [] {}, false);
                               auto* send = TessarineDialog::actionButton(QStringLiteral("Reply"), [] {});
                               send->setObjectName(QStringLiteral("submit-review-reply"));
                               auto* dialog = new TessarineDialog(
                                   QStringLiteral("Reply to comment"), content,
                                   QList<QWidget*>{cancel, TessarineDialog::actionGap(), send}, 420);
                               QObject::connect(cancel, &QAbstractButton::clicked, dialog,
                                                [dialog] { dialog->closeWith(std::nullopt); });
                               QObject::connect(send, &QAbstractButton::clicked, dialog, [dialog, field, text] {
                                   *text = field->toPlainText();
                                   // The text is stored before closing. The value 1 marks a sent
                                   // reply; Cancel closes with no value.
                                   dialog->closeWith(1);
                               });
                               field->setFocus();
                               auto shown = showTessarineDialog(self, dialog, true);
                               const auto closed = co_await std::move(shown);
                               // Anything may have happened while the dialog was open, so the
                               // panel is checked first. Closing without sending, or sending only
                               // blanks, ends here without a message.
                               if (!self || closed != 1 || text->trimmed().isEmpty()) co_return;
                               try {
                                   auto task = CreativeReviewActions::reply(self->container_,
                                                                            text->trimmed().toStdString(), id, target);
                                   co_await std::move(task);
                               } catch (...) {
                                   // The request may fail after the panel is gone, and then there
                                   // is nowhere to show the message.
                                   if (self)
                                       self->showFailure(QStringLiteral("Could not send the reply: "),
                                                         std::current_exception());
                               }
                           }(self, id, target));
                });
                h->addWidget(reply, 0, Qt::AlignTop);
                // Fixed when the row is built. The button's text, its icon and the state it
                // requests all come from this value, so they agree with what the user saw.
                const bool resolved = thread.resolvedAt.has_value();
                auto* resolve = new QToolButton;
                resolve->setObjectName(QStringLiteral("review-resolve"));
                resolve->setText(resolved ? QStringLiteral("Reopen") : QStringLiteral("Resolve"));
                resolve->setToolTip(resolve->text());
                resolve->setIcon(materialIcon(resolved ? QStringLiteral("undo") : QStringLiteral("check_circle"), 16,
                                              TessarineColors::mist));
                connect(resolve, &QToolButton::clicked, this, [self, id, target, resolved] {
                    if (!self) return;
                    // Sends the opposite of the state shown: a resolved thread is passed false and
                    // reopens, an open one is passed true. The data again travels as parameters
                    // for the sake of the coroutine frame.
                    launch(QStringLiteral("ScreenplayReviewPanel"),
                           [](QPointer<ScreenplayReviewPanel> self, UuidValue id, CreativeTarget target,
                              bool resolve) -> QCoro::Task<void> {
                               try {
                                   auto task = CreativeReviewActions::resolve(self->container_, resolve, target, id);
                                   co_await std::move(task);
                               } catch (...) {
                                   if (self)
                                       self->showFailure(QStringLiteral("Could not update the comment: "),
                                                         std::current_exception());
                               }
                           }(self, id, target, !resolved));
                });
                h->addWidget(resolve, 0, Qt::AlignTop);
            }
            threads_->addWidget(row);
        }
    } else if (threads.hasError()) {
        threads_->addWidget(centred(QStringLiteral("Unable to load comments: ") + threads.errorMessage()));
    } else {
        threads_->addWidget(centred(QStringLiteral("Loading…")));
    }
    // Takes up the spare height so that the rows gather at the top and do not spread over the
    // area.
    threads_->addStretch(1);

    if (const auto* list = revisions.valueOrNull()) {
        if (list->empty()) revisions_->addWidget(centred(QStringLiteral("No snapshots yet.")));
        for (const CreativeRevision& revision : *list) {
            auto* row = new ReviewTapRow;
            row->setObjectName(QStringLiteral("review-revision"));
            row->setCursor(Qt::PointingHandCursor);
            auto* col = new QVBoxLayout(row);
            col->setContentsMargins(0, 2, 0, 2);
            col->addWidget(new QLabel(QString::fromStdString(revision.title)));
            auto* meta =
                new QLabel(reviewKindLabel(revision.kind) + QStringLiteral(" · ") + timeText(revision.createdAt));
            meta->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
            col->addWidget(meta);
            revisionTitles_ << QString::fromStdString(revision.title);
            // The whole revision is copied, because the tap comes after this call has returned and
            // its list is gone.
            const CreativeRevision copy = revision;
            row->onTap = [self, copy] {
                if (!self) return;
                // Formatted once per tap and used for both the text on show and the clipboard, so
                // what is copied is the indented form and not the stored payload.
                const QString pretty = prettyPayload(QString::fromStdString(copy.payload));
                auto* text = new QPlainTextEdit(reviewKindLabel(copy.kind) + QStringLiteral(" snapshot\n") +
                                                timeText(copy.createdAt) + QStringLiteral("\n\n") + pretty);
                text->setReadOnly(true);
                text->setMinimumHeight(240);
                auto* copyButton = TessarineDialog::actionButton(
                    QStringLiteral("Copy payload"), [] {}, false);
                auto* close = TessarineDialog::actionButton(QStringLiteral("Close"), [] {});
                auto* dialog =
                    new TessarineDialog(QString::fromStdString(copy.title), text,
                                        QList<QWidget*>{copyButton, TessarineDialog::actionGap(), close}, 560);
                // Copying leaves the dialog open; only the Close button here closes it.
                QObject::connect(copyButton, &QAbstractButton::clicked, dialog, [dialog, pretty] {
                    QApplication::clipboard()->setText(pretty);
                    showShellMessage(dialog, QStringLiteral("Snapshot payload copied"));
                });
                QObject::connect(close, &QAbstractButton::clicked, dialog,
                                 [dialog] { dialog->closeWith(std::nullopt); });
                // Nothing follows the wait, since looking at a snapshot has no result to handle.
                launch(QStringLiteral("ScreenplayReviewPanel"),
                       [](QPointer<ScreenplayReviewPanel> self, TessarineDialog* dialog) -> QCoro::Task<void> {
                           auto shown = showTessarineDialog(self, dialog, true);
                           co_await std::move(shown);
                       }(self, dialog));
            };
            revisions_->addWidget(row);
        }
    } else if (revisions.hasError()) {
        revisions_->addWidget(centred(QStringLiteral("Unable to load history: ") + revisions.errorMessage()));
    } else {
        revisions_->addWidget(centred(QStringLiteral("Loading…")));
    }
    revisions_->addStretch(1);
}

// Text and target are read before the first wait, so switching to another block while the request
// runs does not move the comment. Blank text or a missing target ends it silently.
QCoro::Task<void> ScreenplayReviewPanel::addComment() {
    QPointer<ScreenplayReviewPanel> self(this);
    const QString text = comment_->toPlainText().trimmed();
    const auto t = target();
    if (text.isEmpty() || !t) co_return;
    try {
        auto task = CreativeReviewActions::createThread(container_, text.toStdString(), *t);
        co_await std::move(task);
        // Cleared only after the request succeeded. After a failure the text stays in the field
        // and can be sent again.
        if (self) self->comment_->clear();
    } catch (...) {
        if (self) self->showFailure(QStringLiteral("Could not add the comment: "), std::current_exception());
    }
}

// Saves the blocks from the last setInputs() call as a new revision for the current target.
QCoro::Task<void> ScreenplayReviewPanel::snapshot() {
    QPointer<ScreenplayReviewPanel> self(this);
    const auto t = target();
    if (!t) co_return;
    QString title = snapshot_->text().trimmed();
    // A name of only spaces is empty after trimming and becomes "Manual snapshot", so a revision
    // does not go out without a title.
    if (title.isEmpty()) title = QStringLiteral("Manual snapshot");
    try {
        // The payload is built inside the try, because writing JSON throws on text that is not
        // valid UTF-8. Such a failure is then reported like a failed request.
        auto task =
            CreativeReviewActions::createRevision(container_, snapshotPayload(blocks_), *t, title.toStdString());
        co_await std::move(task);
    } catch (...) {
        if (self) self->showFailure(QStringLiteral("Could not save the snapshot: "), std::current_exception());
    }
}

}  // namespace tessarine_studio
