#pragma once

// Research boards as a record kind.

#include "core/registry/kind_registration.h"

namespace tessarine_studio {

KindSpec researchBoardKind();

}  // namespace tessarine_studio
