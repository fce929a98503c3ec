/*
 * Supplies a project's research boards as a cached list and carries out their creation, update and
 * deletion online or offline. Each write hands RecordWrites two paths: a server call, which fires
 * an app event on success, and an offline path, which patches the cached list and describes the
 * operation as an entry to be kept. The list provider and the offline patch share one cache key
 * and one JSON form, so a patched list can be read back by the provider. The refresh callback
 * given to RecordWrites and the live update both work by invalidating that provider.
 */
#include "features/boards/research_board_data.h"
#include "features/boards/research_board_operations.h"

#include "core/events/app_events.h"
#include "features/boards/board_events.h"
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/record_writes.h"
#include "core/session/auth_invalidation.h"
#include "core/state/container_lifetime.h"

#include "protocol/client.h"
#include "protocol/json.h"

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::ResearchBoard;
using tessarine_client::UuidValue;

// Fetches the project's boards through the cache: fetchListWithCache gets the server call, the
// cache key and the conversions to and from JSON.
const FutureProviderFamily<std::vector<ResearchBoard>, std::optional<UuidValue>> researchBoardsProvider{
    "researchBoardsProvider",
    [](Ref ref, std::optional<UuidValue> projectId) -> QCoro::Task<std::vector<ResearchBoard>> {
        // No project means no request and no cache entry.
        if (!projectId) co_return std::vector<ResearchBoard>();
        // The handle stays in this frame until the task ends, because fetchListWithCache is given
        // the store itself and not the handle.
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        const UuidValue id = *projectId;
        // A lambda coroutine reads its captures from the closure, not from its own frame, so this
        // function object has to live as long as the call it starts.
        std::function<QCoro::Task<std::vector<ResearchBoard>>()> fetch =
            [client, id]() -> QCoro::Task<std::vector<ResearchBoard>> {
            const auto list = co_await client->researchBoard.getResearchBoardsForProject(id);
            co_return std::vector<ResearchBoard>(list.begin(), list.end());
        };
        auto task = fetchListWithCache<ResearchBoard>(
            *store, CK::researchBoards(id), std::move(fetch), "researchBoards",
            [](const Json& j) { return ResearchBoard::fromJson(j); }, [](const ResearchBoard& b) { return b.toJson(); },
            ref.read(fetchRetryDelayProvider));
        co_return co_await std::move(task);
    },
    {kUserDataTag}};

const NotifierProvider<ResearchBoardAutoSaveNotifier> researchBoardAutoSaveProvider{"researchBoardAutoSaveProvider"};

namespace {

// Touches this project's list alone, unlike researchBoardLive, which invalidates the lists of all
// projects.
void refresh(ProviderContainer& scope, const UuidValue& projectId) {
    scope.invalidate(researchBoardsProvider(std::optional<UuidValue>(projectId)));
}

// A failed call is printed and passed on; the list reloads after it only when `reloadAfterFailure`.
RecordWrites boardWrites(ProviderContainer& scope, const UuidValue& projectId, const char* action,
                         bool reloadAfterFailure) {
    // The callback keeps the container by reference and the project id by value, so the result
    // must not outlive the container.
    return RecordWrites(
        scope, [&scope, projectId] { refresh(scope, projectId); },
        {.printFailureAs = action, .reloadAfterFailure = reloadAfterFailure});
}

// Reads, changes and writes the cached list with no suspension in between (the store is
// synchronous), so two offline writes of one project cannot lose each other's patch. An entry
// that cannot be read is left alone rather than replaced by less.
void patchBoardList(ProviderContainer& scope, const UuidValue& projectId,
                    const std::function<void(std::vector<ResearchBoard>&)>& change) {
    auto store = scope.read(cacheStoreProvider);
    // Without a store there is nothing to patch; the caller still builds its entry.
    if (!store) return;
    std::vector<ResearchBoard> list;
    try {
        // A missing entry is not an error: the list stays empty and the change still runs, so a
        // board created offline before any list was cached gives a list of one.
        if (const auto text = store->get(CK::researchBoards(projectId))) {
            const Json array = tessarine_client::parseJson(*text);
            if (!array.is_array()) return;
            for (const Json& j : array) list.push_back(ResearchBoard::fromJson(j));
        }
    } catch (const std::exception&) {
        // One board that fails to parse stops the whole patch. With three boards and a broken
        // second one, going on would write back a list of one over the three.
        return;
    }
    change(list);
    Json array = Json::array();
    for (const auto& b : list) array.push_back(b.toJson());
    store->put(CK::researchBoards(projectId), tessarine_client::dumpJson(array));
}

}  // namespace

QCoro::Task<ResearchBoard> ResearchBoardActions::createResearchBoard(ProviderContainer& scope, ResearchBoard board) {
    const UuidValue projectId = board.projectId;
    RecordWrites writes = boardWrites(scope, projectId, "creating research board", false);
    // The lambdas here capture by reference. That holds because scope, board and projectId belong
    // to this coroutine, which stays suspended until the write is finished.
    auto call = [&]() -> QCoro::Task<ResearchBoard> {
        // Taken before the wait, since the container may be gone when the answer comes and scope
        // must not be touched then.
        const auto lifetime = containerLifetime(scope);
        const ResearchBoard created = co_await scope.read(clientProvider)->researchBoard.createResearchBoard(board);
        if (lifetime.expired()) co_return created;  // answered after the studio closed
        // Its tab opens now; the server's notice of the new board is this client's own.
        scope.read(researchBoardActionServicesProvider).markSelfSaved(scope, created.id);
        AppEvent::fire(scope, std::make_shared<ResearchBoardCreatedEvent>(created));
        co_return created;
    };
    // A board made offline gets its random id by way of JSON, and the same local record goes into
    // the cached list and back to the caller.
    auto offline = [&] {
        const std::string tempId = UuidValue::random().toString();
        Json json = board.toJson();
        json["id"] = tempId;
        const ResearchBoard local = ResearchBoard::fromJson(json);
        patchBoardList(scope, projectId, [&](std::vector<ResearchBoard>& list) { list.push_back(local); });
        // The entry carries the temporary id beside the board text, not inside it.
        Json withoutId = json;
        withoutId.erase("id");
        return OfflineWrite<ResearchBoard>{
            local, recordWriteEntry(scope, "create_research_board", BoardOp::createResearchBoard,
                                    Json{{"tempId", tempId},
                                         {"projectId", projectId.toString()},
                                         {"boardJson", tessarine_client::dumpJson(withoutId)}})};
    };
    co_return co_await writes.write<ResearchBoard>(call, offline);
}

QCoro::Task<ResearchBoard> ResearchBoardActions::updateResearchBoard(ProviderContainer& scope, ResearchBoard board) {
    const UuidValue projectId = board.projectId;
    // Marked before the call, because the server's notice of this save may arrive ahead of the
    // answer. Creation can only mark afterwards, when the new id is known.
    scope.read(researchBoardActionServicesProvider).markSelfSaved(scope, board.id);
    RecordWrites writes = boardWrites(scope, projectId, "updating research board", false);
    auto call = [&]() -> QCoro::Task<ResearchBoard> {
        const auto lifetime = containerLifetime(scope);
        const ResearchBoard saved = co_await scope.read(clientProvider)->researchBoard.updateResearchBoard(board);
        // The saved board is returned in either case; only the event needs a living container.
        if (!lifetime.expired()) AppEvent::fire(scope, std::make_shared<ResearchBoardUpdatedEvent>(saved));
        co_return saved;
    };
    auto offline = [&] {
        // Replaces the entry with the same id. A board missing from the cached list is not added,
        // but its update is still recorded.
        patchBoardList(scope, projectId, [&](std::vector<ResearchBoard>& list) {
            for (auto& b : list)
                if (b.id == board.id) {
                    b = board;
                    break;
                }
        });
        return OfflineWrite<ResearchBoard>{
            board, recordWriteEntry(scope, "update_research_board", BoardOp::updateResearchBoard,
                                    Json{{"id", board.id.toString()},
                                         {"projectId", projectId.toString()},
                                         {"boardJson", tessarine_client::dumpJson(board.toJson())}})};
    };
    co_return co_await writes.write<ResearchBoard>(call, offline);
}

QCoro::Task<void> ResearchBoardActions::deleteResearchBoard(ProviderContainer& scope, ResearchBoard board) {
    const UuidValue projectId = board.projectId;
    scope.read(researchBoardActionServicesProvider).markSelfSaved(scope, board.id);
    // The list reloads after a failed delete too: the board may be gone all the same.
    RecordWrites writes = boardWrites(scope, projectId, "deleting research board", true);
    // The event carries the name from the record passed in, as the board itself is gone by then.
    auto call = [&]() -> QCoro::Task<void> {
        const auto lifetime = containerLifetime(scope);
        co_await scope.read(clientProvider)->researchBoard.deleteResearchBoard(board.id);
        if (!lifetime.expired()) AppEvent::fire(scope, std::make_shared<ResearchBoardDeletedEvent>(QString::fromStdString(board.name)));
    };
    // An id that is not in the cached list leaves the list as it was. The entry needs no more than
    // the id.
    auto offline = [&] {
        patchBoardList(scope, projectId, [&](std::vector<ResearchBoard>& list) {
            std::erase_if(list, [&](const ResearchBoard& b) { return b.id == board.id; });
        });
        return recordWriteEntry(scope, "delete_research_board", BoardOp::deleteResearchBoard,
                                Json{{"id", board.id.toString()}});
    };
    co_await writes.write<void>(call, offline);
}

KindLive researchBoardLive() {
    // The first callback is given no project, so it invalidates the whole provider family. The
    // second waits until the project's list has been read again, or does nothing when no project
    // is known.
    return KindLive{QStringLiteral("Research board"),
                    [](ProviderContainer& c, const UuidValue&) { c.invalidate(researchBoardsProvider); },
                    [](ProviderContainer& c, UuidValue, std::optional<UuidValue> projectId) -> QCoro::Task<void> {
                        if (projectId) co_await c.read(researchBoardsProvider(projectId).future());
                    }};
}

}  // namespace tessarine_studio
