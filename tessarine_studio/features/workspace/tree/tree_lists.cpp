/*
 * Fetches three per-project lists through the cache and drops them when a live update names their
 * kind. Each provider hands its cache key and client call to one shared coroutine, which supplies
 * the JSON conversion, the store and the retry delay. Invalidation starts to work only once
 * registerTreeListUpdates has run; it covers the world nodes too, whose provider is defined
 * elsewhere.
 */
#include "features/workspace/tree/tree_lists.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/session/auth_invalidation.h"
#include "features/plot/world_node_lookup.h"

#include "protocol/client.h"
#include "protocol/json.h"

namespace tessarine_studio::tree_lists {

namespace {

namespace tc = tessarine_client;
using tc::Json;
using tc::UuidValue;

template <typename T, typename Fetch>
QCoro::Task<std::vector<T>> fetchList(const Ref& ref, std::string key, const char* label, Fetch fetch) {
    // The store is handed on by reference below, so this local has to stay in the coroutine frame
    // until the awaited fetch has finished.
    const auto store = ref.read(cacheStoreProvider);
    const auto client = ref.read(clientProvider);
    // The request is wrapped, not started, so fetchListWithCache decides when to run it. Client
    // and fetch are captured by copy, and the received list is copied into a plain vector, the
    // type the cache helper works with.
    std::function<QCoro::Task<std::vector<T>>()> call = [client, fetch]() -> QCoro::Task<std::vector<T>> {
        auto list = co_await fetch(*client);
        co_return std::vector<T>(list.begin(), list.end());
    };
    co_return co_await fetchListWithCache<T>(
        *store, std::move(key), std::move(call), label, [](const Json& j) { return T::fromJson(j); },
        [](const T& t) { return t.toJson(); }, ref.read(fetchRetryDelayProvider));
}

}  // namespace

const FutureProviderFamily<std::vector<tc::ResearchBoard>, UuidValue> researchBoardsProvider{
    "treeResearchBoardsProvider", [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<tc::ResearchBoard>> {
        // The same project id goes into the cache key and the request, so one project's cached
        // list is not served for another.
        co_return co_await fetchList<tc::ResearchBoard>(
            ref, CK::researchBoards(projectId), "researchBoards",
            [projectId](tc::Client& c) { return c.researchBoard.getResearchBoardsForProject(projectId); });
    }, {kUserDataTag}};

const FutureProviderFamily<std::vector<tc::Note>, UuidValue> notesProvider{
    "treeNotesProvider", [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<tc::Note>> {
        co_return co_await fetchList<tc::Note>(ref, CK::notes(projectId), "notes",
                                               [projectId](tc::Client& c) { return c.note.getNotesForProject(projectId); });
    }, {kUserDataTag}};

const FutureProviderFamily<std::vector<tc::PlanningFolder>, UuidValue> planningFoldersProvider{
    "treePlanningFoldersProvider", [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<tc::PlanningFolder>> {
        co_return co_await fetchList<tc::PlanningFolder>(
            ref, CK::planningFolders(projectId), "planningFolders",
            [projectId](tc::Client& c) { return c.planningFolder.getFoldersForProject(projectId); });
    }, {kUserDataTag}};

void registerTreeListUpdates() {
    // The initialiser of a static local runs once, so later calls register nothing more and a
    // single update does not invalidate the same list several times.
    static const bool registered = [] {
        auto handler = [](auto& provider) {
            // Capturing the provider by reference is sound only because the providers passed below
            // are namespace-scope objects that outlive the handlers. The project id of the update
            // is ignored: the family is invalidated as a whole, not for one project.
            return ProjectUpdateHandler{[&provider](ProviderContainer& c, const UuidValue&) { c.invalidate(provider); }, {}};
        };
        registerProjectUpdateHandler("worldNode", handler(tessarine_studio::worldNodesProvider));
        registerProjectUpdateHandler("researchBoard", handler(researchBoardsProvider));
        registerProjectUpdateHandler("note", handler(notesProvider));
        registerProjectUpdateHandler("planningFolder", handler(planningFoldersProvider));
        return true;
    }();
    (void)registered;
}

}  // namespace tessarine_studio::tree_lists
