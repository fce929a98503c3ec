/*
 * Holds the built-in palettes and the operations that derive one palette from another. A palette
 * is a shared pointer to constant data, so an edit copies that data, changes the copy and wraps it
 * anew, and other holders of the old palette see no change. A role's number indexes the name
 * table, the table of changes and the colour arrays alike, so all of them must keep the enum's
 * order. Lookups by id search the built-in list alone.
 */
#include "core/preferences/tessarine_palette.h"

namespace tessarine_studio {

const std::array<PaletteRole, kPaletteRoleCount>& paletteRoles() {
    static const std::array<PaletteRole, kPaletteRoleCount> roles = [] {
        std::array<PaletteRole, kPaletteRoleCount> r{};
        // Relies on the enum running from 0 without gaps; the last index, 16, is gunmetal.
        for (std::size_t i = 0; i < kPaletteRoleCount; ++i) r[i] = static_cast<PaletteRole>(i);
        return r;
    }();
    return roles;
}

const char* paletteRoleName(PaletteRole role) {
    // A swapped pair would still compile and would file colours under the wrong role. The names
    // are also the JSON keys, so after a rename a palette saved under the old name no longer
    // loads.
    static constexpr std::array<const char*, kPaletteRoleCount> names = {
        "inkBlack",      "deepInk",
        "surface1",      "surface2",
        "surface3",      "editorBackground",
        "editorAlt",     "midnight",
        "interfaceBlue", "interfaceSecondary",
        "storm",         "deepSlate",
        "mist",          "ink",
        "softInk",       "info",
        "gunmetal",
    };
    return names[static_cast<std::size_t>(role)];
}

TessarinePalette::TessarinePalette(QString id, QString name, const PaletteColors& colors)
    : d_(std::make_shared<const Data>(Data{std::move(id), std::move(name), colors})) {}

TessarinePalette TessarinePalette::copyWith(const Changes& c) const {
    Data next = *d_;
    if (c.id) next.id = *c.id;
    if (c.name) next.name = *c.name;
    // Pointers to the optionals let one loop tell set fields from unset ones and use the same
    // index for the colours. With only mist set, slot 12 alone changes.
    const std::array<const std::optional<QColor>*, kPaletteRoleCount> fields = {
        &c.inkBlack,      &c.deepInk,
        &c.surface1,      &c.surface2,
        &c.surface3,      &c.editorBackground,
        &c.editorAlt,     &c.midnight,
        &c.interfaceBlue, &c.interfaceSecondary,
        &c.storm,         &c.deepSlate,
        &c.mist,          &c.ink,
        &c.softInk,       &c.info,
        &c.gunmetal,
    };
    for (std::size_t i = 0; i < kPaletteRoleCount; ++i)
        if (*fields[i]) next.colors[i] = argbOf(**fields[i]);
    return TessarinePalette(std::make_shared<const Data>(std::move(next)));
}

// The id and name carry over, so a recoloured classic still has the id "classic". The result is a
// new object even when the colour is unchanged.
TessarinePalette TessarinePalette::withColor(PaletteRole role, const QColor& color) const {
    Data next = *d_;
    next.colors[static_cast<std::size_t>(role)] = argbOf(color);
    return TessarinePalette(std::make_shared<const Data>(std::move(next)));
}

// Alpha counts too: 0xFF262A3C and 0x22262A3C differ.
bool TessarinePalette::sameColorsAs(const TessarinePalette& other) const {
    for (std::size_t i = 0; i < kPaletteRoleCount; ++i)
        if (d_->colors[i] != other.d_->colors[i]) return false;
    return true;
}

const std::vector<TessarinePalette>& TessarinePalette::builtIns() {
    // Each row gives its colours in role order. The last one, gunmetal, has alpha 0x22, about 13
    // percent opaque; the others are fully opaque. Classic must stay first, because classic()
    // takes the front of the list.
    static const std::vector<TessarinePalette> palettes = {
        TessarinePalette(
            QStringLiteral("classic"), QStringLiteral("Classic"),
            {0xFF0A0B12, 0xFF06060C, 0xFF13141F, 0xFF1A1C29, 0xFF262A3C, 0xFF10111B, 0xFF171925, 0xFF141838, 0xFF0E1022,
             0xFF181B34, 0xFF26294D, 0xFF30344B, 0xFF9CA0C0, 0xFF262A3C, 0xFF666B88, 0xFF3B82F6, 0x22262A3C}),
        TessarinePalette(
            QStringLiteral("warmGraphite"), QStringLiteral("Warm Graphite"),
            {0xFF121316, 0xFF0B0B0D, 0xFF1A1B1E, 0xFF212226, 0xFF2C2D31, 0xFF191A1D, 0xFF212227, 0xFF1B1C1F, 0xFF17181B,
             0xFF202126, 0xFF34363B, 0xFF2B2C30, 0xFFB0ABA2, 0xFF2A2B2E, 0xFF56575B, 0xFF5E7C8A, 0x22303032}),
        TessarinePalette(
            QStringLiteral("sepiaStudy"), QStringLiteral("Sepia Study"),
            {0xFF14100C, 0xFF0C0906, 0xFF1B1611, 0xFF221C15, 0xFF2E2820, 0xFF1A1610, 0xFF221D16, 0xFF1D1710, 0xFF1B1610,
             0xFF241E16, 0xFF3A2F22, 0xFF2C2519, 0xFFB5A98F, 0xFF2C2519, 0xFF5A4F3E, 0xFF8A7A4A, 0x22302A22}),
        TessarinePalette(
            QStringLiteral("forestInk"), QStringLiteral("Forest Ink"),
            {0xFF0E120E, 0xFF080A08, 0xFF141A15, 0xFF1A211B, 0xFF232E25, 0xFF131A15, 0xFF1B2820, 0xFF10231A, 0xFF111F18,
             0xFF17251D, 0xFF22392C, 0xFF243128, 0xFFA6B3A8, 0xFF243128, 0xFF506052, 0xFF4A8A6A, 0x22283022}),
        TessarinePalette(
            QStringLiteral("plumDusk"), QStringLiteral("Plum Dusk"),
            {0xFF121017, 0xFF0A080D, 0xFF1A1622, 0xFF211B2A, 0xFF2C2438, 0xFF181423, 0xFF201A2C, 0xFF201436, 0xFF1C1226,
             0xFF241730, 0xFF33203E, 0xFF2A2436, 0xFFB0A6BC, 0xFF2A2436, 0xFF5A5066, 0xFF7A5EA5, 0x22302C39}),
    };
    return palettes;
}

const TessarinePalette& TessarinePalette::classic() { return builtIns().front(); }

// Ids match by exact case: "classic" is found, "Classic" is not.
bool TessarinePalette::isBuiltInId(const std::optional<QString>& id) {
    if (!id) return false;
    for (const auto& p : builtIns())
        if (p.id() == *id) return true;
    return false;
}

// A missing id and an unknown one both give classic, so isBuiltInId is needed to tell them from a
// real match. The reference points into the static list and stays valid.
const TessarinePalette& TessarinePalette::byId(const std::optional<QString>& id) {
    if (id)
        for (const auto& p : builtIns())
            if (p.id() == *id) return p;
    return classic();
}

}  // namespace tessarine_studio
