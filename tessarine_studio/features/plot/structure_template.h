#pragma once

// The plot structure templates: the id a plot stores, the label shown and the act labels they offer.

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

namespace tessarine_studio {

enum class StructureTemplate { threeAct, saveTheCat, herosJourney, custom };

struct StructureTemplateInfo {
    StructureTemplate value;
    const char* id;     // stored in Plot.structureTemplate
    const char* label;  // the template selector's label
    QStringList actLabels;
};

// The four templates in their order.
const std::vector<StructureTemplateInfo>& structureTemplates();
const StructureTemplateInfo& structureTemplateInfo(StructureTemplate value);
// The template a stored id names; none for an unknown or absent id.
std::optional<StructureTemplate> structureTemplateFromId(std::string_view id);

}  // namespace tessarine_studio
