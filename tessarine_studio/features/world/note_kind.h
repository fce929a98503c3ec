#pragma once

// Notes as a record kind.

#include "core/registry/kind_spec.h"

namespace tessarine_studio {

KindSpec noteKind();

}  // namespace tessarine_studio
