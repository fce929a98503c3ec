#pragma once

// Planning folders: the project's folders of every category (server first, the cache on
// failure) and PlanningFolderActions, the one way folders are created, renamed, moved and
// deleted. An offline deletion drops the folder's whole subtree from the cached folders and
// every cached planning item filed in it, and queues one deletion that the server carries out
// for the subtree and its items alike. Folders fire no application events.

#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <set>
#include <string>
#include <vector>

namespace tessarine_studio {

class CacheStore;

// Keyed by project id; cached under "planning_folders_<projectId>".
extern const FutureProviderFamily<std::vector<tessarine_client::PlanningFolder>, tessarine_client::UuidValue>
    planningFoldersProvider;

class PlanningFolderActions {
public:
    static QCoro::Task<tessarine_client::PlanningFolder> createFolder(ProviderContainer& scope,
                                                                      tessarine_client::PlanningFolder folder);
    static QCoro::Task<tessarine_client::PlanningFolder> updateFolder(ProviderContainer& scope,
                                                                      tessarine_client::PlanningFolder folder);
    // Online: the server's answer; offline: true.
    static QCoro::Task<bool> deleteFolder(ProviderContainer& scope, tessarine_client::PlanningFolder folder);

    // Drops the items filed in these folders from the five cached item lists of the project.
    static void purgeItemsInFolders(CacheStore& store, const tessarine_client::UuidValue& projectId,
                                    const std::set<std::string>& folderIds);
    // The folder list and every list of items that can be filed in folders.
    static void invalidateAll(ProviderContainer& scope, const tessarine_client::UuidValue& projectId);
};

// A planning folder changed elsewhere: the project's folders are read again.
KindLive planningFolderLive();

}  // namespace tessarine_studio
