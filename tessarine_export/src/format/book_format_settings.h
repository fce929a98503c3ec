/*
 * Defines the typesetting choices as enumerations, point sizes and font pointers, with the member
 * initialisers of BookFormatSettings serving as the default format. A value comes from those
 * defaults, from a saved format through fromBookFormat, or from another value through copyWith.
 * Trim sizes are kept as enumerators, and the small helpers around trimSizeInfo look up their
 * measurements and texts. Fonts are pointed to and not owned, so copies of the settings share
 * them.
 */
#pragma once

// How a prose book is typeset: one immutable value that every book generator reads.

#include "format/font_library.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessarine_client {
// A declaration is enough because the format is only taken by reference here; code that calls
// fromBookFormat with one needs the full definition.
struct BookFormat;
}

namespace tessarine_export {

enum class FormatTextAlign { justify, left };
enum class ChapterHeadingStyle { plain, uppercase, smallCaps };
enum class HeadingAlign { left, center, right };
enum class ChapterNumberFormat { numeric, word, roman, none };
enum class SceneBreakStyle { glyph, ornament, custom };
enum class RunningHeaderContent { authorTitle, chapter, none };
enum class PageNumberPosition { footerCenter, footerOuter };
// The order is also the row order of the trim size table in the source file. A new size goes in at
// the same place in both, and into kAllTrimSizes.
enum class TrimSize { s5x8, s55x85, s6x9, letter, a4 };

// The value's name as a saved format stores it ("justify", "smallCaps", "footerOuter" …).
std::string_view name(FormatTextAlign v);
std::string_view name(ChapterHeadingStyle v);
std::string_view name(HeadingAlign v);
std::string_view name(ChapterNumberFormat v);
std::string_view name(SceneBreakStyle v);
std::string_view name(RunningHeaderContent v);
std::string_view name(PageNumberPosition v);
// For the text of a saved format use storedText, which gives "6x9" where this gives "s6x9".
std::string_view name(TrimSize v);  // the enumeration name: "s6x9", "a4"

// Diagnostic text: type name, a point and the value's name ("TrimSize.a4").
template <typename E>
std::string toString(E v);

// The page format handed to a PDF writer: the size in points, no margins of its own.
struct PageFormat {
    // pageFormat fills these by position, so reordering them would mix up sizes and margins
    // without an error.
    double widthPt = 0;
    double heightPt = 0;
    double marginLeftPt = 0;
    double marginTopPt = 0;
    double marginRightPt = 0;
    double marginBottomPt = 0;
};

// The views refer to string literals, so they can be kept without copying.
struct TrimSizeInfo {
    std::string_view stored;  // what BookFormat.trimSize holds
    double widthPt;
    double heightPt;
    std::string_view label;
};

const TrimSizeInfo& trimSizeInfo(TrimSize size);
inline double widthPt(TrimSize size) { return trimSizeInfo(size).widthPt; }
inline double heightPt(TrimSize size) { return trimSizeInfo(size).heightPt; }
inline std::string_view label(TrimSize size) { return trimSizeInfo(size).label; }
inline std::string_view storedText(TrimSize size) { return trimSizeInfo(size).stored; }
PageFormat pageFormat(TrimSize size);
// fromBookFormat tries just the sizes listed here; one left out would be read from a saved format
// as letter.
inline constexpr TrimSize kAllTrimSizes[] = {TrimSize::s5x8, TrimSize::s55x85, TrimSize::s6x9, TrimSize::letter,
                                             TrimSize::a4};

// Plain data without checks of its own: any code may set any field, and the limits on saved values
// are applied while reading them in fromBookFormat.
struct BookFormatSettings {
    // Never null by default, and copyWith cannot make it null. The same holds for the heading
    // font, but not for dropCapFont, where null has a meaning.
    const BookFont* bodyFont = &FontLibrary::liberationSerif();
    const BookFont* headingFont = &FontLibrary::liberationSerif();
    double baseFontSizePt = 12.0;
    double lineHeight = 1.5;
    FormatTextAlign textAlign = FormatTextAlign::justify;
    bool firstLineIndent = true;
    bool blockParagraphs = false;
    ChapterHeadingStyle chapterHeadingStyle = ChapterHeadingStyle::plain;
    HeadingAlign chapterHeadingAlign = HeadingAlign::center;
    ChapterNumberFormat chapterNumberFormat = ChapterNumberFormat::numeric;
    bool chapterStartsRecto = false;
    bool dropCapEnabled = false;
    // Between 2 and 4 when read from a saved format.
    int dropCapLines = 3;
    const BookFont* dropCapFont = nullptr;  // none: the heading font
    int firstLineSmallCapsWords = 0;
    SceneBreakStyle sceneBreakStyle = SceneBreakStyle::glyph;
    // Also the text of the custom style, for places where the image is not drawn; the ornament
    // style does not use it.
    std::string sceneBreakGlyph = "* * *";
    // Read by sceneBreakText for the ornament style only; without a key that style prints three
    // asterisks.
    std::optional<std::string> sceneBreakOrnamentKey;
    std::optional<std::string> sceneBreakCustomImagePath;
    TrimSize trimSize = TrimSize::letter;
    // Points, as are the other margins: 72 is one inch.
    double marginTopPt = 72.0;
    double marginBottomPt = 72.0;
    double marginInsidePt = 72.0;
    double marginOutsidePt = 72.0;
    bool mirrorMargins = false;
    bool runningHeaderEnabled = false;
    RunningHeaderContent runningHeaderContent = RunningHeaderContent::authorTitle;
    bool pageNumbersEnabled = true;
    PageNumberPosition pageNumberPosition = PageNumberPosition::footerCenter;
    bool frontMatterRomanNumerals = false;
    std::optional<std::string> backgroundImagePath;

    // The arguments of copyWith: a field left out (or a null font) keeps the receiver's value.
    struct Changes {
        const BookFont* bodyFont = nullptr;
        const BookFont* headingFont = nullptr;
        std::optional<double> baseFontSizePt;
        std::optional<double> lineHeight;
        std::optional<FormatTextAlign> textAlign;
        std::optional<bool> firstLineIndent;
        std::optional<bool> blockParagraphs;
        std::optional<ChapterHeadingStyle> chapterHeadingStyle;
        std::optional<HeadingAlign> chapterHeadingAlign;
        std::optional<ChapterNumberFormat> chapterNumberFormat;
        std::optional<bool> chapterStartsRecto;
        std::optional<bool> dropCapEnabled;
        std::optional<int> dropCapLines;
        // Null keeps the current font, so a separate drop cap font can be replaced here but not
        // removed.
        const BookFont* dropCapFont = nullptr;
        std::optional<int> firstLineSmallCapsWords;
        std::optional<SceneBreakStyle> sceneBreakStyle;
        std::optional<std::string> sceneBreakGlyph;
        // Leaving this empty keeps the current key; there is no way to clear it through Changes.
        // The two image paths behave the same.
        std::optional<std::string> sceneBreakOrnamentKey;
        std::optional<std::string> sceneBreakCustomImagePath;
        std::optional<TrimSize> trimSize;
        std::optional<double> marginTopPt;
        std::optional<double> marginBottomPt;
        std::optional<double> marginInsidePt;
        std::optional<double> marginOutsidePt;
        std::optional<bool> mirrorMargins;
        std::optional<bool> runningHeaderEnabled;
        std::optional<RunningHeaderContent> runningHeaderContent;
        std::optional<bool> pageNumbersEnabled;
        std::optional<PageNumberPosition> pageNumberPosition;
        std::optional<bool> frontMatterRomanNumerals;
        std::optional<std::string> backgroundImagePath;
    };

    BookFormatSettings copyWith() const { return *this; }
    BookFormatSettings copyWith(const Changes& changes) const;

    // Does not reject unknown choice names or trim sizes: each has a fallback. Numbers are copied
    // as they are, apart from the two counts, which are clamped.
    static BookFormatSettings fromBookFormat(const tessarine_client::BookFormat& format);

    // The text drawn as a scene break wherever no custom image is drawn.
    std::string sceneBreakText() const;

    // Compares member by member: fonts by address, not by content, and sizes exactly, so 12.0 and
    // 12.0001 differ. A new field is included automatically.
    friend bool operator==(const BookFormatSettings&, const BookFormatSettings&) = default;

    // These two map one saved text each and fall back to footerCenter and justify.
    static PageNumberPosition _pageNumPos(std::string_view text);
    static FormatTextAlign _align(std::string_view text);
};

// The default book format (also the "Classic (serif)" preset).
const BookFormatSettings& defaultBookFormatSettings();

}  // namespace tessarine_export
