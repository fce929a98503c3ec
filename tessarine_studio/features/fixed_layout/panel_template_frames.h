#pragma once

// The frames of the comic panel templates as plain geometry: the comic studio's template menu
// makes panels of them, story assist lays out its proposed pages with them.

#include "features/fixed_layout/normalized_rect.h"
#include "features/fixed_layout/reading_order.h"

#include <vector>

namespace tessarine_studio {

enum class ComicPanelTemplate {
    single,
    horizontalHalves,
    verticalHalves,
    horizontalThirds,
    verticalThirds,
    fourGrid,
    sixGrid,
    splashInsets
};

// The template's frames in the order it lists them.
std::vector<NormalizedRect> panelTemplateFrames(ComicPanelTemplate which);
// The template's frames in reading order for the direction.
std::vector<NormalizedRect> panelTemplateFramesInReadingOrder(ComicPanelTemplate which, ReadingDirection direction);

}  // namespace tessarine_studio
