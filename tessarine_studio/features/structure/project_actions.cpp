/*
 * Carries out the author's changes to projects, books, drafts, parts, chapters and scenes. Online,
 * an action calls the server and invalidates the providers that show the result. Offline, those
 * actions that can be queued patch the cached tree and queue an entry, whose name and payload
 * manuscriptOperationTypes replays later; the choice is made by RecordWrites or by an isOnline
 * test in the action. The other actions go to the server in either case and pass on its failure.
 * Scene text has its own path in saveSceneContent, which can fall back to the queue even when
 * online.
 */
#include "features/structure/project_actions.h"
#include "features/structure/manuscript_operations.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/record_writes.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/provider.h"

#include "core/events/app_events.h"
#include "core/providers/author_actions.h"
#include "core/state/guarded.h"
#include "core/state/container_lifetime.h"
#include "features/structure/cached_tree.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtDebug>

#include <algorithm>
#include <cctype>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

// Time comes from the write queue's services and not from the system clock directly, so entry ids
// and creation times follow the clock set up for the queue.
std::int64_t nowMicros(ProviderContainer& scope) {
    const WriteQueueServices services = scope.read(writeQueueServicesProvider);
    return services.nowMicroseconds();
}

// For a write to a record that already has an id. At 5000123 microseconds the entry id is
// "5000123_" followed by the record's id, and createdAt is 5000, in milliseconds.
OperationEntry entryNamedAfter(ProviderContainer& scope, const UuidValue& id, std::string type, Json payload) {
    const std::int64_t micros = nowMicros(scope);
    OperationEntry entry;
    entry.id = std::to_string(micros) + "_" + id.toString();
    entry.type = std::move(type);
    entry.payload = std::move(payload);
    entry.createdAt = micros / 1000;
    return entry;
}

// For writes with no single existing record to name them: creations and the reordering of parts.
// The suffix is joined as it is, so it has to begin with its own underscore.
OperationEntry entryWithSuffix(ProviderContainer& scope, const char* suffix, std::string type, Json payload) {
    const std::int64_t micros = nowMicros(scope);
    OperationEntry entry;
    entry.id = std::to_string(micros) + suffix;
    entry.type = std::move(type);
    entry.payload = std::move(payload);
    entry.createdAt = micros / 1000;
    return entry;
}

void enqueue(ProviderContainer& scope, OperationEntry entry) {
    scope.read(writeQueueProvider.notifier()).enqueue(std::move(entry));
}

// The failed action's console line; the screens show their own message.
void print(const char* message, const std::exception_ptr& error) {
    qWarning().noquote() << QString::fromUtf8(message) + errorText(error);
}

// Returns a shared pointer. In a co_await on a call through it, that temporary lives until the
// whole expression is done, so the client stays alive while the answer is awaited.
std::shared_ptr<Client> clientOf(ProviderContainer& scope) { return scope.read(clientProvider); }

// A write of the manuscript's tree: online the call, offline the cached tree patched and the
// write queued; the tree is read again either way, after a failed call too (it may have changed
// part of it). A failure is printed as "Error <action>: …" when there is an action. The record
// named last is marked as this client's own before the call, so its notice is not news.
RecordWrites treeWrites(ProviderContainer& scope, const char* action = "",
                        std::optional<UuidValue> ownRecord = std::nullopt) {
    // The part actions pass no action text, so their failures are not printed here but still reach
    // the caller.
    RecordWritePolicy policy{.printFailureAs = action};
    if (ownRecord)
        policy.beforeCall = [&scope, id = *ownRecord] { scope.read(liveReloadProvider.notifier()).markSelfSaved(id); };
    // Both callbacks refer to the container by reference, so it must outlive the returned
    // RecordWrites and the write it runs.
    return RecordWrites(scope, [&scope] { scope.invalidate(initialLoadProvider); }, std::move(policy));
}

// Two providers hold project lists, and a change has to reach both, or one screen would go on
// showing the old data.
void invalidateProjectLists(ProviderContainer& scope) {
    scope.invalidate(projectListProvider);
    scope.invalidate(projectFullListProvider);
}

OptionalId optionalId(const UuidValue& id) { return OptionalId(id); }

// The last stamp known for the scene: its last save's answer, else what its stamp last read as.
std::optional<std::string> sceneBaseline(ProviderContainer& scope, const UuidValue& sceneId) {
    // The stamp of the last save wins, because the provider may still hold what it read before
    // that save. With the older stamp as its baseline, the next queued save would look like a
    // clash with the author's own text.
    if (auto saved = scope.read(sceneStampsProvider.notifier()).latest(sceneId)) return saved;
    const auto read = scope.read(sceneLastUpdatedProvider(OptionalId(sceneId)));
    // Two things can be missing: the provider may have no value yet, or its value may be an empty
    // stamp. In both cases the save is queued without a baseline.
    if (const auto* stamp = read.valueOrNull(); stamp && *stamp) return **stamp;
    return std::nullopt;
}

void queueSceneSave(ProviderContainer& scope, const UuidValue& sceneId, const std::string& content,
                    std::int64_t wordCount, std::int64_t wordCountDiff, std::int64_t characterCount) {
    // The cache gets the text as well as the queue, so opening the scene from the cache shows what
    // was just written, not the text before it.
    scope.read(cacheStoreProvider)->put(CK::sceneContent(sceneId), content);
    // The baseline is taken now, when the save is queued, and not at replay, when it would hide a
    // change made in between. The values follow the field order of SceneSave: three neighbouring
    // counts share one type, so swapping them would still compile.
    const SceneSave save{sceneId, content, wordCount, wordCountDiff, characterCount, sceneBaseline(scope, sceneId)};
    scope.read(writeQueueProvider.notifier())
        .enqueue(entryNamedAfter(scope, sceneId, ManuscriptOp::saveSceneContent, save.toPayload()));
}

}  // namespace

// Ids for records made offline. One such text goes into the cached tree, the queued payload and
// any provisional record, and they must be equal for later edits to find the record.
std::string newTemporaryId() {
    std::string text = UuidValue::random().toString();
    // The cast to unsigned char matters: std::tolower is undefined for a negative char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// ---- projects ----

QCoro::Task<CreatedProject> ProjectActions::createProject(ProviderContainer& scope, NewProjectRequest request) {
    // Declared outside both steps, so the project survives a failure of the second one and can be
    // returned along with its error text.
    CreatedProject created;
    try {
        created.project = co_await clientOf(scope)->projects.createProject(request);
        AppEvent::fire(scope, std::make_shared<ProjectCreatedEvent>(created.project));
    } catch (...) {
        const auto error = std::current_exception();
        print("Error creating project: ", error);
        // The lists are read again after a failure too, since a call that failed here may still
        // have reached the server.
        invalidateProjectLists(scope);
        std::rethrow_exception(error);
    }
    // The project exists whatever happens next: failing here would make a retry create it twice.
    try {
        co_await AuthorActions::setActiveProject(scope, created.project);
    } catch (...) {
        // Kept as text and not thrown: the caller must look at currentProjectError to learn that
        // the project exists but was not made the active one.
        created.currentProjectError = errorText(std::current_exception());
    }
    invalidateProjectLists(scope);
    co_return created;
}

QCoro::Task<Project> ProjectActions::updateProject(ProviderContainer& scope, UpdateProjectRequest request) {
    try {
        const auto updated = co_await clientOf(scope)->projects.updateProject(request);
        // Runs before the check for an empty answer, so the lists are read again even when the
        // server accepted the call but returned no project.
        invalidateProjectLists(scope);
        // Thrown inside the try block, so it is printed and rethrown like a failed call.
        if (!updated) throw std::runtime_error("The server returned no project");
        AppEvent::fire(scope, std::make_shared<ProjectEditedEvent>(*updated));
        co_return *updated;
    } catch (...) {
        print("Error updating project: ", std::current_exception());
        throw;
    }
}

// The error is held back until the providers are invalidated, so the lists are read again whether
// or not the deletion worked.
QCoro::Task<void> ProjectActions::deleteProject(ProviderContainer& scope, Project project) {
    std::exception_ptr error;
    try {
        co_await clientOf(scope)->projects.deleteProject(project.id);
        AppEvent::fire(scope, std::make_shared<ProjectDeletedEvent>(project));
    } catch (...) {
        error = std::current_exception();
        print("Error deleting project: ", error);
    }
    invalidateProjectLists(scope);
    // The deleted project may be the one that is open, so the loaded tree is read again along with
    // the lists.
    scope.invalidate(initialLoadProvider);
    if (error) std::rethrow_exception(error);
}

// Goes to the server without an offline form, and fires no event. The pinned list is a provider of
// its own and has to be invalidated beside the two project lists.
QCoro::Task<void> ProjectActions::togglePinProject(ProviderContainer& scope, UuidValue projectId) {
    std::exception_ptr error;
    try {
        co_await clientOf(scope)->projects.togglePinProject(projectId);
    } catch (...) {
        error = std::current_exception();
        print("Error toggling project pin: ", error);
    }
    invalidateProjectLists(scope);
    scope.invalidate(pinnedProjectsProvider);
    if (error) std::rethrow_exception(error);
}

// ---- books ----

QCoro::Task<Book> ProjectActions::createBook(ProviderContainer& scope, NewBookRequest request, UuidValue projectId) {
    // The connection is tested once, up front. A call that then fails is passed to the caller and
    // not queued, so an unanswered creation is not sent a second time from here.
    if (isOnline(scope)) {
        try {
            Book book = co_await clientOf(scope)->projects.createBook(request);
            AppEvent::fire(scope, std::make_shared<BookCreatedEvent>(book));
            invalidateProjectLists(scope);
            // The book list of this one project is invalidated by its key; the lists of other
            // projects stay as they are.
            scope.invalidate(projectBooksProvider(optionalId(projectId)));
            scope.invalidate(initialLoadProvider);
            co_return book;
        } catch (...) {
            print("Error creating book: ", std::current_exception());
            throw;
        }
    }
    // The cached book, the payload's "tempId" and the returned book share this id, so a draft
    // added to the new book while still offline is placed under it.
    const std::string tempId = newTemporaryId();
    const Json subtitle = request.subtitle ? Json(*request.subtitle) : Json();
    const Json genre = request.genre ? Json(*request.genre) : Json();
    // The cached book starts with an empty "drafts" list, the field createDraft inserts into.
    patchCachedTree(scope, [&](Json& tree) {
        insertIntoTree(tree, projectId.toString(), "books",
                       Json{{"id", tempId},
                            {"title", request.title},
                            {"subtitle", subtitle},
                            {"genre", genre},
                            {"drafts", Json::array()}});
    });
    // The payload names the project, so the replay puts the book there even if another project has
    // become current by then.
    enqueue(scope, entryWithSuffix(scope, "_create_book", ManuscriptOp::createBook,
                                   Json{{"tempId", tempId},
                                        {"projectId", projectId.toString()},
                                        {"title", request.title},
                                        {"subtitle", subtitle},
                                        {"genre", genre}}));
    scope.invalidate(initialLoadProvider);
    invalidateProjectLists(scope);
    Book provisional;
    provisional.id = UuidValue::parse(tempId);
    provisional.title = request.title;
    co_return provisional;
}

// Has no offline form: without a connection the server call fails and the caller gets the error.
// The project is optional and is used just to refresh that project's book list.
QCoro::Task<void> ProjectActions::updateBook(ProviderContainer& scope, Book book, std::optional<Project> project) {
    try {
        const auto updated = co_await clientOf(scope)->projects.updateBook(book);
        scope.invalidate(initialLoadProvider);
        invalidateProjectLists(scope);
        if (project) scope.invalidate(projectBooksProvider(optionalId(project->id)));
        // An empty answer counts as a failure here, unlike in renameBook. The providers are
        // already invalidated by then, so the screens read the server's state in either case.
        if (!updated) throw std::runtime_error("The server returned no book");
        AppEvent::fire(scope, std::make_shared<BookEditedEvent>(*updated));
    } catch (...) {
        print("Error updating book: ", std::current_exception());
        throw;
    }
}

// Shows the pattern of the renames: one closure for the server call, one for the offline patch and
// entry, and RecordWrites to run them. Both closures refer to the parameters by reference, which
// works because the coroutine frame keeps those until the write has finished.
QCoro::Task<void> ProjectActions::renameBook(ProviderContainer& scope, UuidValue bookId, std::string title) {
    auto call = [&]() -> QCoro::Task<void> {
        const auto renamed = co_await clientOf(scope)->projects.renameBook(bookId, title);
        // An answer without a book is no error here; it just means there is nothing to announce.
        if (renamed) AppEvent::fire(scope, std::make_shared<BookEditedEvent>(*renamed));
    };
    auto offline = [&] {
        // The tree's field is "title" while the payload's key is "name", the one the replay reads.
        // Confusing them would leave either the cached title or the queued rename without effect.
        patchFieldInCachedTree(scope, bookId.toString(), "title", title);
        return entryNamedAfter(scope, bookId, ManuscriptOp::renameBook, Json{{"id", bookId.toString()}, {"name", title}});
    };
    RecordWrites writes = treeWrites(scope, "renaming book");
    co_await writes.write<void>(call, offline);
}

// Title and project name are passed in for the event, since the book can no longer be looked up
// once it is gone. A failed online call leaves before the invalidations and the event.
QCoro::Task<void> ProjectActions::deleteBook(ProviderContainer& scope, UuidValue bookId, std::string title,
                                             std::string projectName, std::optional<UuidValue> projectId) {
    const auto deletedEvent = [&] {
        return std::make_shared<BookDeletedEvent>(QString::fromStdString(title), QString::fromStdString(projectName));
    };
    if (!isOnline(scope)) {
        patchCachedTree(scope, [&](Json& tree) { removeFromTree(tree, bookId.toString()); });
        enqueue(scope, entryNamedAfter(scope, bookId, ManuscriptOp::deleteBook, Json{{"id", bookId.toString()}}));
        // Offline the event fires as soon as the deletion is queued; online it waits for the
        // server's answer.
        AppEvent::fire(scope, deletedEvent());
        // Follows the patch of the cached tree, so that the reload finds the tree without the
        // book.
        scope.invalidate(initialLoadProvider);
        invalidateProjectLists(scope);
        scope.invalidate(bookDraftsProvider(optionalId(bookId)));
        scope.invalidate(draftChaptersAndScenesProvider);
        co_return;
    }
    try {
        co_await clientOf(scope)->projects.deleteBook(bookId);
    } catch (...) {
        print("Error deleting book: ", std::current_exception());
        throw;
    }
    scope.invalidate(initialLoadProvider);
    invalidateProjectLists(scope);
    scope.invalidate(bookDraftsProvider(optionalId(bookId)));
    scope.invalidate(draftChaptersAndScenesProvider);
    // Without a known project the whole family is invalidated, as the list that held the book
    // cannot be singled out.
    if (projectId) scope.invalidate(projectBooksProvider(optionalId(*projectId)));
    else scope.invalidate(projectBooksProvider);
    AppEvent::fire(scope, deletedEvent());
}

// Uploads the image and returns the server's text for it. The book itself is not changed here; it
// is passed in for the event.
QCoro::Task<std::string> ProjectActions::uploadBookCover(ProviderContainer& scope, PickedFile file, Book book) {
    try {
        if (file.path.isEmpty()) throw std::runtime_error("The picked file has no local path");
        QFile in(file.path);
        // Tested before reading, so an oversized file is not pulled into memory. A missing file
        // has size 0, passes this test and fails at open() with a proper message.
        if (in.size() > kMaxCoverBytes) throw std::runtime_error("The cover is larger than 8 MB");
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot read " + file.path.toStdString() + ": " + in.errorString().toStdString());
        const QByteArray bytes = in.readAll();
        // Tested again on the bytes read, because the file may have grown since its size was asked
        // for.
        if (bytes.size() > kMaxCoverBytes) throw std::runtime_error("The cover is larger than 8 MB");
        QBuffer buffer;
        buffer.setData(bytes);
        // Judges the content and not the file name: QImageReader opens the buffer itself and looks
        // for a format it knows, without decoding the whole picture.
        if (!QImageReader(&buffer).canRead()) throw std::runtime_error("The file is not an image");
        std::string stored = co_await clientOf(scope)->fileUpload.uploadCover(bytes, file.fileName.toStdString());
        AppEvent::fire(scope, std::make_shared<CoverUploadedEvent>(book));
        // Covers appear wherever books are listed, so the full project list, the book lists of all
        // projects and the open tree are read again.
        scope.invalidate(projectFullListProvider);
        scope.invalidate(projectBooksProvider);
        scope.invalidate(initialLoadProvider);
        co_return stored;
    } catch (...) {
        print("Error uploading book cover: ", std::current_exception());
        throw;
    }
}

// An empty formatId is passed on as no format. The failure is not printed, just rethrown after the
// reload.
QCoro::Task<void> ProjectActions::assignBookFormat(ProviderContainer& scope, UuidValue bookId,
                                                   std::optional<UuidValue> formatId) {
    std::exception_ptr error;
    try {
        co_await clientOf(scope)->bookFormat.assignFormatToBook(bookId, formatId);
    } catch (...) {
        error = std::current_exception();
    }
    scope.invalidate(initialLoadProvider);
    if (error) std::rethrow_exception(error);
}

// ---- drafts ----

QCoro::Task<Draft> ProjectActions::createDraft(ProviderContainer& scope, NewDraftRequest request) {
    // Offline, the draft is put into the cached tree without chapters, and a provisional draft
    // with the same temporary id is returned.
    if (!isOnline(scope)) {
        const std::string tempId = newTemporaryId();
        patchCachedTree(scope, [&](Json& tree) {
            insertIntoTree(tree, request.bookId.toString(), "drafts",
                           Json{{"id", tempId}, {"name", request.name}, {"chapters", Json::array()}});
        });
        Json payload{{"tempId", tempId}, {"bookId", request.bookId.toString()}, {"name", request.name}};
        // The copy of the source draft's text is made by the replay.
        if (request.sourceDraftId) payload["sourceDraftId"] = request.sourceDraftId->toString();
        enqueue(scope, entryWithSuffix(scope, "_create_draft", ManuscriptOp::createDraft, std::move(payload)));
        scope.invalidate(initialLoadProvider);
        Draft provisional;
        provisional.id = UuidValue::parse(tempId);
        provisional.name = request.name;
        co_return provisional;
    }
    std::exception_ptr error;
    // Declared outside the try block, since it is returned after the reload has been triggered for
    // success and failure alike.
    Draft draft;
    try {
        draft = co_await clientOf(scope)->projects.createDraft(request);
        AppEvent::fire(scope, std::make_shared<DraftCreatedEvent>(draft));
    } catch (...) {
        error = std::current_exception();
        print("Error creating draft: ", error);
    }
    scope.invalidate(initialLoadProvider);
    if (error) std::rethrow_exception(error);
    co_return draft;
}

// Works like renameBook, but a draft's title is called "name" in the cached tree as well as in the
// payload.
QCoro::Task<void> ProjectActions::renameDraft(ProviderContainer& scope, UuidValue draftId, std::string name) {
    auto call = [&]() -> QCoro::Task<void> {
        const auto renamed = co_await clientOf(scope)->projects.renameDraft(draftId, name);
        if (renamed) AppEvent::fire(scope, std::make_shared<DraftRenamedEvent>(*renamed));
    };
    auto offline = [&] {
        patchFieldInCachedTree(scope, draftId.toString(), "name", name);
        return entryNamedAfter(scope, draftId, ManuscriptOp::renameDraft, Json{{"id", draftId.toString()}, {"name", name}});
    };
    RecordWrites writes = treeWrites(scope, "renaming draft");
    co_await writes.write<void>(call, offline);
}

QCoro::Task<void> ProjectActions::deleteDraft(ProviderContainer& scope, UuidValue draftId, std::string name) {
    // Shared by both paths. The book is not known here, so the draft lists of all books are
    // invalidated, while of the chapter lists just the one of this draft is.
    const auto invalidate = [&] {
        scope.invalidate(initialLoadProvider);
        scope.invalidate(bookDraftsProvider);
        scope.invalidate(draftChaptersAndScenesProvider(optionalId(draftId)));
    };
    if (!isOnline(scope)) {
        patchCachedTree(scope, [&](Json& tree) { removeFromTree(tree, draftId.toString()); });
        enqueue(scope, entryNamedAfter(scope, draftId, ManuscriptOp::deleteDraft, Json{{"id", draftId.toString()}}));
        AppEvent::fire(scope, std::make_shared<DraftDeletedEvent>(QString::fromStdString(name)));
        // Comes after the patch and the queueing; an earlier reload could read the tree with the
        // draft still in it.
        invalidate();
        co_return;
    }
    std::exception_ptr error;
    try {
        co_await clientOf(scope)->projects.deleteDraft(draftId);
        AppEvent::fire(scope, std::make_shared<DraftDeletedEvent>(QString::fromStdString(name)));
    } catch (...) {
        error = std::current_exception();
        print("Error deleting draft: ", error);
    }
    invalidate();
    if (error) std::rethrow_exception(error);
}

// Has no offline form. The tree is read again after a failure too, so the screen shows the draft
// that really is active.
QCoro::Task<void> ProjectActions::setDraftActive(ProviderContainer& scope, UuidValue draftId) {
    std::exception_ptr error;
    try {
        const auto active = co_await clientOf(scope)->projects.setDraftActive(draftId);
        if (active) AppEvent::fire(scope, std::make_shared<DraftActivatedEvent>(*active));
    } catch (...) {
        error = std::current_exception();
        print("Error setting draft active: ", error);
    }
    scope.invalidate(initialLoadProvider);
    if (error) std::rethrow_exception(error);
}

// ---- parts ----

namespace {

// Runs a part write online; its failure is passed on as it is, after the reload.
QCoro::Task<void> reloadingAfter(ProviderContainer& scope, QCoro::Task<void> call) {
    std::exception_ptr error;
    try {
        // A failure held by the task is thrown at this co_await, inside the try block, and so
        // waits until the reload has been triggered. The task is moved because it can be awaited
        // just this once.
        co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    scope.invalidate(initialLoadProvider);
    if (error) std::rethrow_exception(error);
}

// Drops the answer so that the call fits a Task<void>, as write<void> and reloadingAfter need it.
// A failure still comes through.
QCoro::Task<void> discard(QCoro::Task<BookPart> call) { co_await std::move(call); }
QCoro::Task<void> discard(QCoro::Task<Chapter> call) { co_await std::move(call); }

// Keeps the key in the payload with a null value when there is no text.
Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

}  // namespace

// Online the server's part is dropped and the reload brings it in; offline a part with a temporary
// id stands in for it. No action text is passed, so a failure is not printed.
QCoro::Task<void> ProjectActions::createPart(ProviderContainer& scope, UuidValue draftId, std::string title) {
    auto offline = [&] {
        const std::string tempId = newTemporaryId();
        const std::string createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        patchCachedTree(scope, [&](Json& tree) {
            // Last until the server's order replaces it.
            insertIntoTree(tree, draftId.toString(), "parts",
                           Json{{"id", tempId},
                                {"draftId", draftId.toString()},
                                {"title", title},
                                {"sortOrder", 999999},
                                {"createdAt", createdAt}});
        });
        // The sort order and creation time stay in the cached tree. The payload leaves them out,
        // so the server sets its own at replay.
        return entryWithSuffix(scope, "_create_part", ManuscriptOp::createPart,
                               Json{{"tempId", tempId}, {"draftId", draftId.toString()}, {"title", title}});
    };
    RecordWrites writes = treeWrites(scope);
    co_await writes.write<void>(
        [&] { return discard(clientOf(scope)->bookPart.createPart(draftId, title)); }, offline);
}

QCoro::Task<void> ProjectActions::renamePart(ProviderContainer& scope, UuidValue partId, std::string title,
                                             std::optional<std::string> subtitle) {
    auto offline = [&] {
        patchFieldInCachedTree(scope, partId.toString(), "title", title);
        // The payload says "title" here, as the replay of renamePart expects, and not "name" as
        // for books, chapters and scenes.
        return entryNamedAfter(scope, partId, ManuscriptOp::renamePart,
                               Json{{"id", partId.toString()}, {"title", title}, {"subtitle", textOrNull(subtitle)}});
    };
    RecordWrites writes = treeWrites(scope);
    co_await writes.write<void>(
        [&] { return discard(clientOf(scope)->bookPart.renamePart(partId, title, subtitle)); }, offline);
}

// The client's task has no answer to drop, so it is returned as it is, without discard.
QCoro::Task<void> ProjectActions::deletePart(ProviderContainer& scope, UuidValue partId) {
    auto offline = [&] {
        patchCachedTree(scope, [&](Json& tree) { removeFromTree(tree, partId.toString()); });
        return entryNamedAfter(scope, partId, ManuscriptOp::deletePart, Json{{"id", partId.toString()}});
    };
    RecordWrites writes = treeWrites(scope);
    co_await writes.write<void>([&] { return clientOf(scope)->bookPart.deletePart(partId); }, offline);
}

// Offline the whole order is queued as one entry, so the replay sets the final order in one call
// and does not repeat single moves.
QCoro::Task<void> ProjectActions::reorderParts(ProviderContainer& scope, std::vector<UuidValue> orderedIds) {
    if (!isOnline(scope)) {
        // The ids are needed twice as text: as strings for the patch of the tree and as a JSON
        // list for the payload.
        std::vector<std::string> ids;
        Json list = Json::array();
        for (const UuidValue& id : orderedIds) {
            ids.push_back(id.toString());
            list.push_back(ids.back());
        }
        patchCachedTree(scope, [&](Json& tree) { reorderPartsInTree(tree, ids); });
        // The entry concerns many parts, so its id gets a fixed suffix and not one part's id.
        enqueue(scope, entryWithSuffix(scope, "_reorder_parts", ManuscriptOp::reorderParts, Json{{"orderedIds", list}}));
        scope.invalidate(initialLoadProvider);
        co_return;
    }
    co_await reloadingAfter(scope, clientOf(scope)->bookPart.reorderParts(orderedIds));
}

QCoro::Task<void> ProjectActions::moveChapterToPart(ProviderContainer& scope, UuidValue chapterId,
                                                    std::optional<UuidValue> partId) {
    if (!isOnline(scope)) {
        // With no part the value is an explicit null in both tree and payload. Leaving the field
        // out of the patch would keep the chapter in its old part.
        const Json part = partId ? Json(partId->toString()) : Json();
        patchFieldInCachedTree(scope, chapterId.toString(), "partId", part);
        enqueue(scope, entryNamedAfter(scope, chapterId, ManuscriptOp::assignChapterToPart,
                                       Json{{"chapterId", chapterId.toString()}, {"partId", part}}));
        scope.invalidate(initialLoadProvider);
        co_return;
    }
    co_await reloadingAfter(scope, discard(clientOf(scope)->bookPart.assignChapterToPart(chapterId, partId)));
}

// ---- chapters ----

namespace {

// The chapter in the cached tree and its queued creation; "partId" is kept in both, so the
// chapter lands in its part.
void queueChapter(ProviderContainer& scope, const UuidValue& draftId, const std::string& title,
                  const std::optional<UuidValue>& partId) {
    const std::string tempId = newTemporaryId();
    Json chapter{{"id", tempId}, {"title", title}};
    // Set just when there is a part: a new chapter has no older value to overwrite, unlike in
    // moveChapterToPart.
    if (partId) chapter["partId"] = partId->toString();
    // The empty list gives the cached chapter the field createScene inserts into.
    chapter["scenes"] = Json::array();
    patchCachedTree(scope, [&](Json& tree) { insertIntoTree(tree, draftId.toString(), "chapters", chapter); });
    Json payload{{"tempId", tempId}, {"draftId", draftId.toString()}, {"title", title}};
    if (partId) payload["partId"] = partId->toString();
    // Uses the same temporary id and title as the cached chapter, so the replay creates what the
    // author already sees.
    enqueue(scope, entryWithSuffix(scope, "_create_chapter", ManuscriptOp::createChapter, std::move(payload)));
    scope.invalidate(initialLoadProvider);
}

}  // namespace

// A failure online leaves before the invalidation and the event, so the tree on screen stays as it
// was.
QCoro::Task<void> ProjectActions::createChapter(ProviderContainer& scope, NewChapterRequest request) {
    if (!isOnline(scope)) {
        queueChapter(scope, request.draftId, request.title, request.partId);
        co_return;
    }
    try {
        const Chapter chapter = co_await clientOf(scope)->projects.createChapter(request);
        // Invalidated before the event, so a listener that reads the tree does not get the one
        // without the chapter.
        scope.invalidate(initialLoadProvider);
        AppEvent::fire(scope, std::make_shared<ChapterCreatedEvent>(chapter));
    } catch (...) {
        print("Error creating chapter: ", std::current_exception());
        throw;
    }
}

// Like createChapter, but with a fixed title and a part that must be given. Here the tree is read
// again after a failure as well, and the failure is rethrown without being printed.
QCoro::Task<void> ProjectActions::createChapterInPart(ProviderContainer& scope, UuidValue draftId, UuidValue partId) {
    if (!isOnline(scope)) {
        queueChapter(scope, draftId, "New Chapter", partId);
        co_return;
    }
    NewChapterRequest request;
    request.draftId = draftId;
    request.title = "New Chapter";
    request.partId = partId;
    std::exception_ptr error;
    try {
        const Chapter chapter = co_await clientOf(scope)->projects.createChapter(request);
        AppEvent::fire(scope, std::make_shared<ChapterCreatedEvent>(chapter));
    } catch (...) {
        error = std::current_exception();
    }
    scope.invalidate(initialLoadProvider);
    if (error) std::rethrow_exception(error);
}

QCoro::Task<void> ProjectActions::renameChapter(ProviderContainer& scope, UuidValue chapterId, std::string title) {
    auto call = [&]() -> QCoro::Task<void> {
        const auto renamed = co_await clientOf(scope)->projects.renameChapter(chapterId, title);
        // The event is tied to the server's answer: a rename queued offline fires none at this
        // point.
        if (renamed) AppEvent::fire(scope, std::make_shared<ChapterRenamedEvent>(*renamed));
    };
    auto offline = [&] {
        patchFieldInCachedTree(scope, chapterId.toString(), "title", title);
        return entryNamedAfter(scope, chapterId, ManuscriptOp::renameChapter,
                               Json{{"id", chapterId.toString()}, {"name", title}});
    };
    // Passing the id marks the chapter as saved by this client before the call, so the server's
    // notice of the rename is not shown as someone else's change.
    RecordWrites writes = treeWrites(scope, "renaming chapter", chapterId);
    co_await writes.write<void>(call, offline);
}

QCoro::Task<void> ProjectActions::deleteChapter(ProviderContainer& scope, UuidValue chapterId, std::string title) {
    const auto invalidate = [&] {
        scope.invalidate(initialLoadProvider);
        // The draft is not known here, so the chapter lists of all drafts are invalidated.
        scope.invalidate(draftChaptersAndScenesProvider);
    };
    if (!isOnline(scope)) {
        patchCachedTree(scope, [&](Json& tree) { removeFromTree(tree, chapterId.toString()); });
        enqueue(scope, entryNamedAfter(scope, chapterId, ManuscriptOp::deleteChapter, Json{{"id", chapterId.toString()}}));
        AppEvent::fire(scope, std::make_shared<ChapterDeletedEvent>(QString::fromStdString(title)));
        invalidate();
        co_return;
    }
    std::exception_ptr error;
    try {
        co_await clientOf(scope)->projects.deleteChapter(chapterId);
        AppEvent::fire(scope, std::make_shared<ChapterDeletedEvent>(QString::fromStdString(title)));
    } catch (...) {
        error = std::current_exception();
        print("Error deleting chapter: ", error);
    }
    invalidate();
    if (error) std::rethrow_exception(error);
}

// ---- scenes ----

QCoro::Task<std::optional<Scene>> ProjectActions::createScene(ProviderContainer& scope, NewSceneRequest request) {
    // The result may be empty online: the server can answer without a scene, and that is passed on
    // as it is, with no event.
    auto call = [&]() -> QCoro::Task<std::optional<Scene>> {
        auto scene = co_await clientOf(scope)->projects.createScene(request);
        if (scene) AppEvent::fire(scope, std::make_shared<SceneCreatedEvent>(*scene));
        co_return scene;
    };
    auto offline = [&] {
        const std::string tempId = newTemporaryId();
        patchCachedTree(scope, [&](Json& tree) {
            insertIntoTree(tree, request.chapterId.toString(), "scenes", Json{{"id", tempId}, {"title", request.name}});
        });
        Scene provisional;
        provisional.id = UuidValue::parse(tempId);
        provisional.title = request.name;
        // This write has a result, so the offline closure returns both the provisional scene for
        // the caller and the entry for the queue. The closures of the void writes return the entry
        // alone.
        return OfflineWrite<std::optional<Scene>>{
            provisional,
            entryWithSuffix(scope, "_create_scene", ManuscriptOp::createScene,
                            Json{{"tempId", tempId}, {"chapterId", request.chapterId.toString()}, {"name", request.name}})};
    };
    RecordWrites writes = treeWrites(scope, "creating scene");
    co_return co_await writes.write<std::optional<Scene>>(call, offline);
}

QCoro::Task<void> ProjectActions::renameScene(ProviderContainer& scope, UuidValue sceneId, std::string title) {
    auto call = [&]() -> QCoro::Task<void> {
        const auto renamed = co_await clientOf(scope)->projects.renameScene(sceneId, title);
        if (renamed) AppEvent::fire(scope, std::make_shared<SceneRenamedEvent>(*renamed));
    };
    auto offline = [&] {
        patchFieldInCachedTree(scope, sceneId.toString(), "title", title);
        return entryNamedAfter(scope, sceneId, ManuscriptOp::renameScene, Json{{"id", sceneId.toString()}, {"name", title}});
    };
    // The server's notice of this rename is the author's own change, not one made elsewhere.
    RecordWrites writes = treeWrites(scope, "renaming scene", sceneId);
    co_await writes.write<void>(call, offline);
}

// Offline the event fires once the deletion is queued, online once the server has answered. The
// title is passed in for that event, as the scene is gone by then.
QCoro::Task<void> ProjectActions::deleteScene(ProviderContainer& scope, UuidValue sceneId, std::string title) {
    if (!isOnline(scope)) {
        patchCachedTree(scope, [&](Json& tree) { removeFromTree(tree, sceneId.toString()); });
        enqueue(scope, entryNamedAfter(scope, sceneId, ManuscriptOp::deleteScene, Json{{"id", sceneId.toString()}}));
        AppEvent::fire(scope, std::make_shared<SceneDeletedEvent>(QString::fromStdString(title)));
        scope.invalidate(initialLoadProvider);
        co_return;
    }
    std::exception_ptr error;
    try {
        co_await clientOf(scope)->projects.deleteScene(sceneId);
        AppEvent::fire(scope, std::make_shared<SceneDeletedEvent>(QString::fromStdString(title)));
    } catch (...) {
        error = std::current_exception();
        print("Error deleting scene: ", error);
    }
    scope.invalidate(initialLoadProvider);
    if (error) std::rethrow_exception(error);
}

QCoro::Task<void> ProjectActions::moveScene(ProviderContainer& scope, UuidValue sceneId, int steps) {
    // No move asked for: nothing is sent, queued or read again.
    if (steps == 0) co_return;
    const auto invalidate = [&] {
        scope.invalidate(initialLoadProvider);
        scope.invalidate(draftChaptersAndScenesProvider);
    };
    // Negative steps go up: -3 becomes up with 3 places, and 2 becomes down with 2 places.
    const bool up = steps < 0;
    const int places = up ? -steps : steps;
    if (!isOnline(scope)) {
        // The cached tree takes the signed number in one patch, whereas the queue and the server
        // move a scene one place at a time.
        patchCachedTree(scope, [&](Json& tree) { moveSceneInTree(tree, sceneId.toString(), steps); });
        // One entry per place; each its own id, or the replay of one would drop the others.
        const std::int64_t micros = nowMicros(scope);
        for (int k = 0; k < places; ++k) {
            OperationEntry entry;
            // With micros 5000 and three places, the ids begin with 5000, 5001 and 5002.
            entry.id = std::to_string(micros + k) + "_" + sceneId.toString();
            entry.type = ManuscriptOp::reorderScene;
            entry.payload = Json{{"sceneId", sceneId.toString()}, {"moveUp", up}};
            // The same for all places of one move; the entries differ in their ids alone.
            entry.createdAt = micros / 1000;
            enqueue(scope, std::move(entry));
        }
        invalidate();
        co_return;
    }
    std::exception_ptr error;
    try {
        // The calls run one after another. If the third of five fails, two moves have already
        // taken effect and the last two are not tried, which is why the reload below also runs
        // after a failure.
        for (int k = 0; k < places; ++k) co_await clientOf(scope)->projects.reorderScene(sceneId, up);
    } catch (...) {
        error = std::current_exception();
        print("Error moving scene: ", error);
    }
    invalidate();
    if (error) std::rethrow_exception(error);
}

// ---- scene text ----

QCoro::Task<std::optional<DateTime>> ProjectActions::saveSceneContent(ProviderContainer& scope, UuidValue sceneId,
                                                                      std::string content, std::int64_t wordCount,
                                                                      std::int64_t wordCountDiff,
                                                                      std::int64_t characterCount) {
    // Passes an empty gaveUp, which the longer form takes as a caller that goes on waiting.
    co_return co_await saveSceneContent(scope, sceneId, std::move(content), wordCount, wordCountDiff, characterCount,
                                        {});
}

// Returns the server's stamp when the save was answered, which may be empty, and the local time
// when the text was queued instead. An exception means that the text was neither saved for certain
// nor queued here.
QCoro::Task<std::optional<DateTime>> ProjectActions::saveSceneContent(ProviderContainer& scope, UuidValue sceneId,
                                                                      std::string content, std::int64_t wordCount,
                                                                      std::int64_t wordCountDiff,
                                                                      std::int64_t characterCount,
                                                                      std::function<bool()> gaveUp) {
    // Marked before the call, because the server's notice of this save can arrive ahead of its
    // answer.
    scope.read(liveReloadProvider.notifier()).markSelfSaved(sceneId);
    // Both counts are set before the outcome is known, so they match the author's text even while
    // the save is pending or queued.
    scope.read(sceneWordCountOverridesProvider.notifier()).set(sceneId, wordCount);
    scope.read(sceneCharacterCountOverridesProvider.notifier()).set(sceneId, characterCount);

    if (isOnline(scope)) {
        std::exception_ptr error;
        // The answer may come after the studio has closed (the editor stops waiting for it).
        const auto alive = containerLifetime(scope);
        try {
            // The local copy keeps the client alive during the call, even if the container goes
            // away meanwhile.
            const auto client = scope.read(clientProvider);
            const auto saved =
                co_await client->projects.saveSceneContent(sceneId, content, wordCount, wordCountDiff, characterCount);
            // From here on the container is used again, so its lifetime is checked first: touching
            // it after the studio has closed would be use of a dead object. The save itself
            // succeeded, so its stamp is still returned.
            if (alive.expired()) co_return saved;
            // A caller that has stopped waiting may have stored newer text since, and this late
            // answer must not overwrite it in the cache. The stamp is remembered all the same,
            // since the server did take the save.
            if (!gaveUp || !gaveUp()) scope.read(cacheStoreProvider)->put(CK::sceneContent(sceneId), content);
            if (saved) scope.read(sceneStampsProvider.notifier()).remember(sceneId, saved->toIso8601Utc());
            // The goal history depends on words added or removed, so an edit that leaves the count
            // unchanged does not make it reload.
            if (wordCountDiff != 0) scope.invalidate(authorWordGoalHistoryProvider);
            co_return saved;
        } catch (...) {
            error = std::current_exception();
        }
        // Refused or timed out: the save may or may not have landed, so the text goes to disk
        // and the queue now; the replay treats an equal server copy as this save.
        if (alive.expired() || !gotNoAnswer(error)) std::rethrow_exception(error);
        // When the caller has given up, the error is passed back and nothing is queued here, so
        // this older text is not put behind a save the caller may have queued itself.
        if (gaveUp && gaveUp()) std::rethrow_exception(error);
        // The word difference is queued unchanged. If the first attempt did land, saveScene finds
        // equal text under a newer stamp and skips the send, so the difference counts once.
        queueSceneSave(scope, sceneId, content, wordCount, wordCountDiff, characterCount);
        co_return DateTime::now().toLocal();
    }

    // Offline there is no attempt at all: text and counts go straight to the cache and the queue.
    queueSceneSave(scope, sceneId, content, wordCount, wordCountDiff, characterCount);
    co_return DateTime::now().toLocal();
}

QCoro::Task<void> ProjectActions::queuedWritesOnDisk(ProviderContainer& scope) {
    // The store is held here: the scope may go while the disk is still busy.
    const std::shared_ptr<CacheStore> store = scope.read(cacheStoreProvider);
    // Without a store there is nothing to wait for, and the task ends at once.
    if (store) co_await store->written();
}

// Queues the text without trying the server, and is no coroutine: the cache and the queue have
// been handed the save when it returns. The marking and the count overrides of saveSceneContent
// are not done here.
void ProjectActions::queueSceneContent(ProviderContainer& scope, const UuidValue& sceneId, const std::string& content,
                                       std::int64_t wordCount, std::int64_t wordCountDiff,
                                       std::int64_t characterCount) {
    queueSceneSave(scope, sceneId, content, wordCount, wordCountDiff, characterCount);
}

// Takes the client and not the container, so the count can still be awaited after the container is
// gone; the coroutine frame holds the shared pointer until the answer arrives.
QCoro::Task<ProjectWordCount> ProjectActions::getProjectWordCount(std::shared_ptr<Client> client,
                                                                  std::optional<UuidValue> projectId) {
    co_return co_await client->projects.getProjectWordCount(projectId);
}

}  // namespace tessarine_studio
