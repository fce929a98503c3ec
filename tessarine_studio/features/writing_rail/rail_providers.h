#pragma once

// The rail's lists: the tags and comments come from the review providers and the quest board from
// the core's quest providers. None keeps an offline copy. Live updates of tags and comments drop
// them.

#include "core/providers/project_providers.h"
#include "core/providers/quest_providers.h"
#include "core/registry/kind_live.h"
#include "features/manuscript/review/review_actions.h"
#include "core/state/provider.h"

#include "protocol/definitions/scene_comments_revisions_and_tags.h"

#include <vector>

namespace tessarine_studio {

// Live updates of a scene's tags and tag links (both drop the scene's and the project's tags) and
// its comments.
KindLive sceneTagLive();
KindLive sceneCommentLive();

}  // namespace tessarine_studio
