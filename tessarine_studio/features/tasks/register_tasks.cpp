#include "features/tasks/register_tasks.h"

#include "core/providers/live_reload_provider.h"
#include "core/registry/registries.h"
#include "features/tasks/task_manager_screen.h"
#include "features/tasks/task_providers.h"

namespace tessarine_studio {

void registerTasks(Registries& registries) {
    registries.addOperationTypes(QStringLiteral("tasks"), taskOperationTypes());
    registries.addSection(TessarineSection::tasks, QStringLiteral("tasks"),
                          [](ProviderContainer& c, QWidget* parent) { return makeTasksSection(c, parent); });
    registerProjectUpdateHandler(
        "task",
        ProjectUpdateHandler{
            [](ProviderContainer& c, const tessarine_client::UuidValue&) { c.invalidate(tasksProvider); },
            [](ProviderContainer& c, tessarine_client::UuidValue,
               std::optional<tessarine_client::UuidValue>) -> QCoro::Task<void> { co_await awaitTasksLoaded(c); }});
}

}  // namespace tessarine_studio
