/*
 * Copies colours between a palette, which keeps them in an array by role, and the server's record,
 * which has a named 64-bit field for each. Both directions walk the same table of member pointers,
 * so they cannot disagree about which field belongs to which role.
 */
#include "core/preferences/color_scheme_conversion.h"

#include <array>

namespace tessarine_studio {

using tessarine_client::CustomColorScheme;

namespace {

// The scheme's colour fields in role order.
using SchemeField = std::int64_t CustomColorScheme::*;
// The position here is the role's index in the palette. Swapping two entries still compiles but
// exchanges their colours, and a missing entry leaves a null member pointer at the end.
const std::array<SchemeField, kPaletteRoleCount>& schemeFields() {
    static constexpr std::array<SchemeField, kPaletteRoleCount> fields = {
        &CustomColorScheme::inkBlack,      &CustomColorScheme::deepInk,
        &CustomColorScheme::surface1,      &CustomColorScheme::surface2,
        &CustomColorScheme::surface3,      &CustomColorScheme::editorBackground,
        &CustomColorScheme::editorAlt,     &CustomColorScheme::midnight,
        &CustomColorScheme::interfaceBlue, &CustomColorScheme::interfaceSecondary,
        &CustomColorScheme::storm,         &CustomColorScheme::deepSlate,
        &CustomColorScheme::mist,          &CustomColorScheme::ink,
        &CustomColorScheme::softInk,       &CustomColorScheme::info,
        &CustomColorScheme::gunmetal,
    };
    return fields;
}

}  // namespace

TessarinePalette paletteFromCustom(const CustomColorScheme& scheme) {
    PaletteColors colors{};
    // Only the low 32 bits count, so a colour reads the same from an unsigned or a signed number:
    // 4284704497 and -10262799 both give 0xFF6366F1.
    for (std::size_t i = 0; i < kPaletteRoleCount; ++i)
        colors[i] = static_cast<QRgb>(static_cast<std::uint32_t>(scheme.*schemeFields()[i]));
    return TessarinePalette(QString::fromStdString(scheme.id.toString()), QString::fromStdString(scheme.name), colors);
}

CustomColorScheme customFromPalette(const TessarinePalette& palette, const tessarine_client::UuidValue& authorId,
                                    const std::optional<tessarine_client::UuidValue>& id, bool isPublic,
                                    const QString& name) {
    CustomColorScheme scheme;  // a new random id unless one is given
    if (id) scheme.id = *id;
    scheme.authorId = authorId;
    scheme.name = name.toStdString();
    scheme.isPublic = isPublic;
    // QRgb is unsigned, so the widened value is never negative.
    for (std::size_t i = 0; i < kPaletteRoleCount; ++i)
        scheme.*schemeFields()[i] = static_cast<std::int64_t>(palette.colors()[i]);
    return scheme;
}

}  // namespace tessarine_studio
