#pragma once

// Timelines as a record kind.

#include "core/registry/kind_registration.h"

namespace tessarine_studio {

KindSpec timelineKind();

}  // namespace tessarine_studio
