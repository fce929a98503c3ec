/*
 * Turns a page template and a reading direction into new panels with ids, frames and matching sort
 * and reading orders. create() takes the frames that frames() gets from panelTemplateFrames, gives
 * each a random id, lets sortReadingOrder arrange the ids, and then looks each frame up again by
 * its id. The template list and the names hold no changing state.
 */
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
    // Reached only by a value outside the cases above, such as a number cast to the enum; it then
    // goes by the name of the single template.
    return "single";
}

std::vector<NormalizedRect> ComicPanelTemplates::frames(ComicPanelTemplate which) { return panelTemplateFrames(which); }

std::vector<ComicPanelData> ComicPanelTemplates::create(ComicPanelTemplate which, ReadingDirection direction) {
    std::vector<ReadingOrderItem> items;
    std::unordered_map<std::string, NormalizedRect> framesById;
    for (const NormalizedRect& frame : frames(which)) {
        std::string id = tessarine_client::UuidValue::random().toString();
        // The sorted items carry only the id, x and y, so the id is the key that leads back to the
        // full frame with its width and height.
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
