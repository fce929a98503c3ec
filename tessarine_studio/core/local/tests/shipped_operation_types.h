#pragma once

// The offline write types the studio ships with, gathered for tests that read or replay queues
// of them outside the studio's registries.

#include "core/local/operation_dispatch.h"

#include <memory>
#include <vector>

namespace tessarine_studio {

inline std::shared_ptr<const OperationTypes> operationTypesOf(std::vector<std::vector<OperationType>> groups) {
    auto types = std::make_shared<OperationTypes>();
    for (auto& group : groups)
        for (OperationType& type : group) types->add(std::move(type));
    return types;
}

inline std::shared_ptr<const OperationTypes> shippedOperationTypes() {
    return operationTypesOf({manuscriptOperationTypes(), worldOperationTypes(), mindMapOperationTypes(),
                             researchBoardOperationTypes(), plotOperationTypes(), timelineOperationTypes(),
                             taskOperationTypes(), screenplayOperationTypes()});
}

}  // namespace tessarine_studio
