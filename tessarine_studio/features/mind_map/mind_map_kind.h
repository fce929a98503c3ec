#pragma once

// Mind maps as a record kind.

#include "core/registry/kind_registration.h"

namespace tessarine_studio {

KindSpec mindMapKind();

}  // namespace tessarine_studio
