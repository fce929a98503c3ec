#pragma once

// The world-building entries the plot scene editor offers as point-of-view characters and
// locations: the project's nodes, those of one kind, and those of one kind whose names hold a
// search text (ignoring case).

#include "core/state/provider.h"

#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <utility>
#include <vector>

namespace tessarine_studio {

using WorldNodeKindKey = std::pair<tessarine_client::UuidValue, int>;  // project id, WorldNodeType
using WorldNodeSearchKey = std::pair<WorldNodeKindKey, QString>;

extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, tessarine_client::UuidValue> worldNodesProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, WorldNodeKindKey> worldNodesByTypeProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, WorldNodeSearchKey> searchWorldNodesProvider;

// The nodes of the kind whose names contain the text, ignoring case, in the given order.
std::vector<tessarine_client::WorldNode> matchingWorldNodes(const std::vector<tessarine_client::WorldNode>& nodes,
                                                            tessarine_client::WorldNodeType type, const QString& text);

}  // namespace tessarine_studio
