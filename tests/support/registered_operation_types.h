#pragma once

// The offline write types the studio registers, for tests that read or replay queues of them
// outside a running studio: a fresh set of registries filled by the features, read once.

#include "app/registered_features.h"
#include "core/local/operation_dispatch.h"
#include "core/registry/registries.h"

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
    static const std::shared_ptr<const OperationTypes> types = [] {
        Registries registries;
        registerFeatures(registries);
        return registries.operationTypes();
    }();
    return types;
}

}  // namespace tessarine_studio
