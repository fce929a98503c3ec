#include "features/world/register_world.h"

#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/world/note_editor.h"
#include "features/world/note_provider.h"
#include "features/world/planning_folder_provider.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_node_editor.h"

#include "protocol/uuid_value.h"

namespace tessarine_studio {

using tessarine_client::UuidValue;

void registerWorld(Registries& registries) {
    registries.addTabKind(QStringLiteral("worldNode"), QStringLiteral("world"), buildWorldNodeTab);
    registries.addTabKind(QStringLiteral("note"), QStringLiteral("world"), buildNoteTab);
    static const bool registered = [] {
        // A record changed elsewhere: drop the lists that hold its kind, then wait for the
        // current project's fresh list.
        registerProjectUpdateHandler(
            "worldNode",
            ProjectUpdateHandler{
                [](ProviderContainer& c, const UuidValue&) {
                    c.invalidate(worldNodesProvider);
                    c.invalidate(characterNodesProvider);
                    c.invalidate(locationNodesProvider);
                    c.invalidate(searchWorldNodesProvider);
                    c.invalidate(linkedWorldNodesProvider);
                },
                [](ProviderContainer& c, UuidValue, std::optional<UuidValue> projectId) -> QCoro::Task<void> {
                    if (projectId) co_await c.read(worldNodesProvider(*projectId).future());
                }});
        registerProjectUpdateHandler(
            "note", ProjectUpdateHandler{[](ProviderContainer& c, const UuidValue&) { c.invalidate(notesProvider); },
                                         [](ProviderContainer& c, UuidValue, std::optional<UuidValue> projectId)
                                             -> QCoro::Task<void> {
                                             if (projectId) co_await c.read(notesProvider(projectId).future());
                                         }});
        registerProjectUpdateHandler(
            "planningFolder",
            ProjectUpdateHandler{[](ProviderContainer& c, const UuidValue&) { c.invalidate(planningFoldersProvider); },
                                 [](ProviderContainer& c, UuidValue, std::optional<UuidValue> projectId)
                                     -> QCoro::Task<void> {
                                     if (projectId) co_await c.read(planningFoldersProvider(*projectId).future());
                                 }});
        return true;
    }();
    (void)registered;
}

}  // namespace tessarine_studio
