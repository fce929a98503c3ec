#pragma once

// The workspace controller of a container: one for the whole run, following the author's
// current project and building tab contents from the registered tab kinds.

#include "core/state/provider.h"

#include <memory>

namespace tessarine_studio {

class WorkspaceController;

extern const Provider<std::shared_ptr<WorkspaceController>> workspaceControllerProvider;

}  // namespace tessarine_studio
