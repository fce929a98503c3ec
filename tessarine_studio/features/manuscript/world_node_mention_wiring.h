#pragma once

// Connects a studio manuscript editor to the current project's world nodes: the mention scans,
// their reports to the server, and the hover card.

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/state/provider.h"

#include "protocol/definitions/world_building_records.h"

#include <functional>
#include <vector>

namespace tessarine_studio {

class DocumentEditor;
class ProviderContainer;
struct MentionNode;
enum class MentionLinksMode;

// When mentions show as links, as world building registers the option: "off", "always" or
// "whileControlPressed"; links show while nothing says otherwise.
inline constexpr char kMentionLinksKey[] = "world_node_links_visibility";
MentionLinksMode mentionLinksModeOf(const QString& value);

namespace commands {
// A project's world-node templates as far as they are loaded now (none while they load); the
// call starts the load, and the templates follow every change made in the world builder. The
// mention card reads them; the writing rail, which reaches world building, provides them.
inline constexpr Command<std::vector<tessarine_client::WorldNodeTemplate>(ProviderContainer&,
                                                                          const tessarine_client::UuidValue& projectId)>
    loadedWorldNodeTemplates{"world.loadedTemplates"};
}  // namespace commands

// The project's world nodes as the server lists them.
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, OptionalId> mentionWorldNodesProvider;

// The world nodes mentioned in a scene, as the server lists them from the scans' reports; a
// report that changed them drops the scene's list.
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, OptionalId> linkedWorldNodesProvider;

// Every node of a tree, depth first, each before its children; folders left out, not what they hold.
std::vector<MentionNode> flattenMentionNodes(const std::vector<tessarine_client::WorldNode>& nodes);

// `scanScenes`: whether the editor's scenes belong to the author's current project (the shared
// book of another author does not).
void attachWorldNodeMentions(DocumentEditor& editor, ProviderContainer& container,
                             std::function<void(const QString&)> openNode, bool scanScenes = true);

}  // namespace tessarine_studio
