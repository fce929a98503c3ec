#pragma once

// The mind maps' offline writes: their stored names, which queues on disk hold, and the types
// the mind-map kind carries.

#include <vector>

namespace tessarine_studio {

struct OperationType;

namespace MindMapOp {
inline constexpr char createMindMap[] = "createMindMap";
inline constexpr char updateMindMap[] = "updateMindMap";
inline constexpr char deleteMindMap[] = "deleteMindMap";
}  // namespace MindMapOp

std::vector<OperationType> mindMapOperationTypes();

}  // namespace tessarine_studio
