#include "features/mind_map/register_mind_map.h"

#include "features/mind_map/mind_map_kind.h"
#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_dialogs.h"
#include "features/mind_map/mind_map_editor.h"
#include "features/mind_map/mind_map_live.h"
#include "features/mind_map/mind_map_save_chain.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "core/registry/workspace_tree_hooks.h"
#include "core/state/provider_container.h"

#include <QLabel>

#include <stdexcept>

namespace tessarine_studio {

namespace {

using tessarine_client::MindMap;
using tessarine_client::UuidValue;

using TreeResult = std::optional<WorkspaceTreeResult>;
using TreeHookFn = std::function<QCoro::Task<TreeResult>(ProviderContainer&, WorkspaceTreeRequest)>;

QString lowerId(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The map the tree acted on, from the project's list; a map gone meanwhile is an error.
QCoro::Task<MindMap> mapOf(ProviderContainer& c, const WorkspaceTreeRequest& r) {
    const std::optional<UuidValue> projectId = UuidValue::parse(r.projectId.toStdString());
    for (const auto& map : co_await c.read(mindMapsProvider(projectId).future()))
        if (lowerId(map.id) == r.id) co_return map;
    throw std::runtime_error("It is no longer there.");
}

void registerMindMapTreeHooks(Registries& registries) {
    using H = WorkspaceTreeHooks;
    auto add = [&](WorkspaceTreeHook hook, TreeHookFn run) {
        registries.addCommand(hook, QStringLiteral("mind_map"), std::move(run));
    };
    add(H::newMindMap, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        const auto made = co_await showNewMindMapDialog(r.context, c, UuidValue::parse(r.projectId.toStdString()));
        if (!made) co_return std::nullopt;
        co_return WorkspaceTreeResult{lowerId(made->id), QString::fromStdString(made->name)};
    });
    add(H::renameMindMap, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto map = co_await mapOf(c, r);
        co_await showRenameMindMapDialog(r.context, c, map);
        co_return std::nullopt;
    });
    add(H::deleteMindMap, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        co_await MindMapActions::deleteMindMap(c, co_await mapOf(c, r));
        co_return std::nullopt;
    });
    add(H::moveMindMap, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto map = co_await mapOf(c, r);
        const std::optional<UuidValue> folder =
            r.folderId.isEmpty() ? std::nullopt : std::optional<UuidValue>(UuidValue::parse(r.folderId.toStdString()));
        // In line with the map's saves: an open editor's save neither undoes the move nor is undone by it.
        auto chain = MindMapSaveChain::forMap(lowerId(map.id));
        auto change = MindMapRecordChange([folder](MindMap& m) { m.folderId = folder; });
        co_await chain->change(c, std::move(map), change);
        co_return std::nullopt;
    });
}

}  // namespace

void registerMindMap(Registries& registries) {
    registerMindMapTreeHooks(registries);
    registries.addKind(mindMapKind(), QStringLiteral("mind_map"));
}

}  // namespace tessarine_studio
