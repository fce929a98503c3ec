#pragma once

// What other features reach of world building without including it.

#include "core/registry/registries.h"

#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <vector>

namespace tessarine_studio::commands {

// A project's world-node templates as far as they are loaded now (none while they load); the
// call starts the load, and the templates follow every change made in the world builder.
inline constexpr Command<std::vector<tessarine_client::WorldNodeTemplate>(ProviderContainer&,
                                                                          const tessarine_client::UuidValue& projectId)>
    loadedWorldNodeTemplates{"world.loadedTemplates"};

// Opens (or shows) a world node's tab, titled with the node's name when the current project's
// world nodes have already loaded and hold it, else "World Node".
inline constexpr Command<void(ProviderContainer&, const QString& worldNodeId)> openWorldNode{"world.openWorldNode"};

}  // namespace tessarine_studio::commands
