#pragma once

// How a record kind's providers follow a change another device or author made: what to
// invalidate, and what to wait for before the change is shown.

namespace tessarine_studio {

struct KindLive {};

}  // namespace tessarine_studio
