/*
 * Hooks the workspace into the application's Registries: its section widget, its context part and
 * the commands through which other features reload it or open and close its tabs. Each callback
 * reads workspaceControllerProvider from the container it is given when it runs, so registering
 * creates no controller. Requests that do not fit, such as an unknown kind or a tab that is not
 * open, are dropped silently.
 */
#include "features/workspace/register_workspace.h"

#include "core/registry/workspace_commands.h"
#include "features/workspace/context/register_context.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_section.h"

namespace tessarine_studio {

void registerWorkspace(Registries& registries) {
    registries.addSection(TessarineSection::workspace, QStringLiteral("workspace"),
                          [](ProviderContainer& container, QWidget* parent) -> QWidget* {
                              return new WorkspaceSection(container, parent);
                          });
    registries.addCommand(commands::liveReloadWorkspace, QStringLiteral("workspace"),
                          std::function<std::shared_ptr<LiveReloadWorkspace>(ProviderContainer&)>(
                              [](ProviderContainer& container) -> std::shared_ptr<LiveReloadWorkspace> {
                                  // The shared controller is handed out as its LiveReloadWorkspace
                                  // interface, so callers need not know the controller's type.
                                  return container.read(workspaceControllerProvider);
                              }));
    registerWorkspaceContext(registries);
    registries.addCommand(
        commands::openWorkspaceTab, QStringLiteral("workspace"),
        std::function<void(ProviderContainer&, const QString&, const QString&, const QString&)>(
            [](ProviderContainer& container, const QString& kind, const QString& targetId, const QString& title) {
                const auto controller = container.read(workspaceControllerProvider);
                if (!controller->kinds().kind(kind)) return;
                // The target id is lowered first, so ids that differ only in case, such as "AB1"
                // and "ab1", give the tab the same target.
                controller->openTab(WorkspaceTab(kind, targetId.toLower(), title));
            }));
    registries.addCommand(
        commands::openTypedWorkspaceTab, QStringLiteral("workspace"),
        std::function<void(ProviderContainer&, const QString&, const QString&, const QString&, const QString&)>(
            [](ProviderContainer& container, const QString& kind, const QString& targetId, const QString& title,
               const QString& type) {
                const auto controller = container.read(workspaceControllerProvider);
                const KindSpec* registered = controller->kinds().kind(kind);
                if (!registered) return;
                // typeIcon may be unset, so it is tested before the call. A type counts as known
                // when its icon is not empty; an unknown type still opens the tab, only without a
                // type.
                const bool known = registered->typeIcon && !registered->typeIcon(type).isEmpty();
                controller->openTab(WorkspaceTab(kind, targetId.toLower(), title,
                                                 known ? std::optional<QString>(type) : std::nullopt));
            }));
    registries.addCommand(
        commands::closeWorkspaceTab, QStringLiteral("workspace"),
        std::function<void(ProviderContainer&, const QString&)>([](ProviderContainer& container, const QString& tabId) {
            const auto controller = container.read(workspaceControllerProvider);
            // Closing a tab that is already gone does nothing, so callers need not check first.
            if (controller->isTabOpen(tabId)) controller->closeTab(tabId);
        }));
}

}  // namespace tessarine_studio
