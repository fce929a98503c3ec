#include "features/comics/comic_panel_templates.h"

#include "protocol/uuid_value.h"

#include <unordered_map>

namespace tessarine_studio {

const std::array<ComicPanelTemplate, 8>& ComicPanelTemplates::all() {
    static const std::array<ComicPanelTemplate, 8> templates{
        ComicPanelTemplate::single,         ComicPanelTemplate::horizontalHalves, ComicPanelTemplate::verticalHalves,
        ComicPanelTemplate::horizontalThirds, ComicPanelTemplate::verticalThirds, ComicPanelTemplate::fourGrid,
        ComicPanelTemplate::sixGrid,        ComicPanelTemplate::splashInsets};
    return templates;
}

std::string_view ComicPanelTemplates::name(ComicPanelTemplate which) {
    switch (which) {
        case ComicPanelTemplate::single: return "single";
        case ComicPanelTemplate::horizontalHalves: return "horizontalHalves";
        case ComicPanelTemplate::verticalHalves: return "verticalHalves";
        case ComicPanelTemplate::horizontalThirds: return "horizontalThirds";
        case ComicPanelTemplate::verticalThirds: return "verticalThirds";
        case ComicPanelTemplate::fourGrid: return "fourGrid";
        case ComicPanelTemplate::sixGrid: return "sixGrid";
        case ComicPanelTemplate::splashInsets: return "splashInsets";
    }
    return "single";
}

std::vector<NormalizedRect> ComicPanelTemplates::frames(ComicPanelTemplate which) {
    // A 0.03 margin and gap; of three panels sharing a side the middle one takes 0.294, so that
    // sizes, margins and gaps add up to exactly 1.
    switch (which) {
        case ComicPanelTemplate::single: return {{0.03, 0.03, 0.94, 0.94}};
        case ComicPanelTemplate::horizontalHalves: return {{0.03, 0.03, 0.94, 0.455}, {0.03, 0.515, 0.94, 0.455}};
        case ComicPanelTemplate::verticalHalves: return {{0.03, 0.03, 0.455, 0.94}, {0.515, 0.03, 0.455, 0.94}};
        case ComicPanelTemplate::horizontalThirds:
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
            return {{0.03, 0.03, 0.94, 0.94}, {0.08, 0.08, 0.36, 0.25}, {0.56, 0.67, 0.36, 0.25}};
    }
    return {};
}

std::vector<ComicPanelData> ComicPanelTemplates::create(ComicPanelTemplate which, ReadingDirection direction) {
    std::vector<ReadingOrderItem> items;
    std::unordered_map<std::string, NormalizedRect> framesById;
    for (const NormalizedRect& frame : frames(which)) {
        std::string id = tessarine_client::UuidValue::random().toString();
        items.push_back({id, frame.x, frame.y});
        framesById.emplace(std::move(id), frame);
    }
    std::vector<ComicPanelData> panels;
    std::int64_t position = 0;
    for (const auto& item : sortReadingOrder(std::move(items), direction)) {
        ComicPanelData panel;
        panel.id = item.id;
        panel.sortOrder = position;
        panel.readingOrder = position;
        panel.frame = framesById.at(item.id);
        panels.push_back(std::move(panel));
        ++position;
    }
    return panels;
}

}  // namespace tessarine_studio
