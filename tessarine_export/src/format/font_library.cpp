/*
 * Finds fonts and ornaments by exact, case-sensitive key with a linear scan, and returns
 * references into the constexpr tables, so callers may keep a row's address.
 */
#include "format/font_library.h"

namespace tessarine_export {

const BookFont& FontLibrary::byKey(std::optional<std::string_view> key) {
    if (key) {
        for (const BookFont& font : kBookFonts) {
            if (font.key == *key) return font;
        }
    }
    return kBookFonts[0];
}

const SceneBreakOrnament& SceneBreakOrnaments::byKey(std::optional<std::string_view> key) {
    if (key) {
        for (const SceneBreakOrnament& ornament : kSceneBreakOrnaments) {
            if (ornament.key == *key) return ornament;
        }
    }
    // Index 1 is the "asterisks" row, so reordering the table changes this fallback.
    return kSceneBreakOrnaments[1];
}

}  // namespace tessarine_export
