/*
 * Shows a project's details with its books, and edits the project's name and type.
 * ProjectDetailsDialog::create lays out the books beside or below a side panel, fills the list
 * from projectBooksProvider and then listens to that provider, so the list and the book count
 * follow later changes. The rest of the panel is set once from the arguments and the project. From
 * there the author can add a book, click a row to edit it, or move on to EditProjectDialog, which
 * is the shared name dialog with a type choice added. The small text functions turn numbers and
 * dates into the wording shown.
 */
#include "features/structure/dialogs/project_dialogs.h"

#include "core/providers/project_providers.h"
#include "core/registry/studio_commands.h"
#include "core/state/guarded.h"
#include "core/state/provider.h"
#include "features/structure/dialogs/create_dialogs.h"
#include "features/structure/dialogs/edit_book_dialog.h"
#include "features/structure/dialogs/structure_choices.h"
#include "features/structure/project_actions.h"
#include "ui/components/book_cover_image.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/definitions/books_and_book_matter.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessarine_studio::structure {

using namespace tessarine_client;

// Works by filling a NameDialogSetup and leaving the dialog itself to buildNameDialog. The type
// choice is added through extras, and the write reads it through a captured pointer, so the choice
// has to live as long as the write can run.
NameDialog EditProjectDialog::create(ProviderContainer& scope, Project project) {
    auto* type = new FormChoice(QStringLiteral("Project Type"), projectTypeLabels());
    type->setObjectName(QStringLiteral("projectType"));
    // The labels and the types are used as parallel lists: entry n of one belongs to entry n of
    // the other, so they must keep the same order. A type that is not listed gives -1, which is
    // raised to 0 and selects the first label.
    type->choose(std::max<qsizetype>(0, projectTypes().indexOf(project.type)));
    NameDialogSetup setup;
    setup.title = QStringLiteral("Edit Project");
    setup.intro = QStringLiteral("Update your project name and type.");
    setup.field = TessarineDialog::inputDecoration(QStringLiteral("Project Name"));
    setup.initialText = QString::fromStdString(project.name);
    setup.button = QStringLiteral("Save Changes");
    setup.cancelWhileBusy = false;
    setup.failurePrefix = QStringLiteral("Error updating project: ");
    setup.extras = {type};
    // Sent even when nothing changed.
    setup.write = [&scope, id = project.id, type](QString name) -> QCoro::Task<void> {
        UpdateProjectRequest request;
        request.projectId = id;
        request.name = name.toStdString();
        // Mirrors the lookup made when the dialog opened. No selection counts as the first entry,
        // and an index past the end of the list falls back to fiction.
        request.type = projectTypes().value(std::max(0, type->chosenIndex()), ProjectType::fiction);
        co_await ProjectActions::updateProject(scope, std::move(request));
    };
    return buildNameDialog(std::move(setup));
}

QCoro::Task<std::optional<bool>> EditProjectDialog::show(QWidget* context, ProviderContainer& scope, Project project) {
    co_return co_await showStructureDialog(context, create(scope, std::move(project)).dialog);
}

// Takes a fraction, not a percentage: 0.4567 gives "45.7% complete". The clamp keeps 1.2 at
// "100.0% complete" and a negative value at "0.0% complete".
QString progressText(double progress) {
    const double percent = std::clamp(progress * 100.0, 0.0, 100.0);
    return QString::number(percent, 'f', 1) + QStringLiteral("% complete");
}

// Rounds to the nearest thousand, with halves going up: 80500 becomes 80.5, then 81 after adding
// 0.5 and taking the floor, so the text is "81k words target". A target below 500 words reads "0k
// words target".
QString wordsTargetText(std::int64_t target) {
    const auto thousands = static_cast<std::int64_t>(std::floor(static_cast<double>(target) / 1000.0 + 0.5));
    return QString::number(thousands) + QStringLiteral("k words target");
}

// Returns the word without the number, because the panel shows the number in a label of its own.
// Zero takes the plural, so an empty project reads "Books" and 0.
QString countLabel(std::int64_t count, const QString& singular, const QString& plural) {
    return count == 1 ? singular : plural;
}

// A project that was not updated since its creation shows its creation date. The time is turned
// into local time before the date is cut from it, so 23:30 UTC shows the next day for an author
// two hours ahead. The English locale is fixed so that month names match the rest of the wording
// on any system.
QString lastEditedText(const Project& project) {
    const DateTime when = project.updatedAt.value_or(project.createdAt);
    return QLocale(QLocale::English).toString(when.toLocal().toQDateTime().date(), QStringLiteral("MMM d, yyyy"));
}

namespace {

// The size is in pixels. The theme's text colour is made fainter through the opacity, and callers
// use that to set secondary text apart. The colour is read when the label is made, so a later
// theme change does not reach labels that already exist.
QLabel* label(const QString& text, int size, bool bold, QWidget* parent, double opacity = 0.85) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(size);
    if (bold) f.setWeight(QFont::Bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, withOpacity(currentTheme().colorScheme.onSurface, opacity));
    l->setPalette(p);
    l->setWordWrap(true);
    return l;
}

QLabel* chip(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // The colour name carries its alpha part, without which the chip would get an opaque
    // background.
    l->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px; font-size: 11px;")
                         .arg(withOpacity(TessarineColors::mist, 0.35).name(QColor::HexArgb)));
    return l;
}

// One book: cover, title, subtitle, chips and description; a click edits it.
class BookRow : public QFrame {
public:
    // Keeps its own copy of the book, so the row does not depend on the list it was built from.
    // The labels and the cover are children of the row and go with it when the list is refilled.
    BookRow(ProviderContainer& scope, const Book& book, QWidget* parent) : QFrame(parent), scope_(scope), book_(book) {
        setObjectName(QStringLiteral("bookRow"));
        setAccessibleName(QString::fromStdString(book.title));
        setCursor(Qt::PointingHandCursor);
        setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(this);
        auto* cover = new BookCoverImage(
            book.frontCoverPath ? std::optional(QString::fromStdString(*book.frontCoverPath)) : std::nullopt,
            BookCoverSide::front, this);
        cover->setObjectName(QStringLiteral("bookCover"));
        cover->setFixedSize(52, 72);
        row->addWidget(cover, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->addWidget(label(QString::fromStdString(book.title), 15, true, this));
        // Tests for a missing and for an empty subtitle, since the edit dialog saves a cleared
        // field as an empty string. Genre and description get the same test below.
        if (book.subtitle && !book.subtitle->empty())
            text->addWidget(label(QString::fromStdString(*book.subtitle), 13, false, this, 0.6));
        auto* chips = new QHBoxLayout;
        if (book.genre && !book.genre->empty()) chips->addWidget(chip(QString::fromStdString(*book.genre), this));
        chips->addWidget(chip(QString::fromStdString(book.status), this));
        if (book.targetWordCount) chips->addWidget(chip(wordsTargetText(*book.targetWordCount), this));
        chips->addStretch(1);
        text->addLayout(chips);
        if (book.description && !book.description->empty()) {
            auto* d = label(QString::fromStdString(*book.description), 12, false, this, 0.6);
            // Limits the description to two lines plus 2 pixels: with a line spacing of 15 the
            // label is at most 32 high. Longer text is cut off at that height rather than
            // shortened with dots.
            d->setMaximumHeight(d->fontMetrics().lineSpacing() * 2 + 2);
            text->addWidget(d);
        }
        row->addLayout(text, 1);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The book is copied into the coroutine and the row is passed as a QPointer, because a
        // refresh of the list can delete this row while the edit dialog is still open.
        if (event->button() == Qt::LeftButton)
            launch(QStringLiteral("ProjectDetailsDialog"),
                   [](QPointer<QWidget> self, ProviderContainer& scope, Book book) -> QCoro::Task<void> {
                       co_await EditBookDialog::show(self, scope, book);
                   }(this, scope_, book_));
        QFrame::mousePressEvent(event);
    }

private:
    // A reference that the row does not own; the container has to outlive the row.
    ProviderContainer& scope_;
    Book book_;
};

// Ties a provider subscription to the life of a QObject. The owner deletes this child, which
// destroys the subscription with it, so no one has to keep the pointer or end the listening by
// hand.
class SubscriptionHolder : public QObject {
public:
    SubscriptionHolder(QObject* owner, ProviderSubscription subscription)
        : QObject(owner), subscription_(std::move(subscription)) {}

private:
    ProviderSubscription subscription_;
};

QLabel* sectionLabel(const QString& text, QWidget* parent) { return label(text.toUpper(), 11, true, parent, 0.5); }

}  // namespace

// Builds the content first, then the dialog around it, and connects to the provider last, since
// the subscription needs the dialog as its owner. The scope is held by reference in the handlers
// and the listener, so it has to outlive the dialog.
ProjectDetailsDialog ProjectDetailsDialog::create(ProviderContainer& scope, Project project,
                                                  const ProjectDetailsArgs& args, int windowWidth) {
    ProjectDetailsDialog d;
    // Below 600 the side panel goes under the books instead of beside them.
    const bool narrow = windowWidth < 600;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Header: the status pill and the genre line (the name is the frame's title).
    auto* header = new QHBoxLayout;
    const QColor green(0xFF5C8A64);
    auto* pill = new QLabel(QStringLiteral("In Progress"), content);
    pill->setObjectName(QStringLiteral("statusPill"));
    pill->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 10px; font-weight: 600;")
            .arg(green.name(), withOpacity(green, 0.15).name(QColor::HexArgb)));
    header->addWidget(pill);
    auto* genres = label(args.genresText, 12, false, content, 0.55);
    genres->setObjectName(QStringLiteral("genreLine"));
    header->addWidget(genres, 1);
    column->addLayout(header);

    // Body: books, and the side panel beside or below them.
    auto* body = narrow ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    auto* books = new QWidget(content);
    books->setObjectName(QStringLiteral("booksColumn"));
    auto* booksLayout = new QVBoxLayout(books);
    booksLayout->setContentsMargins(0, 0, 0, 0);
    auto* booksHeader = new QHBoxLayout;
    booksHeader->addWidget(label(QStringLiteral("Books"), 16, true, books));
    booksHeader->addStretch(1);
    auto* addBook = new QPushButton(QStringLiteral("Add Book"), books);
    addBook->setObjectName(QStringLiteral("addBook"));
    booksHeader->addWidget(addBook);
    booksLayout->addLayout(booksHeader);
    auto* list = new QWidget(books);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    booksLayout->addWidget(list);
    booksLayout->addStretch(1);
    body->addWidget(books, 1);

    auto* side = new QWidget(content);
    // The width is fixed only beside the books, whose stretch factor then gives them the remaining
    // room. Stacked below them, the panel may use the full width.
    if (!narrow) side->setFixedWidth(260);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addWidget(sectionLabel(QStringLiteral("Progress"), side));
    sideLayout->addWidget(label(args.wordsText, 13, false, side));
    auto* bar = new QProgressBar(side);
    // A thousand steps let the bar move by a tenth of a percent, the same precision as the text
    // under it: 0.4567 becomes 457. The clamp keeps a fraction outside 0 to 1 within the bar's
    // range.
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(std::lround(std::clamp(args.progress, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    sideLayout->addWidget(bar);
    d.progressLabel = label(progressText(args.progress), 12, false, side, 0.6);
    d.progressLabel->setObjectName(QStringLiteral("progressText"));
    sideLayout->addWidget(d.progressLabel);
    sideLayout->addSpacing(8);
    sideLayout->addWidget(sectionLabel(QStringLiteral("Statistics"), side));
    // Adds one line to the statistics, hands the number label back through the reference and
    // returns the name label. Both still need their final text: the name is a lower-case
    // placeholder and the number is empty. Chapters and scenes get theirs just below, the books
    // from fill.
    const auto stat = [&](QLabel*& value, const QString& name) {
        auto* row = new QHBoxLayout;
        auto* key = label(name, 13, false, side);
        key->setObjectName(name + QStringLiteral("Label"));
        row->addWidget(key, 1);
        value = label(QString(), 13, true, side);
        row->addWidget(value);
        sideLayout->addLayout(row);
        return key;
    };
    QLabel* booksLabel = stat(d.booksCount, QStringLiteral("books"));
    QLabel* chaptersLabel = stat(d.chaptersCount, QStringLiteral("chapters"));
    QLabel* scenesLabel = stat(d.scenesCount, QStringLiteral("scenes"));
    // Chapters and scenes come from the arguments and keep their values while the dialog is open,
    // unlike the book count, which fill renews.
    chaptersLabel->setText(countLabel(args.chapters, QStringLiteral("Chapter"), QStringLiteral("Chapters")));
    d.chaptersCount->setText(QString::number(args.chapters));
    scenesLabel->setText(countLabel(args.scenes, QStringLiteral("Scene"), QStringLiteral("Scenes")));
    d.scenesCount->setText(QString::number(args.scenes));
    sideLayout->addSpacing(8);
    sideLayout->addWidget(sectionLabel(QStringLiteral("Last Edited"), side));
    sideLayout->addWidget(label(lastEditedText(project), 13, false, side));
    sideLayout->addStretch(1);
    body->addWidget(side);
    column->addLayout(body);

    auto* close = TessarineDialog::actionButton(QStringLiteral("Close"), {}, false);
    close->setObjectName(QStringLiteral("cancelButton"));
    d.editProject = TessarineDialog::actionButton(QStringLiteral("Edit Project"), {}, true);
    d.editProject->setObjectName(QStringLiteral("primaryButton"));
    // Leaves 16 pixels of the window free until the limit is reached: a window 700 wide gives 684,
    // one 1200 wide gives 860.
    d.dialog = new TessarineDialog(QString::fromStdString(project.name), content,
                                   QList<QWidget*>{close, TessarineDialog::actionGap(12), d.editProject},
                                   std::min(860, windowWidth - 16));
    TessarineDialog* dialog = d.dialog;
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    d.booksColumn = books;

    // The list follows every refresh of the project's books while the dialog is open.
    QLabel* booksCount = d.booksCount;
    // Remembers the last known number of books, so that a loading or failed state without data
    // does not drop the count to 0. It is shared because fill is copied into the listener, and
    // both copies have to see the same number.
    auto lastCount = std::make_shared<std::int64_t>(0);
    // Edit Book writes through the book's project, which the project's book list does not carry.
    auto owner = std::make_shared<Project>(project);
    // The project is about to be copied into the books that lack one. Dropping its own book list
    // first keeps those copies from carrying the whole list along.
    owner->books.reset();
    // Rebuilds the list from nothing for one provider state. It serves both the first fill and
    // later changes. The raw pointers refer to widgets inside the dialog, and the listener that
    // holds this function is owned by that same dialog.
    const auto fill = [&scope, list, listLayout, booksCount, booksLabel, lastCount,
                       owner](const AsyncValue<std::vector<Book>>& value) {
        // takeAt returns null once the layout is empty, which ends the loop. It hands over the
        // layout item but does not delete the widget, so both are dealt with here. The widget goes
        // through deleteLater, so a row is not destroyed in the middle of its own event handler.
        while (QLayoutItem* item = listLayout->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        const auto* books = value.valueOrNull();
        if (books) *lastCount = static_cast<std::int64_t>(books->size());
        booksCount->setText(QString::number(*lastCount));
        booksLabel->setText(countLabel(*lastCount, QStringLiteral("Book"), QStringLiteral("Books")));
        // The order of the cases matters. A refresh that still carries the former books skips the
        // loading text and shows them, so the list does not blink. An error comes before the list,
        // so it replaces former books even though the count above may still show their number.
        if (value.isLoading() && !books) {
            listLayout->addWidget(label(QStringLiteral("Loading…"), 13, false, list, 0.5));
        } else if (value.hasError()) {
            listLayout->addWidget(label(QStringLiteral("Failed to load books."), 13, false, list, 0.6));
        } else if (!books || books->empty()) {
            listLayout->addWidget(label(QStringLiteral("No books in this project yet."), 13, false, list, 0.6));
        } else {
            // Takes a copy of the book, because the provider's list is const and the project is
            // filled in on the copy. A book that already carries a project keeps it.
            for (Book book : *books) {
                if (!book.project) book.project = *owner;
                listLayout->addWidget(new BookRow(scope, book, list));
            }
        }
    };
    const OptionalId projectId(project.id);
    // Reads the present state first, so the list has content or a loading text before the dialog
    // is shown; the listener then brings later changes.
    fill(scope.read(projectBooksProvider(projectId)));
    new SubscriptionHolder(
        dialog, scope.listen(projectBooksProvider(projectId), [fill](const auto*, const auto& next) { fill(next); }));

    const QPointer<TessarineDialog> guard(dialog);
    // The details stay open under the new dialog, and an added book appears once the provider's
    // list changes. The coroutine takes its values as parameters, because captures would die with
    // the temporary lambda before it resumes.
    QObject::connect(addBook, &QPushButton::clicked, dialog, [&scope, guard, project] {
        launch(QStringLiteral("ProjectDetailsDialog"),
               [](QPointer<TessarineDialog> guard, ProviderContainer& scope, Project project) -> QCoro::Task<void> {
                   co_await NewBookDialog::show(guard, scope, project);
               }(guard, scope, project));
    });
    // The details close first, then the edit dialog opens over the same window.
    QObject::connect(d.editProject, &QPushButton::clicked, dialog, [&scope, guard, project] {
        if (!guard || guard->isClosed()) return;
        // The window is read before closing, because the dialog may no longer be usable
        // afterwards. The isClosed test above keeps a second click from opening another edit
        // dialog.
        QPointer<QWidget> window = guard->window();
        guard->closeWith(std::nullopt);
        launch(QStringLiteral("ProjectDetailsDialog"),
               [](QPointer<QWidget> window, ProviderContainer& scope, Project project) -> QCoro::Task<void> {
                   co_await EditProjectDialog::show(window, scope, project);
               }(window, scope, project));
    });
    return d;
}

QCoro::Task<void> ProjectDetailsDialog::show(QWidget* context, ProviderContainer& scope, Project project,
                                             ProjectDetailsArgs args) {
    // Without a context the width counts as 1200, which gives the side-by-side form and a dialog
    // 860 wide.
    const int width = context && context->window() ? context->window()->width() : 1200;
    co_await showTessarineDialog(context, create(scope, std::move(project), args, width).dialog, true);
}

}  // namespace tessarine_studio::structure
