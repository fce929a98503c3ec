/*
 * Holds two constexpr tables, one of fonts and one of scene-break ornaments, with static accessors
 * that refer straight into them. A row is reached either by its string key, through byKey, or by a
 * fixed index, so the order of the rows matters as much as their content. The text fields are
 * views of string literals, and inline constexpr gives the whole program one copy of each table,
 * so pointers to rows can be stored and compared.
 */
#pragma once

// The book fonts that exports can name or embed, and the scene-break ornaments.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine_export {

// One font as the different outputs need it: file names to load, a family name with fallbacks for
// CSS, and a separate substitute name. Rows are filled by position and the fields all have the
// same type, so two swapped values still compile.
struct BookFont {
    std::string_view key;
    std::string_view label;
    // The four file fields hold bare names: RootBundleFontLoader refuses an empty name, a slash, a
    // backslash or a leading dot, so a row can't point into a subfolder.
    std::string_view regularFile;
    // A slot may repeat another's file instead of staying empty: Cardo and Libre Caslon reuse the
    // italic file for bold italic, while Benne and Young Serif use the regular file for all four.
    std::string_view boldFile;
    std::string_view italicFile;
    std::string_view boldItalicFile;
    // The CSS code puts this between double quotes without escaping, so it must not contain a
    // quote itself.
    std::string_view familyName;
    // Pasted into the CSS as it stands after the family name and a comma, so multi-word names
    // bring their own quotes and the list ends in a generic family.
    std::string_view cssFallback;
    // Differs from familyName in every row: EB Garamond gives Garamond and Lora gives Georgia.
    // Several rows share one value, so it can't identify a font.
    std::string_view docxFontName;
};

namespace detail {
// A raw string, so the inner quotes reach the style sheet without escapes in the source.
inline constexpr std::string_view kSerifFallback = R"(Georgia, "Times New Roman", serif)";
inline constexpr std::string_view kGeorgiaFallback = "Georgia, serif";
inline constexpr std::string_view kSansFallback = "Helvetica, Arial, sans-serif";
}  // namespace detail

// In the order the font choosers list them; the first is the fallback of every lookup.
inline constexpr std::array<BookFont, 17> kBookFonts{{
    {"liberationSerif", "Serif (Times-like)", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
     "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf", "Liberation Serif", detail::kSerifFallback,
     "Times New Roman"},
    {"ebGaramond", "EB Garamond", "EBGaramond-Regular.ttf", "EBGaramond-Bold.ttf", "EBGaramond-Italic.ttf",
     "EBGaramond-BoldItalic.ttf", "EB Garamond", detail::kSerifFallback, "Garamond"},
    {"lora", "Lora", "Lora-Regular.ttf", "Lora-Bold.ttf", "Lora-Italic.ttf", "Lora-BoldItalic.ttf", "Lora",
     detail::kGeorgiaFallback, "Georgia"},
    {"cardo", "Cardo", "Cardo-Regular.ttf", "Cardo-Bold.ttf", "Cardo-Italic.ttf", "Cardo-Italic.ttf", "Cardo",
     detail::kSerifFallback, "Garamond"},
    {"crimsonPro", "Crimson Pro", "CrimsonPro-Regular.ttf", "CrimsonPro-Bold.ttf", "CrimsonPro-Italic.ttf",
     "CrimsonPro-BoldItalic.ttf", "Crimson Pro", detail::kSerifFallback, "Garamond"},
    {"libreBaskerville", "Libre Baskerville", "LibreBaskerville-Regular.ttf", "LibreBaskerville-Bold.ttf",
     "LibreBaskerville-Italic.ttf", "LibreBaskerville-BoldItalic.ttf", "Libre Baskerville",
     "Baskerville, Georgia, serif", "Georgia"},
    {"libreCaslon", "Libre Caslon", "LibreCaslonText-Regular.ttf", "LibreCaslonText-Bold.ttf",
     "LibreCaslonText-Italic.ttf", "LibreCaslonText-Italic.ttf", "Libre Caslon Text", detail::kSerifFallback,
     "Georgia"},
    {"spectral", "Spectral", "Spectral-Regular.ttf", "Spectral-Bold.ttf", "Spectral-Italic.ttf",
     "Spectral-BoldItalic.ttf", "Spectral", detail::kGeorgiaFallback, "Georgia"},
    {"benne", "Benne", "Benne-Regular.ttf", "Benne-Regular.ttf", "Benne-Regular.ttf", "Benne-Regular.ttf", "Benne",
     detail::kGeorgiaFallback, "Georgia"},
    {"youngSerif", "Young Serif", "YoungSerif-Regular.ttf", "YoungSerif-Regular.ttf", "YoungSerif-Regular.ttf",
     "YoungSerif-Regular.ttf", "Young Serif", detail::kGeorgiaFallback, "Georgia"},
    {"liberationSans", "Sans-serif (Helvetica-like)", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
     "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf", "Liberation Sans", detail::kSansFallback, "Arial"},
    {"openSans", "Open Sans", "OpenSans-Regular.ttf", "OpenSans-Bold.ttf", "OpenSans-Italic.ttf",
     "OpenSans-BoldItalic.ttf", "Open Sans", detail::kSansFallback, "Arial"},
    {"ptSans", "PT Sans", "PTSans-Regular.ttf", "PTSans-Bold.ttf", "PTSans-Italic.ttf", "PTSans-BoldItalic.ttf",
     "PT Sans", detail::kSansFallback, "Arial"},
    {"rosario", "Rosario", "Rosario-Regular.ttf", "Rosario-Bold.ttf", "Rosario-Italic.ttf", "Rosario-BoldItalic.ttf",
     "Rosario", detail::kSansFallback, "Arial"},
    {"sourceSans", "Source Sans 3", "SourceSans3-Regular.ttf", "SourceSans3-Bold.ttf", "SourceSans3-Italic.ttf",
     "SourceSans3-BoldItalic.ttf", "Source Sans 3", detail::kSansFallback, "Arial"},
    {"liberationMono", "Monospace (Courier-like)", "LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf",
     "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf", "Liberation Mono", R"("Courier New", monospace)",
     "Courier New"},
    {"openDyslexic", "OpenDyslexic (accessible)", "OpenDyslexic-Regular.ttf", "OpenDyslexic-Bold.ttf",
     "OpenDyslexic-Italic.ttf", "OpenDyslexic-BoldItalic.ttf", "OpenDyslexic", R"("Comic Sans MS", sans-serif)",
     "Comic Sans MS"},
}};

// The symbol font that draws ornaments the book fonts lack.
inline constexpr std::string_view kSymbolFontFile = "NotoSansSymbols2-Regular.ttf";

struct FontLibrary {
    // A reference to the table, not a copy, so rows reached through it have the same addresses as
    // those in kBookFonts.
    static constexpr const std::array<BookFont, 17>& all = kBookFonts;
    static constexpr const BookFont& liberationSerif() { return kBookFonts[0]; }
    // Ten serif rows, 0 to 9, come before this one. A font inserted among them shifts this index
    // and the one for liberationMono, and once the array size is raised nothing at compile time
    // catches it.
    static constexpr const BookFont& liberationSans() { return kBookFonts[10]; }
    static constexpr const BookFont& liberationMono() { return kBookFonts[15]; }
    // An absent or unknown key gives liberationSerif.
    static const BookFont& byKey(std::optional<std::string_view> key);
};

struct SceneBreakOrnament {
    std::string_view key;
    std::string_view label;
    // May be more than one character: "dots" is three bullets with spaces between them, so it must
    // be handled as text, not as a single code point.
    std::string_view glyph;
};

// Row 1 is the lookup fallback here, unlike the font table, where it is row 0. The presets store
// the keys "flourishDash" and "dots", so after renaming either row, byKey would answer those
// presets' keys with three asterisks.
inline constexpr std::array<SceneBreakOrnament, 16> kSceneBreakOrnaments{{
    {"asterism", "Asterism", "\u2042"},
    {"asterisks", "Three asterisks", "* * *"},
    {"dots", "Three dots", "\u2022 \u2022 \u2022"},
    {"dinkus", "Dinkus", "\uFF0A\uFF0A\uFF0A"},
    {"fleuron", "Fleuron", "\u2767"},
    {"floralHeart", "Floral heart", "\u2766"},
    {"diamonds", "Diamonds", "\u25C6 \u25C6 \u25C6"},
    {"diamondSingle", "Diamond", "\u25C6"},
    {"star", "Star", "\u2726"},
    {"starTriplet", "Stars", "\u2726 \u2726 \u2726"},
    {"flourishDash", "Flourish dash", "\u2014 \u00B7 \u2014"},
    {"emDash", "Em dash", "\u2014"},
    {"leaf", "Leaf", "\u2618"},
    {"sun", "Sun", "\u263C"},
    {"bullseye", "Reference mark", "\u203B"},
    {"lozenge", "Lozenge", "\u2B25 \u2B25 \u2B25"},
}};

struct SceneBreakOrnaments {
    static constexpr const std::array<SceneBreakOrnament, 16>& all = kSceneBreakOrnaments;
    // An absent or unknown key gives the three asterisks.
    static const SceneBreakOrnament& byKey(std::optional<std::string_view> key);
};

}  // namespace tessarine_export
