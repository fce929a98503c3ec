/*
 * Provides a project's world nodes as a provider keyed by project id, by giving the cached list
 * fetch a server call, a cache key and the conversions to and from JSON.
 */
#include "features/timeline/timeline_world_nodes.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;

const FutureProviderFamily<std::vector<WorldNode>, UuidValue> timelineWorldNodesProvider{
    "timelineWorldNodesProvider",
    [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<WorldNode>> {
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        // The client and the id are captured by value, so the function holds its own copies
        // wherever the fetch helper keeps or repeats it.
        std::function<QCoro::Task<std::vector<WorldNode>>()> fetch =
            [client, projectId]() -> QCoro::Task<std::vector<WorldNode>> {
            const auto list = co_await client->world.getAllNodes(projectId);
            co_return std::vector<WorldNode>(list.begin(), list.end());
        };
        auto task = fetchListWithCache<WorldNode>(
            *store, CK::worldNodes(projectId), std::move(fetch), "worldNodes",
            [](const Json& j) { return WorldNode::fromJson(j); }, [](const WorldNode& n) { return n.toJson(); },
            ref.read(fetchRetryDelayProvider));
        // Awaited here rather than handed on, so that store, a local of this coroutine, outlives
        // the fetch that works on it.
        co_return co_await std::move(task);
    },
    {kUserDataTag}};

}  // namespace tessarine_studio
