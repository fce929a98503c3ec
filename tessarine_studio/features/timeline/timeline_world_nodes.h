#pragma once

// The least read of a project's world nodes, until the world-building feature provides its own:
// the event dialog lists them to link. Server first, the cache as fallback.

#include "core/state/provider.h"

#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <vector>

namespace tessarine_studio {

extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, tessarine_client::UuidValue>
    timelineWorldNodesProvider;

}  // namespace tessarine_studio
