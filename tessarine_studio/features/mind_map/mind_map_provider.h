#pragma once

// The project's mind maps, as every mind map screen reads them.

#include "core/providers/project_providers.h"
#include "core/state/provider.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <vector>

namespace tessarine_studio {

// The project's mind maps; served from the cache when the server fails.
extern const FutureProviderFamily<std::vector<tessarine_client::MindMap>, OptionalId> mindMapsProvider;

}  // namespace tessarine_studio
