#pragma once

// Screenplay projects (the start page of a series) and screenplay documents as record kinds.

#include "core/registry/kind_spec.h"

namespace tessarine_studio {

KindSpec screenplayProjectKind();
KindSpec screenplayDocumentKind();

}  // namespace tessarine_studio
