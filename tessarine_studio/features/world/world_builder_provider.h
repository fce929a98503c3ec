#pragma once

// World building's data: the project's world nodes (fetched with the cache as fallback), views of
// them by type and by name, the project's templates, the type labels and icons every view shares,
// and WorldBuilderActions, the one way screens write nodes and templates.
//
// Node writes go to the server online; offline (the connectivity provider says false; no value
// yet counts as online) they patch the cached list and queue an entry for the replay. Template
// writes and the mention query are online only. Lists keep the server's order.

#include "core/local/cache_keys.h"
#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <utility>
#include <vector>

namespace tessarine_studio {

namespace CK {
inline constexpr Key worldNodeTemplates{"world_node_templates_"};
}  // namespace CK

using WorldNodeKindKey = std::pair<tessarine_client::UuidValue, int>;  // project id, WorldNodeType
using WorldNodeSearchKey = std::pair<WorldNodeKindKey, QString>;       // and the query, as typed

// Keyed by project id; cached under "world_nodes_<projectId>".
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, tessarine_client::UuidValue>
    worldNodesProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, WorldNodeKindKey> worldNodesByTypeProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, tessarine_client::UuidValue>
    characterNodesProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, tessarine_client::UuidValue>
    locationNodesProvider;
// The nodes of the type whose names contain the query, ignoring case; an empty query gives them all.
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNode>, WorldNodeSearchKey>
    searchWorldNodesProvider;
// The built-in templates and the project's own, server first, the cache on failure (one attempt).
extern const FutureProviderFamily<std::vector<tessarine_client::WorldNodeTemplate>, tessarine_client::UuidValue>
    worldNodeTemplatesProvider;

// The nodes of the type whose names contain the text (lower-cased once, not trimmed).
std::vector<tessarine_client::WorldNode> matchingWorldNodes(const std::vector<tessarine_client::WorldNode>& nodes,
                                                            tessarine_client::WorldNodeType type, const QString& text);

// "Historical Event" and so on; every view names a type this way.
QString worldNodeTypeLabel(tessarine_client::WorldNodeType type);
// The icon's name in the Material icon font ("person", "location_on", ...).
QString worldNodeTypeIconName(tessarine_client::WorldNodeType type);
// All 22 types in their stored order.
const std::vector<tessarine_client::WorldNodeType>& allWorldNodeTypes();

class WorldBuilderActions {
public:
    // Offline: the node under a new temporary id, added at the end of the cached list.
    static QCoro::Task<tessarine_client::WorldNode> createNode(ProviderContainer& scope,
                                                               tessarine_client::WorldNode node);
    // Online: the server's copy; offline: the node given.
    static QCoro::Task<tessarine_client::WorldNode> updateNode(ProviderContainer& scope,
                                                               tessarine_client::WorldNode node);
    // Online: the server's answer. Offline: true; the node leaves the cached list with the nodes
    // below it, as the server deletes them.
    static QCoro::Task<bool> deleteNode(ProviderContainer& scope, tessarine_client::WorldNode node);
    static void invalidateWorldNodeCache(ProviderContainer& scope, const tessarine_client::UuidValue& projectId);

    static QCoro::Task<std::vector<tessarine_client::WorldNodeTemplate>> getTemplates(
        ProviderContainer& scope, tessarine_client::UuidValue projectId);
    static QCoro::Task<tessarine_client::WorldNodeTemplate> saveTemplate(
        ProviderContainer& scope, tessarine_client::WorldNodeTemplate nodeTemplate);
    static QCoro::Task<bool> deleteTemplate(ProviderContainer& scope, tessarine_client::WorldNodeTemplate nodeTemplate);
    // Empty, without a server call, when nobody is signed in.
    static QCoro::Task<std::vector<tessarine_client::Scene>> getMentionedScenes(
        ProviderContainer& scope, tessarine_client::UuidValue worldNodeId);
};

// A world node changed elsewhere: the lists that hold nodes drop, the project's list is read again.
KindLive worldNodeLive();

}  // namespace tessarine_studio
