/*
 * Turns task writes made offline into queue entries and supplies the operation types that send
 * them later. The payload keys written by the two entry builders are the ones the replay lambdas
 * read back, so both sides must change together.
 */
#include "features/tasks/task_operations.h"
#include "features/tasks/task_providers.h"

#include "core/local/operation_payload.h"

#include "protocol/client.h"
#include "protocol/definitions/task_record.h"

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

// The facade's offline entries, read back by the types below.
OperationEntry createTaskEntry(const Task& localTask, std::int64_t microseconds) {
    Json taskJson = localTask.toJson();
    // This id is only the temporary local one, so it leaves the record and travels separately as
    // tempId.
    taskJson.erase("id");
    OperationEntry entry;
    entry.id = std::to_string(microseconds) + "_create_task";
    entry.type = TaskOp::createTask;
    entry.payload = Json::object();
    entry.payload["tempId"] = localTask.id.toString();
    entry.payload["profileId"] = localTask.authorProfileId.toString();
    entry.payload["taskJson"] = tessarine_client::dumpJson(taskJson);
    // The clock gives microseconds, createdAt takes milliseconds; the division drops the
    // remainder, so 1500999 becomes 1500.
    entry.createdAt = microseconds / 1000;
    return entry;
}

OperationEntry updateTaskEntry(const Task& task, std::int64_t microseconds) {
    OperationEntry entry;
    entry.id = std::to_string(microseconds) + "_update_task";
    entry.type = TaskOp::updateTask;
    entry.payload = Json::object();
    entry.payload["id"] = task.id.toString();
    entry.payload["profileId"] = task.authorProfileId.toString();
    // Unlike a create, the whole record is stored with its id, as that names the task to change.
    entry.payload["taskJson"] = tessarine_client::dumpJson(task.toJson());
    entry.createdAt = microseconds / 1000;
    return entry;
}

std::vector<OperationType> taskOperationTypes() {
    using namespace TaskOp;
    std::vector<OperationType> types;
    types.push_back(createType(createTask, [](Client& c, const Json& p) -> Created {
        // Answers the id the server gave the new task.
        co_return idOf(co_await c.task.createTask(record<Task>(p, "taskJson"), id(p, "profileId")));
    }));
    types.push_back(writeType(updateTask, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.task.updateTask(record<Task>(p, "taskJson"));
    }));
    return types;
}

}  // namespace tessarine_studio
