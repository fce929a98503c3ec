#pragma once

// What the project tree shows of a record kind: the rows it lists and the menu entries it
// contributes to rows of any kind.

namespace tessarine_studio {

struct KindTree {};

}  // namespace tessarine_studio
