/*
 * Fetches a project's world nodes through the client and hands them out by project, by kind, or by
 * kind and search text. The two narrower providers request the project's full list as well, then
 * reduce it locally with matchingWorldNodes, so one filter defines what counts as a match.
 */
#include "features/plot/world_node_lookup.h"

#include "core/providers/client_provider.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

// Copies the matching nodes in their incoming order. Both tests must pass: with text "riv", a node
// named "River Gate" is kept if its type equals the requested one. An empty text is contained in
// any name, which leaves the type as the sole test.
std::vector<WorldNode> matchingWorldNodes(const std::vector<WorldNode>& nodes, WorldNodeType type, const QString& text) {
    std::vector<WorldNode> out;
    for (const WorldNode& node : nodes)
        if (node.type == type && QString::fromStdString(node.name).contains(text, Qt::CaseInsensitive)) out.push_back(node);
    return out;
}

const FutureProviderFamily<std::vector<WorldNode>, UuidValue> worldNodesProvider{
    "worldNodesProvider", [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<WorldNode>> {
        const auto client = ref.read(clientProvider);
        const auto list = co_await client->world.getAllNodes(projectId);
        co_return std::vector<WorldNode>(list.begin(), list.end());
    }, {kUserDataTag}};

const FutureProviderFamily<std::vector<WorldNode>, WorldNodeKindKey> worldNodesByTypeProvider{
    "worldNodesByTypeProvider", [](Ref ref, WorldNodeKindKey key) -> QCoro::Task<std::vector<WorldNode>> {
        // The key pairs the project id with the kind, stored as a value that has to be cast back
        // to WorldNodeType before filtering.
        const auto all = co_await ref.read(clientProvider)->world.getAllNodes(key.first);
        co_return matchingWorldNodes(std::vector<WorldNode>(all.begin(), all.end()), static_cast<WorldNodeType>(key.second),
                                     QString());
    }, {kUserDataTag}};

const FutureProviderFamily<std::vector<WorldNode>, WorldNodeSearchKey> searchWorldNodesProvider{
    "searchWorldNodesProvider", [](Ref ref, WorldNodeSearchKey key) -> QCoro::Task<std::vector<WorldNode>> {
        // Asked of the server each time: a refresh drops the kind's list and this search alike.
        const auto all = co_await ref.read(clientProvider)->world.getAllNodes(key.first.first);
        co_return matchingWorldNodes(std::vector<WorldNode>(all.begin(), all.end()),
                                     static_cast<WorldNodeType>(key.first.second), key.second);
    }, {kUserDataTag}};

}  // namespace tessarine_studio
