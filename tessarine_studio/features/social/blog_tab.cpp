/*
 * Shows the author's blog as one of two views: a form to start a blog, or the settings and post
 * list of the blog there is. BlogTab watches myBlogProvider and swaps the views;
 * BlogManagementView watches the posts of its blog and rebuilds the rows. Writes go through
 * BlogActions in coroutines started with launch, and the provider they invalidate brings the new
 * state back to these watchers, so no handler edits the rows itself. A view can be deleted while
 * its write is waiting, so code that runs after a wait reaches it through a QPointer.
 */
#include "features/social/blog_tab.h"

#include "features/social/social_widgets.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/core_providers.h"
#include "core/providers/public_site.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/definitions/author_profile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::Blog;
using tessarine_client::BlogPost;
using tessarine_client::UuidValue;

namespace {

// The owner name that every launch from this tab is given.
const QString kBlogOwner = QStringLiteral("BlogTab");
const QColor kPublishedGreen = QColor::fromRgb(0x2E, 0x7D, 0x32);
const QColor kDraftOrange = QColor::fromRgb(0xE6, 0x7E, 0x22);
const QColor kDraftIcon = QColor::fromRgb(0x8C, 0x86, 0xA8);

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight:600;font-size:12px;"));
    return label;
}

// A plain-text field two lines high, for descriptions. Tab moves on to the next control instead of
// typing a tab character.
QPlainTextEdit* twoLineField(const QString& hint, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    // Two text lines plus 24 pixels for frame and margins: a line spacing of 16 gives 2 * 16 + 24
    // = 56. The height is fixed here from the font of this moment.
    field->setFixedHeight(2 * field->fontMetrics().lineSpacing() + 24);
    return field;
}

// The parent must not be null: the background is the link colour of its palette. That colour is
// written into the style sheet once, so a later palette change does not reach the button.
QPushButton* filledButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("variant", QStringLiteral("filled"));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;padding:7px 14px;"
                                    "font-weight:600;}QPushButton:disabled{background:rgba(0,0,0,40);}")
                         .arg(parent->palette().color(QPalette::Link).name()));
    return b;
}

QLabel* statusChip(bool published, QWidget* parent) {
    auto* chip = new QLabel(published ? QStringLiteral("Published") : QStringLiteral("Draft"), parent);
    const QColor colour = published ? kPublishedGreen : kDraftOrange;
    // The chip uses one colour twice, solid for the text and at 12 percent for the background. The
    // published green gives color:#2e7d32 and rgba(46,125,50,0.12), so the arguments must keep the
    // order name, red, green, blue.
    chip->setStyleSheet(QStringLiteral("color:%1;background:rgba(%2,%3,%4,0.12);border-radius:9px;padding:2px 9px;"
                                       "font-size:11px;font-weight:700;")
                            .arg(colour.name())
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue()));
    return chip;
}

QToolButton* rowButton(const QString& icon, const QString& tip, const QColor& colour, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(materialIcon(icon, 18, colour));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Runs a write of the tab; a failure is printed and said over the window.
void runWrite(QWidget* context, QCoro::Task<void>&& task, const QString& failurePrefix) {
    // The context widget may be deleted before the task fails; the message is then dropped instead
    // of reaching a dangling pointer.
    QPointer<QWidget> where(context);
    launch(kBlogOwner, std::move(task), [where, failurePrefix](const QString& error) {
        if (where) showShellMessage(where, failurePrefix + error);
    });
}

}  // namespace

// Opens the editor tab of a post and brings the workspace section to the front.
void openBlogPostTab(ProviderContainer& container, const BlogPost& post) {
    // Without a registered command no tab opens, but the section is still switched. The id is
    // lower-cased so that a post has one spelling of its id, whatever the case toString gives.
    if (const auto* open = registries(container).command(commands::openWorkspaceTab))
        (*open)(container, QStringLiteral("blogPost"), QString::fromStdString(post.id.toString()).toLower(),
                QString::fromStdString(post.title));
    container.read(requestedSectionProvider.notifier()).request(TessarineSection::workspace);
}

// ---- starting a blog --------------------------------------------------------------------------------

CreateBlogView::CreateBlogView(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    // The card stands a little above the middle: one part of the free height goes above it and two
    // parts below, so 300 spare pixels become 100 and 200.
    setObjectName(QStringLiteral("createBlogView"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("createBlogCard"));
    card->setFixedWidth(460);
    card->setStyleSheet(QStringLiteral("#createBlogCard{background:white;border:1px solid rgba(0,0,0,25);border-radius:14px;}"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(10);
    auto* icon = new QLabel(card);
    icon->setPixmap(materialIcon(QStringLiteral("rss_feed"), 36, palette().color(QPalette::Link)).pixmap(36, 36));
    column->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("Start your blog"), card);
    heading->setStyleSheet(QStringLiteral("font-size:20px;font-weight:700;"));
    column->addWidget(heading);
    auto* text = new QLabel(QStringLiteral("Share your writing journey, tips, and stories with the Tessarine community."), card);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addWidget(caption(QStringLiteral("Blog Title"), card));
    title_ = new QLineEdit(card);
    title_->setObjectName(QStringLiteral("createBlogTitle"));
    TessarineDialog::inputDecoration(QStringLiteral("Blog Title"), QStringLiteral("e.g. Notes from the Writing Desk"))
        .applyTo(title_);
    column->addWidget(title_);
    column->addWidget(caption(QStringLiteral("Description (optional)"), card));
    description_ = twoLineField(QStringLiteral("What's your blog about?"), card);
    description_->setObjectName(QStringLiteral("createBlogDescription"));
    column->addWidget(description_);
    create_ = filledButton(QStringLiteral("Create Blog"), card);
    create_->setObjectName(QStringLiteral("createBlogButton"));
    column->addWidget(create_);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(2);
    connect(create_, &QPushButton::clicked, this, &CreateBlogView::create);
}

// Creates the blog from the form. Nothing here opens the management view: createBlog invalidates
// myBlogProvider, and BlogTab replaces this form once the new blog is read.
void CreateBlogView::create() {
    const QString title = title_->text().trimmed();
    // A title of blanks only counts as empty and the click does nothing.
    if (title.isEmpty()) return;
    const auto description = textOrNone(description_->toPlainText());
    // Disabled until the write ends, so that a second click cannot create a second blog.
    create_->setEnabled(false);
    showProgressInsteadOfLabel(create_, true);
    QPointer<CreateBlogView> self(this);
    auto done = [self] {
        // The form may already be gone here, for example when BlogTab has replaced it after a
        // successful write.
        if (!self) return;
        self->create_->setEnabled(true);
        showProgressInsteadOfLabel(self->create_, false);
    };
    // The coroutine lambda captures nothing and takes its values as parameters. Parameters are
    // kept in the coroutine frame, whereas captures would die with the lambda object at the end of
    // this statement, while the task is still waiting.
    runWrite(
        this,
        [](ProviderContainer& c, QString title, std::optional<QString> description,
           std::function<void()> done) -> QCoro::Task<void> {
            try {
                const auto author = co_await c.read(authorProfileProvider.future());
                (void)co_await BlogActions(c).createBlog(author.id, title, description);
            } catch (...) {
                // The button is restored first, then the exception goes on to launch, whose
                // callback shows the message. Without the rethrow the failure would pass unseen.
                done();
                throw;
            }
            done();
        }(container_, title, description, done),
        QStringLiteral("Could not create the blog: "));
}

// ---- the post list's rows ----------------------------------------------------------------------------

BlogPostRow::BlogPostRow(const BlogPost& post, QWidget* parent) : QWidget(parent), post_(post) {
    // A row is a fixed picture of one post, held as a copy. It does not follow later changes: a
    // new status arrives as a new row from BlogManagementView::showRows, which also connects the
    // three buttons.
    setObjectName(QStringLiteral("blogPostRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(12);
    const bool published = isPublished(post_);
    auto* icon = new QLabel(this);
    icon->setPixmap(materialIcon(published ? QStringLiteral("public") : QStringLiteral("edit_note"), 22,
                                 published ? kPublishedGreen : kDraftIcon)
                        .pixmap(22, 22));
    row->addWidget(icon);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->setAlignment(Qt::AlignVCenter);
    auto* title = new QLabel(QString::fromStdString(post_.title), this);
    // The title is the author's free text; as plain text, anything in it that looks like markup is
    // shown as typed instead of being interpreted.
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("blogPostTitle"));
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    subtitle_ = new QLabel(published && post_.publishedAt
                               ? QStringLiteral("Published ") + formatPostDate(*post_.publishedAt)
                               : QStringLiteral("Draft"),
                           this);
    subtitle_->setObjectName(QStringLiteral("blogPostSubtitle"));
    subtitle_->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(mutedInk().name(QColor::HexArgb)));
    text->addWidget(title);
    text->addWidget(subtitle_);
    // The text column takes all the spare width, so the chip and the buttons stay at the right
    // edge.
    row->addLayout(text, 1);
    chip_ = statusChip(published, this);
    chip_->setObjectName(QStringLiteral("blogPostChip"));
    // Keeps the chip at the size of its word; otherwise the layout could stretch its rounded
    // background.
    chip_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(chip_, 0, Qt::AlignVCenter);
    // The button names the action, not the state: a published post offers "Unpublish", a draft
    // "Publish". The state itself is told by the icon at the left and by the chip.
    publish_ = rowButton(published ? QStringLiteral("unpublished") : QStringLiteral("publish"),
                         published ? QStringLiteral("Unpublish") : QStringLiteral("Publish"), TessarineColors::softInk,
                         this);
    edit_ = rowButton(QStringLiteral("edit"), QStringLiteral("Edit"), TessarineColors::softInk, this);
    delete_ = rowButton(QStringLiteral("delete"), QStringLiteral("Delete"), QColor::fromRgb(0xC6, 0x28, 0x28), this);
    row->addWidget(publish_);
    row->addWidget(edit_);
    row->addWidget(delete_);
}

// ---- managing the blog ----------------------------------------------------------------------------

BlogManagementView::BlogManagementView(ProviderContainer& container, Blog blog, QWidget* parent)
    : QWidget(parent), container_(container), blog_(std::move(blog)) {
    // Fills the fields from the copy of the blog given here. BlogTab keeps this view as long as
    // the blog's id is the same, so the fields are not filled again when the blog is reloaded.
    setObjectName(QStringLiteral("blogManagementView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(10);

    // Made before its section heading because sectionCaption is handed the button to place; "New
    // Post" below works the same way.
    save_ = filledButton(QStringLiteral("Save Settings"), page);
    save_->setObjectName(QStringLiteral("saveBlogSettings"));
    column->addWidget(sectionCaption(QStringLiteral("Blog Settings"), save_, page));
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("blogSettingsCard"));
    card->setStyleSheet(QStringLiteral("#blogSettingsCard{background:white;border:1px solid rgba(0,0,0,25);border-radius:12px;}"));
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(20, 18, 20, 18);
    form->setSpacing(8);
    auto* pair = new QHBoxLayout;
    auto* titleColumn = new QVBoxLayout;
    titleColumn->addWidget(caption(QStringLiteral("Blog Title"), card));
    title_ = new QLineEdit(QString::fromStdString(blog_.title), card);
    title_->setObjectName(QStringLiteral("blogTitle"));
    TessarineDialog::inputDecoration(QStringLiteral("Blog Title")).applyTo(title_);
    // Must follow applyTo, so that no placeholder from the decoration remains.
    title_->setPlaceholderText(QString());
    titleColumn->addWidget(title_);
    auto* slugColumn = new QVBoxLayout;
    slugColumn->addWidget(caption(QStringLiteral("URL Slug"), card));
    slug_ = new QLineEdit(QString::fromStdString(blog_.slug), card);
    slug_->setObjectName(QStringLiteral("blogSlug"));
    TessarineDialog::inputDecoration(QStringLiteral("URL Slug"), QStringLiteral("e.g. writing-desk")).applyTo(slug_);
    slugColumn->addWidget(slug_);
    pair->addLayout(titleColumn, 1);
    pair->addLayout(slugColumn, 1);
    form->addLayout(pair);
    form->addWidget(caption(QStringLiteral("Description"), card));
    description_ = twoLineField(QStringLiteral("What's your blog about?"), card);
    description_->setObjectName(QStringLiteral("blogDescription"));
    description_->setPlainText(QString::fromStdString(blog_.description.value_or(std::string())));
    form->addWidget(description_);
    auto* switchRow = new QHBoxLayout;
    public_ = new ToggleSwitch(card);
    public_->setObjectName(QStringLiteral("blogPublic"));
    public_->setChecked(blog_.isPublic);
    auto* switchText = new QVBoxLayout;
    switchText->setSpacing(0);
    switchText->addWidget(new QLabel(QStringLiteral("Public blog"), card));
    address_ = new QLabel(card);
    address_->setObjectName(QStringLiteral("blogAddress"));
    address_->setTextFormat(Qt::PlainText);
    address_->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(mutedInk().name(QColor::HexArgb)));
    switchText->addWidget(address_);
    switchRow->addLayout(switchText, 1);
    switchRow->addWidget(public_);
    form->addLayout(switchRow);
    column->addWidget(card);

    newPost_ = filledButton(QStringLiteral("New Post"), page);
    newPost_->setObjectName(QStringLiteral("newBlogPost"));
    newPost_->setIcon(materialIcon(QStringLiteral("add"), 16, Qt::white));
    column->addWidget(sectionCaption(QStringLiteral("Posts"), newPost_, page));
    rowsBox_ = new QFrame;
    rowsBox_->setObjectName(QStringLiteral("blogPostRows"));
    rowsBox_->setStyleSheet(QStringLiteral("#blogPostRows{background:white;border:1px solid rgba(0,0,0,25);border-radius:12px;}"));
    auto* rows = new QVBoxLayout(rowsBox_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    postsPage_ = new LoadingPage(rowsBox_, page);
    column->addWidget(postsPage_);
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);

    // Every keystroke and the switch mark the settings changed, also when put back as they were.
    connect(title_, &QLineEdit::textEdited, this, &BlogManagementView::markChanged);
    // The address line shows the slug while it is being typed, before it is saved.
    connect(slug_, &QLineEdit::textEdited, this, [this] {
        markChanged();
        showAddress();
    });
    // Connected only after the fields were filled: textChanged and toggled also fire for changes
    // made by code, so the initial values would otherwise mark the settings changed and enable the
    // save button at once.
    connect(description_, &QPlainTextEdit::textChanged, this, &BlogManagementView::markChanged);
    connect(public_, &QAbstractButton::toggled, this, [this] {
        markChanged();
        showAddress();
    });
    connect(save_, &QPushButton::clicked, this, &BlogManagementView::saveSettings);
    connect(newPost_, &QPushButton::clicked, this, &BlogManagementView::newPost);
    showAddress();
    refreshSave();

    // Comes last because the callback uses postsPage_ and rowsBox_. It picks one of four displays:
    // the error, the spinner while there is no list yet, the hint for an empty list, or the rows.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto posts = ref.watch(myBlogPostsProvider(blog_.id));
        if (posts.hasError()) {
            postsPage_->showMessage(QString(), QStringLiteral("Error loading posts: ") + posts.errorMessage(), false);
            return;
        }
        const BlogPostList* list = posts.valueOrNull();
        if (!list) {
            postsPage_->showSpinner();
            return;
        }
        if (list->empty()) {
            postsPage_->showMessage(QString(), QStringLiteral("No posts yet. Click \"New Post\" to write your first one."),
                                    false);
            // Relies on LoadingPage having a label with this object name.
            postsPage_->findChild<QLabel*>(QStringLiteral("pageMessage"))->setStyleSheet(QStringLiteral("font-style:italic;"));
        } else {
            postsPage_->showContent();
        }
        // Compares addresses, not contents: the same list object keeps its rows, while another one
        // rebuilds them even if its posts are equal. An empty list gets here too, which clears the
        // rows of posts that are gone.
        if (shown_.valueOrNull() != list) showRows(*list);
        shown_ = posts;
    });
}

// The layout also holds the lines between the rows, and the cast leaves those out: three posts
// make five items, of which three are returned.
QList<BlogPostRow*> BlogManagementView::rows() const {
    QList<BlogPostRow*> out;
    for (int i = 0; i < rowsBox_->layout()->count(); ++i)
        if (auto* row = qobject_cast<BlogPostRow*>(rowsBox_->layout()->itemAt(i)->widget())) out << row;
    return out;
}

// Replaces all rows. A line goes before every row but the first, so three posts get two lines and
// a single post gets none.
void BlogManagementView::showRows(const BlogPostList& posts) {
    QLayout* layout = rowsBox_->layout();
    clearLayout(layout);
    for (std::size_t i = 0; i < posts.size(); ++i) {
        if (i > 0) {
            auto* line = new QFrame(rowsBox_);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color:rgba(0,0,0,20);"));
            layout->addWidget(line);
        }
        auto* row = new BlogPostRow(posts[i], rowsBox_);
        // The handlers capture their own copy of the post, because the list belongs to the
        // provider's state and may be replaced before a button is clicked.
        const BlogPost post = posts[i];
        connect(row->publishButton(), &QToolButton::clicked, this, [this, post] { togglePublish(post); });
        connect(row->editButton(), &QToolButton::clicked, this, [this, post] { editPost(post); });
        connect(row->deleteButton(), &QToolButton::clicked, this, [this, post] { deletePost(post); });
        layout->addWidget(row);
    }
}

// Leaves changed_ set until a save succeeds; it does not compare the fields with the stored
// settings.
void BlogManagementView::markChanged() {
    changed_ = true;
    refreshSave();
}

// The one place that turns changed_ and saving_ into the look of the button, so it must be called
// after either of them changes. While a save runs the button is off even if there are changes, so
// two saves from it cannot overlap.
void BlogManagementView::refreshSave() {
    save_->setEnabled(changed_ && !saving_);
    showProgressInsteadOfLabel(save_, saving_);
}

// Reads the switch and the slug field, not the stored blog, so it tells what the settings would
// mean once saved. Both widgets must exist before the first call.
void BlogManagementView::showAddress() {
    if (!public_->isChecked()) {
        address_->setText(QStringLiteral("Only you can see this blog"));
        return;
    }
    // The address as the author types it, without its scheme.
    const QUrl site(container_.read(publicSiteBaseProvider));
    // Removing the scheme leaves the two slashes in front of the host; the loop strips them, so
    // "//host/path" becomes "host/path".
    QString shown = publicBlogAddress(site.toString(QUrl::RemoveScheme), slug_->text());
    while (shown.startsWith(QLatin1Char('/'))) shown.remove(0, 1);
    address_->setText(QStringLiteral("Visible at ") + shown);
}

// Saves the fields as they are at the click: all of them are read before the first wait, and the
// coroutine works with those copies.
void BlogManagementView::saveSettings() {
    saving_ = true;
    refreshSave();
    QPointer<BlogManagementView> self(this);
    const UuidValue blogId = blog_.id;
    const QString title = title_->text().trimmed();
    const auto description = textOrNone(description_->toPlainText());
    const QString slug = slug_->text().trimmed();
    const bool isPublic = public_->isChecked();
    launch(kBlogOwner,
           [](QPointer<BlogManagementView> self, ProviderContainer& c, UuidValue blogId, QString title,
              std::optional<QString> description, QString slug, bool isPublic) -> QCoro::Task<void> {
               // Failures are caught here instead of going through runWrite, because success and
               // failure share the steps after the block that end the saving state.
               try {
                   const auto author = co_await c.read(authorProfileProvider.future());
                   (void)co_await BlogActions(c).updateBlog(author.id, blogId, title, description, slug, isPublic);
                   // Cleared on success only. After a failure the settings still count as changed,
                   // so the button comes back enabled and the author can try again.
                   if (self) self->changed_ = false;
               } catch (...) {
                   if (self) showShellMessage(self, QStringLiteral("Error saving: ") + errorText(std::current_exception()));
               }
               // The view may have been deleted during the wait; the write itself is not affected
               // by that.
               if (!self) co_return;
               self->saving_ = false;
               self->refreshSave();
           }(self, container_, blogId, title, description, slug, isPublic));
}

// Creates a draft without tags and opens it in the workspace. The list needs no step here, since
// createPost invalidates it.
void BlogManagementView::newPost() {
    QPointer<BlogManagementView> self(this);
    runWrite(
        this,
        [](QPointer<BlogManagementView> self, ProviderContainer& c, UuidValue blogId) -> QCoro::Task<void> {
            const BlogPost made = co_await BlogActions(c).createPost(blogId, {});
            // If the tab was closed meanwhile, the draft exists but the author is not taken to it.
            if (self) openBlogPostTab(c, made);
        }(self, container_, blog_.id),
        QStringLiteral("Could not create the post: "));
}

void BlogManagementView::editPost(const BlogPost& post) { openBlogPostTab(container_, post); }

// Switches the post to the other state. The direction comes from the status in the row's copy, and
// the same value picks the failure text, so the message fits the call that was made.
void BlogManagementView::togglePublish(const BlogPost& post) {
    const bool published = isPublished(post);
    runWrite(
        this,
        [](ProviderContainer& c, UuidValue blogId, UuidValue postId, bool published) -> QCoro::Task<void> {
            if (published) (void)co_await BlogActions(c).unpublishPost(blogId, postId);
            else (void)co_await BlogActions(c).publishPost(blogId, postId);
        }(container_, blog_.id, post.id, published),
        published ? QStringLiteral("Could not unpublish the post: ") : QStringLiteral("Could not publish the post: "));
}

// Asks first and deletes from the answer's handler. The dialog does not block: this method returns
// while the question is still open.
void BlogManagementView::deletePost(const BlogPost& post) {
    // A plain question: only "Delete" deletes; Cancel or Escape leave the post.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Delete Post"),
                                QStringLiteral("Delete \"") + QString::fromStdString(post.title) +
                                    QStringLiteral("\"? This cannot be undone."),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteBlogPostDialog"));
    // The question contains the post's title, which must not be interpreted as rich text.
    box->setTextFormat(Qt::PlainText);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    confirm->setStyleSheet(QStringLiteral("color:#C62828;font-weight:600;"));
    // Closing the dialog frees it; its parent would otherwise keep it until the view is gone.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because the row that supplied post may be rebuilt while the question is open, which
    // would leave the reference dangling.
    const UuidValue blogId = blog_.id;
    const UuidValue postId = post.id;
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm, blogId, postId](QAbstractButton* clicked) {
        // Told apart by the button itself, so Cancel ends here and the post stays.
        if (clicked != confirm) return;
        // The BlogActions temporary ends with this statement while the task goes on; deletePost
        // allows that by copying its container reference before it waits.
        runWrite(this, BlogActions(container_).deletePost(blogId, postId), QStringLiteral("Could not delete the post: "));
    });
    // open() shows the dialog modal to its window and returns at once, unlike exec(), which would
    // run a nested event loop here.
    box->open();
}

// ---- the tab ------------------------------------------------------------------------------------------

BlogTab::BlogTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("blogTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The loading page shows either this widget or its own spinner or message; holder_ is the
    // layout in it that receives the current view.
    auto* content = new QWidget;
    holder_ = new QVBoxLayout(content);
    holder_->setContentsMargins(0, 0, 0, 0);
    page_ = new LoadingPage(content, this);
    outer->addWidget(page_);
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto blog = ref.watch(myBlogProvider);
        if (blog.hasError()) {
            page_->showMessage(QString(), QStringLiteral("Error loading blog: ") + blog.errorMessage(), false);
            return;
        }
        // Two levels of "nothing": a null pointer means the blog is not loaded yet, while a
        // pointer to an empty optional means it was loaded and the author has none. Only the
        // second leads to the create form.
        const std::optional<Blog>* value = blog.valueOrNull();
        if (!value) {
            page_->showSpinner();
            return;
        }
        page_->showContent();
        // The management view keeps its fields when the blog is read again after a save.
        auto* managed = qobject_cast<BlogManagementView*>(shownView_);
        // Returning early keeps what the author has typed. A different id, or a change between
        // having a blog and having none, falls through and replaces the view.
        if (*value && managed && managed->blog().id == (*value)->id) return;
        if (!*value && qobject_cast<CreateBlogView*>(shownView_)) return;
        // Deleting the widget also takes it out of the layout and nulls the QPointers that waiting
        // writes hold to it. The new view must be stored before the next run, since the checks
        // above look at it.
        delete shownView_;
        if (*value) shownView_ = new BlogManagementView(container_, **value);
        else shownView_ = new CreateBlogView(container_);
        holder_->addWidget(shownView_);
    });
}

// Null while the other view, or none yet, is shown; the same holds for managementView.
CreateBlogView* BlogTab::createView() const { return qobject_cast<CreateBlogView*>(shownView_); }
BlogManagementView* BlogTab::managementView() const { return qobject_cast<BlogManagementView*>(shownView_); }

}  // namespace tessarine_studio
