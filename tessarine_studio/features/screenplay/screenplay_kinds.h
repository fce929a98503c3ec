#pragma once

// Screenplay projects (the start page of a series) and screenplay documents as record kinds, and
// their rows in the project tree's books section.

#include "core/preferences/display_option.h"
#include "core/registry/kind_registration.h"

namespace tessarine_studio {

// Whether the script editor shows the active element's type above it; a switch that starts on.
inline constexpr char kScreenplayElementLabelsKey[] = "show_screenplay_element_labels";
DisplayOption screenplayElementLabelsOption();

KindSpec screenplayProjectKind();
KindSpec screenplayDocumentKind();

// Above the books: a screenplay project's "Start screenplay" row while it has no screenplay or
// season; the screenplays that are no episode; each season with its episodes' screenplays.
TreeBooksSource screenplayRows();

}  // namespace tessarine_studio
