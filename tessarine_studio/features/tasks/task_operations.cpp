#include "features/tasks/task_operations.h"

#include "core/local/operation_payload.h"

#include "protocol/client.h"
#include "protocol/definitions/task_record.h"

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

std::vector<OperationType> taskOperationTypes() {
    using namespace TaskOp;
    std::vector<OperationType> types;
    types.push_back(createType(createTask, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.task.createTask(record<Task>(p, "taskJson"), id(p, "profileId")));
    }));
    types.push_back(writeType(updateTask, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.task.updateTask(record<Task>(p, "taskJson"));
    }));
    return types;
}

}  // namespace tessarine_studio
