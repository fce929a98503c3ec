/*
 * Creates, updates and deletes mind maps. Each action prepares two lambdas, one that calls the
 * server and fires the matching app event, and one that patches the cached list and builds an
 * entry for the offline queue, then hands both to RecordWrites::write. The lambdas capture by
 * reference, which holds because the map was passed by value and stays in the action's coroutine
 * frame until the write has finished. The container is only referenced, so code after a server
 * call checks its lifetime before using it.
 */
#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_operations.h"

#include "core/events/app_events.h"
#include "features/mind_map/mind_map_events.h"
#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "features/mind_map/mind_map_provider.h"
#include "core/providers/record_writes.h"
#include "core/state/container_lifetime.h"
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

// A failed call is printed and passed on, with no event and no reload: the server kept nothing.
RecordWrites mindMapWrites(ProviderContainer& scope, const UuidValue& projectId, const char* action) {
    // The reload keeps its own copy of the project id but only a reference to the container. The
    // action text is kept as a pointer, so pass a string literal.
    return RecordWrites(
        scope, [&scope, projectId] { scope.invalidate(mindMapsProvider(std::optional<UuidValue>(projectId))); },
        {.printFailureAs = action, .reloadAfterFailure = false});
}

// An unreadable cached list fails the write (the list is moved aside, never overwritten).
void patchList(ProviderContainer& scope, const UuidValue& projectId, const ListChange& change) {
    // Without a cache store there is no list to patch, and the offline write goes on with its
    // queue entry alone.
    const auto store = scope.read(cacheStoreProvider);
    if (!store) return;
    world_cache::patchRecordList<MindMap>(*store, CK::mindMaps(projectId), "mind maps", change);
}

}  // namespace

QCoro::Task<MindMap> MindMapActions::createMindMap(ProviderContainer& scope, MindMap map) {
    const UuidValue projectId = map.projectId;
    RecordWrites writes = mindMapWrites(scope, projectId, "creating mind map");
    auto call = [&]() -> QCoro::Task<MindMap> {
        // Taken before the wait, while the container surely exists; afterwards it tells whether
        // the container may still be touched.
        const auto lifetime = containerLifetime(scope);
        const MindMap created = co_await scope.read(clientProvider)->mindMap.createMindMap(map);
        if (lifetime.expired()) co_return created;  // answered after the studio closed
        // Its tab opens now; the server's notice of the new map is this client's own.
        scope.read(recordWriteServicesProvider).markSelfSaved(scope, created.id);
        AppEvent::fire(scope, std::make_shared<MindMapCreatedEvent>(created));
        co_return created;
    };
    auto offline = [&] {
        // The temporary id replaces whatever id the caller's map had. The cached list and the
        // returned map carry it, while the queued JSON has no id and names the temporary one
        // beside it. The list is patched first, so an unreadable list stops the write before an
        // entry is built.
        const std::string tempId = UuidValue::random().toString();
        Json json = map.toJson();
        json["id"] = tempId;
        const MindMap local = MindMap::fromJson(json);
        patchList(scope, projectId, ListChange::add(json));
        Json withoutId = json;
        withoutId.erase("id");
        return OfflineWrite<MindMap>{local, recordWriteEntry(scope, "create_mind_map", MindMapOp::createMindMap,
                                                             Json{{"tempId", tempId},
                                                                  {"projectId", projectId.toString()},
                                                                  {"mindMapJson", tessarine_client::dumpJson(withoutId)}})};
    };
    co_return co_await writes.write<MindMap>(call, offline);
}

QCoro::Task<MindMap> MindMapActions::updateMindMap(ProviderContainer& scope, MindMap map) {
    const UuidValue projectId = map.projectId;
    // The id is already known here, unlike in createMindMap, so it is marked before the call, and
    // a notice that overtakes the answer finds the mark in place.
    scope.read(recordWriteServicesProvider).markSelfSaved(scope, map.id);
    RecordWrites writes = mindMapWrites(scope, projectId, "updating mind map");
    auto call = [&]() -> QCoro::Task<MindMap> {
        const auto lifetime = containerLifetime(scope);
        const MindMap saved = co_await scope.read(clientProvider)->mindMap.updateMindMap(map);
        // After the studio has closed no event is fired, but the caller still gets the saved map.
        if (!lifetime.expired()) AppEvent::fire(scope, std::make_shared<MindMapUpdatedEvent>(saved));
        co_return saved;
    };
    auto offline = [&] {
        const Json json = map.toJson();
        patchList(scope, projectId, ListChange::update(json));
        return OfflineWrite<MindMap>{map, recordWriteEntry(scope, "update_mind_map", MindMapOp::updateMindMap,
                                                           Json{{"id", map.id.toString()},
                                                                {"projectId", projectId.toString()},
                                                                {"mindMapJson", tessarine_client::dumpJson(json)}})};
    };
    co_return co_await writes.write<MindMap>(call, offline);
}

QCoro::Task<void> MindMapActions::deleteMindMap(ProviderContainer& scope, MindMap map) {
    const UuidValue projectId = map.projectId;
    scope.read(recordWriteServicesProvider).markSelfSaved(scope, map.id);
    RecordWrites writes = mindMapWrites(scope, projectId, "deleting mind map");
    auto call = [&]() -> QCoro::Task<void> {
        const auto lifetime = containerLifetime(scope);
        co_await scope.read(clientProvider)->mindMap.deleteMindMap(map.id);
        // The event carries the name, taken from this action's own copy of the map, since the
        // record itself is gone by now.
        if (!lifetime.expired()) AppEvent::fire(scope, std::make_shared<MindMapDeletedEvent>(QString::fromStdString(map.name)));
    };
    auto offline = [&] {
        patchList(scope, projectId, ListChange::remove({map.id.toString()}));
        return recordWriteEntry(scope, "delete_mind_map", MindMapOp::deleteMindMap,
                                Json{{"id", map.id.toString()}, {"projectId", projectId.toString()}});
    };
    co_await writes.write<void>(call, offline);
}

}  // namespace tessarine_studio
