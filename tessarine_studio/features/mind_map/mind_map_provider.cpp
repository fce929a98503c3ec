/*
 * Loads one project's mind maps: the lookup runs against the server through the client, and
 * fetchListWithCache wraps it with the cache store, the project's key and the conversions to and
 * from JSON.
 */
#include "features/mind_map/mind_map_provider.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/planning_item_lists_tag.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <functional>

namespace tessarine_studio {

const FutureProviderFamily<std::vector<tessarine_client::MindMap>, OptionalId> mindMapsProvider{
    "mindMapsProvider",
    [](Ref ref, OptionalId projectId) -> QCoro::Task<std::vector<tessarine_client::MindMap>> {
        using tessarine_client::Json;
        using tessarine_client::MindMap;
        // Without a project the result is an empty list at once; neither the cache store nor the
        // client is read.
        if (!projectId) co_return std::vector<MindMap>();
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        const auto id = *projectId;
        // A coroutine lambda keeps its captures in the closure, not in the coroutine's frame, so
        // the closure must outlive each run; it is moved into the helper for that.
        std::function<QCoro::Task<std::vector<MindMap>>()> fetch = [client, id]() -> QCoro::Task<std::vector<MindMap>> {
            const auto list = co_await client->mindMap.getMindMapsForProject(id);
            co_return std::vector<MindMap>(list.begin(), list.end());
        };
        auto task = fetchListWithCache<MindMap>(
            *store, CK::mindMaps(id), std::move(fetch), "mindMaps", [](const Json& j) { return MindMap::fromJson(j); },
            [](const MindMap& m) { return m.toJson(); }, ref.read(fetchRetryDelayProvider));
        co_return co_await std::move(task);
    },
    {kUserDataTag, kPlanningItemListsTag}};

}  // namespace tessarine_studio
