/*
 * Pins down how book format settings get their values and how themes are chosen. A stored
 * BookFormat holds options as text, and fromBookFormat turns them into enumerations, numbers and
 * font pointers, falling back where a text is unknown. The font, ornament and preset tables are
 * looked up by key with their own fallbacks. The theme tests come last and tie these together:
 * presets and saved formats form one list of choices, and a book's format or genre picks the
 * default.
 */
#include "format/format_presets.h"
#include "format/book_format_settings.h"
#include "format/theme_choices.h"
#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"

#include <gtest/gtest.h>

using namespace tessarine_export;
using tessarine_client::BookFormat;

namespace {

// Sets only the name, so every other field keeps the record's own default and a test edits just
// what it is about.
BookFormat savedFormat() {
    BookFormat f;
    f.name = "Mine";
    return f;
}

}  // namespace

// Spells out the default values one by one. A changed default has to be changed here too, and with
// it the classic preset.
TEST(BookFormatSettingsTest, DefaultsMatchTheClassicTheme) {
    const BookFormatSettings s;
    EXPECT_EQ(s.bodyFont->key, "liberationSerif");
    EXPECT_EQ(s.headingFont->key, "liberationSerif");
    EXPECT_EQ(s.baseFontSizePt, 12.0);
    EXPECT_EQ(s.lineHeight, 1.5);
    EXPECT_EQ(s.textAlign, FormatTextAlign::justify);
    EXPECT_TRUE(s.firstLineIndent);
    EXPECT_EQ(s.chapterHeadingAlign, HeadingAlign::center);
    EXPECT_EQ(s.dropCapLines, 3);
    // A null drop-cap font means none was chosen; an unknown key gives liberationSerif instead, as
    // a later test shows.
    EXPECT_EQ(s.dropCapFont, nullptr);
    EXPECT_EQ(s.sceneBreakGlyph, "* * *");
    EXPECT_EQ(s.trimSize, TrimSize::letter);
    // Margins are in points, 72 to the inch, so this is one inch.
    EXPECT_EQ(s.marginInsidePt, 72.0);
    EXPECT_TRUE(s.pageNumbersEnabled);
    // Whole values are compared, which ties the classic preset and the default function to a
    // default-constructed object.
    EXPECT_EQ(FormatPresets::classicFiction().format, s);
    EXPECT_EQ(defaultBookFormatSettings(), s);
}

// The numeric values are pinned, so a new trim size placed before a4 would move it off 4 and fail
// here. toString puts the type in front, while name gives the bare enumerator.
TEST(BookFormatSettingsTest, EnumerationsKeepTheirOrderAndTextForms) {
    EXPECT_EQ(static_cast<int>(HeadingAlign::left), 0);
    EXPECT_EQ(static_cast<int>(TrimSize::a4), 4);
    EXPECT_EQ(toString(TrimSize::a4), "TrimSize.a4");
    EXPECT_EQ(toString(HeadingAlign::center), "HeadingAlign.center");
    EXPECT_EQ(toString(SceneBreakStyle::custom), "SceneBreakStyle.custom");
    EXPECT_EQ(name(ChapterHeadingStyle::smallCaps), "smallCaps");
}

TEST(BookFormatSettingsTest, TrimSizesCarryTheirDimensionsAndLabels) {
    struct Row {
        TrimSize size;
        const char* stored;
        double w, h;
        const char* label;
    };
    // Sizes are in points: 5.5 inches are 5.5 * 72 = 396, and A4's 210 mm are 210 / 25.4 * 72,
    // rounded to 595.28.
    const Row rows[] = {
        {TrimSize::s5x8, "5x8", 360, 576, "5\" \u00D7 8\""},
        {TrimSize::s55x85, "5.5x8.5", 396, 612, "5.5\" \u00D7 8.5\""},
        {TrimSize::s6x9, "6x9", 432, 648, "6\" \u00D7 9\""},
        {TrimSize::letter, "letter", 612, 792, "US Letter"},
        {TrimSize::a4, "a4", 595.28, 841.89, "A4"},
    };
    for (const Row& r : rows) {
        // The stored text is what a saved format holds and the label is what a reader sees, so the
        // two are checked apart.
        EXPECT_EQ(storedText(r.size), r.stored);
        EXPECT_EQ(widthPt(r.size), r.w);
        EXPECT_EQ(heightPt(r.size), r.h);
        EXPECT_EQ(label(r.size), r.label);
    }
    const PageFormat a4 = pageFormat(TrimSize::a4);
    EXPECT_EQ(a4.widthPt, 595.28);
    EXPECT_EQ(a4.heightPt, 841.89);
    // pageFormat supplies the sheet size, and its four margins add up to nothing.
    EXPECT_EQ(a4.marginLeftPt + a4.marginTopPt + a4.marginRightPt + a4.marginBottomPt, 0.0);
}

TEST(BookFormatSettingsTest, FromBookFormatConvertsEveryOption) {
    // Values are chosen to differ from the defaults listed in the first test, such as 11.5 against
    // 12.0 and 6x9 against letter, so an option that is not carried over shows up.
    BookFormat f = savedFormat();
    f.bodyFontKey = "lora";
    // Not a known key, so the heading font is expected to fall back to liberationSerif.
    f.headingFontKey = "nope";
    f.baseFontSizePt = 11.5;
    f.lineHeight = 1.25;
    f.textAlign = "left";
    f.firstLineIndent = false;
    f.blockParagraphs = true;
    f.chapterHeadingStyle = "smallCaps";
    f.chapterHeadingAlign = "right";
    f.chapterNumberFormat = "roman";
    f.chapterStartsRecto = true;
    f.dropCapEnabled = true;
    f.dropCapFontKey = "cardo";
    f.firstLineSmallCapsWords = 12;
    f.sceneBreakStyle = "ornament";
    f.sceneBreakOrnamentKey = "fleuron";
    f.sceneBreakCustomImagePath = "img.png";
    f.trimSize = "6x9";
    // Four different numbers, so that a margin read from the wrong field cannot pass unnoticed.
    f.marginTopPt = 10;
    f.marginBottomPt = 11;
    f.marginInsidePt = 12;
    f.marginOutsidePt = 13;
    f.mirrorMargins = true;
    f.runningHeaderEnabled = true;
    f.runningHeaderContent = "chapter";
    f.pageNumbersEnabled = false;
    f.pageNumberPosition = "footerOuter";
    f.frontMatterRomanNumerals = true;
    f.backgroundImagePath = "bg.png";
    const BookFormatSettings s = BookFormatSettings::fromBookFormat(f);
    EXPECT_EQ(s.bodyFont->key, "lora");
    EXPECT_EQ(s.headingFont->key, "liberationSerif");
    EXPECT_EQ(s.baseFontSizePt, 11.5);
    EXPECT_EQ(s.lineHeight, 1.25);
    EXPECT_EQ(s.textAlign, FormatTextAlign::left);
    EXPECT_FALSE(s.firstLineIndent);
    EXPECT_TRUE(s.blockParagraphs);
    EXPECT_EQ(s.chapterHeadingStyle, ChapterHeadingStyle::smallCaps);
    EXPECT_EQ(s.chapterHeadingAlign, HeadingAlign::right);
    EXPECT_EQ(s.chapterNumberFormat, ChapterNumberFormat::roman);
    EXPECT_TRUE(s.chapterStartsRecto);
    EXPECT_TRUE(s.dropCapEnabled);
    // ASSERT ends the test here if the pointer is null, before the next line follows it.
    ASSERT_NE(s.dropCapFont, nullptr);
    EXPECT_EQ(s.dropCapFont->key, "cardo");
    EXPECT_EQ(s.firstLineSmallCapsWords, 12);
    EXPECT_EQ(s.sceneBreakStyle, SceneBreakStyle::ornament);
    EXPECT_EQ(s.sceneBreakOrnamentKey, "fleuron");
    EXPECT_EQ(s.sceneBreakCustomImagePath, "img.png");
    EXPECT_EQ(s.trimSize, TrimSize::s6x9);
    EXPECT_EQ(s.marginTopPt, 10);
    EXPECT_EQ(s.marginOutsidePt, 13);
    EXPECT_TRUE(s.mirrorMargins);
    EXPECT_EQ(s.runningHeaderContent, RunningHeaderContent::chapter);
    EXPECT_FALSE(s.pageNumbersEnabled);
    EXPECT_EQ(s.pageNumberPosition, PageNumberPosition::footerOuter);
    EXPECT_TRUE(s.frontMatterRomanNumerals);
    EXPECT_EQ(s.backgroundImagePath, "bg.png");
    // The ornament style looks up the key "fleuron" and gives its glyph in place of the plain one.
    EXPECT_EQ(s.sceneBreakText(), "\u2767");
}

TEST(BookFormatSettingsTest, FromBookFormatFallsBackOnUnknownTexts) {
    // Each row edits a fresh format and checks the converted result. The lambdas capture nothing,
    // which is what lets them convert to plain function pointers.
    struct Row {
        const char* what;
        void (*edit)(BookFormat&);
        bool (*check)(const BookFormatSettings&);
    };
    // Drop-cap lines are held within 2 to 4, so 1 becomes 2 and 9 becomes 4. Texts match by exact
    // case, so "A4" is not a4 and falls back to letter. Only an empty or absent glyph turns into
    // asterisks; a single space is kept.
    const Row rows[] = {
        {"dropCapLines 1 gives 2", [](BookFormat& f) { f.dropCapLines = 1; },
         [](const BookFormatSettings& s) { return s.dropCapLines == 2; }},
        {"dropCapLines 9 gives 4", [](BookFormat& f) { f.dropCapLines = 9; },
         [](const BookFormatSettings& s) { return s.dropCapLines == 4; }},
        {"dropCapLines 3 stays", [](BookFormat& f) { f.dropCapLines = 3; },
         [](const BookFormatSettings& s) { return s.dropCapLines == 3; }},
        {"Uppercase with a capital gives plain", [](BookFormat& f) { f.chapterHeadingStyle = "Uppercase"; },
         [](const BookFormatSettings& s) { return s.chapterHeadingStyle == ChapterHeadingStyle::plain; }},
        {"A4 with a capital gives letter", [](BookFormat& f) { f.trimSize = "A4"; },
         [](const BookFormatSettings& s) { return s.trimSize == TrimSize::letter; }},
        {"empty trim size gives letter", [](BookFormat& f) { f.trimSize = ""; },
         [](const BookFormatSettings& s) { return s.trimSize == TrimSize::letter; }},
        {"5.5x8.5", [](BookFormat& f) { f.trimSize = "5.5x8.5"; },
         [](const BookFormatSettings& s) { return s.trimSize == TrimSize::s55x85; }},
        {"empty glyph gives asterisks", [](BookFormat& f) { f.sceneBreakGlyph = ""; },
         [](const BookFormatSettings& s) { return s.sceneBreakGlyph == "* * *"; }},
        {"absent glyph gives asterisks", [](BookFormat& f) { f.sceneBreakGlyph.reset(); },
         [](const BookFormatSettings& s) { return s.sceneBreakGlyph == "* * *"; }},
        {"a single space stays", [](BookFormat& f) { f.sceneBreakGlyph = " "; },
         [](const BookFormatSettings& s) { return s.sceneBreakGlyph == " "; }},
        {"no drop-cap font key", [](BookFormat& f) { f.dropCapFontKey.reset(); },
         [](const BookFormatSettings& s) { return s.dropCapFont == nullptr; }},
        {"unknown drop-cap font key", [](BookFormat& f) { f.dropCapFontKey = "zzz"; },
         [](const BookFormatSettings& s) { return s.dropCapFont && s.dropCapFont->key == "liberationSerif"; }},
        {"text align other than left", [](BookFormat& f) { f.textAlign = "Left"; },
         [](const BookFormatSettings& s) { return s.textAlign == FormatTextAlign::justify; }},
        {"page number position", [](BookFormat& f) { f.pageNumberPosition = "outer"; },
         [](const BookFormatSettings& s) { return s.pageNumberPosition == PageNumberPosition::footerCenter; }},
        {"heading align", [](BookFormat& f) { f.chapterHeadingAlign = "justify"; },
         [](const BookFormatSettings& s) { return s.chapterHeadingAlign == HeadingAlign::center; }},
        {"break style", [](BookFormat& f) { f.sceneBreakStyle = "Custom"; },
         [](const BookFormatSettings& s) { return s.sceneBreakStyle == SceneBreakStyle::glyph; }},
        {"running header", [](BookFormat& f) { f.runningHeaderContent = "x"; },
         [](const BookFormatSettings& s) { return s.runningHeaderContent == RunningHeaderContent::authorTitle; }},
        {"number format", [](BookFormat& f) { f.chapterNumberFormat = "words"; },
         [](const BookFormatSettings& s) { return s.chapterNumberFormat == ChapterNumberFormat::numeric; }},
    };
    for (const Row& r : rows) {
        // A new format for each row keeps one row's edit from leaking into the next.
        BookFormat f = savedFormat();
        r.edit(f);
        // The row's description is printed on failure, and the remaining rows still run.
        EXPECT_TRUE(r.check(BookFormatSettings::fromBookFormat(f))) << r.what;
    }
}

TEST(BookFormatSettingsTest, SceneBreakTextFollowsTheStyle) {
    BookFormatSettings s;
    // The default style prints the glyph, which is three asterisks by default.
    EXPECT_EQ(s.sceneBreakText(), "* * *");
    s.sceneBreakStyle = SceneBreakStyle::ornament;
    // The ornament style without a key also gives asterisks, this time from the ornament table's
    // fallback and not from the glyph field.
    EXPECT_EQ(s.sceneBreakText(), "* * *");
    s.sceneBreakOrnamentKey = "fleuron";
    EXPECT_EQ(s.sceneBreakText(), "\u2767");
    s.sceneBreakOrnamentKey = "unknown";
    // An unknown key takes the same fallback as a missing one.
    EXPECT_EQ(s.sceneBreakText(), "* * *");
    s.sceneBreakStyle = SceneBreakStyle::custom;
    s.sceneBreakGlyph = "~";
    // The custom style gives the glyph as its text and pays no heed to the ornament key, which is
    // still set to "unknown".
    EXPECT_EQ(s.sceneBreakText(), "~");
}

// copyWith takes a set of changes where a field that is not named keeps the base value. Comparing
// with a copy edited by hand also catches a change to any other compared field.
TEST(BookFormatSettingsTest, CopyWithChangesOnlyWhatIsGiven) {
    const BookFormatSettings base;
    const BookFormatSettings taller = base.copyWith({.lineHeight = 2.0});
    BookFormatSettings expected = base;
    expected.lineHeight = 2.0;
    EXPECT_EQ(taller, expected);
    const BookFormatSettings bigger = base.copyWith({.baseFontSizePt = 14});
    expected = base;
    expected.baseFontSizePt = 14;
    EXPECT_EQ(bigger, expected);
    // No argument and an empty set of changes both give an equal copy.
    EXPECT_EQ(base.copyWith(), base);
    EXPECT_EQ(base.copyWith({}), base);

    BookFormatSettings withKey = base;
    withKey.sceneBreakOrnamentKey = "star";
    // Settings point at a font in the library's table and hold no font of their own, so the entry
    // must outlive them.
    withKey.dropCapFont = &FontLibrary::byKey("lora");
    // Not given keeps the value: a copy cannot clear these.
    EXPECT_EQ(withKey.copyWith({.dropCapFont = nullptr}).dropCapFont->key, "lora");
    EXPECT_EQ(withKey.copyWith({}).sceneBreakOrnamentKey, "star");

    // Designated initialisers have to follow the order in which the fields are declared, so a
    // field added here must go in its declared place.
    const BookFormatSettings print = base.copyWith({.marginTopPt = 72,
                                                    .marginBottomPt = 72,
                                                    .marginInsidePt = 90,
                                                    .marginOutsidePt = 54,
                                                    .mirrorMargins = true,
                                                    .runningHeaderEnabled = true,
                                                    .runningHeaderContent = RunningHeaderContent::authorTitle,
                                                    .pageNumberPosition = PageNumberPosition::footerOuter,
                                                    .frontMatterRomanNumerals = true});
    EXPECT_EQ(print.marginInsidePt, 90);
    EXPECT_EQ(print.marginOutsidePt, 54);
    EXPECT_TRUE(print.mirrorMargins);
    EXPECT_TRUE(print.frontMatterRomanNumerals);
    // Line height was not among the changes and keeps its default.
    EXPECT_EQ(print.lineHeight, 1.5);
}

TEST(FontLibraryTest, TablesAndLookups) {
    // The count is asserted first, so a font added or removed stops the test here. The first entry
    // matters beyond its place, as it is also the fallback for unknown keys.
    ASSERT_EQ(FontLibrary::all.size(), 17u);
    EXPECT_EQ(FontLibrary::all.front().key, "liberationSerif");
    EXPECT_EQ(FontLibrary::all.back().key, "openDyslexic");
    // A family may name the same file for several faces: Cardo's bold italic uses its italic file,
    // and Benne's bold its regular one.
    EXPECT_EQ(FontLibrary::byKey("cardo").boldItalicFile, "Cardo-Italic.ttf");
    EXPECT_EQ(FontLibrary::byKey("benne").boldFile, "Benne-Regular.ttf");
    EXPECT_EQ(FontLibrary::byKey("libreCaslon").familyName, "Libre Caslon Text");
    EXPECT_EQ(FontLibrary::byKey("liberationSerif").cssFallback, "Georgia, \"Times New Roman\", serif");
    EXPECT_EQ(FontLibrary::byKey("liberationMono").docxFontName, "Courier New");
    // Keys are case-sensitive, so "Lora" is unknown and gives liberationSerif, just as an absent
    // key does.
    EXPECT_EQ(FontLibrary::byKey("Lora").key, "liberationSerif");
    EXPECT_EQ(FontLibrary::byKey(std::nullopt).key, "liberationSerif");

    ASSERT_EQ(SceneBreakOrnaments::all.size(), 16u);
    EXPECT_EQ(SceneBreakOrnaments::byKey(std::nullopt).glyph, "* * *");
    EXPECT_EQ(SceneBreakOrnaments::byKey("dinkus").glyph, "\uFF0A\uFF0A\uFF0A");
    EXPECT_EQ(SceneBreakOrnaments::byKey("lozenge").glyph, "\u2B25 \u2B25 \u2B25");
    // Key and label are separate texts and need not resemble each other.
    EXPECT_EQ(SceneBreakOrnaments::byKey("bullseye").label, "Reference mark");
    // Unknown ornament keys resolve to the asterisks entry, which is where the "* * *" for a
    // missing key comes from.
    EXPECT_EQ(SceneBreakOrnaments::byKey("nope").key, "asterisks");
}

// Expected formats start from the defaults and change only the listed fields, so an extra
// difference in a preset fails the comparison.
TEST(FormatPresetsTest, PresetsDifferFromTheDefaultOnlyWhereListed) {
    const auto& all = FormatPresets::all();
    ASSERT_EQ(all.size(), 8u);
    // Position counts as well as content: the theme list shows presets in this order.
    EXPECT_EQ(all[0].key, "classicFiction");
    EXPECT_EQ(all[7].key, "manuscript");
    EXPECT_EQ(FormatPresets::modern().description, "Helvetica-like, uppercase chapter titles \u2014 clean.");

    BookFormatSettings fantasy;
    fantasy.chapterHeadingStyle = ChapterHeadingStyle::smallCaps;
    fantasy.chapterNumberFormat = ChapterNumberFormat::word;
    fantasy.dropCapEnabled = true;
    fantasy.firstLineSmallCapsWords = 3;
    fantasy.sceneBreakStyle = SceneBreakStyle::ornament;
    fantasy.sceneBreakOrnamentKey = "flourishDash";
    EXPECT_EQ(FormatPresets::fantasy().format, fantasy);
    // The text comes from the flourishDash ornament, since the preset uses the ornament style.
    EXPECT_EQ(FormatPresets::fantasy().format.sceneBreakText(), "\u2014 \u00B7 \u2014");

    BookFormatSettings manuscript;
    // Both pointers are set to the same library entry, so headings and body share one font.
    manuscript.bodyFont = manuscript.headingFont = &FontLibrary::liberationMono();
    manuscript.lineHeight = 2.0;
    manuscript.textAlign = FormatTextAlign::left;
    // The style stays at its default, glyph, so this text is what marks a scene break.
    manuscript.sceneBreakGlyph = "#";
    EXPECT_EQ(FormatPresets::manuscript().format, manuscript);

    const BookFormatSettings& thriller = FormatPresets::thriller().format;
    EXPECT_EQ(thriller.bodyFont->key, "liberationSerif");
    EXPECT_EQ(thriller.headingFont->key, "liberationSans");
    EXPECT_EQ(thriller.sceneBreakGlyph, "\u2014");
    EXPECT_EQ(FormatPresets::romance().format.dropCapLines, 2);
    EXPECT_EQ(FormatPresets::romance().format.sceneBreakText(), "\u2022 \u2022 \u2022");
    // Preset keys are case-sensitive too, and an unknown one gives the classic preset.
    EXPECT_EQ(FormatPresets::byKey("Modern").key, "classicFiction");
    EXPECT_EQ(FormatPresets::byKey("nonfiction").format.chapterHeadingAlign, HeadingAlign::left);
}

TEST(FormatPresetsTest, GenreRule) {
    // Case and outer spaces do not matter, and a word may stand anywhere in the genre. The order
    // of the rules shows where two could apply: "nonfiction thriller" is a thriller, and "social
    // science" goes to fantasy. "romantic comedy" does not count as romance and ends at the
    // classic default, as do blank and absent genres.
    const std::pair<std::optional<std::string_view>, std::string_view> rows[] = {
        {std::nullopt, "classicFiction"},
        {"", "classicFiction"},
        {"   ", "classicFiction"},
        {"  epic fantasy  ", "fantasy"},
        {"Science", "fantasy"},
        {"social science", "fantasy"},
        {"historical romance", "romance"},
        {"nonfiction thriller", "thriller"},
        {"Cozy Mystery", "thriller"},
        {"Non-Fiction", "nonfiction"},
        {"fiction", "classicFiction"},
        {"self-help", "nonfiction"},
        {"History", "nonfiction"},
        {"romantic comedy", "classicFiction"},
        {"Horror", "thriller"},
    };
    for (const auto& [genre, key] : rows) {
        // An absent genre has no text to print, so the failure message says "none" for it.
        EXPECT_EQ(FormatPresets::forGenre(genre).key, key) << (genre ? std::string(*genre) : "none");
    }
}

// The list is the eight presets followed by the saved formats, so one saved format makes nine
// choices and comes last.
TEST(ThemeChoicesTest, PresetsFirstThenSavedFormats) {
    EXPECT_EQ(themeChoices({}).size(), 8u);
    EXPECT_EQ(themeChoices({}).front(), (ThemeChoice{"classicFiction", "Classic (serif)", false}));
    EXPECT_EQ(themeChoices({}).back().id, "manuscript");

    BookFormat saved = savedFormat();
    // A line height unlike the classic 1.5 shows whether the saved format or the fallback was
    // resolved.
    saved.lineHeight = 1.75;
    const auto choices = themeChoices({saved});
    ASSERT_EQ(choices.size(), 9u);
    // A saved format is identified by its id as text and labelled with its name; the last field is
    // true for it and false for a preset.
    EXPECT_EQ(choices.back(), (ThemeChoice{saved.id.toString(), "Mine", true}));

    EXPECT_EQ(resolveThemeSpec(saved.id.toString(), {saved}).lineHeight, 1.75);
    // The same id without the format in the list resolves to the classic preset, so callers have
    // to pass the saved formats along.
    EXPECT_EQ(resolveThemeSpec(saved.id.toString(), {}), FormatPresets::classicFiction().format);
    EXPECT_EQ(resolveThemeSpec("manuscript", {saved}), FormatPresets::manuscript().format);
    EXPECT_EQ(resolveThemeSpec("whatever", {saved}), FormatPresets::classicFiction().format);
}

// The book's own format is tried first, then its genre, then the classic preset.
TEST(ThemeChoicesTest, DefaultThemeKey) {
    tessarine_client::Book book;
    book.genre = "Space opera sci-fi";
    const BookFormat saved = savedFormat();
    EXPECT_EQ(defaultThemeKey(book, {saved}), "fantasy");
    book.formatId = saved.id;
    // The genre still says fantasy, but a format id found in the list takes precedence.
    EXPECT_EQ(defaultThemeKey(book, {saved}), saved.id.toString());
    // The id is still set but its format is not in the list, so the genre decides again.
    EXPECT_EQ(defaultThemeKey(book, {}), "fantasy");
    book.genre.reset();
    // With neither a listed format nor a genre, the classic preset remains.
    EXPECT_EQ(defaultThemeKey(book, {}), "classicFiction");
}
