#pragma once

// Timelines as a record kind.

#include "core/registry/kind_spec.h"

namespace tessarine_studio {

KindSpec timelineKind();

}  // namespace tessarine_studio
