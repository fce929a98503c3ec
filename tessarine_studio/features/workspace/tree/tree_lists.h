#pragma once

// The project lists the tree shows whose owning features have not landed yet: research boards,
// notes and planning folders, each fetched with the cache as fallback and
// dropped when the live-update stream announces a change of its kind. They live in their own
// namespace so that the owning feature's providers can replace them without a clash.

#include "core/state/provider.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/uuid_value.h"

#include <vector>

namespace tessarine_studio::tree_lists {

extern const FutureProviderFamily<std::vector<tessarine_client::ResearchBoard>, tessarine_client::UuidValue>
    researchBoardsProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::Note>, tessarine_client::UuidValue> notesProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::PlanningFolder>, tessarine_client::UuidValue>
    planningFoldersProvider;

// Registers the live-update invalidation of these lists and of the world nodes (once per run).
void registerTreeListUpdates();

}  // namespace tessarine_studio::tree_lists
