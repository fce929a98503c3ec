/*
 * Builds the form that edits one book, its cover tiles and its delete action, and writes the
 * result through ProjectActions. EditBookDialog::create makes the widgets from a Book, wires their
 * handlers and returns a struct of pointers to them; show picks the narrow or wide form and awaits
 * the dialog. The save, delete and cover handlers work on their own copies of the Book and share
 * one busy flag, which setBusy keeps in step with the widgets. Handlers that outlast a click hold
 * the dialog through a QPointer and test it again after an await, because the author may have
 * closed it meanwhile. Covers are edited here when the book has no print cover design; otherwise a
 * panel leads to the cover designer.
 */
#include "features/structure/dialogs/edit_book_dialog.h"

#include "ui/components/file_dialogs.h"

#include "core/registry/cover_commands.h"
#include "core/registry/studio_commands.h"
#include "core/state/guarded.h"
#include "features/structure/dialogs/structure_choices.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/definitions/project_record.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarine_studio::structure {

using namespace tessarine_client;

// The picker is returned as a function so that create can be handed another one, which lets the
// cover flow run without a platform file dialog.
CoverPicker platformCoverPicker() {
    return [](QWidget* parent) -> std::optional<PickedFile> {
        const QString path =
            fileDialogs().openFile(parent, QStringLiteral("Choose a cover image"),
                                   {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("webp"), QStringLiteral("gif")});
        // An empty path means the author cancelled, and none tells the tile's handler to leave the
        // cover as it is.
        if (path.isEmpty()) return std::nullopt;
        return PickedFile{path, QFileInfo(path).fileName()};
    };
}

// Base 10 is fixed, so a leading zero does not switch to octal: "010" reads as 10 and "0x10" is
// refused. Surrounding blanks are dropped, so " 80000 " gives 80000. Empty text, "80k", "12.5" and
// a value too large for 64 bits give none, which the save handler stores as no number.
std::optional<std::int64_t> wholeNumber(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// The order in the body matters: the overlay is a child of the picture, and refresh writes to the
// overlay, so the picture comes first and refresh last. onClicked stays empty here;
// EditBookDialog::create sets it once the dialog exists.
CoverTile::CoverTile(const QString& label, std::optional<QString> path, QWidget* parent)
    : QWidget(parent), path_(std::move(path)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new QLabel(label, this);
    column->addWidget(caption);
    picture_ = new BookCoverImage(path_, BookCoverSide::front, this);
    picture_->setObjectName(QStringLiteral("coverPicture"));
    picture_->setFixedSize(90, 124);
    column->addWidget(picture_);
    overlay_ = new QLabel(picture_);
    overlay_->setAlignment(Qt::AlignCenter);
    // Placed by hand, since the picture has no layout for it: the strip starts at 96 and is 28
    // high, which ends at 124, the picture's fixed height. A change to the picture's size has to
    // be carried over to these numbers.
    overlay_->setGeometry(0, 96, 90, 28);
    overlay_->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.55); color: white; font-weight: 600;"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    refresh();
}

// Keeps the tile's own path and the picture's in step, then renews the wording, since a first
// cover turns "Upload" into "Change". The save handler reads the path back from the tile, so a new
// cover has to pass through here to be saved.
void CoverTile::setPath(std::optional<QString> path) {
    path_ = std::move(path);
    picture_->setStoredPath(path_);
    refresh();
}

// Changes the wording alone; the tile still accepts clicks unless it is disabled separately, as
// setBusy does.
void CoverTile::setUploading(bool uploading) {
    uploading_ = uploading;
    refresh();
}

// An upload in progress wins over the path, so a tile that already has a cover still shows
// "Uploading…" while it is replaced.
void CoverTile::refresh() {
    overlay_->setText(uploading_ ? QStringLiteral("Uploading…")
                      : path_    ? QStringLiteral("Change")
                                 : QStringLiteral("Upload"));
}

void CoverTile::mousePressEvent(QMouseEvent* event) {
    // onClicked is tested because an empty std::function throws when called, and a tile has none
    // until one is assigned.
    if (event->button() == Qt::LeftButton && isEnabled() && onClicked) onClicked();
    QWidget::mousePressEvent(event);
}

namespace {

// The list offered, and the stored value as an extra last entry when it is not one of them.
QStringList withStored(const QStringList& offered, const QString& stored) {
    // Works on a copy so that the offered list stays as it was. With offered entries A and B, a
    // stored C gives A, B, C; a stored B or an empty value gives A, B. The comparison is
    // case-sensitive, which is why create matches the status to its listed spelling before calling
    // this.
    QStringList items = offered;
    if (!stored.isEmpty() && !offered.contains(stored)) items << stored;
    return items;
}

// Takes two fields built without a parent and makes the new row their owner. The equal stretch
// factors share the width evenly. The row itself has no parent until the caller adds it to a
// layout.
QWidget* sideBySide(QWidget* a, QWidget* b) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    a->setParent(row);
    b->setParent(row);
    layout->addWidget(a, 1);
    layout->addWidget(b, 1);
    return row;
}

}  // namespace

// The order of construction carries weight: the fields come first, then the buttons, then the
// dialog that takes them, and last the handlers, which copy the finished struct. The scope is
// captured by reference in several handlers and has to outlive the dialog. The returned struct
// owns nothing; its pointers are good for as long as the dialog's widgets live.
EditBookDialog EditBookDialog::create(ProviderContainer& scope, Book book, bool narrow, CoverPicker picker) {
    EditBookDialog d;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // A cover JSON made of blanks counts as no design, so such a book gets the two tiles. In the
    // designed case d.front and d.back stay null, and the code further down tests for that.
    const bool designed = book.printCoverJson && !QString::fromStdString(*book.printCoverJson).trimmed().isEmpty();
    if (designed) {
        auto* panel = new QWidget(content);
        panel->setObjectName(QStringLiteral("coverDesignerPanel"));
        auto* p = new QVBoxLayout(panel);
        auto* heading = new QLabel(QStringLiteral("Managed in Cover Designer"), panel);
        QFont bold = heading->font();
        bold.setWeight(QFont::DemiBold);
        heading->setFont(bold);
        p->addWidget(heading);
        p->addWidget(
            introText(QStringLiteral("Front, back, spine, and derived preview images are saved together."), panel));
        auto* open = new QPushButton(QStringLiteral("Open Cover Designer"), panel);
        open->setObjectName(QStringLiteral("openCoverDesigner"));
        // The cover designer is another screen's; until it registers, the button says so.
        if (registries(scope).has(commands::designProseCover)) {
            ProviderContainer* c = &scope;
            QObject::connect(open, &QPushButton::clicked, open, [c, open, book] {
                // The designer takes the place of this dialog, over the same window (not over the
                // dialog's own host, which goes with it).
                QWidget* window = open->window();
                // The dialog is not built yet when this handler is connected, so it is found at
                // click time by walking up from the button through its parents. The window was
                // taken before this loop because the button belongs to the dialog being closed.
                for (QWidget* w = open; w; w = w->parentWidget())
                    if (auto* frame = qobject_cast<TessarineDialog*>(w)) {
                        frame->closeWith(std::nullopt);
                        break;
                    }
                // The command is looked up again at the click, and nothing is launched if it is no
                // longer registered.
                if (const auto* run = registries(*c).command(commands::designProseCover))
                    launch(QStringLiteral("EditBookDialog"), (*run)(window, *c, book));
            });
        } else {
            open->setEnabled(false);
            open->setToolTip(QString::fromLatin1(kNotAvailableYet));
        }
        p->addWidget(open, 0, Qt::AlignLeft);
        column->addWidget(panel);
    } else {
        auto* covers = new QWidget(content);
        auto* row = new QHBoxLayout(covers);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        // Keeps the difference between no path and a path, since the tile's wording depends on
        // whether one is set.
        const auto path = [](const std::optional<std::string>& p) {
            return p ? std::optional(QString::fromStdString(*p)) : std::nullopt;
        };
        d.front = new CoverTile(QStringLiteral("Front Cover"), path(book.frontCoverPath), covers);
        d.front->setObjectName(QStringLiteral("frontCover"));
        d.back = new CoverTile(QStringLiteral("Back Cover"), path(book.backCoverPath), covers);
        d.back->setObjectName(QStringLiteral("backCover"));
        row->addWidget(d.front);
        row->addWidget(d.back);
        row->addStretch(1);
        column->addWidget(covers);
    }

    const auto text = [](const std::optional<std::string>& v) { return v ? QString::fromStdString(*v) : QString(); };
    // A missing number becomes an empty field, and wholeNumber turns an empty field back into
    // none, so an untouched field survives a save.
    const auto number = [](const std::optional<std::int64_t>& v) { return v ? QString::number(*v) : QString(); };
    d.title = new FormField(TessarineDialog::inputDecoration(QStringLiteral("Title")),
                            QString::fromStdString(book.title), content);
    d.title->setObjectName(QStringLiteral("nameField"));
    d.subtitle = new FormField(TessarineDialog::inputDecoration(QStringLiteral("Subtitle (optional)")),
                               text(book.subtitle), content);
    d.subtitle->setObjectName(QStringLiteral("subtitleField"));
    column->addWidget(d.title);
    column->addWidget(d.subtitle);

    const QString storedGenre = text(book.genre);
    d.genre = new FormChoice(QStringLiteral("Genre"), withStored(bookGenres(), storedGenre),
                             QStringLiteral("Select a genre"));
    d.genre->setObjectName(QStringLiteral("genre"));
    // An index of -1 stands for no genre. Otherwise findText has an entry to find, because
    // withStored added the stored genre if the list lacked it.
    d.genre->choose(storedGenre.isEmpty() ? -1 : d.genre->combo()->findText(storedGenre));
    // A status in another letter case is the listed one; any other is kept as it is.
    const QString storedStatus = QString::fromStdString(book.status);
    // An empty stored status starts as "Draft". A stored "DRAFT", with "Draft" in the list,
    // becomes "Draft" in the loop below; a status that matches no entry in any letter case passes
    // through and withStored appends it.
    QString status = storedStatus.isEmpty() ? QStringLiteral("Draft") : storedStatus;
    for (const QString& s : bookStatuses())
        if (s.compare(storedStatus, Qt::CaseInsensitive) == 0) status = s;
    d.status = new FormChoice(QStringLiteral("Status"), withStored(bookStatuses(), status));
    d.status->setObjectName(QStringLiteral("status"));
    d.status->choose(d.status->combo()->findText(status));
    column->addWidget(sideBySide(d.genre, d.status));

    d.targetWords = new FormField(TessarineDialog::inputDecoration(QStringLiteral("Target Word Count")),
                                  number(book.targetWordCount));
    d.targetWords->setObjectName(QStringLiteral("targetWords"));
    d.year =
        new FormField(TessarineDialog::inputDecoration(QStringLiteral("Year Published")), number(book.yearPublished));
    d.year->setObjectName(QStringLiteral("year"));
    // The hint asks an on-screen keyboard for digits but does not filter what is typed;
    // wholeNumber does the actual check at save.
    d.targetWords->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    d.year->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(sideBySide(d.targetWords, d.year));
    d.isbn =
        new FormField(TessarineDialog::inputDecoration(QStringLiteral("ISBN (optional)")), text(book.isbn), content);
    d.isbn->setObjectName(QStringLiteral("isbn"));
    column->addWidget(d.isbn);
    d.description =
        new FormField(TessarineDialog::inputDecoration(QStringLiteral("Description")), text(book.description), content);
    d.description->setObjectName(QStringLiteral("description"));
    d.description->edit()->setMinimumHeight(64);
    column->addWidget(d.description);

    d.remove =
        TessarineDialog::actionButton(narrow ? QStringLiteral("Delete") : QStringLiteral("Delete Book"), {}, false);
    d.remove->setObjectName(QStringLiteral("deleteButton"));
    // The colour is written with its alpha part (HexArgb), since the plain name of a QColor leaves
    // the opacity out.
    d.remove->setStyleSheet(
        QStringLiteral("color: %1;").arg(withOpacity(currentTheme().colorScheme.error, 0.8).name(QColor::HexArgb)));
    d.cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    d.cancel->setObjectName(QStringLiteral("cancelButton"));
    d.save = TessarineDialog::actionButton(narrow ? QStringLiteral("Save") : QStringLiteral("Save Changes"), {}, true);
    d.save->setObjectName(QStringLiteral("primaryButton"));
    // The expanding spacer pushes Delete to the left edge, away from Cancel and Save.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    d.dialog = new TessarineDialog(QStringLiteral("Edit Book"), content,
                                   QList<QWidget*>{d.remove, spacer, d.cancel, TessarineDialog::actionGap(12), d.save},
                                   narrow ? 560 : 680);
    TessarineDialog* dialog = d.dialog;
    // Closing with none is what tells the caller that the author left without a write.
    QObject::connect(d.cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });

    // Enter moves on in every field but the description, where it saves.
    for (FormField* f : {d.title, d.subtitle, d.targetWords, d.year, d.isbn})
        QObject::connect(f->edit(), &QLineEdit::returnPressed, f, [f] { focusNext(f->edit()); });

    // The handlers hold the dialog through a QPointer, which turns null when the dialog is
    // deleted, and test it before use. A closed dialog may still exist for a while, hence the
    // separate isClosed test.
    const QPointer<TessarineDialog> guard(dialog);
    // Shared rather than local, because the handlers below outlive this call and have to see the
    // same flag. It keeps a second save, a delete or a cover pick from starting while a write is
    // running.
    auto busy = std::make_shared<bool>(false);
    // Copied here and not earlier, since the struct's pointers are all set by now; a copy taken
    // before the buttons existed would hold null for them. The copy refers to the same widgets.
    const EditBookDialog view = d;
    // Sets the flag and the widgets together. The null test is for the cover tiles, which are
    // missing when the cover designer holds the covers. The save button is not disabled in this
    // list but switched to its loading state.
    const auto setBusy = [busy, view](bool on) {
        *busy = on;
        for (QWidget* w : std::initializer_list<QWidget*>{view.title, view.subtitle, view.genre, view.status,
                                                          view.targetWords, view.year, view.isbn, view.description,
                                                          view.front, view.back, view.cancel, view.remove})
            if (w) w->setEnabled(!on);
        view.save->setLoading(on);
    };

    const auto save = [&scope, guard, busy, view, setBusy, book] {
        if (*busy || !guard || guard->isClosed()) return;
        if (!view.title->require(QStringLiteral("Title is required"))) return;
        // Starts from the book as it was opened, so values the form does not show are sent back as
        // they were.
        Book edited = book;
        edited.title = view.title->trimmed().toStdString();
        // A cleared text field is sent as an empty string, whereas a cleared genre or number is
        // sent as none. Code that reads the book has to treat both as absent, as BookRow does.
        edited.subtitle = view.subtitle->trimmed().toStdString();
        const auto genre = view.genre->chosen();
        edited.genre = genre ? std::optional(genre->toStdString()) : std::nullopt;
        edited.status = view.status->chosen().value_or(QStringLiteral("Draft")).toStdString();
        edited.description = view.description->trimmed().toStdString();
        edited.yearPublished = wholeNumber(view.year->trimmed());
        edited.targetWordCount = wholeNumber(view.targetWords->trimmed());
        edited.isbn = view.isbn->trimmed().toStdString();
        // Without tiles the book keeps the cover paths it came with. With them, the paths are read
        // from the tiles, so that a cover uploaded since the dialog opened is saved and not the
        // older one in the captured book.
        if (view.front) {
            const auto std = [](const std::optional<QString>& p) {
                return p ? std::optional(p->toStdString()) : std::nullopt;
            };
            edited.frontCoverPath = std(view.front->path());
            edited.backCoverPath = std(view.back->path());
        }
        launch(QStringLiteral("EditBookDialog"), runDialogWrite(
                                                     guard, setBusy,
                                                     [&scope, edited]() -> QCoro::Task<void> {
                                                         // updateBook needs the project itself and not just
                                                         // its id. The throw sits inside the write, so a
                                                         // missing project is handled by runDialogWrite like
                                                         // a failed update.
                                                         if (!edited.project)
                                                             throw std::runtime_error("The book carries no project");
                                                         co_await ProjectActions::updateBook(scope, edited,
                                                                                             *edited.project);
                                                     },
                                                     QStringLiteral("Error saving book: ")));
    };
    QObject::connect(d.save, &QPushButton::clicked, dialog, save);
    QObject::connect(d.description->edit(), &QLineEdit::returnPressed, dialog, save);

    QObject::connect(d.remove, &QPushButton::clicked, dialog, [&scope, guard, busy, setBusy, book] {
        if (*busy || !guard || guard->isClosed()) return;
        // The coroutine lambda captures nothing and takes its values as parameters. Parameters are
        // copied into the coroutine's own frame, while captures would live in the temporary
        // lambda, which is gone by the time the coroutine resumes.
        launch(QStringLiteral("EditBookDialog"),
               [](ProviderContainer& scope, QPointer<TessarineDialog> guard, std::function<void(bool)> setBusy,
                  Book book) -> QCoro::Task<void> {
                   const bool confirmed = co_await ConfirmDeleteDialog::show(
                       guard, QStringLiteral("Delete Book"),
                       QStringLiteral("Are you sure you want to delete \"%1\"? This cannot be undone.")
                           .arg(QString::fromStdString(book.title)),
                       QStringLiteral("Delete"));
                   // The author may have closed the edit dialog while the question was open, so
                   // the guard is tested again before anything is deleted.
                   if (!confirmed || !guard || guard->isClosed()) co_return;
                   // Named first: a lambda converted to a function inside a co_await is destroyed twice
                   // by our compiler.
                   const std::function<QCoro::Task<void>()> remove = [&scope, book]() -> QCoro::Task<void> {
                       if (!book.project) throw std::runtime_error("The book carries no project");
                       co_await ProjectActions::deleteBook(scope, book.id, book.title, book.project->name,
                                                           book.projectId);
                   };
                   co_await runDialogWrite(guard, setBusy, remove, QStringLiteral("Error deleting book: "));
               }(scope, guard, setBusy, book));
    });

    // Both entries are null when the cover designer holds the covers. Each remaining tile gets its
    // own QPointer, so an upload reports to the tile it was started from.
    for (CoverTile* tile : {d.front, d.back}) {
        if (!tile) continue;
        const QPointer<CoverTile> side(tile);
        tile->onClicked = [&scope, guard, busy, side, picker, book] {
            if (*busy || !guard || guard->isClosed() || !picker) return;
            const auto file = picker(guard);
            // A cancelled pick leaves the tile untouched, because the "Uploading…" state is set
            // later, inside the coroutine.
            if (!file || file->path.isEmpty()) return;
            launch(QStringLiteral("EditBookDialog"),
                   [](ProviderContainer& scope, QPointer<TessarineDialog> guard, QPointer<CoverTile> side,
                      PickedFile file, Book book) -> QCoro::Task<void> {
                       side->setUploading(true);
                       std::exception_ptr error;
                       std::string stored;
                       try {
                           stored = co_await ProjectActions::uploadBookCover(scope, file, book);
                       } catch (...) {
                           // The exception is kept instead of being reported at once, so that
                           // success and failure both pass the closed-dialog test below and both
                           // end the uploading state.
                           error = std::current_exception();
                       }
                       if (!guard || guard->isClosed() || !side) co_return;
                       if (error) showShellMessage(guard, QStringLiteral("Error uploading cover: ") + errorText(error));
                       else side->setPath(QString::fromStdString(stored));
                       side->setUploading(false);
                   }(scope, guard, side, *file, book));
        };
    }
    d.title->edit()->setFocus();
    return d;
}

QCoro::Task<std::optional<bool>> EditBookDialog::show(QWidget* context, ProviderContainer& scope, Book book) {
    // The window's width decides, not the dialog's: 719 gives the narrow form and 720 the wide
    // one. Without a context the wide form is used.
    const bool narrow = context && context->window() && context->window()->width() < 720;
    co_return co_await showStructureDialog(context, create(scope, std::move(book), narrow).dialog);
}

}  // namespace tessarine_studio::structure
