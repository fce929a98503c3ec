/*
 * Builds one fixed table that gives each palette role a label and a group for display; a row then
 * reads or recolours a palette through its role alone.
 */
#include "core/preferences/palette_color_fields.h"

namespace tessarine_studio {

// Built on the first call and kept until the program ends, so callers may hold the reference. C++
// runs the initialiser once even when threads race to it.
const std::vector<PaletteColorField>& paletteColorFields() {
    static const std::vector<PaletteColorField> fields = [] {
        const QString backgrounds = QStringLiteral("Backgrounds");
        const QString surfaces = QStringLiteral("Surfaces");
        const QString structure = QStringLiteral("Structure");
        const QString text = QStringLiteral("Text");
        const QString accent = QStringLiteral("Accent");
        using R = PaletteRole;
        // Row order is display order, not role order: editorBackground is third here but sixth in
        // the enum. Nothing ties the table to the enum, so a new role needs its own row to be
        // listed.
        return std::vector<PaletteColorField>{
            {QStringLiteral("Base"), backgrounds, R::inkBlack},
            {QStringLiteral("Deep base"), backgrounds, R::deepInk},
            {QStringLiteral("Editor background"), backgrounds, R::editorBackground},
            {QStringLiteral("Editor alternate"), backgrounds, R::editorAlt},
            {QStringLiteral("Surface 1"), surfaces, R::surface1},
            {QStringLiteral("Surface 2"), surfaces, R::surface2},
            {QStringLiteral("Surface 3"), surfaces, R::surface3},
            {QStringLiteral("Midnight"), surfaces, R::midnight},
            {QStringLiteral("Interface"), surfaces, R::interfaceBlue},
            {QStringLiteral("Interface secondary"), surfaces, R::interfaceSecondary},
            {QStringLiteral("Gunmetal overlay"), surfaces, R::gunmetal},
            {QStringLiteral("Storm"), structure, R::storm},
            {QStringLiteral("Deep slate"), structure, R::deepSlate},
            {QStringLiteral("Ink"), structure, R::ink},
            {QStringLiteral("Mist (text)"), text, R::mist},
            {QStringLiteral("Soft ink (muted text)"), text, R::softInk},
            {QStringLiteral("Info"), accent, R::info},
        };
    }();
    return fields;
}

}  // namespace tessarine_studio
