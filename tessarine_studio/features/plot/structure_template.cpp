/*
 * Holds the fixed table of structure templates and finds entries in it by enum value or by stored
 * id.
 */
#include "features/plot/structure_template.h"

namespace tessarine_studio {

const std::vector<StructureTemplateInfo>& structureTemplates() {
    // Built on first use and never changed, so references to its entries stay valid.
    static const std::vector<StructureTemplateInfo> all = {
        {StructureTemplate::threeAct,
         "threeAct",
         "Three-Act Structure",
         {QStringLiteral("Act I"), QStringLiteral("Act II"), QStringLiteral("Act III")}},
        {StructureTemplate::saveTheCat,
         "saveTheCat",
         "Save the Cat",
         {QStringLiteral("Act I"), QStringLiteral("Act IIA"), QStringLiteral("Act IIB"), QStringLiteral("Act III")}},
        {StructureTemplate::herosJourney,
         "herosJourney",
         "Hero's Journey",
         {QStringLiteral("Departure"), QStringLiteral("Initiation"), QStringLiteral("Return")}},
        {StructureTemplate::custom, "custom", "Custom", {}},
    };
    return all;
}

const StructureTemplateInfo& structureTemplateInfo(StructureTemplate value) {
    // The enum value is the index, so the table must keep the enum's order: herosJourney is 2 and
    // finds the third entry.
    return structureTemplates()[static_cast<std::size_t>(value)];
}

std::optional<StructureTemplate> structureTemplateFromId(std::string_view id) {
    // Compares exactly, case included.
    for (const auto& t : structureTemplates())
        if (id == t.id) return t.value;
    return std::nullopt;
}

}  // namespace tessarine_studio
