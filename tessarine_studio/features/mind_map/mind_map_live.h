#pragma once

// How the project's mind maps follow a change made on another device or by another author.

#include "core/registry/kind_live.h"

namespace tessarine_studio {

// A mind map changed elsewhere: every project's list drops, the open project's is read again.
KindLive mindMapLive();

}  // namespace tessarine_studio
