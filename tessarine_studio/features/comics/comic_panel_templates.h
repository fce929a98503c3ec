#pragma once

// Whole pages of panels in one step: the studio's template menu and story assist's pages.

#include "features/comics/comic_layout.h"
#include "features/fixed_layout/panel_template_frames.h"
#include "features/fixed_layout/reading_order.h"

#include <array>
#include <string_view>
#include <vector>

namespace tessarine_studio {

struct ComicPanelTemplates {
    // Every template, in menu order.
    static const std::array<ComicPanelTemplate, 8>& all();
    // The template's name as the menu lists it.
    static std::string_view name(ComicPanelTemplate which);
    // The template's frames in the order it lists them.
    static std::vector<NormalizedRect> frames(ComicPanelTemplate which);
    // The template's panels with new ids, the default style and no elements, in reading order for
    // the direction, sort and reading orders both their position.
    static std::vector<ComicPanelData> create(ComicPanelTemplate which, ReadingDirection direction);
};

}  // namespace tessarine_studio
