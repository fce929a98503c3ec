#include "features/world/register_world.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"
#include "core/registry/workspace_tree_hooks.h"
#include "core/registry/world_commands.h"
#include "core/state/consumer.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/world/note_editor.h"
#include "features/world/note_kind.h"
#include "features/world/note_provider.h"
#include "features/world/planning_folder_provider.h"
#include "features/world/template_dialogs.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_dialogs.h"
#include "features/world/world_node_editor.h"
#include "features/world/world_node_kind.h"

#include "protocol/enum_codec.h"
#include "protocol/uuid_value.h"

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::UuidValue;

namespace {

namespace tc = tessarine_client;
using TreeResult = std::optional<WorkspaceTreeResult>;
using TreeHookFn = std::function<QCoro::Task<TreeResult>(ProviderContainer&, WorkspaceTreeRequest)>;

std::optional<UuidValue> optionalId(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return UuidValue::parse(text.toStdString());
}

QString lowerId(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The record the tree acted on, from the list it shows; a record gone meanwhile is an error.
template <typename T>
T recordIn(const std::vector<T>& list, const QString& id) {
    for (const T& item : list)
        if (lowerId(item.id) == id) return item;
    throw std::runtime_error("It is no longer there.");
}

template <typename T, typename F>
void addList(Registries& registries, WorkspaceTreeList<T> list, F watch) {
    registries.addCommand(list, QStringLiteral("world"),
                          std::function<AsyncValue<std::vector<T>>(const ConsumerRef&, UuidValue)>(std::move(watch)));
}

void addHook(Registries& registries, WorkspaceTreeHook hook, TreeHookFn run) {
    registries.addCommand(hook, QStringLiteral("world"), std::move(run));
}

// The project tree's lists, dialogs and writes of world building, notes and planning folders.
// Each call is started in a statement of its own before it is awaited: a by-value argument made
// inside a co_await would be destroyed twice.
void registerWorldTreeHooks(Registries& registries) {
    using H = WorkspaceTreeHooks;
    addList(registries, WorkspaceTreeLists::worldNodes,
            [](const ConsumerRef& ref, UuidValue projectId) { return ref.watch(worldNodesProvider(projectId)); });
    addList(registries, WorkspaceTreeLists::notes, [](const ConsumerRef& ref, UuidValue projectId) {
        return ref.watch(notesProvider(std::optional<UuidValue>(projectId)));
    });
    addList(registries, WorkspaceTreeLists::planningFolders,
            [](const ConsumerRef& ref, UuidValue projectId) { return ref.watch(planningFoldersProvider(projectId)); });

    auto worldNode = [](ProviderContainer& c, const WorkspaceTreeRequest& r) -> QCoro::Task<tc::WorldNode> {
        co_return recordIn(co_await c.read(worldNodesProvider(UuidValue::parse(r.projectId.toStdString())).future()),
                           r.id);
    };
    auto note = [](ProviderContainer& c, const WorkspaceTreeRequest& r) -> QCoro::Task<tc::Note> {
        const std::optional<UuidValue> projectId = UuidValue::parse(r.projectId.toStdString());
        co_return recordIn(co_await c.read(notesProvider(projectId).future()), r.id);
    };
    auto folder = [](ProviderContainer& c, const WorkspaceTreeRequest& r) -> QCoro::Task<tc::PlanningFolder> {
        co_return recordIn(
            co_await c.read(planningFoldersProvider(UuidValue::parse(r.projectId.toStdString())).future()), r.id);
    };

    addHook(registries, H::newWorldFolder, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto showing = showNewWorldFolderDialog(r.context, c, UuidValue::parse(r.projectId.toStdString()),
                                                optionalId(r.parentId), r.sortOrder);
        const auto made = co_await std::move(showing);
        if (!made) co_return std::nullopt;
        co_return WorkspaceTreeResult{lowerId(made->id), QString::fromStdString(made->name)};
    });
    addHook(registries, H::newWorldNode, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        const auto type = tc::enumFromJson<tc::WorldNodeType>(r.type.toStdString());
        auto showing = showNewWorldNodeDialog(r.context, c, UuidValue::parse(r.projectId.toStdString()),
                                              optionalId(r.parentId), type, r.sortOrder);
        const auto made = co_await std::move(showing);
        if (!made) co_return std::nullopt;
        co_return WorkspaceTreeResult{lowerId(made->id), QString::fromStdString(made->name)};
    });
    addHook(registries, H::renameWorldFolder,
            [worldNode](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
                auto finding = worldNode(c, r);
                tc::WorldNode node = co_await std::move(finding);
                co_await RenameWorldFolderDialog::show(r.context, c, node);
                co_return std::nullopt;
            });
    addHook(registries, H::deleteWorldNode,
            [worldNode](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
                auto finding = worldNode(c, r);
                tc::WorldNode node = co_await std::move(finding);
                auto deleting = WorldBuilderActions::deleteNode(c, std::move(node));
                if (!co_await std::move(deleting)) throw std::runtime_error("The server did not delete it.");
                co_return std::nullopt;
            });
    addHook(registries, H::manageWorldTemplates,
            [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
                auto showing = WorldNodeTemplateManager::show(r.context, c, UuidValue::parse(r.projectId.toStdString()),
                                                              std::nullopt);
                co_await std::move(showing);
                co_return std::nullopt;
            });

    addHook(registries, H::newNote, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto showing = NewNoteDialog::show(r.context, c, UuidValue::parse(r.projectId.toStdString()));
        const auto made = co_await std::move(showing);
        if (!made) co_return std::nullopt;
        co_return WorkspaceTreeResult{lowerId(made->id), QString::fromStdString(made->name)};
    });
    addHook(registries, H::renameNote, [note](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto finding = note(c, r);
        tc::Note n = co_await std::move(finding);
        co_await RenameNoteDialog::show(r.context, c, n);
        co_return std::nullopt;
    });
    addHook(registries, H::deleteNote, [note](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto finding = note(c, r);
        tc::Note n = co_await std::move(finding);
        auto deleting = NoteActions::deleteNote(c, std::move(n));
        co_await std::move(deleting);
        co_return std::nullopt;
    });
    addHook(registries, H::moveNote, [note](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto finding = note(c, r);
        tc::Note n = co_await std::move(finding);
        n.folderId = optionalId(r.folderId);
        auto moving = NoteActions::updateNote(c, std::move(n));
        co_await std::move(moving);
        co_return std::nullopt;
    });

    addHook(registries, H::newPlanningFolder,
            [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
                const auto category = tc::enumFromJson<tc::PlanningCategory>(r.type.toStdString());
                auto showing = showNewPlanningFolderDialog(r.context, c, UuidValue::parse(r.projectId.toStdString()),
                                                           category, optionalId(r.parentId));
                const auto made = co_await std::move(showing);
                if (!made) co_return std::nullopt;
                co_return WorkspaceTreeResult{lowerId(made->id), QString::fromStdString(made->name)};
            });
    addHook(registries, H::renamePlanningFolder,
            [folder](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
                auto finding = folder(c, r);
                tc::PlanningFolder f = co_await std::move(finding);
                co_await RenamePlanningFolderDialog::show(r.context, c, f);
                co_return std::nullopt;
            });
    addHook(registries, H::deletePlanningFolder,
            [folder](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
                auto finding = folder(c, r);
                tc::PlanningFolder f = co_await std::move(finding);
                auto deleting = PlanningFolderActions::deleteFolder(c, std::move(f));
                if (!co_await std::move(deleting)) throw std::runtime_error("The server did not delete it.");
                co_return std::nullopt;
            });
    addHook(registries, H::movePlanningFolder,
            [folder](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
                auto finding = folder(c, r);
                tc::PlanningFolder f = co_await std::move(finding);
                f.parentId = optionalId(r.parentId);
                auto moving = PlanningFolderActions::updateFolder(c, std::move(f));
                co_await std::move(moving);
                co_return std::nullopt;
            });
}

}  // namespace

void registerWorld(Registries& registries) {
    registries.addOperationTypes(QStringLiteral("world"), worldOperationTypes());
    registerWorldTreeHooks(registries);
    registries.addKind(worldNodeKind(), QStringLiteral("world"));
    registries.addKind(noteKind(), QStringLiteral("world"));
    registries.addCommand(commands::openWorldNode, QStringLiteral("world"),
                          std::function<void(ProviderContainer&, const QString&)>(
                              [](ProviderContainer& container, const QString& worldNodeId) {
                                  openWorldNodeTab(container, *container.read(workspaceControllerProvider),
                                                   worldNodeId);
                              }));
    registries.addCommand(
        commands::openWorldNodeTab, QStringLiteral("world"),
        std::function<void(ProviderContainer&, const QString&, const QString&, const QString&)>(
            [](ProviderContainer& container, const QString& targetId, const QString& title, const QString& type) {
                const auto known = worldNodeTypeIcon(type).isEmpty() ? std::nullopt : std::optional<QString>(type);
                container.read(workspaceControllerProvider)
                    ->openTab(WorkspaceTab(worldNodeKind().storedName, targetId.toLower(), title, known));
            }));
    registries.addLive(QStringLiteral("worldNode"), QStringLiteral("world"), worldNodeLive());
    registries.addLive(QStringLiteral("note"), QStringLiteral("world"), noteLive());
    registries.addLive(QStringLiteral("planningFolder"), QStringLiteral("world"), planningFolderLive());
}

}  // namespace tessarine_studio
