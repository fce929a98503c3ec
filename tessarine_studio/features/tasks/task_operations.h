#pragma once

// The tasks' offline writes: their stored names, which queues on disk hold, and the types the
// tasks feature registers.

#include <vector>

namespace tessarine_studio {

struct OperationType;

namespace TaskOp {
inline constexpr char createTask[] = "createTask";
inline constexpr char updateTask[] = "updateTask";
}  // namespace TaskOp

std::vector<OperationType> taskOperationTypes();

}  // namespace tessarine_studio
