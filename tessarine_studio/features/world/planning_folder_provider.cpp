/*
 * Reads and writes the planning folders of a project along the same lines as the notes: a cached
 * list provider, and actions that give RecordWrites a server call, an offline closure and a
 * reload. Creating and updating touch the folder list alone. Deleting reaches further, because
 * items are filed in folders: online it reloads the item lists as well, offline it purges them in
 * the cache. purgeItemsInFolders and invalidateAll are the two halves of that wider reach and have
 * to cover the same kinds of item.
 */
#include "features/world/planning_folder_provider.h"
#include "features/world/world_operations.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/local/operation_queue.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/planning_item_lists_tag.h"
#include "core/providers/record_writes.h"
#include "core/providers/project_providers.h"
#include "core/session/auth_invalidation.h"
#include "features/world/cached_list.h"
#include "features/world/note_provider.h"
#include "features/world/world_queue.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::PlanningFolder;
using tessarine_client::UuidValue;

namespace {

constexpr std::string_view kFoldersLabel = "planning folders";

// Enough for a new or changed folder, as no item list depends on it; a deletion uses invalidateAll
// instead.
void refreshFolders(ProviderContainer& c, const UuidValue& projectId) {
    c.invalidate(planningFoldersProvider(projectId));
}

// A failed call is printed and passed on, with no reload: the server kept nothing.
RecordWrites folderWrites(ProviderContainer& c, std::function<void()> reload, const char* action) {
    return RecordWrites(c, std::move(reload), {.printFailureAs = action, .reloadAfterFailure = false});
}

// Uses the key that planningFoldersProvider reads, so the patched list is what a failed fetch
// falls back to.
void patchFolders(ProviderContainer& c, const UuidValue& projectId, const world_cache::ListChange& change) {
    world_cache::patchRecordList<PlanningFolder>(*c.read(cacheStoreProvider), CK::planningFolders(projectId),
                                                 kFoldersLabel, change);
}

}  // namespace

// The key is a plain id, not an optional one as for notes, so a caller without a project has to
// skip the read itself.
const FutureProviderFamily<std::vector<PlanningFolder>, UuidValue> planningFoldersProvider{
    "planningFoldersProvider",
    [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<PlanningFolder>> {
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        std::function<QCoro::Task<std::vector<PlanningFolder>>()> fetch =
            [client, projectId]() -> QCoro::Task<std::vector<PlanningFolder>> {
            const auto list = co_await client->planningFolder.getFoldersForProject(projectId);
            co_return std::vector<PlanningFolder>(list.begin(), list.end());
        };
        // One quiet try; never a failure: an unreadable copy counts as none.
        auto task = fetchListWithCache<PlanningFolder>(
            *store, CK::planningFolders(projectId), std::move(fetch), "planningFolders",
            [](const Json& j) { return PlanningFolder::fromJson(j); },
            [](const PlanningFolder& f) { return f.toJson(); }, ref.read(fetchRetryDelayProvider),
            {.attempts = 1, .logServingCache = false, .damagedCopyFails = false});
        // The temporaries of the call above ended with its statement, so none of them is kept
        // across this wait.
        co_return co_await std::move(task);
    },
    {kUserDataTag}};

QCoro::Task<PlanningFolder> PlanningFolderActions::createFolder(ProviderContainer& c, PlanningFolder folder) {
    const UuidValue projectId = folder.projectId;
    RecordWrites writes = folderWrites(c, [&c, projectId] { refreshFolders(c, projectId); }, "creating planning folder");
    // This closure and the offline one refer to the folder in the coroutine frame, which lasts
    // until the write below has ended.
    auto call = [&]() -> QCoro::Task<PlanningFolder> {
        co_return co_await c.read(clientProvider)->planningFolder.createFolder(folder);
    };
    // The folder gets a temporary id T in the cached list at once, so it can be shown and opened
    // before the server knows it. The queued folderJson is written without an id, and T goes along
    // as tempId.
    auto offline = [&] {
        const std::string tempId = world_queue::temporaryId();
        Json json = folder.toJson();
        json["id"] = tempId;
        const PlanningFolder local = PlanningFolder::fromJson(json);
        patchFolders(c, projectId, world_cache::ListChange::add(local.toJson()));
        // Erased only now: the local folder above is parsed from this JSON and takes its id from
        // it.
        json.erase("id");
        Json payload = Json::object();
        payload["tempId"] = tempId;
        payload["projectId"] = projectId.toString();
        payload["folderJson"] = tessarine_client::dumpJson(json);
        return OfflineWrite<PlanningFolder>{
            local, world_queue::entry(WorldOp::createPlanningFolder, "_create_planning_folder", std::move(payload))};
    };
    co_return co_await writes.write<PlanningFolder>(call, offline);
}

// A rename and a move take the same path: the whole folder record is sent, not just the field that
// changed, so the caller must pass a complete one.
QCoro::Task<PlanningFolder> PlanningFolderActions::updateFolder(ProviderContainer& c, PlanningFolder folder) {
    const UuidValue projectId = folder.projectId;
    RecordWrites writes = folderWrites(c, [&c, projectId] { refreshFolders(c, projectId); }, "updating planning folder");
    auto call = [&]() -> QCoro::Task<PlanningFolder> {
        co_return co_await c.read(clientProvider)->planningFolder.updateFolder(folder);
    };
    auto offline = [&] {
        const Json json = folder.toJson();
        // The cache gets the same JSON that is queued, so the list shown offline and the later
        // replay agree.
        patchFolders(c, projectId, world_cache::ListChange::update(json));
        Json payload = Json::object();
        payload["id"] = folder.id.toString();
        payload["projectId"] = projectId.toString();
        payload["folderJson"] = tessarine_client::dumpJson(json);
        return OfflineWrite<PlanningFolder>{
            folder, world_queue::entry(WorldOp::updatePlanningFolder, "_update_planning_folder", std::move(payload))};
    };
    co_return co_await writes.write<PlanningFolder>(call, offline);
}

QCoro::Task<bool> PlanningFolderActions::deleteFolder(ProviderContainer& c, PlanningFolder folder) {
    const UuidValue projectId = folder.projectId;
    // Reloads more than the folder list, because the items filed in the deleted folders change
    // with them.
    RecordWrites writes = folderWrites(c, [&c, projectId] { invalidateAll(c, projectId); }, "deleting planning folder");
    auto call = [&]() -> QCoro::Task<bool> {
        co_return co_await c.read(clientProvider)->planningFolder.deleteFolder(folder.id);
    };
    auto offline = [&] {
        CacheStore& store = *c.read(cacheStoreProvider);
        // Has to run before the purge, which needs the ids it returns. If folder A holds folder B,
        // the set is A and B, so a note filed in B goes too; with the id of A alone that note
        // would stay in the cached list under a folder that no longer exists.
        const auto ids = world_cache::removeSubtree<PlanningFolder>(store, CK::planningFolders(projectId),
                                                                    kFoldersLabel, folder.id.toString());
        purgeItemsInFolders(store, projectId, ids);
        // Only the top folder is named, however many were dropped from the cache; the server's own
        // deletion covers the rest.
        Json payload = Json::object();
        payload["id"] = folder.id.toString();
        return OfflineWrite<bool>{
            true, world_queue::entry(WorldOp::deletePlanningFolder, "_delete_planning_folder", std::move(payload))};
    };
    co_return co_await writes.write<bool>(call, offline);
}

// Each list is cached under its own key, so each is purged in turn. A further kind of item that
// can be filed in folders needs its key here, or its cached items outlive an offline deletion.
void PlanningFolderActions::purgeItemsInFolders(CacheStore& store, const UuidValue& projectId,
                                                const std::set<std::string>& folderIds) {
    for (const std::string& key : {CK::mindMaps(projectId), CK::researchBoards(projectId), CK::timelines(projectId),
                                   CK::plots(projectId), CK::notes(projectId)})
        world_cache::purgeItemsInFolders(store, key, folderIds);
}

void PlanningFolderActions::invalidateAll(ProviderContainer& c, const UuidValue& projectId) {
    c.invalidate(planningFoldersProvider(projectId));
    // The tag carries no project id, so this is wider than the lines around it, which touch one
    // project.
    c.invalidateTagged(kPlanningItemListsTag);
    // Named on its own because notesProvider is registered with kUserDataTag only, so the tag
    // above does not reach it.
    c.invalidate(notesProvider(std::optional<UuidValue>(projectId)));
}

// Works as noteLive does, and concerns folder lists only: the item lists are not invalidated here.
KindLive planningFolderLive() {
    return KindLive{QStringLiteral("Planning folder"),
                    [](ProviderContainer& c, const tessarine_client::UuidValue&) { c.invalidate(planningFoldersProvider); },
                    [](ProviderContainer& c, tessarine_client::UuidValue,
                       std::optional<tessarine_client::UuidValue> projectId) -> QCoro::Task<void> {
                        // The id is unwrapped after the check, since this family takes a plain id
                        // as its key.
                        if (projectId) co_await c.read(planningFoldersProvider(*projectId).future());
                    }};
}

}  // namespace tessarine_studio
