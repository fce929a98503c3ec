#pragma once

// Screenplay projects (the start page of a series) and screenplay documents as record kinds, and
// their rows in the project tree's books section.

#include "core/registry/kind_registration.h"

namespace tessarine_studio {

KindSpec screenplayProjectKind();
KindSpec screenplayDocumentKind();

// Above the books: a screenplay project's "Start screenplay" row while it has no screenplay or
// season; the screenplays that are no episode; each season with its episodes' screenplays.
TreeBooksSource screenplayRows();

}  // namespace tessarine_studio
