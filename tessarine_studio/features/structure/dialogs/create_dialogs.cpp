/*
 * Builds the six creation dialogs on one shared name dialog. Each create fills a NameDialogSetup
 * with its texts, any extra fields and a write step, which turns the typed name into a request for
 * ProjectActions; buildNameDialog makes the dialog from it, and show awaits that dialog through
 * showStructureDialog. The write steps hold the container by reference and the extra fields as
 * plain pointers, so the container must outlive the dialog and the fields must live as long as a
 * write can start. Ids and the project are captured as copies. Values that are set or change after
 * the write step is made, such as the list of draft ids, sit behind shared pointers.
 */
#include "features/structure/dialogs/create_dialogs.h"

#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/state/provider.h"
#include "features/structure/dialogs/structure_choices.h"
#include "features/structure/project_actions.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QComboBox>
#include <QLineEdit>

namespace tessarine_studio::structure {

using namespace tessarine_client;

namespace {

// Keeps a provider subscription as long as the dialog lives.
class SubscriptionHolder : public QObject {
public:
    // The owner becomes the QObject parent and deletes the holder, so a caller can create one with
    // new and drop the pointer.
    SubscriptionHolder(QObject* owner, ProviderSubscription subscription)
        : QObject(owner), subscription_(std::move(subscription)) {}

private:
    ProviderSubscription subscription_;
};

}  // namespace

// The type choice is made first because the write step reads it later through the captured
// pointer; listing it in the extras is what puts it into the dialog.
NameDialog NewProjectDialog::create(ProviderContainer& scope) {
    auto* type = new FormChoice(QStringLiteral("Project Type"), projectTypeLabels());
    type->setObjectName(QStringLiteral("projectType"));
    // The write step has to be in the setup before the dialog exists, so it captures this empty
    // slot, which is filled once the dialog is built. The QPointer inside turns null if the dialog
    // is destroyed while createProject is still awaited, and the message is then skipped.
    auto shownOver = std::make_shared<QPointer<QWidget>>();
    NameDialogSetup setup;
    setup.title = QStringLiteral("New Project");
    setup.intro = QStringLiteral("Give your new creative project a name. You can add books and drafts later.");
    setup.field = TessarineDialog::inputDecoration(QStringLiteral("Project Name"),
                                                   QStringLiteral("e.g., The Chronicles of Arvia"));
    setup.button = QStringLiteral("Create Project");
    setup.cancelWhileBusy = false;
    setup.failurePrefix = QStringLiteral("Error creating project: ");
    setup.extras = {type};
    setup.write = [&scope, type, shownOver](QString name) -> QCoro::Task<void> {
        const AuthorProfile* author = currentAuthor();
        // Thrown inside the coroutine, so the error reaches whoever awaits the task instead of
        // leaving the call itself.
        if (!author) throw std::runtime_error("No author is signed in");
        NewProjectRequest request;
        // The profile is copied before the first co_await, so the request no longer depends on the
        // pointer from currentAuthor while the write is under way.
        request.authorProfile = *author;
        request.name = name.toStdString();
        // The index is shared by projectTypeLabels and projectTypes, so both must keep the same
        // order. With nothing chosen, -1 is raised to 0 and gives the first type; an index past
        // the end gives fiction.
        request.type = projectTypes().value(std::max(0, type->chosenIndex()), ProjectType::fiction);
        const CreatedProject created = co_await ProjectActions::createProject(scope, std::move(request));
        // The project exists: the dialog closes, and the author learns it did not become current.
        if (created.currentProjectError && *shownOver)
            showShellMessage(*shownOver,
                             QStringLiteral("Error setting current project: ") + *created.currentProjectError);
    };
    NameDialog built = buildNameDialog(std::move(setup));
    *shownOver = built.dialog;
    return built;
}

// The coroutine keeps only a reference to the container across the wait, so it has to stay alive
// until the dialog has closed.
QCoro::Task<std::optional<bool>> NewProjectDialog::show(QWidget* context, ProviderContainer& scope) {
    co_return co_await showStructureDialog(context, create(scope).dialog);
}

NameDialog NewBookDialog::create(ProviderContainer& scope, Project project) {
    auto* subtitle = new FormField(TessarineDialog::inputDecoration(QStringLiteral("Subtitle (optional)"),
                                                                    QStringLiteral("e.g., Book One: The Awakening")));
    subtitle->setObjectName(QStringLiteral("subtitleField"));
    auto* genre = new FormChoice(QStringLiteral("Genre (optional)"), bookGenres(), QStringLiteral("Select a genre"));
    genre->setObjectName(QStringLiteral("genre"));
    // The field is also the context object of the connection, so the connection ends with it.
    // Enter here only moves the focus on.
    QObject::connect(subtitle->edit(), &QLineEdit::returnPressed, subtitle,
                     [subtitle] { focusNext(subtitle->edit()); });
    NameDialogSetup setup;
    setup.title = QStringLiteral("New Book");
    setup.field =
        TessarineDialog::inputDecoration(QStringLiteral("Title"), QStringLiteral("e.g., The Chronicles of Arvia"));
    setup.button = QStringLiteral("Create");
    // Optional fields follow the title, so Enter in the title is not taken as the end of the form.
    setup.enterSubmits = false;
    setup.failurePrefix = QStringLiteral("Error creating book: ");
    setup.extras = {subtitle, genre};
    setup.write = [&scope, project, subtitle, genre](QString title) -> QCoro::Task<void> {
        NewBookRequest request;
        request.project = project;
        request.title = title.toStdString();
        request.subtitle = subtitle->trimmed().toStdString();
        // Without a choice the genre stays as the request was constructed, while the subtitle is
        // set even when it is empty.
        if (const auto chosen = genre->chosen()) request.genre = chosen->toStdString();
        // The request is moved from in this same call, so the id is read from the captured project
        // and not from request.project.
        co_await ProjectActions::createBook(scope, std::move(request), project.id);
    };
    return buildNameDialog(std::move(setup));
}

QCoro::Task<std::optional<bool>> NewBookDialog::show(QWidget* context, ProviderContainer& scope, Project project) {
    co_return co_await showStructureDialog(context, create(scope, std::move(project)).dialog);
}

// The choice of a source draft starts empty and hidden. One routine fills it, first from the
// provider's present value and then on each change, and the write step translates the chosen row
// back into a draft id.
NameDialog NewDraftDialog::create(ProviderContainer& scope, UuidValue bookId) {
    auto* source = new FormChoice(QStringLiteral("Copy from existing draft"), {}, QStringLiteral("Start empty"));
    source->setObjectName(QStringLiteral("copySource"));
    source->setVisible(false);
    // Shared by the fill routine, which rewrites it, and the write step, which reads it. It has no
    // element for "Start empty", so row n of the combo box belongs to element n - 1.
    auto draftIds = std::make_shared<std::vector<UuidValue>>();
    // The first entry is "Start empty"; the book's drafts follow in the provider's order.
    const auto fill = [source, draftIds](const AsyncValue<std::vector<Draft>>& drafts) {
        // A loading or failed state counts as no list, so the choice is emptied and hidden and the
        // draft can still be created empty.
        const auto* list = drafts.hasError() || drafts.isLoading() ? nullptr : drafts.valueOrNull();
        const bool offer = list && !list->empty();
        // Must be read before the clear below, which also resets the current text.
        const QString previous = source->combo()->currentText();
        source->combo()->clear();
        draftIds->clear();
        if (offer) {
            source->combo()->addItem(QStringLiteral("Start empty"));
            for (const Draft& d : *list) {
                source->combo()->addItem(QString::fromStdString(d.name));
                draftIds->push_back(d.id);
            }
            // Keeps the author's selection across a refill by its text, since rows may have
            // shifted. If that draft is gone, findText gives -1 and the selection falls back to
            // row 0, "Start empty".
            const int again = source->combo()->findText(previous);
            source->combo()->setCurrentIndex(std::max(0, again));
        }
        source->setVisible(offer);
    };
    // Covers drafts that are loaded already; the subscription made after the dialog brings later
    // changes.
    fill(scope.read(bookDraftsProvider(OptionalId(bookId))));
    NameDialogSetup setup;
    setup.title = QStringLiteral("New Draft");
    setup.field = TessarineDialog::inputDecoration(QStringLiteral("Draft Name"), QStringLiteral("e.g. Second Draft"));
    setup.button = QStringLiteral("Create");
    setup.failurePrefix = QStringLiteral("Error creating draft: ");
    setup.extras = {source};
    setup.write = [&scope, bookId, source, draftIds](QString name) -> QCoro::Task<void> {
        NewDraftRequest request;
        request.name = name.toStdString();
        request.bookId = bookId;
        // isHidden reports only an explicit hide of this field, whereas isVisible is also false
        // while the dialog itself is not on screen.
        const int index = source->isHidden() ? -1 : source->chosenIndex();
        // With two drafts the rows are 0 to 2: row 2 passes the test 2 <= 2 and takes element 1.
        // Row 0 and -1 leave the source unset, which means an empty draft.
        if (index > 0 && static_cast<std::size_t>(index) <= draftIds->size())
            request.sourceDraftId = (*draftIds)[static_cast<std::size_t>(index - 1)];
        co_await ProjectActions::createDraft(scope, std::move(request));
    };
    NameDialog built = buildNameDialog(std::move(setup));
    // Needs the built dialog as its owner. The fill routine holds a plain pointer to the choice,
    // so the subscription must not go on after the dialog.
    new SubscriptionHolder(built.dialog, scope.listen(bookDraftsProvider(OptionalId(bookId)),
                                                      [fill](const auto*, const auto& next) { fill(next); }));
    return built;
}

QCoro::Task<std::optional<bool>> NewDraftDialog::show(QWidget* context, ProviderContainer& scope, UuidValue bookId) {
    co_return co_await showStructureDialog(context, create(scope, bookId).dialog);
}

NameDialog NewPartDialog::create(ProviderContainer& scope, UuidValue draftId) {
    NameDialogSetup setup;
    setup.title = QStringLiteral("New Part");
    setup.intro =
        QStringLiteral("Group chapters under a Part or Volume. Chapters can be moved in and out of it later.");
    setup.field =
        TessarineDialog::inputDecoration(QStringLiteral("Part Name"), QStringLiteral("e.g., Part One: The Gathering"));
    setup.button = QStringLiteral("Create Part");
    setup.cancelWhileBusy = false;
    setup.failurePrefix = QStringLiteral("Error creating part: ");
    // Not a coroutine itself: it hands back the task of createPart, and a failure arrives through
    // that task.
    setup.write = [&scope, draftId](QString name) {
        return ProjectActions::createPart(scope, draftId, name.toStdString());
    };
    return buildNameDialog(std::move(setup));
}

QCoro::Task<std::optional<bool>> NewPartDialog::show(QWidget* context, ProviderContainer& scope, UuidValue draftId) {
    co_return co_await showStructureDialog(context, create(scope, draftId).dialog);
}

NameDialog NewChapterDialog::create(ProviderContainer& scope, UuidValue draftId) {
    NameDialogSetup setup;
    setup.title = QStringLiteral("New Chapter");
    setup.intro = QStringLiteral("Give your new chapter a name. It will start with one empty scene.");
    setup.field = TessarineDialog::inputDecoration(QStringLiteral("Chapter Name"),
                                                   QStringLiteral("e.g., The Chronicles of Arvia"));
    setup.button = QStringLiteral("Create Chapter");
    setup.cancelWhileBusy = false;
    setup.failurePrefix = QStringLiteral("Error creating chapter: ");
    // The request is moved into createChapter, whose task is returned directly, so no local of
    // this step is needed once it returns.
    setup.write = [&scope, draftId](QString name) {
        NewChapterRequest request;
        request.draftId = draftId;
        request.title = name.toStdString();
        return ProjectActions::createChapter(scope, std::move(request));
    };
    return buildNameDialog(std::move(setup));
}

QCoro::Task<std::optional<bool>> NewChapterDialog::show(QWidget* context, ProviderContainer& scope, UuidValue draftId) {
    co_return co_await showStructureDialog(context, create(scope, draftId).dialog);
}

NameDialog NewSceneDialog::create(ProviderContainer& scope, UuidValue chapterId) {
    NameDialogSetup setup;
    setup.title = QStringLiteral("New Scene");
    setup.field = TessarineDialog::inputDecoration(QStringLiteral("Title"), QStringLiteral("e.g. The Turning Point"));
    setup.button = QStringLiteral("Create");
    setup.failurePrefix = QStringLiteral("Error creating scene: ");
    // The request is built anew on each run from the captured chapter id and the name passed in,
    // so a run leaves nothing behind for the next.
    setup.write = [&scope, chapterId](QString name) -> QCoro::Task<void> {
        NewSceneRequest request;
        request.chapterId = chapterId;
        request.name = name.toStdString();
        co_await ProjectActions::createScene(scope, std::move(request));
    };
    return buildNameDialog(std::move(setup));
}

QCoro::Task<std::optional<bool>> NewSceneDialog::show(QWidget* context, ProviderContainer& scope, UuidValue chapterId) {
    co_return co_await showStructureDialog(context, create(scope, chapterId).dialog);
}

}  // namespace tessarine_studio::structure
