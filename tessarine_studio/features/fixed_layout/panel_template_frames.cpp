/*
 * Supplies the fixed panel frames of each comic page template, either as listed or sorted for a
 * reading direction. The sorted form passes the listed frames through the shared reading order,
 * using each frame's index as its id to find it again.
 */
#include "features/fixed_layout/panel_template_frames.h"

#include <string>

namespace tessarine_studio {

std::vector<NormalizedRect> panelTemplateFrames(ComicPanelTemplate which) {
    // A 0.03 margin and gap; of three panels sharing a side the middle one takes 0.294, so that
    // sizes, margins and gaps add up to exactly 1.
    switch (which) {
        case ComicPanelTemplate::single: return {{0.03, 0.03, 0.94, 0.94}};
        // The second half starts at 0.03 + 0.455 + 0.03 = 0.515 and ends at 0.97, leaving the 0.03
        // margin.
        case ComicPanelTemplate::horizontalHalves: return {{0.03, 0.03, 0.94, 0.455}, {0.03, 0.515, 0.94, 0.455}};
        case ComicPanelTemplate::verticalHalves: return {{0.03, 0.03, 0.455, 0.94}, {0.515, 0.03, 0.455, 0.94}};
        case ComicPanelTemplate::horizontalThirds:
            // Tops follow from the sizes: 0.03 + 0.293 + 0.03 = 0.353, then 0.353 + 0.294 + 0.03 =
            // 0.677.
            return {{0.03, 0.03, 0.94, 0.293}, {0.03, 0.353, 0.94, 0.294}, {0.03, 0.677, 0.94, 0.293}};
        case ComicPanelTemplate::verticalThirds:
            return {{0.03, 0.03, 0.293, 0.94}, {0.353, 0.03, 0.294, 0.94}, {0.677, 0.03, 0.293, 0.94}};
        case ComicPanelTemplate::fourGrid:
            return {{0.03, 0.03, 0.455, 0.455},
                    {0.515, 0.03, 0.455, 0.455},
                    {0.03, 0.515, 0.455, 0.455},
                    {0.515, 0.515, 0.455, 0.455}};
        case ComicPanelTemplate::sixGrid:
            return {{0.03, 0.03, 0.455, 0.293},  {0.515, 0.03, 0.455, 0.293}, {0.03, 0.353, 0.455, 0.294},
                    {0.515, 0.353, 0.455, 0.294}, {0.03, 0.677, 0.455, 0.293}, {0.515, 0.677, 0.455, 0.293}};
        case ComicPanelTemplate::splashInsets:
            // The insets overlap the large panel on purpose and sit 0.08 from the page edges: 0.56
            // + 0.36 = 0.92 and 0.67 + 0.25 = 0.92.
            return {{0.03, 0.03, 0.94, 0.94}, {0.08, 0.08, 0.36, 0.25}, {0.56, 0.67, 0.36, 0.25}};
    }
    return {};
}

std::vector<NormalizedRect> panelTemplateFramesInReadingOrder(ComicPanelTemplate which, ReadingDirection direction) {
    const auto frames = panelTemplateFrames(which);
    std::vector<ReadingOrderItem> items;
    items.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) items.push_back({std::to_string(i), frames[i].x, frames[i].y});
    std::vector<NormalizedRect> out;
    out.reserve(frames.size());
    // For fourGrid read right to left the ids come back as 1, 0, 3, 2: the top row from its right
    // panel, then the bottom row.
    for (const auto& item : sortReadingOrder(std::move(items), direction)) out.push_back(frames[std::stoul(item.id)]);
    return out;
}

}  // namespace tessarine_studio
