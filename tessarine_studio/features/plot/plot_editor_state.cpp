/*
 * Runs the plot editor's commands as coroutines: ask the author through dialogs_, write through
 * the action classes, and report a failure as a message on the screen. plot_ is a local copy of
 * the stored plot, replaced by the subscription that the constructor opens. Commands never patch
 * it themselves, so their changes appear when the provider delivers the new plot. Because a dialog
 * or a write may outlast the screen, commands copy alive_ before their first await and consult
 * shown() when they resume. Several commands end by refreshing the thumbnail.
 */
#include "features/plot/plot_editor_state.h"

#include "features/plot/plot_actions.h"
#include "features/plot/plot_providers.h"
#include "features/plot/plot_texts.h"
#include "core/state/guarded.h"

#include <algorithm>
#include <exception>

namespace tessarine_studio {

using tessarine_client::Draft;
using tessarine_client::NewPlotBookRequest;
using tessarine_client::NewPlotChapterRequest;
using tessarine_client::NewPlotPartRequest;
using tessarine_client::NewPlotSceneRequest;
using tessarine_client::Plot;
using tessarine_client::PlotBook;
using tessarine_client::PlotChapter;
using tessarine_client::PlotPart;
using tessarine_client::PlotScene;
using tessarine_client::UuidValue;

namespace {

// Returns a sorted copy, leaving the stored list as it is; a missing list gives an empty vector.
// The sort is stable, so records with the same sortOrder keep their stored order: A(2), B(1), C(1)
// becomes B, C, A.
template <typename R>
std::vector<R> sortedList(const std::optional<tessarine_client::RecordList<R>>& list) {
    std::vector<R> out;
    if (list) out.assign(list->begin(), list->end());
    std::stable_sort(out.begin(), out.end(), [](const R& a, const R& b) { return a.sortOrder < b.sortOrder; });
    return out;
}

QString qText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Whether createChapter is set decides which copy services are used: with it the passed set is
// taken as a whole, without it the whole set is replaced by the standard one. Single missing
// functions are not filled in.
PlotEditorState::PlotEditorState(ProviderContainer& container, QWidget* screen, UuidValue projectId, Plot plot,
                                 PlotEditorDialogs dialogs, CopyToBookServices copyServices)
    : container_(container),
      screen_(screen),
      projectId_(std::move(projectId)),
      plot_(std::move(plot)),
      dialogs_(std::move(dialogs)),
      copyServices_(copyServices.createChapter ? std::move(copyServices) : CopyToBookServices::standard(container)) {
    // A plot without a template, or with an id that is not recognised, leaves template_ at its
    // initial value.
    if (plot_.structureTemplate)
        if (const auto t = structureTemplateFromId(*plot_.structureTemplate)) template_ = *t;
    // The screen redraws from the stored plot; the commands read the same.
    const std::weak_ptr<int> alive = alive_;
    // The callback captures this, so it also carries a weak reference to alive_, which tells it
    // whether the object still exists without prolonging its life.
    plotSubscription_ = container_.listen(
        plotProvider(plot_.id),
        [this, alive](const AsyncValue<std::optional<Plot>>*, const AsyncValue<std::optional<Plot>>& next) {
            if (alive.expired()) return;
            // A state without a value, or a value holding no plot, keeps the last known plot, so
            // the commands still have an id and lists to work with.
            if (const auto* value = next.valueOrNull(); value && *value) plot_ = **value;
        },
        true);
}

// The listener points back at this object, so the subscription is closed before the members go.
PlotEditorState::~PlotEditorState() { plotSubscription_.close(); }

// These are the chapters held directly by the plot; those inside its books come from
// chaptersForBook().
std::vector<PlotChapter> PlotEditorState::chapters() const { return sortedList(plot_.chapters); }

// An unknown book id gives an empty list, the same as a book without chapters.
std::vector<PlotChapter> PlotEditorState::chaptersForBook(const UuidValue& bookId) const {
    if (plot_.books)
        for (const PlotBook& book : *plot_.books)
            if (book.id == bookId) return sortedList(book.chapters);
    return {};
}

// Parts of all books share one list in the plot and name their book by id. Filtering after the
// sort keeps them in order.
std::vector<PlotPart> PlotEditorState::partsForBook(const UuidValue& bookId) const {
    std::vector<PlotPart> out;
    for (const PlotPart& part : sortedList(plot_.parts))
        if (part.plotBookId == bookId) out.push_back(part);
    return out;
}

std::vector<PlotPart> PlotEditorState::ungroupedParts() const {
    std::vector<PlotPart> out;
    for (const PlotPart& part : sortedList(plot_.parts))
        if (!part.plotBookId) out.push_back(part);
    return out;
}

// The error text follows the prefix directly, so the prefix has to bring its own ": ".
void PlotEditorState::showError(const QString& prefix, const std::exception_ptr& error) {
    showMessage(prefix + errorText(error));
}

// Without a screen, or with no showMessage function supplied, the text is dropped silently.
void PlotEditorState::showMessage(const QString& text) {
    if (screen_ && dialogs_.showMessage) dialogs_.showMessage(screen_, text);
}

// Takes the label before the title, while the dialog function takes the title first; the call
// below swaps them. All are QStrings, so the compiler would not notice a mix-up.
QCoro::Task<std::optional<QString>> PlotEditorState::promptForText(QString label, QString title, QString initialValue,
                                                                   QString submitLabel) {
    co_return co_await dialogs_.prompt(screen_, std::move(title), std::move(label), std::move(initialValue),
                                       std::move(submitLabel));
}

// saveThumbnail is an optional hook; when it is unset this finishes without doing anything.
QCoro::Task<void> PlotEditorState::thumbnail() {
    if (saveThumbnail) co_await saveThumbnail();
}

// ---- creations -----------------------------------------------------------------------------------

QCoro::Task<void> PlotEditorState::createBook() {
    // Taken before the first await and kept in the coroutine frame. The author may leave the
    // screen while the prompt is open, so it is consulted again before the answer is used.
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    // Used for the field's label, not for a prefilled title: with two books the prompt asks for
    // "Book 3". It counts the books and does not read numbers from their titles.
    const int n = plot_.books ? static_cast<int>(plot_.books->size()) : 0;
    const auto title = co_await promptForText(QStringLiteral("Book %1").arg(n + 1), QStringLiteral("New Book"));
    // The prompt accepts a blank line, so emptiness is checked here; a blank title ends the
    // command without a message.
    if (!shown(alive) || !title || title->trimmed().isEmpty()) co_return;
    try {
        // Named first: a braced temporary in a co_await call is destroyed twice by this compiler.
        NewPlotBookRequest request{.plotId = plot_.id, .title = title->trimmed().toStdString()};
        co_await PlotBookActions::createBook(container_, projectId_, std::move(request));
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not create book: "), std::current_exception());
    }
}

// Hands back the created part so that moveChapterToPart() can put a chapter in it. A cancelled
// prompt, a blank title or a failure gives none.
QCoro::Task<std::optional<PlotPart>> PlotEditorState::createPart(std::optional<UuidValue> plotBookId) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return std::nullopt;
    // Numbering is per group: parts are counted within the given book, or among the ungrouped ones
    // when there is no book.
    const int n = static_cast<int>(plotBookId ? partsForBook(*plotBookId).size() : ungroupedParts().size());
    const auto title = co_await promptForText(QStringLiteral("Part %1").arg(n + 1), QStringLiteral("New Part"));
    if (!shown(alive) || !title || title->trimmed().isEmpty()) co_return std::nullopt;
    try {
        NewPlotPartRequest request{
            .plotId = plot_.id, .plotBookId = plotBookId, .title = title->trimmed().toStdString()};
        PlotPart part = co_await PlotPartActions::createPart(container_, projectId_, std::move(request));
        if (!shown(alive)) co_return part;
        co_await thumbnail();
        co_return part;
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not create part: "), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> PlotEditorState::createChapter(std::optional<UuidValue> plotBookId) {
    co_await createChapterIn(std::move(plotBookId), std::nullopt);
}

// The book id is taken from the part itself, so the new chapter's book and part agree.
QCoro::Task<void> PlotEditorState::addChapterToPart(PlotPart part) {
    co_await createChapterIn(part.plotBookId, part.id);
}

// The shared path for new chapters. Either id may be empty: without a part the chapter is
// ungrouped, and without a book it belongs to the plot directly.
QCoro::Task<void> PlotEditorState::createChapterIn(std::optional<UuidValue> plotBookId,
                                                   std::optional<UuidValue> plotPartId) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    const auto data = co_await dialogs_.newChapter(screen_, structureTemplateInfo(template_).actLabels);
    if (!shown(alive) || !data) co_return;
    try {
        // The act label is a second write: the request never carries it.
        NewPlotChapterRequest request{
            .plotId = plot_.id, .plotBookId = plotBookId, .plotPartId = plotPartId, .title = data->title.toStdString()};
        PlotChapter created = co_await PlotActions::createChapter(container_, projectId_, std::move(request));
        if (data->actLabel && !data->actLabel->isEmpty()) {
            // The update starts from the record that the creation returned, so it addresses the
            // new chapter and keeps its other values.
            created.actLabel = data->actLabel->toStdString();
            co_await PlotActions::updateChapter(container_, projectId_, plot_.id, created);
        }
        if (!shown(alive)) co_return;
        co_await thumbnail();
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not create chapter: "), std::current_exception());
    }
}

// Without a given chapter the scene goes into the plot's first own chapter by sort order; chapters
// inside books are not considered. If there is none, the author gets a message before any title is
// asked for.
QCoro::Task<void> PlotEditorState::createScene(std::optional<PlotChapter> chapter) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    if (!chapter) {
        const auto own = chapters();
        if (own.empty()) {
            showMessage(QStringLiteral("Create a chapter first."));
            co_return;
        }
        chapter = own.front();
    }
    const auto title = co_await promptForText(QStringLiteral("Scene title"), QStringLiteral("New Scene"));
    if (!shown(alive) || !title || title->trimmed().isEmpty()) co_return;
    try {
        NewPlotSceneRequest request{.plotChapterId = chapter->id, .title = title->trimmed().toStdString()};
        co_await PlotActions::createScene(container_, projectId_, plot_.id, std::move(request));
        if (!shown(alive)) co_return;
        co_await thumbnail();
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not create scene: "), std::current_exception());
    }
}

// ---- renames -------------------------------------------------------------------------------------

QCoro::Task<void> PlotEditorState::renameBook(PlotBook book) {
    // The book was passed by value, so this coroutine owns a copy that stays valid across the
    // prompt, even if plot_ is replaced in the meantime.
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    const auto title = co_await promptForText(QStringLiteral("Book title"), QStringLiteral("Rename Book"),
                                              qText(book.title), QStringLiteral("Rename"));
    // Cancelled, blank and unchanged titles all end here without a write. Trimming comes first, so
    // adding spaces around the old title counts as unchanged.
    if (!shown(alive) || !title || title->trimmed().isEmpty() || title->trimmed() == qText(book.title)) co_return;
    book.title = title->trimmed().toStdString();
    try {
        co_await PlotBookActions::updateBook(container_, projectId_, plot_.id, book);
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not rename book: "), std::current_exception());
    }
}

QCoro::Task<void> PlotEditorState::renamePart(PlotPart part) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    const auto title = co_await promptForText(QStringLiteral("Part title"), QStringLiteral("Rename Part"),
                                              qText(part.title), QStringLiteral("Rename"));
    if (!shown(alive) || !title || title->trimmed().isEmpty() || title->trimmed() == qText(part.title)) co_return;
    // The whole record is sent back with just its title replaced, so the other fields are those
    // the part had when the command began.
    part.title = title->trimmed().toStdString();
    try {
        co_await PlotPartActions::updatePart(container_, projectId_, plot_.id, part);
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not rename part: "), std::current_exception());
    }
}

QCoro::Task<void> PlotEditorState::renameChapter(PlotChapter chapter) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    const auto title = co_await promptForText(QStringLiteral("Chapter title"), QStringLiteral("Rename Chapter"),
                                              qText(chapter.title), QStringLiteral("Rename"));
    if (!shown(alive) || !title || title->trimmed().isEmpty() || title->trimmed() == qText(chapter.title)) co_return;
    chapter.title = title->trimmed().toStdString();
    try {
        // The chapter's id is untouched, so its scenes and place are unaffected by the new title;
        // as with the other renames, no thumbnail refresh follows.
        co_await PlotActions::updateChapter(container_, projectId_, plot_.id, chapter);
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not rename chapter: "), std::current_exception());
    }
}

QCoro::Task<void> PlotEditorState::setChapterActLabel(PlotChapter chapter) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    const QStringList labels = structureTemplateInfo(template_).actLabels;
    std::optional<QString> current;
    if (chapter.actLabel) current = qText(*chapter.actLabel);
    std::optional<QString> chosen;
    // A template with act labels offers them in the picker; one without lets the author type any
    // text. Both answer in the same form: none for cancel, an empty string for no label.
    if (!labels.isEmpty()) {
        chosen = co_await dialogs_.actLabelPicker(screen_, current, labels);
    } else {
        chosen =
            co_await promptForText(QStringLiteral("e.g., Act I, Setup, Departure"), QStringLiteral("Set Act Label"),
                                   current.value_or(QString()), QStringLiteral("Save"));
    }
    if (!shown(alive) || !chosen) co_return;
    const QString label = chosen->trimmed();
    // Blank input clears the label instead of storing an empty one: " Setup " is saved as "Setup",
    // "   " as no label.
    chapter.actLabel = label.isEmpty() ? std::nullopt : std::optional<std::string>(label.toStdString());
    try {
        co_await PlotActions::updateChapter(container_, projectId_, plot_.id, chapter);
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not set act label: "), std::current_exception());
    }
}

QCoro::Task<void> PlotEditorState::moveChapterToPart(PlotChapter chapter) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    // Only parts of the chapter's own book are offered, or ungrouped parts when it has no book, so
    // a move never crosses books.
    auto parts = chapter.plotBookId ? partsForBook(*chapter.plotBookId) : ungroupedParts();
    const auto choice = co_await dialogs_.movePart(screen_, chapter.plotPartId, std::move(parts));
    if (!shown(alive) || !choice) co_return;
    std::optional<UuidValue> target = choice->partId;
    // The new part is made first, through its own prompt, because the assignment needs its id. If
    // that is cancelled or fails, the chapter stays where it is.
    if (choice->createNew) {
        const auto created = co_await createPart(chapter.plotBookId);
        if (!shown(alive) || !created) co_return;
        target = created->id;
    }
    // Choosing the current place writes nothing; two empty ids compare equal, so this covers an
    // ungrouped chapter left ungrouped.
    if (target == chapter.plotPartId) co_return;
    try {
        co_await PlotPartActions::assignChapterToPart(container_, projectId_, plot_.id, chapter.id, target);
        if (!shown(alive)) co_return;
        co_await thumbnail();
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not move chapter: "), std::current_exception());
    }
}

// ---- deletions -----------------------------------------------------------------------------------

QCoro::Task<void> PlotEditorState::deleteBook(PlotBook book) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    // Counted before the question, so that the confirmation can tell how many chapters the book
    // holds.
    const int n = static_cast<int>(chaptersForBook(book.id).size());
    const bool confirmed = co_await dialogs_.confirmDelete(screen_, QStringLiteral("Delete Book"),
                                                           plot_texts::deleteBookMessage(qText(book.title), n));
    if (!shown(alive) || !confirmed) co_return;
    try {
        co_await PlotBookActions::deleteBook(container_, projectId_, plot_.id, book.id);
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not delete book: "), std::current_exception());
    }
}

QCoro::Task<void> PlotEditorState::deletePart(PlotPart part) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    const bool confirmed = co_await dialogs_.confirmDelete(screen_, QStringLiteral("Delete Part"),
                                                           plot_texts::deletePartMessage(qText(part.title)));
    // A refusal and a vanished screen both end the command before anything is deleted.
    if (!shown(alive) || !confirmed) co_return;
    try {
        co_await PlotPartActions::deletePart(container_, projectId_, plot_.id, part.id);
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not delete part: "), std::current_exception());
    }
}

QCoro::Task<void> PlotEditorState::deleteChapter(PlotChapter chapter) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    const bool confirmed = co_await dialogs_.confirmDelete(screen_, QStringLiteral("Delete Chapter"),
                                                           plot_texts::deleteChapterMessage(qText(chapter.title)));
    if (!shown(alive) || !confirmed) co_return;
    try {
        // Awaited inside the try, so a failed deletion goes straight to the catch and the steps
        // below are skipped.
        co_await PlotActions::deleteChapter(container_, projectId_, plot_.id, chapter.id);
        if (!shown(alive)) co_return;
        if (selectedSceneId_ && chapter.scenes)
            for (const PlotScene& s : *chapter.scenes)
                if (s.id == *selectedSceneId_) selectedSceneId_.reset();
        co_await thumbnail();
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not delete chapter: "), std::current_exception());
    }
}

QCoro::Task<void> PlotEditorState::deleteScene(PlotScene scene) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    const bool confirmed = co_await dialogs_.confirmDelete(screen_, QStringLiteral("Delete Scene"),
                                                           plot_texts::deleteSceneMessage(qText(scene.title)));
    if (!shown(alive) || !confirmed) co_return;
    try {
        co_await PlotActions::deleteScene(container_, projectId_, plot_.id, scene.id);
        if (!shown(alive)) co_return;
        // Reached after the deletion has succeeded; if it throws, the scene stays selected. An
        // empty selection equals no id and is left alone.
        if (selectedSceneId_ == scene.id) selectedSceneId_.reset();
        co_await thumbnail();
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not delete scene: "), std::current_exception());
    }
}

// ---- scenes --------------------------------------------------------------------------------------

QCoro::Task<void> PlotEditorState::editScene(PlotScene scene) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    // The editor reports Delete through the callback rather than its result. The flag lives in
    // this coroutine's frame, which stays in place while the editor is awaited, so the callback
    // can hold a reference to it.
    bool deleteAsked = false;
    const auto edited =
        co_await dialogs_.editScene(screen_, container_, projectId_, scene, [&deleteAsked] { deleteAsked = true; });
    if (!shown(alive)) co_return;
    // Tested before the edited scene, so a request to delete wins over any changes. deleteScene()
    // then asks for confirmation itself.
    if (deleteAsked) {
        co_await deleteScene(scene);
        co_return;
    }
    if (!edited) co_return;
    try {
        co_await PlotActions::updateScene(container_, projectId_, plot_.id, *edited);
        if (!shown(alive)) co_return;
        co_await thumbnail();
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not save scene: "), std::current_exception());
    }
}

QCoro::Task<void> PlotEditorState::updateSceneStatus(PlotScene scene, QString status) {
    const Alive alive = alive_;
    if (!shown(alive)) co_return;
    // No dialog here: the status is set on this coroutine's own copy and the whole scene is sent.
    // The text is stored as given, without a check.
    scene.status = status.toStdString();
    try {
        co_await PlotActions::updateScene(container_, projectId_, plot_.id, scene);
        if (!shown(alive)) co_return;
        co_await thumbnail();
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Could not update scene: "), std::current_exception());
    }
}

// ---- copy to book --------------------------------------------------------------------------------

QCoro::Task<void> PlotEditorState::copyToBook() {
    const Alive alive = alive_;
    // A call made while a copy is being written returns at once.
    if (!shown(alive) || copying_) co_return;
    const auto draft = co_await dialogs_.chooseDraft(screen_, container_, projectId_, copyServices_.createDraft);
    if (!shown(alive) || !draft) co_return;

    // A draft whose chapters cannot be listed is not taken for an empty one.
    std::vector<tessarine_client::Chapter> existing;
    try {
        existing = co_await copyServices_.listChapters(draft->id);
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Error copying plot: "), std::current_exception());
        co_return;
    }
    if (!shown(alive)) co_return;
    bool replace = false;
    // An empty draft raises no question and replace stays false. Otherwise the answer has three
    // outcomes: true replaces, false appends, and none abandons the copy before anything is
    // written.
    if (!existing.empty()) {
        const auto answer = co_await dialogs_.existingChapters(screen_, static_cast<int>(existing.size()),
                                                               QString::fromStdString(draft->name));
        if (!shown(alive) || !answer) co_return;
        replace = *answer;
    }
    copying_ = true;
    try {
        // Named first: temporaries in a co_await call are destroyed twice by this compiler.
        auto plotChapters = chapters();
        // Only Replace hands over the draft's chapters. For a draft with three chapters, Replace
        // passes those three and Append passes an empty list.
        auto replaced = replace ? existing : std::vector<tessarine_client::Chapter>();
        const int copied =
            co_await writePlotCopy(copyServices_, std::move(plotChapters), draft->id, std::move(replaced));
        if (copyServices_.refreshTree) copyServices_.refreshTree();
        if (shown(alive)) showMessage(plot_texts::copiedMessage(copied, QString::fromStdString(draft->name)));
    } catch (...) {
        if (shown(alive)) showError(QStringLiteral("Error copying plot: "), std::current_exception());
    }
    // The catch above swallows the error, so this line is reached after a failed copy too and the
    // author can try again.
    if (shown(alive)) copying_ = false;
}

}  // namespace tessarine_studio
