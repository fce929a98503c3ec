#pragma once

// The server reads the rail's panels watch that no other feature provides yet: a scene's tags,
// a project's tags, a scene's comments (for the badge) and the author's quest board. None keeps
// an offline copy, so each fails while the server cannot be reached. Live updates of tags,
// comments and quests drop them.

#include "core/providers/project_providers.h"
#include "core/state/provider.h"

#include "protocol/definitions/quest_records.h"
#include "protocol/definitions/scene_comments_revisions_and_tags.h"

#include <vector>

namespace tessarine_studio {

// Empty without a scene.
extern const FutureProviderFamily<std::vector<tessarine_client::SceneTag>, OptionalId> sceneTagsProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::SceneTag>, OptionalId> projectTagsProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::SceneComment>, OptionalId> sceneCommentsProvider;
extern const FutureProvider<tessarine_client::QuestBoard> questBoardProvider;

// Registers the live-update handlers of the providers above (once).
void registerRailProviderUpdates();

}  // namespace tessarine_studio
