#pragma once

// The research boards' offline writes: their stored names, which queues on disk hold, and the
// types the research-board kind carries.

#include <vector>

namespace tessarine_studio {

struct OperationType;

namespace BoardOp {
inline constexpr char createResearchBoard[] = "createResearchBoard";
inline constexpr char updateResearchBoard[] = "updateResearchBoard";
inline constexpr char deleteResearchBoard[] = "deleteResearchBoard";
}  // namespace BoardOp

std::vector<OperationType> researchBoardOperationTypes();

}  // namespace tessarine_studio
