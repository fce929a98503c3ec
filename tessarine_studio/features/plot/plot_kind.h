#pragma once

// Plots as a record kind.

#include "core/registry/kind_spec.h"

namespace tessarine_studio {

KindSpec plotKind();

}  // namespace tessarine_studio
