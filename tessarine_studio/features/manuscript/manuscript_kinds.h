#pragma once

// Scenes, chapters and books as record kinds: the manuscript's editors open them.

#include "core/registry/kind_registration.h"

namespace tessarine_studio {

KindSpec sceneKind();
KindSpec chapterKind();
KindSpec bookKind();

}  // namespace tessarine_studio
