/*
 * Enters the tasks feature in the registries: quest goal, operation types, screen and live
 * updates.
 */
#include "features/tasks/register_tasks.h"
#include "features/tasks/task_operations.h"

#include "features/tasks/task_events.h"

#include "core/registry/registries.h"
#include "features/tasks/task_manager_screen.h"
#include "features/tasks/task_providers.h"

#include "protocol/record_enums.h"

#include <typeinfo>

namespace tessarine_studio {

void registerTasks(Registries& registries) {
    // What counts towards quests.
    registries.addQuestGoal(typeid(TaskUpdatedEvent), tessarine_client::QuestGoalType::tasksCompleted);
    registries.addOperationTypes(QStringLiteral("tasks"), taskOperationTypes());
    // Passed as a function, so the screen is not built here but when that function is called with
    // a container and a parent.
    registries.addSection(TessarineSection::tasks, QStringLiteral("tasks"),
                          [](ProviderContainer& c, QWidget* parent) { return makeTasksSection(c, parent); });
    registries.addLive(QStringLiteral("task"), QStringLiteral("tasks"), taskLive());
}

}  // namespace tessarine_studio
