#pragma once

// The world's offline writes (world nodes, notes and planning folders): their stored names,
// which queues on disk hold, and the types the world feature registers with its kinds.

#include <vector>

namespace tessarine_studio {

struct OperationType;

namespace WorldOp {
inline constexpr char createWorldNode[] = "createWorldNode";
inline constexpr char updateWorldNode[] = "updateWorldNode";
inline constexpr char deleteWorldNode[] = "deleteWorldNode";
inline constexpr char moveWorldNode[] = "moveWorldNode";
inline constexpr char createNote[] = "createNote";
inline constexpr char updateNote[] = "updateNote";
inline constexpr char deleteNote[] = "deleteNote";
inline constexpr char createPlanningFolder[] = "createPlanningFolder";
inline constexpr char updatePlanningFolder[] = "updatePlanningFolder";
inline constexpr char deletePlanningFolder[] = "deletePlanningFolder";
}  // namespace WorldOp

std::vector<OperationType> worldNodeOperationTypes();
std::vector<OperationType> noteOperationTypes();
std::vector<OperationType> planningFolderOperationTypes();

}  // namespace tessarine_studio
