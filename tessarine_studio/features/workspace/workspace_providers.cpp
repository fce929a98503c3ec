/*
 * Builds the workspace controller and connects it to the container through callbacks, so the
 * controller itself needs no provider access for these tasks. It gets a layout store, then ways to
 * build a tab's content, list a chapter's scenes and drop a scene's cached content. Last comes a
 * listener that passes the id of a loaded project to the controller, after the callbacks are in
 * place.
 */
#include "features/workspace/workspace_providers.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/workspace/tab_content_factory.h"
#include "features/workspace/workspace_controller.h"

namespace tessarine_studio {

namespace {

// Ids are compared as text further down, so they must share one case; a chapter id passed in has
// to be lower case too.
QString idText(const tessarine_client::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// Two levels can be empty: no value yet, or a value that says there is no project. Both give none.
std::optional<tessarine_client::Project> loadedProject(ProviderContainer& container) {
    const auto value = container.read(initialLoadProvider);
    if (const auto* project = value.valueOrNull(); project && *project) return **project;
    return std::nullopt;
}

}  // namespace

const Provider<std::shared_ptr<WorkspaceController>> workspaceControllerProvider{
    "workspaceControllerProvider", [](Ref ref) {
        // The callbacks keep this plain pointer, so the container must outlive any call to them.
        ProviderContainer* container = &ref.container();
        auto kinds = ref.read(registriesProvider);
        if (!kinds) kinds = std::make_shared<const Registries>();
        auto controller = std::make_shared<WorkspaceController>(
            WorkspaceLayoutStore(ref.read(preferenceStoreProvider), std::move(kinds)));
        controller->setContentFactory([container](const WorkspaceTab& tab) {
            return buildWorkspaceTabContent(*container, registries(*container), tab);
        });
        controller->setChapterScenes([container](const QString& chapterId) {
            std::vector<QString> scenes;
            // Read at each call, so the list follows the current project; no project or an unknown
            // chapter gives an empty list.
            if (const auto project = loadedProject(*container)) {
                bool found = false;
                forEachScene(*project,
                             [&](const tessarine_client::Chapter& chapter, const tessarine_client::Scene& scene) {
                                 // Returning true ends the walk. Asked for B in A, B, C: A's
                                 // scenes return false, B's are collected, and C's first scene
                                 // returns true.
                                 if (idText(chapter.id) != chapterId) return found;  // past the chapter: done
                                 found = true;
                                 scenes.push_back(idText(scene.id));
                                 return false;
                             });
            }
            return scenes;
        });
        controller->setInvalidateScene([container](const QString& sceneId) {
            try {
                container->invalidate(
                    sceneContentProvider(OptionalId(tessarine_client::UuidValue::parse(sceneId.toStdString()))));
            } catch (const std::exception&) {
                // Not a scene id this studio made: nothing is cached under it.
            }
        });
        // The listener holds the controller weakly, so the subscription does not keep it alive; a
        // call after its end finds null and returns.
        std::weak_ptr<WorkspaceController> weak = controller;
        ref.listen(
            initialLoadProvider,
            [weak](const AsyncValue<std::optional<tessarine_client::Project>>*,
                   const AsyncValue<std::optional<tessarine_client::Project>>& next) {
                const auto controller = weak.lock();
                const auto* project = next.valueOrNull();
                // Loading, failures and "no project" leave the open tabs as they are.
                if (!controller || !project || !*project) return;
                controller->followProject(idText((*project)->id));
            },
            true);
        return controller;
    }};

}  // namespace tessarine_studio
