#pragma once

// The world-building entries the plot scene editor offers as point-of-view characters and
// locations come from world building's own providers.

#include "features/world/world_builder_provider.h"
