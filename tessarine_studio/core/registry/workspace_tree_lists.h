#pragma once

// The lists the project tree shows whose records another feature owns, beyond the planning
// categories and section lists the kinds register. The owner watches its own provider with the tree's ref, so the
// tree rebuilds whenever the owner's list changes. While nobody registers a list the tree shows
// none of its records.

#include "core/registry/registries.h"
#include "core/state/async_value.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/uuid_value.h"

#include <vector>

namespace tessarine_studio {

class ConsumerRef;

template <typename T>
using WorkspaceTreeList =
    Command<AsyncValue<std::vector<T>>(const ConsumerRef&, tessarine_client::UuidValue projectId)>;

struct WorkspaceTreeLists {
    static constexpr WorkspaceTreeList<tessarine_client::PlanningFolder> planningFolders{
        "workspaceTree.planningFolders"};
};

}  // namespace tessarine_studio
