#include "features/mind_map/mind_map_actions.h"

#include "core/events/app_events.h"
#include "features/mind_map/mind_map_events.h"
#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/record_write_services.h"
#include "features/world/cached_list.h"

#include "protocol/client.h"
#include "protocol/json.h"

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::MindMap;
using tessarine_client::UuidValue;
using world_cache::ListChange;

const NotifierProvider<MindMapAutoSaveNotifier> mindMapAutoSaveProvider{"mindMapAutoSaveProvider"};

namespace {

bool online(ProviderContainer& scope) {
    const auto value = scope.read(connectivityProvider);
    return isOnlineValue(&value);
}

void refresh(ProviderContainer& scope, const UuidValue& projectId) {
    scope.invalidate(mindMapsProvider(std::optional<UuidValue>(projectId)));
}

// An unreadable cached list fails the write (the list is moved aside, never overwritten).
void patchList(ProviderContainer& scope, const UuidValue& projectId, const ListChange& change) {
    const auto store = scope.read(cacheStoreProvider);
    if (!store) return;
    world_cache::patchRecordList<MindMap>(*store, CK::mindMaps(projectId), "mind maps", change);
}

// Runs one server call; a failure is printed and passed on, with no event and no refresh.
template <typename R, typename Call>
QCoro::Task<R> onServer(std::string_view action, Call call) {
    std::exception_ptr failure;
    R result{};
    try {
        result = co_await call();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        printRecordWriteError(action, failure);
        std::rethrow_exception(failure);
    }
    co_return result;
}

}  // namespace

QCoro::Task<MindMap> MindMapActions::createMindMap(ProviderContainer& scope, MindMap map) {
    const UuidValue projectId = map.projectId;
    if (online(scope)) {
        const auto client = scope.read(clientProvider);
        const MindMap created = co_await onServer<MindMap>("creating mind map", [&]() -> QCoro::Task<MindMap> {
            co_return co_await client->mindMap.createMindMap(map);
        });
        // Its tab opens now; the server's notice of the new map is this client's own.
        scope.read(recordWriteServicesProvider).markSelfSaved(scope, created.id);
        AppEvent::fire(scope, std::make_shared<MindMapCreatedEvent>(created));
        refresh(scope, projectId);
        co_return created;
    }
    const std::string tempId = UuidValue::random().toString();
    Json json = map.toJson();
    json["id"] = tempId;
    const MindMap local = MindMap::fromJson(json);
    patchList(scope, projectId, ListChange::add(json));
    Json withoutId = json;
    withoutId.erase("id");
    enqueueRecordWrite(scope, "create_mind_map", OpType::createMindMap,
                       Json{{"tempId", tempId},
                            {"projectId", projectId.toString()},
                            {"mindMapJson", tessarine_client::dumpJson(withoutId)}});
    refresh(scope, projectId);
    co_return local;
}

QCoro::Task<MindMap> MindMapActions::updateMindMap(ProviderContainer& scope, MindMap map) {
    const UuidValue projectId = map.projectId;
    scope.read(recordWriteServicesProvider).markSelfSaved(scope, map.id);
    if (online(scope)) {
        const auto client = scope.read(clientProvider);
        const MindMap saved = co_await onServer<MindMap>("updating mind map", [&]() -> QCoro::Task<MindMap> {
            co_return co_await client->mindMap.updateMindMap(map);
        });
        AppEvent::fire(scope, std::make_shared<MindMapUpdatedEvent>(saved));
        refresh(scope, projectId);
        co_return saved;
    }
    const Json json = map.toJson();
    patchList(scope, projectId, ListChange::update(json));
    enqueueRecordWrite(scope, "update_mind_map", OpType::updateMindMap,
                       Json{{"id", map.id.toString()},
                            {"projectId", projectId.toString()},
                            {"mindMapJson", tessarine_client::dumpJson(json)}});
    refresh(scope, projectId);
    co_return map;
}

QCoro::Task<void> MindMapActions::deleteMindMap(ProviderContainer& scope, MindMap map) {
    const UuidValue projectId = map.projectId;
    scope.read(recordWriteServicesProvider).markSelfSaved(scope, map.id);
    if (online(scope)) {
        const auto client = scope.read(clientProvider);
        co_await onServer<bool>("deleting mind map", [&]() -> QCoro::Task<bool> {
            co_await client->mindMap.deleteMindMap(map.id);
            co_return true;
        });
        AppEvent::fire(scope, std::make_shared<MindMapDeletedEvent>(QString::fromStdString(map.name)));
        refresh(scope, projectId);
        co_return;
    }
    patchList(scope, projectId, ListChange::remove({map.id.toString()}));
    enqueueRecordWrite(scope, "delete_mind_map", OpType::deleteMindMap,
                       Json{{"id", map.id.toString()}, {"projectId", projectId.toString()}});
    refresh(scope, projectId);
}

}  // namespace tessarine_studio
