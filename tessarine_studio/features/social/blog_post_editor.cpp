/*
 * Loads one blog post into a form, tracks whether it differs from what was last loaded or saved,
 * and saves, publishes or unpublishes it. load() hands the post to apply(), which fills the fields
 * and sets the baseline; edits then reach the buttons through markDirty(), and save() sends a
 * snapshot and moves the baseline. togglePublish() runs save() first when there are unsaved
 * changes. The server operations are coroutines that can outlive the editor, so they hold a
 * QPointer and test it after a co_await before touching a member. A closing tab saves through the
 * same save().
 */
#include "features/social/blog_post_editor.h"

#include "features/manuscript/spell_checked_rich_editor.h"
#include "features/social/discussion_painting.h"
#include "features/social/social_widgets.h"
#include "features/world/tag_editor.h"

#include "core/providers/client_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "controller/rich_controller.h"
#include "delta/delta.h"
#include "document/document.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::BlogPost;
using tessarine_client::UuidValue;
namespace rte = rich_text_editor;

namespace {

const QString kEditorOwner = QStringLiteral("BlogPostEditor");
const QColor kPublished = QColor::fromRgb(0x2E, 0x7D, 0x32);
const QColor kDraft = QColor::fromRgb(0xE6, 0x7E, 0x22);

// Options not named here keep the library's defaults, so a toolbar button that posts should not
// offer has to be switched off here.
rte::RichSimpleToolbarConfig postToolbar() {
    rte::RichSimpleToolbarConfig config;
    config.showUndo = false;
    config.showRedo = false;
    config.showFontFamily = false;
    config.showFontSize = false;
    config.showTextColor = false;
    config.showBackgroundColor = false;
    config.showAlignment = false;
    config.showInlineCode = false;
    config.showCodeBlock = false;
    config.showQuote = false;
    config.showSearch = false;
    config.showSubscript = false;
    config.showSuperscript = false;
    config.showClearFormat = true;
    config.showHeaderStyle = true;
    config.showChecklist = true;
    config.showIndent = true;
    config.showLink = true;
    return config;
}

// An absent time becomes nullopt, which compares less than any value. In save() a server copy with
// a time is therefore newer than a loaded one without, and two copies without a time are equal.
std::optional<std::int64_t> micros(const std::optional<tessarine_client::DateTime>& t) {
    return t ? std::optional<std::int64_t>(t->microsecondsSinceEpoch()) : std::nullopt;
}

}  // namespace

// The stack is filled in a fixed order: spinner at 0, failure page at 1, scroll area with the form
// at 2. apply() and the destructor reach the form by the number 2, so a page added before it would
// break both. The controller is made in the initialiser list because the toolbar and the rich
// editor are built on a reference to it.
BlogPostEditor::BlogPostEditor(ProviderContainer& container, UuidValue postId, QWidget* parent)
    : QWidget(parent), container_(container), postId_(postId), controller_(rte::RichController::basic()) {
    setObjectName(QStringLiteral("blogPostEditor"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, TessarineColors::editorBackground);
    setPalette(p);
    stack_ = new QStackedLayout(this);
    spinner_ = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinner_);
    spinnerLayout->addWidget(new ProgressCircle(24, spinner_), 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);

    // A post that cannot be loaded says so, with why and a way to try again.
    failurePage_ = new QWidget(this);
    auto* failureColumn = new QVBoxLayout(failurePage_);
    failureColumn->addStretch(1);
    auto* notLoaded = new QLabel(QStringLiteral("This post could not be loaded."), failurePage_);
    notLoaded->setAlignment(Qt::AlignCenter);
    notLoaded->setStyleSheet(QStringLiteral("font-weight:700;font-size:15px;"));
    failure_ = new QLabel(failurePage_);
    failure_->setObjectName(QStringLiteral("blogPostFailure"));
    // Error text can hold characters that look like markup; plain text shows them as they are.
    failure_->setTextFormat(Qt::PlainText);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setWordWrap(true);
    retry_ = new QPushButton(QStringLiteral("Retry"), failurePage_);
    retry_->setCursor(Qt::PointingHandCursor);
    failureColumn->addWidget(notLoaded);
    failureColumn->addWidget(failure_);
    failureColumn->addWidget(retry_, 0, Qt::AlignHCenter);
    failureColumn->addStretch(2);
    stack_->addWidget(failurePage_);
    // Showing the spinner also hides this button, so another click cannot start a second load
    // while this one runs.
    connect(retry_, &QPushButton::clicked, this, [this] {
        stack_->setCurrentWidget(spinner_);
        launch(kEditorOwner, load());
    });

    // The editing page.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    editorPage_ = new QWidget(scroll);
    auto* column = new QVBoxLayout(editorPage_);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* tile = new QLabel(editorPage_);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    const QColor accent = palette().color(QPalette::Link);
    tile->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,0.12);border-radius:10px;")
                            .arg(accent.red())
                            .arg(accent.green())
                            .arg(accent.blue()));
    tile->setPixmap(materialIcon(QStringLiteral("rss_feed"), 24, accent).pixmap(24, 24));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(0);
    auto* caption = new QLabel(QStringLiteral("BLOG POST"), editorPage_);
    caption->setStyleSheet(QStringLiteral("font-size:10px;font-weight:800;letter-spacing:1.2px;color:%1;").arg(accent.name()));
    title_ = new QLineEdit(editorPage_);
    title_->setObjectName(QStringLiteral("blogPostTitleField"));
    title_->setPlaceholderText(QStringLiteral("Post title\u2026"));
    title_->setFrame(false);
    QFont titleFont(QStringLiteral("Plus Jakarta Sans"));
    titleFont.setPointSize(22);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setStyleSheet(QStringLiteral("QLineEdit{border:none;background:transparent;padding:0;}"));
    titleColumn->addWidget(caption);
    titleColumn->addWidget(title_);
    header->addLayout(titleColumn, 1);
    chip_ = new QLabel(editorPage_);
    chip_->setObjectName(QStringLiteral("blogPostStatus"));
    header->addWidget(chip_, 0, Qt::AlignVCenter);
    publish_ = new QPushButton(editorPage_);
    publish_->setObjectName(QStringLiteral("blogPostPublish"));
    publish_->setCursor(Qt::PointingHandCursor);
    publish_->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;color:%1;border-radius:6px;padding:6px 14px;"
                                           "font-weight:600;background:transparent;}QPushButton:disabled{color:gray;}")
                                .arg(accent.name()));
    saveButton_ = new QPushButton(QStringLiteral("Save"), editorPage_);
    saveButton_->setObjectName(QStringLiteral("blogPostSave"));
    saveButton_->setProperty("variant", QStringLiteral("filled"));
    saveButton_->setCursor(Qt::PointingHandCursor);
    saveButton_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                              "padding:7px 16px;font-weight:600;}QPushButton:disabled{background:rgba(0,0,0,40);}")
                                   .arg(accent.name()));
    header->addWidget(publish_, 0, Qt::AlignVCenter);
    header->addWidget(saveButton_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    column->addWidget(sectionCaption(QStringLiteral("Excerpt"), nullptr, editorPage_));
    excerpt_ = new QPlainTextEdit(editorPage_);
    excerpt_->setObjectName(QStringLiteral("blogPostExcerpt"));
    excerpt_->setPlaceholderText(QStringLiteral("Short preview shown in blog listings\u2026"));
    excerpt_->setTabChangesFocus(true);
    // Two lines of text plus 24 pixels: with a line spacing of 16 the field is 56 pixels high.
    excerpt_->setFixedHeight(2 * excerpt_->fontMetrics().lineSpacing() + 24);
    column->addWidget(excerpt_);

    column->addWidget(sectionCaption(QStringLiteral("Tags"), nullptr, editorPage_));
    // tagList_ is the copy that save() sends, so it is replaced before the display is refreshed
    // and the post is marked.
    tags_ = new WorldNodeTagEditor({}, [this](std::vector<std::string> next) {
        tagList_ = std::move(next);
        tags_->setTags(tagList_);
        markDirty();
    }, editorPage_);
    column->addWidget(tags_);

    column->addWidget(sectionCaption(QStringLiteral("Content"), nullptr, editorPage_));
    auto* box = new QFrame(editorPage_);
    box->setObjectName(QStringLiteral("blogPostContent"));
    box->setFixedHeight(480);
    box->setStyleSheet(QStringLiteral("#blogPostContent{border:1px solid #c9cad6;border-radius:8px;background:white;}"));
    rte::installRichLocalizations(box, rte::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    boxLayout->setSpacing(0);
    auto* toolbar = new rte::RichSimpleToolbar(*controller_, postToolbar(), box);
    boxLayout->addWidget(toolbar);
    auto* divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#e3e3ec;"));
    boxLayout->addWidget(divider);
    rte::RichEditorConfig editorConfig;
    editorConfig.padding = rte::EdgeInsets::all(8);
    auto* editor = new SpellCheckedRichEditor(*controller_, editorConfig, nullptr, box);
    editor->setObjectName(QStringLiteral("blogPostBody"));
    toolbar->attachShortcuts(*editor);
    body_ = editor;
    boxLayout->addWidget(editor, 1);
    column->addWidget(box);
    column->addStretch(1);
    scroll->setWidget(editorPage_);
    stack_->addWidget(scroll);

    // Only the content marks the post unsaved: typing, not moving the caret.
    connect(title_, &QLineEdit::textEdited, this, &BlogPostEditor::markDirty);
    // textChanged also fires when apply() calls setPlainText(), which loading_ filters out in
    // markDirty(). The title's textEdited fires for typing alone.
    connect(excerpt_, &QPlainTextEdit::textChanged, this, &BlogPostEditor::markDirty);
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        QPointer<BlogPostEditor> self(this);
        // The pointer is passed as an argument because a coroutine copies its parameters into its
        // frame. A lambda's captures stay in the closure object, which is gone by the time the
        // coroutine resumes.
        launch(kEditorOwner, [](QPointer<BlogPostEditor> self) -> QCoro::Task<void> {
            try {
                if (self) (void)co_await self->save(true);
            } catch (...) {
                if (self) showShellMessage(self, QStringLiteral("Could not save the post: ") + errorText(std::current_exception()));
            }
        }(self));
    });
    connect(publish_, &QPushButton::clicked, this, [this] {
        QPointer<BlogPostEditor> self(this);
        launch(kEditorOwner, [](QPointer<BlogPostEditor> self) -> QCoro::Task<void> {
            // Read before the call so that the failure message names the action that was tried.
            const bool published = self && self->post_ && isPublished(*self->post_);
            try {
                if (self) co_await self->togglePublish();
            } catch (...) {
                if (self)
                    showShellMessage(self, (published ? QStringLiteral("Could not unpublish the post: ")
                                                      : QStringLiteral("Could not publish the post: ")) +
                                               errorText(std::current_exception()));
            }
        }(self));
    });
    // Subscribing before the load gives apply() and the destructor a subscription to cancel from
    // the start.
    listenToBody();
    refreshButtons();
    // Started last: a QCoro task runs at once up to its first suspension, so load() can reach
    // apply() or showFailure() before the constructor returns, and both need the widgets built
    // above.
    launch(kEditorOwner, load());
}

// Members are destroyed before QWidget deletes its children, so without the explicit delete the
// rich editor would outlive controller_ and be left with a dangling reference. The subscription
// goes first because its callback captures this.
BlogPostEditor::~BlogPostEditor() {
    controller_->changes().cancel(bodySubscription_);
    // The editor view before the controller it shows.
    delete stack_->widget(2);
}

// Overwrites bodySubscription_, so an earlier subscription must be cancelled before calling this
// again; otherwise it would keep firing with no id left to cancel it by.
void BlogPostEditor::listenToBody() {
    bodySubscription_ = controller_->changes().listen([this](const rte::DocChange&) { markDirty(); });
}

// save() sends this string and hasUnsavedChanges() compares it with baseline_. Both have to use
// this same serialisation, or an untouched body would look edited.
std::string BlogPostEditor::bodyJson() const {
    return tessarine_client::dumpJson(controller_->document().toDelta().toJson());
}

// False until a post is loaded, so closing a tab that is still loading or has failed does not save
// the empty form. The body is serialised only when dirty_ is not already set.
bool BlogPostEditor::hasUnsavedChanges() const {
    if (!post_) return false;
    return dirty_ || bodyJson() != baseline_;
}

// Does nothing while apply() fills the fields, nor once the post is marked, so a run of typing
// refreshes the buttons once and not at every key.
void BlogPostEditor::markDirty() {
    if (loading_ || dirty_) return;
    dirty_ = true;
    refreshButtons();
}

void BlogPostEditor::showFailure(const QString& error) {
    failure_->setText(error);
    stack_->setCurrentWidget(failurePage_);
}

// Looks for the post in the list of the author's own posts rather than fetching it by id. Each way
// of not finding it, be it no blog, no match or an exception, leaves found empty and a text in
// problem, and they all meet in the one showFailure() below.
QCoro::Task<void> BlogPostEditor::load() {
    QPointer<BlogPostEditor> self(this);
    // Copied to locals so that the code after a co_await does not have to go through this, which
    // may be gone by then.
    ProviderContainer& container = container_;
    const UuidValue postId = postId_;
    std::optional<BlogPost> found;
    QString problem;
    try {
        const auto blog = co_await container.read(myBlogProvider.future());
        if (!self) co_return;
        if (!blog) {
            problem = QStringLiteral("You have no blog.");
        } else {
            blogId_ = blog->id;
            const auto posts = co_await container.read(myBlogPostsProvider(blog->id).future());
            if (!self) co_return;
            for (const BlogPost& p : posts)
                if (p.id == postId) found = p;
            if (!found) problem = QStringLiteral("The post is not among your blog's newest posts.");
        }
    } catch (...) {
        problem = errorText(std::current_exception());
    }
    if (!self) co_return;
    if (!found) {
        showFailure(problem);
        co_return;
    }
    apply(*found);
}

// Makes the given post the new clean state. loading_ stays set while the fields are filled,
// because the setters emit the same change signals as typing and would otherwise mark the post
// unsaved.
void BlogPostEditor::apply(const BlogPost& post) {
    loading_ = true;
    post_ = post;
    title_->setText(QString::fromStdString(post.title));
    excerpt_->setPlainText(QString::fromStdString(post.excerpt.value_or(std::string())));
    tagList_ = post.tags;
    tags_->setTags(tagList_);
    // A new document: the listener follows it, so installing it is no edit.
    controller_->changes().cancel(bodySubscription_);
    controller_->setDocument(std::shared_ptr<rte::Document>(postBodyDocument(post.body)));
    listenToBody();
    // Taken from the installed document, not from post.body: converting the stored text may change
    // its form, and that difference must not count as an edit.
    baseline_ = bodyJson();
    loading_ = false;
    dirty_ = false;
    showStatus();
    refreshButtons();
    stack_->setCurrentIndex(2);
}

void BlogPostEditor::showStatus() {
    const bool published = post_ && isPublished(*post_);
    const QColor colour = published ? kPublished : kDraft;
    chip_->setText(published ? QStringLiteral("Published") : QStringLiteral("Draft"));
    chip_->setStyleSheet(QStringLiteral("color:%1;background:rgba(%2,%3,%4,0.12);border-radius:9px;padding:3px 10px;"
                                        "font-size:11px;font-weight:700;")
                             .arg(colour.name())
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue()));
    publish_->setText(published ? QStringLiteral("Unpublish") : QStringLiteral("Publish"));
}

// Save needs an edit and no save in progress: dirty_ true with saving_ true leaves it disabled.
// Both flags have to be set before this is called, since nothing here watches them.
void BlogPostEditor::refreshButtons() {
    saveButton_->setEnabled(dirty_ && !saving_);
    showProgressInsteadOfLabel(saveButton_, saving_);
    publish_->setEnabled(!publishing_);
    showProgressInsteadOfLabel(publish_, publishing_);
}

// True only when Overwrite was pressed, which closes the dialog with 1. Cancel closes it with no
// value, and that counts as a refusal.
QCoro::Task<bool> BlogPostEditor::confirmOverwrite() {
    auto* text = new QLabel(QStringLiteral("This post was saved elsewhere after you opened it. Replace that copy with "
                                           "yours?"));
    text->setWordWrap(true);
    // The button callbacks are made before the dialog exists, so they capture this variable by
    // reference and find the dialog in it when clicked. The reference stays valid because the
    // coroutine frame lives until the dialog has been answered.
    QPointer<TessarineDialog> dialog;
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [&dialog] {
            if (dialog) dialog->closeWith(std::nullopt);
        },
        false);
    auto* overwrite = TessarineDialog::actionButton(QStringLiteral("Overwrite"), [&dialog] {
        if (dialog) dialog->closeWith(1);
    });
    dialog = new TessarineDialog(QStringLiteral("Newer copy on the server"), text,
                                 QList<QWidget*>{cancel, TessarineDialog::actionGap(), overwrite}, 460);
    dialog->setObjectName(QStringLiteral("overwritePostDialog"));
    const auto result = co_await showTessarineDialog(this, dialog);
    co_return result == 1;
}

// Returns true once the server has taken the post and false when nothing was sent, because no post
// is loaded, the user refused to overwrite or the editor went away. A failed request throws, and
// the caller reports it.
QCoro::Task<bool> BlogPostEditor::save(bool askFirst) {
    if (!post_ || !blogId_) co_return false;
    QPointer<BlogPostEditor> self(this);
    ProviderContainer& container = container_;
    const UuidValue blogId = *blogId_;
    const BlogPost loaded = *post_;
    // The fields stay editable during the requests, so what is sent is fixed here and compared
    // with the fields again at the end.
    const QString title = title_->text();
    const std::optional<QString> excerpt = textOrNone(excerpt_->toPlainText());
    const std::vector<std::string> tags = tagList_;
    const std::string body = bodyJson();
    saving_ = true;
    refreshButtons();
    // Runs on each way out from here, exceptions included, so the Save button cannot stay stuck in
    // its busy state. On success it runs after dirty_ has been worked out again, so the button is
    // refreshed with the new value.
    struct Done {
        QPointer<BlogPostEditor> editor;
        ~Done() {
            if (!editor) return;
            editor->saving_ = false;
            editor->refreshButtons();
        }
    } done{self};
    if (askFirst) {
        // A copy saved elsewhere since this one was read is not replaced without asking.
        auto client = container.read(clientProvider);
        const auto fresh = co_await client->blog.getMyPosts(blogId, 0);
        if (!self) co_return false;
        for (const BlogPost& p : fresh) {
            if (p.id != loaded.id) continue;
            // With a loaded time of 1000, a server time of 1500 asks first, while 1000 goes
            // straight on to the update. A refusal leaves dirty_ as it was, so the edits stay in
            // the form and can still be saved.
            if (micros(p.updatedAt) > micros(loaded.updatedAt)) {
                const bool overwrite = co_await confirmOverwrite();
                if (!self || !overwrite) co_return false;
            }
        }
    }
    const BlogPost saved = co_await BlogActions(container).updatePost(blogId, loaded.id, title, body, tags, excerpt);
    // The server already has the post at this point, so the save counts as done even without an
    // editor.
    if (!self) co_return true;
    // The status shown stays the one loaded; the time is the new base for the next comparison.
    post_->updatedAt = saved.updatedAt;
    // The baseline is the text that was sent, not the text now in the editor. If the title was
    // sent as "A" and became "AB" meanwhile, dirty_ comes out true and Save is enabled again.
    baseline_ = body;
    // Edits made while the save ran are still to be saved.
    dirty_ = title_->text() != title || textOrNone(excerpt_->toPlainText()) != excerpt || tagList_ != tags ||
             bodyJson() != body;
    co_return true;
}

// Switches to the opposite of the loaded status. publishing_ is set only after the save, so the
// Publish button shows progress for the status request alone.
QCoro::Task<void> BlogPostEditor::togglePublish() {
    if (!post_ || !blogId_) co_return;
    QPointer<BlogPostEditor> self(this);
    ProviderContainer& container = container_;
    if (hasUnsavedChanges()) {
        // Published with what was saved: the edits go first, and a refused or failed save stops here.
        const bool saved = co_await save(true);
        if (!self || !saved) co_return;
    }
    const UuidValue blogId = *blogId_;
    const UuidValue postId = post_->id;
    const bool published = isPublished(*post_);
    publishing_ = true;
    refreshButtons();
    BlogPost next;
    try {
        if (published) next = co_await BlogActions(container).unpublishPost(blogId, postId);
        else next = co_await BlogActions(container).publishPost(blogId, postId);
    } catch (...) {
        // The flag is reset here because the lines after the try block are skipped on failure; the
        // rethrow lets the click handler show the message.
        if (self) {
            self->publishing_ = false;
            self->refreshButtons();
        }
        throw;
    }
    if (!self) co_return;
    // The button's label comes back before it shows the new state.
    publishing_ = false;
    refreshButtons();
    // Just these three fields are taken over; the form is not refilled, so text typed during the
    // request survives. Without the new updatedAt, a later save could take this editor's own
    // status change for one made elsewhere and ask about overwriting it.
    post_->status = next.status;
    post_->publishedAt = next.publishedAt;
    post_->updatedAt = next.updatedAt;
    showStatus();
}

// ---- the tab ------------------------------------------------------------------------------------------

namespace {

// Gives the tab a view of the editor without owning it. Once the widget is deleted the QPointer is
// null, so the handle reports no changes and flush() has nothing to do.
class BlogPostTabHandle final : public TabEditorHandle {
public:
    explicit BlogPostTabHandle(BlogPostEditor* editor) : editor_(editor) {}
    bool hasUnsavedChanges() const override { return editor_ && editor_->hasUnsavedChanges(); }
    // The tab is closing: what the author wrote is saved as it is, without a question.
    QCoro::Task<void> flush() override {
        if (!editor_ || !editor_->hasUnsavedChanges()) co_return;
        try {
            (void)co_await editor_->save(false);
        } catch (...) {
            // The error is reported and goes no further, so a failed save does not throw into the
            // code that awaits flush().
            reportError(QStringLiteral("BlogPostEditor"), std::current_exception());
        }
    }

private:
    QPointer<BlogPostEditor> editor_;
};

}  // namespace

// Turns the request's text id into an editor. An id that does not parse gives a plain label and a
// null handle, since there is nothing to save, so callers must accept content without a handle.
TabContent buildBlogPostTab(ProviderContainer& container, const TabContentRequest& request) {
    std::optional<UuidValue> id;
    try {
        id = UuidValue::parse(request.targetId.toStdString());
    } catch (...) {
        auto* label = new QLabel(QStringLiteral("This post could not be loaded."));
        label->setAlignment(Qt::AlignCenter);
        return TabContent{label, nullptr};
    }
    // Made without a parent, so whoever receives the TabContent has to place the widget; the
    // handle does not keep it alive.
    auto* editor = new BlogPostEditor(container, *id);
    return TabContent{editor, std::make_shared<BlogPostTabHandle>(editor)};
}

}  // namespace tessarine_studio
