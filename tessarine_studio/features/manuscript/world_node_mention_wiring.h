#pragma once

// Connects a studio manuscript editor to the current project's world nodes: the mention scans,
// their reports to the server, and the hover card.

#include "core/providers/project_providers.h"
#include "core/state/provider.h"

#include "protocol/definitions/world_building_records.h"

#include <functional>
#include <vector>

namespace tessarine_studio {

class DocumentEditor;
class ProviderContainer;
struct MentionNode;

// The project's world nodes as the server lists them.
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, OptionalId> mentionWorldNodesProvider;

// Every node of a tree, depth first, each before its children; folders left out, not what they hold.
std::vector<MentionNode> flattenMentionNodes(const std::vector<tessarine_client::WorldNode>& nodes);

// `scanScenes`: whether the editor's scenes belong to the author's current project (the shared
// book of another author does not).
void attachWorldNodeMentions(DocumentEditor& editor, ProviderContainer& container,
                             std::function<void(const QString&)> openNode, bool scanScenes = true);

}  // namespace tessarine_studio
