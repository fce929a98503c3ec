#pragma once

// Notes as a record kind.

#include "core/registry/kind_registration.h"

namespace tessarine_studio {

KindSpec noteKind();

}  // namespace tessarine_studio
