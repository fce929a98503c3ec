/*
 * Defines how queued manuscript writes are replayed against the server. manuscriptOperationTypes
 * pairs each stored name with a function that unpacks the entry's payload and makes the client
 * call; creations hand back the server's id. Scene saves take a longer road through SceneSave and
 * saveScene, which compares stamps and text before sending, and book creations look up their
 * project in the cache first. Names and payload keys must match what ProjectActions queues, since
 * entries on disk are read back by them.
 */
#include "features/structure/manuscript_operations.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/operation_payload.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

// Writes the keys that fromPayload reads and that sceneConflictPolicy names. A renamed key would
// leave saves already queued on disk unreadable.
Json SceneSave::toPayload() const {
    Json json = {{"sceneId", sceneId.toString()},
                 {"content", content},
                 {"wordCount", wordCount},
                 {"wordCountDiff", wordCountDiff},
                 {"characterCount", characterCount}};
    // With no known stamp the key is left out rather than written as null. saveScene then has
    // nothing to compare and sends the text unchecked.
    if (baseline) json["baseline"] = *baseline;
    return json;
}

// The baseline is the one key read as optional, so a save queued without a stamp still loads.
SceneSave SceneSave::fromPayload(const Json& p) {
    SceneSave save;
    save.sceneId = id(p, "sceneId");
    save.baseline = optionalText(p, "baseline");
    save.content = text(p, "content");
    save.wordCount = integer(p, "wordCount");
    save.wordCountDiff = integer(p, "wordCountDiff");
    save.characterCount = integer(p, "characterCount");
    return save;
}

std::optional<UuidValue> SceneSave::sceneOf(const OperationEntry& entry) {
    // The type is tested first because other entries carry a "sceneId" too: a queued reorderScene
    // names a scene but saves no text.
    if (entry.type != ManuscriptOp::saveSceneContent) return std::nullopt;
    try {
        // A bad id is turned into no scene, so one unreadable entry does not throw at a caller
        // that is merely asking.
        return id(entry.payload, "sceneId");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// A save checks its baseline first. A save queued after one that got no answer may find that
// one landed after all: a server copy equal to its text is that save, not another device's
// change, and is not sent again, so its word count is not counted twice.
QCoro::Task<DispatchResult> saveScene(Client& client, const Json& payload) {
    // Unpacked before the first server call, so a payload that cannot be read fails with nothing
    // sent.
    const SceneSave save = SceneSave::fromPayload(payload);
    DispatchResult result;
    // Set once the server's stamp for this text is known. While it is empty, the text still has to
    // be sent.
    std::optional<std::string> stamp;
    if (save.baseline) {
        const auto current = co_await client.projects.getSceneLastUpdated(save.sceneId);
        // With baseline A: if the server also says A, or has no stamp, the text is sent. If it
        // says B and holds the same text, B is adopted and nothing is sent. If it says B with
        // other text, the replay stops with a conflict.
        if (current && *current != *save.baseline) {
            const auto held = co_await client.projects.getSceneContent(save.sceneId);
            // A scene whose content the server does not return counts as a conflict as well, since
            // there is no proof that the earlier save landed.
            if (!held || *held != save.content) throw OperationConflictError(save.sceneId);
            stamp = *current;
        }
    }
    if (!stamp) {
        const auto saved = co_await client.projects.saveSceneContent(save.sceneId, save.content, save.wordCount,
                                                                     save.wordCountDiff, save.characterCount);
        // The server may answer without a stamp. The save then still counts as done, but there is
        // no stamp to remember below.
        if (saved) stamp = saved->toIso8601Utc();
    }
    // The author's goal history counts the words the server holds now.
    if (save.wordCountDiff != 0)
        result.afterReplay.emplace("authorWordGoalHistory", [](ProviderContainer& container) {
            container.invalidate(authorWordGoalHistoryProvider);
        });
    // The remembered stamp becomes the baseline of the next save. Without it, that save would
    // carry the older stamp and see this one as a foreign change. Id and stamp are captured by
    // value because the callback outlives this coroutine's locals.
    if (stamp)
        result.settle = [sceneId = save.sceneId, stamp = *stamp](ProviderContainer& container) {
            container.read(sceneStampsProvider.notifier()).remember(sceneId, stamp);
        };
    co_return result;
}

// The title of the scene in the open project; "A scene" when it has none or is not there.
QString sceneTitle(ProviderContainer& container, const UuidValue& sceneId) {
    const QString fallback = QStringLiteral("A scene");
    const auto* loaded = container.read(initialLoadProvider).valueOrNull();
    // Three things may be absent here: a loaded value, the project inside it, and the project's
    // book list. Each gives the fallback title.
    if (!loaded || !*loaded || !(*loaded)->books) return fallback;
    for (const auto& book : *(*loaded)->books) {
        // A level without its list is skipped, not treated as the end, so the search goes on with
        // the next book, draft or chapter.
        if (!book.drafts) continue;
        for (const auto& draft : *book.drafts) {
            if (!draft.chapters) continue;
            for (const auto& chapter : *draft.chapters) {
                if (!chapter.scenes) continue;
                for (const auto& scene : *chapter.scenes)
                    if (scene.id == sceneId) return scene.title.empty() ? fallback : QString::fromStdString(scene.title);
            }
        }
    }
    return fallback;
}

// The keys named here must be those SceneSave::toPayload writes: "sceneId" tells which record an
// entry is about and "baseline" holds the stamp it was written against.
std::shared_ptr<const OperationConflictPolicy> sceneConflictPolicy() {
    auto policy = std::make_shared<OperationConflictPolicy>();
    policy->recordKey = "sceneId";
    policy->baselineKeys = {"baseline"};
    policy->replacesQueuedWrites = true;
    policy->mineTakesLaterWrites = true;
    policy->name = sceneTitle;
    return policy;
}

// The project a queued book creation belongs in. A payload that names its project gets that
// project or fails: a book must never land in whichever project happens to be current.
Project bookProject(const DispatchContext& context, const Json& p) {
    // The author lookup may itself be unset, so it is tested before it is called. Without an
    // author there is no cache key to look under, and the replay fails here.
    const auto author = context.authorId ? context.authorId() : std::nullopt;
    if (!author) throw std::runtime_error("No profile for createBook");
    const auto wanted = optionalId(p, "projectId");
    const auto cached = context.store->get(CK::currentProject(*author));
    if (cached) {
        Project current = Project::fromJson(parseJson(*cached));
        // The current project serves when the payload names none or names this one. If the payload
        // wants B while A is current, the search moves on to the cached project list.
        if (!wanted || current.id == *wanted) return current;
    }
    if (wanted) {
        if (const auto list = context.store->get(CK::projectList(*author))) {
            const Json array = parseJson(*list);
            // The list is matched on the id's text. Elements that are not objects or have no id
            // are passed over, and a cached value that is not an array leads to the error below.
            if (array.is_array())
                for (const Json& element : array)
                    if (element.is_object() && element.value("id", std::string()) == wanted->toString())
                        return Project::fromJson(element);
        }
    }
    throw std::runtime_error("No cached project for createBook");
}

// Takes the whole context rather than just the client, because the project a book belongs to is
// found in the local store.
QCoro::Task<DispatchResult> dispatchBookCreation(const DispatchContext& context, const Json& p) {
    NewBookRequest request;
    request.title = text(p, "title");
    request.subtitle = text(p, "subtitle");
    request.genre = optionalText(p, "genre");
    // Throws when the project cannot be found, and it does so before the server call, so no book
    // is created in the wrong place.
    request.project = bookProject(context, p);
    DispatchResult result;
    // The server's id is handed back as the new id; until now the book was known by the temporary
    // id that ProjectActions::createBook made.
    result.newId = idOf(co_await context.client->projects.createBook(request));
    co_return result;
}

}  // namespace

// writeType wraps calls whose answer is not needed, createType those that yield a new id. Scene
// saves and book creation are written out by hand, since they build their own DispatchResult.
std::vector<OperationType> manuscriptOperationTypes() {
    using namespace ManuscriptOp;
    std::vector<OperationType> types;
    // The one type here with a conflict policy. The record key list names "sceneId", the same key
    // the policy uses.
    types.push_back({saveSceneContent, {"sceneId"},
                     [](const DispatchContext& context, const OperationEntry& entry) {
                         return saveScene(*context.client, entry.payload);
                     },
                     sceneConflictPolicy()});
    // The new title travels as "name" for scenes, chapters, drafts and books alike, though the
    // cached tree keeps it under "title" for all but drafts.
    types.push_back(writeType(renameScene, {}, [](Client& c, const Json& p) -> Write {
        co_await c.projects.renameScene(id(p, "id"), text(p, "name"));
    }));
    types.push_back(writeType(renameChapter, {}, [](Client& c, const Json& p) -> Write {
        co_await c.projects.renameChapter(id(p, "id"), text(p, "name"));
    }));
    types.push_back(writeType(renameDraft, {}, [](Client& c, const Json& p) -> Write {
        co_await c.projects.renameDraft(id(p, "id"), text(p, "name"));
    }));
    types.push_back(writeType(renameBook, {}, [](Client& c, const Json& p) -> Write {
        co_await c.projects.renameBook(id(p, "id"), text(p, "name"));
    }));
    types.push_back(writeType(deleteScene, {},
                              [](Client& c, const Json& p) -> Write { co_await c.projects.deleteScene(id(p, "id")); }));
    types.push_back(writeType(deleteChapter, {}, [](Client& c, const Json& p) -> Write {
        co_await c.projects.deleteChapter(id(p, "id"));
    }));
    types.push_back(writeType(deleteDraft, {},
                              [](Client& c, const Json& p) -> Write { co_await c.projects.deleteDraft(id(p, "id")); }));
    types.push_back(writeType(deleteBook, {},
                              [](Client& c, const Json& p) -> Write { co_await c.projects.deleteBook(id(p, "id")); }));
    // The server may answer with no scene; the replay then finishes without a new id to report.
    types.push_back(createType(createScene, [](Client& c, const Json& p) -> Created {
        NewSceneRequest request;
        request.chapterId = id(p, "chapterId");
        request.name = text(p, "name");
        const auto scene = co_await c.projects.createScene(request);
        co_return scene ? std::optional(idOf(*scene)) : std::nullopt;
    }));
    // "partId" is optional: a chapter queued outside a part has no such key and is created without
    // one.
    types.push_back(createType(createChapter, [](Client& c, const Json& p) -> Created {
        NewChapterRequest request;
        request.draftId = id(p, "draftId");
        request.title = text(p, "title");
        request.partId = optionalId(p, "partId");
        co_return idOf(co_await c.projects.createChapter(request));
    }));
    types.push_back(createType(createDraft, [](Client& c, const Json& p) -> Created {
        NewDraftRequest request;
        request.name = text(p, "name");
        request.bookId = id(p, "bookId");
        // Optional: queues written before it was carried still replay.
        request.sourceDraftId = optionalId(p, "sourceDraftId");
        co_return idOf(co_await c.projects.createDraft(request));
    }));
    types.push_back({createBook, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                         return dispatchBookCreation(context, entry.payload);
                     }});
    // One entry moves the scene by one place, so a longer move is queued as several entries by
    // ProjectActions::moveScene. A payload without "moveUp" moves the scene down.
    types.push_back(writeType(reorderScene, {}, [](Client& c, const Json& p) -> Write {
        co_await c.projects.reorderScene(id(p, "sceneId"), optionalBool(p, "moveUp").value_or(false));
    }));
    types.push_back(createType(createPart, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.bookPart.createPart(id(p, "draftId"), text(p, "title")));
    }));
    // Unlike the other renames, a part's new title travels under "title", next to an optional
    // subtitle.
    types.push_back(writeType(renamePart, {}, [](Client& c, const Json& p) -> Write {
        co_await c.bookPart.renamePart(id(p, "id"), text(p, "title"), optionalText(p, "subtitle"));
    }));
    types.push_back(writeType(deletePart, {},
                              [](Client& c, const Json& p) -> Write { co_await c.bookPart.deletePart(id(p, "id")); }));
    // A missing part is a valid request: it is passed on as no part, which is how a chapter is
    // taken out of one.
    types.push_back(writeType(assignChapterToPart, {}, [](Client& c, const Json& p) -> Write {
        co_await c.bookPart.assignChapterToPart(id(p, "chapterId"), optionalId(p, "partId"));
    }));
    types.push_back(writeType(reorderParts, {}, [](Client& c, const Json& p) -> Write {
        // The key is checked first, so a payload without the list is reported as mistyped rather
        // than taken for an order.
        if (!field(p, "orderedIds")) mistyped("orderedIds", "a list of id texts");
        co_await c.bookPart.reorderParts(idList(p, "orderedIds"));
    }));
    return types;
}

}  // namespace tessarine_studio
