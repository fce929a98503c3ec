#include "features/tasks/register_tasks.h"
#include "features/tasks/task_operations.h"

#include "core/registry/registries.h"
#include "features/tasks/task_manager_screen.h"
#include "features/tasks/task_providers.h"

namespace tessarine_studio {

void registerTasks(Registries& registries) {
    registries.addOperationTypes(QStringLiteral("tasks"), taskOperationTypes());
    registries.addSection(TessarineSection::tasks, QStringLiteral("tasks"),
                          [](ProviderContainer& c, QWidget* parent) { return makeTasksSection(c, parent); });
    registries.addLive(QStringLiteral("task"), QStringLiteral("tasks"), taskLive());
}

}  // namespace tessarine_studio
