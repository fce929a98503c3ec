#pragma once

// The author's quest board, which no other feature provides yet; the tag and comment lists come
// from the review providers. None keeps an offline copy. Live updates of tags, comments and
// quests drop them.

#include "core/providers/project_providers.h"
#include "features/manuscript/review/review_actions.h"
#include "core/state/provider.h"

#include "protocol/definitions/quest_records.h"
#include "protocol/definitions/scene_comments_revisions_and_tags.h"

#include <vector>

namespace tessarine_studio {

extern const FutureProvider<tessarine_client::QuestBoard> questBoardProvider;

// Registers the live-update handlers of the providers above (once).
void registerRailProviderUpdates();

}  // namespace tessarine_studio
