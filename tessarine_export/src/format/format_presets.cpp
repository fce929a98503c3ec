/*
 * Builds the eight presets once and hands out references to them by position, by key or by a match
 * on the genre text. Each preset is the default BookFormatSettings with a few fields replaced
 * through copyWith. The named accessors index by position, so the order in buildPresets and the
 * numbers in the accessors must change together. A key or genre that matches nothing gives
 * classicFiction.
 */
#include "format/format_presets.h"

#include <QString>

namespace tessarine_export {

namespace {

std::vector<FormatPreset> buildPresets() {
    // The first preset is this base unchanged. A new default in BookFormatSettings therefore
    // reaches every preset that doesn't replace that field.
    const BookFormatSettings base;
    // Points at a row of the constexpr font table, so the pointer kept in a preset stays valid for
    // the whole run.
    const BookFont* sans = &FontLibrary::liberationSans();
    const BookFont* mono = &FontLibrary::liberationMono();
    std::vector<FormatPreset> all;
    all.reserve(8);
    all.push_back(
        {"classicFiction", "Classic (serif)", "Times-like serif, centered chapter titles \u2014 timeless.", base});
    // Designated initializers must follow the order in which the fields are declared, so a new
    // override has to go in its place in that order, not simply at the end.
    all.push_back({"modern", "Modern (sans-serif)", "Helvetica-like, uppercase chapter titles \u2014 clean.",
                   base.copyWith({.bodyFont = sans,
                                  .headingFont = sans,
                                  .chapterHeadingStyle = ChapterHeadingStyle::uppercase,
                                  .sceneBreakGlyph = "\u2022 \u2022 \u2022"})});
    all.push_back({"elegant", "Elegant", "Serif with airy, small-caps chapter headings.",
                   base.copyWith({.chapterHeadingStyle = ChapterHeadingStyle::smallCaps,
                                  .chapterNumberFormat = ChapterNumberFormat::word,
                                  .sceneBreakStyle = SceneBreakStyle::ornament,
                                  .sceneBreakOrnamentKey = "flourishDash"})});
    // Takes the same four overrides as elegant and adds a three-line drop cap and
    // firstLineSmallCapsWords.
    all.push_back({"fantasy", "Fantasy", "Serif with a drop cap and ornate scene breaks.",
                   base.copyWith({.chapterHeadingStyle = ChapterHeadingStyle::smallCaps,
                                  .chapterNumberFormat = ChapterNumberFormat::word,
                                  .dropCapEnabled = true,
                                  .dropCapLines = 3,
                                  .firstLineSmallCapsWords = 3,
                                  .sceneBreakStyle = SceneBreakStyle::ornament,
                                  .sceneBreakOrnamentKey = "flourishDash"})});
    // Here "dots" is a key into the ornament table, whereas modern passes the same three bullets
    // as literal text in sceneBreakGlyph.
    all.push_back({"romance", "Romance", "Serif with a drop cap and a soft flourish break.",
                   base.copyWith({.dropCapEnabled = true,
                                  .dropCapLines = 2,
                                  .sceneBreakStyle = SceneBreakStyle::ornament,
                                  .sceneBreakOrnamentKey = "dots"})});
    // Only the headings change font; the body keeps the base's.
    all.push_back({"thriller", "Thriller", "Sans headings, tight uppercase titles, minimal breaks.",
                   base.copyWith({.headingFont = sans,
                                  .chapterHeadingStyle = ChapterHeadingStyle::uppercase,
                                  .sceneBreakGlyph = "\u2014"})});
    // With blockParagraphs on, formatCss no longer looks at firstLineIndent; turning it off as
    // well keeps the two settings consistent.
    all.push_back({"nonfiction", "Nonfiction", "Left-aligned, block paragraphs, numbered headings.",
                   base.copyWith({.textAlign = FormatTextAlign::left,
                                  .firstLineIndent = false,
                                  .blockParagraphs = true,
                                  .chapterHeadingAlign = HeadingAlign::left,
                                  .sceneBreakGlyph = "* * *"})});
    all.push_back({"manuscript", "Manuscript (double-spaced)",
                   "Courier-like, double-spaced \u2014 standard submission format.",
                   base.copyWith({.bodyFont = mono,
                                  .headingFont = mono,
                                  .lineHeight = 2.0,
                                  .textAlign = FormatTextAlign::left,
                                  .sceneBreakGlyph = "#"})});
    return all;
}

// A plain substring test without word boundaries, so a short part also matches inside a longer
// word: "sci" is found in "science fiction".
bool genreHas(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

const std::vector<FormatPreset>& FormatPresets::all() {
    // Built on the first call, and C++ makes that initialization happen once even when threads
    // race. The vector is const afterwards, so references to its elements hold until the program
    // ends.
    static const std::vector<FormatPreset> presets = buildPresets();
    return presets;
}

// These numbers are the push_back order in buildPresets, counted from zero.
const FormatPreset& FormatPresets::classicFiction() { return all()[0]; }
const FormatPreset& FormatPresets::modern() { return all()[1]; }
const FormatPreset& FormatPresets::elegant() { return all()[2]; }
const FormatPreset& FormatPresets::fantasy() { return all()[3]; }
const FormatPreset& FormatPresets::romance() { return all()[4]; }
const FormatPreset& FormatPresets::thriller() { return all()[5]; }
const FormatPreset& FormatPresets::nonfiction() { return all()[6]; }
const FormatPreset& FormatPresets::manuscript() { return all()[7]; }

const FormatPreset& FormatPresets::byKey(std::string_view key) {
    for (const FormatPreset& preset : all()) {
        if (preset.key == key) return preset;
    }
    return classicFiction();
}

// The first matching test wins, so the order of the tests decides mixed genres: "Fantasy Romance"
// gives fantasy, not romance.
const FormatPreset& FormatPresets::forGenre(std::optional<std::string_view> genre) {
    // Lower case as the studio's author sees it: full Unicode folding, then plain substring tests.
    const std::string g =
        genre ? QString::fromUtf8(genre->data(), qsizetype(genre->size())).toLower().trimmed().toStdString()
              : std::string();
    // Reached for an absent genre, an empty one and one made only of white space, since the text
    // is already trimmed.
    if (g.empty()) return classicFiction();
    if (genreHas(g, "fantasy") || genreHas(g, "sci") || genreHas(g, "epic")) return fantasy();
    if (genreHas(g, "romance")) return romance();
    // Tested before the nonfiction words, so "crime memoir" gives thriller.
    for (std::string_view w : {"thriller", "mystery", "crime", "horror", "suspense"}) {
        if (genreHas(g, w)) return thriller();
    }
    // Testing the two parts separately accepts "nonfiction", "non-fiction" and "Non Fiction"
    // alike, while "fiction" alone does not match.
    if (genreHas(g, "non") && genreHas(g, "fiction")) return nonfiction();
    // "self" covers "self-help", but "history" is not part of "historical", so "historical
    // fiction" ends at classicFiction.
    for (std::string_view w : {"memoir", "self", "business", "academic", "history"}) {
        if (genreHas(g, w)) return nonfiction();
    }
    return classicFiction();
}

}  // namespace tessarine_export
