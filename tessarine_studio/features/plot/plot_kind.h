#pragma once

// Plots as a record kind, and the plot grid: a draft's tab of the project's plot threads against
// its scenes.

#include "core/registry/kind_registration.h"

namespace tessarine_studio {

KindSpec plotKind();
// A plot grid tab's target is its draft.
KindSpec plotGridKind();

}  // namespace tessarine_studio
