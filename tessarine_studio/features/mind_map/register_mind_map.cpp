/*
 * Connects mind maps to the rest of the studio: it registers the quest goal for created maps and
 * the tab kind together with its project tree. The tree's commands are coroutines that receive a
 * TreeRequest. Rename, delete and move first turn the clicked row into a record through mapOf,
 * then open a dialog, delete through MindMapActions or queue a change on the map's save chain.
 */
#include "features/mind_map/register_mind_map.h"

#include "features/mind_map/mind_map_events.h"

#include "features/mind_map/mind_map_kind.h"
#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_dialogs.h"
#include "features/mind_map/mind_map_editor.h"
#include "features/mind_map/mind_map_live.h"
#include "features/mind_map/mind_map_save_chain.h"

#include "core/providers/project_providers.h"
#include "features/mind_map/mind_map_provider.h"
#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "core/registry/tree_entries.h"
#include "core/registry/tree_planning.h"
#include "core/state/consumer.h"
#include "core/state/provider_container.h"

#include <QLabel>

#include <stdexcept>

#include "protocol/record_enums.h"

#include <typeinfo>

namespace tessarine_studio {

namespace {

using tessarine_client::MindMap;
using tessarine_client::UuidValue;

// Row ids are compared as lower-case text, so an id handed to the tree or checked against a row
// goes through here first.
QString lowerId(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The map the tree acted on, from the project's list; a map gone meanwhile is an error. Each call
// is started before its wait: a by-value argument made inside a co_await would be destroyed twice.
QCoro::Task<MindMap> mapOf(TreeRequest r) {
    const std::optional<UuidValue> projectId = UuidValue::parse(r.projectId.toStdString());
    auto reading = r.host->container().read(mindMapsProvider(projectId).future());
    for (const auto& map : co_await std::move(reading))
        if (lowerId(map.id) == r.row.id) co_return map;
    // Reached when no map in the list has the row's id. The error ends the calling command before
    // it opens a dialog or writes anything.
    throw std::runtime_error("It is no longer there.");
}

QCoro::Task<std::optional<TreeCreated>> newMindMap(ProviderContainer& c, TreeRequest r) {
    auto showing = showNewMindMapDialog(r.host->dialogParent(), c, UuidValue::parse(r.projectId.toStdString()));
    const auto made = co_await std::move(showing);
    // A dialog that ends without a map is no error: the tree is told that nothing was created.
    if (!made) co_return std::nullopt;
    co_return TreeCreated{lowerId(made->id), QString::fromStdString(made->name)};
}

QCoro::Task<void> renameMindMap(TreeRequest r) {
    auto finding = mapOf(r);
    auto map = co_await std::move(finding);
    co_await showRenameMindMapDialog(r.host->dialogParent(), r.host->container(), map);
}

// Asks no question itself; by the time this runs the deletion goes straight from the lookup to the
// write.
QCoro::Task<void> deleteMindMap(TreeRequest r) {
    auto finding = mapOf(r);
    auto map = co_await std::move(finding);
    co_await MindMapActions::deleteMindMap(r.host->container(), std::move(map));
}

QCoro::Task<void> moveMindMap(TreeRequest r) {
    auto finding = mapOf(r);
    auto map = co_await std::move(finding);
    // An empty argument takes the map out of its folder: folderId becomes std::nullopt.
    const std::optional<UuidValue> folder =
        r.argument.isEmpty() ? std::nullopt : std::optional<UuidValue>(UuidValue::parse(r.argument.toStdString()));
    // In line with the map's saves: an open editor's save neither undoes the move nor is undone by it.
    auto chain = MindMapSaveChain::forMap(lowerId(map.id));
    // Captures the folder by value because the chain keeps the change beyond this call. It sets a
    // fixed value, so the chain can apply it again to a record that already has it.
    auto change = MindMapRecordChange([folder](MindMap& m) { m.folderId = folder; });
    // The record from the list is just the fallback; the chain prefers content that waits or is
    // being sent.
    co_await chain->change(r.host->container(), std::move(map), change);
}

// Mind maps go with their contents, so they ask first like every other deletion.
KindTree mindMapTree() {
    KindTree tree;
    // These names tie the parts of the tree together: "mindMaps" returns as the planning category
    // below, and "mindMap" as the kind in the menu, the move and the category. A change to one has
    // to be made in all of them.
    addTreePlanningCreate(tree, QStringLiteral("mindMaps"), QStringLiteral("New Mind Map"), QStringLiteral("mindMap"),
                          &newMindMap);
    tree.menus.push_back({QStringLiteral("mindMap"), 0, [](const TreeRow&, const tessarine_client::Project*) {
                              return std::vector<TreeMenuItem>{
                                  treeOpenItem(),
                                  treeItem(QStringLiteral("Rename"), QStringLiteral("edit_outlined"), &renameMindMap,
                                           TreeKey::rename),
                                  treeDivider(),
                                  treeDeleteItem(QStringLiteral("Delete Mind Map"), QStringLiteral("mindMap"),
                                                 &deleteMindMap)};
                          }});
    tree.moves.push_back({QStringLiteral("mindMap"), &moveMindMap});
    tree.planning = TreePlanningCategory{QStringLiteral("mindMaps"), QStringLiteral("Mind Maps"), QStringLiteral("mindMap"),
                                         QStringLiteral("account_tree_rounded"), QColor::fromRgba(0xFFB98CEA), 0,
                                         [](const ConsumerRef& ref, const UuidValue& projectId) {
                                             // Watches instead of reading once, so the category
                                             // follows the provider when the project's list
                                             // changes.
                                             return treePlanningList(ref.watch(mindMapsProvider(std::optional<UuidValue>(projectId))));
                                         }};
    return tree;
}

}  // namespace

void registerMindMap(Registries& registries) {
    // What counts towards quests.
    registries.addQuestGoal(typeid(MindMapCreatedEvent), tessarine_client::QuestGoalType::mindMapsCreated);
    KindSpec kind = mindMapKind();
    // The tree is filled in before the kind is moved into the registry; after the move this local
    // no longer holds it.
    kind.tree = mindMapTree();
    registries.addKind(std::move(kind), QStringLiteral("mind_map"));
}

}  // namespace tessarine_studio
