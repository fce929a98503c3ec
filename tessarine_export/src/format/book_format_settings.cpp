/*
 * Translates between a saved BookFormat, which holds its choices as text, and BookFormatSettings,
 * which holds enumerators and font pointers. Reading goes through fromBookFormat, where unknown
 * text falls back to a fixed choice instead of failing; the name functions give the text of an
 * enumerator. The trim sizes come from one table that is indexed by the enumerator and searched by
 * its stored text. copyWith lays a set of changes over an existing value. A new choice has to be
 * added both where text is read and where it is named.
 */
#include "format/book_format_settings.h"

#include "protocol/definitions/book_format.h"

#include <algorithm>
#include <cstdint>

namespace tessarine_export {

namespace {

// The rows follow the order of TrimSize, because trimSizeInfo uses the enumerator as the index.
// Sizes are points, 72 to the inch: 6 by 9 inches is 432 by 648.
constexpr TrimSizeInfo kTrimSizes[] = {
    {"5x8", 360, 576, "5\" \u00D7 8\""}, {"5.5x8.5", 396, 612, "5.5\" \u00D7 8.5\""},
    {"6x9", 432, 648, "6\" \u00D7 9\""}, {"letter", 612, 792, "US Letter"},
    {"a4", 595.28, 841.89, "A4"},
};

// Overwrites the field only when a value was given; an empty optional leaves it as it is.
template <typename T>
void takeGiven(T& field, const std::optional<T>& given) {
    if (given) field = *given;
}

// Chosen for the font fields, since a plain pointer does not match the optional version. Null
// means not given, so a font cannot be set back to null this way.
void takeGiven(const BookFont*& field, const BookFont* given) {
    if (given) field = given;
}

}  // namespace

// The value returned for the remaining case, here and in the functions below, is the one
// fromBookFormat falls back to for unknown text.
std::string_view name(FormatTextAlign v) { return v == FormatTextAlign::left ? "left" : "justify"; }
std::string_view name(ChapterHeadingStyle v) {
    switch (v) {
        case ChapterHeadingStyle::uppercase:
            return "uppercase";
        case ChapterHeadingStyle::smallCaps:
            return "smallCaps";
        default:
            return "plain";
    }
}
std::string_view name(HeadingAlign v) {
    switch (v) {
        case HeadingAlign::left:
            return "left";
        case HeadingAlign::right:
            return "right";
        default:
            return "center";
    }
}
std::string_view name(ChapterNumberFormat v) {
    switch (v) {
        case ChapterNumberFormat::word:
            return "word";
        case ChapterNumberFormat::roman:
            return "roman";
        case ChapterNumberFormat::none:
            return "none";
        default:
            return "numeric";
    }
}
std::string_view name(SceneBreakStyle v) {
    switch (v) {
        case SceneBreakStyle::ornament:
            return "ornament";
        case SceneBreakStyle::custom:
            return "custom";
        default:
            return "glyph";
    }
}
std::string_view name(RunningHeaderContent v) {
    switch (v) {
        case RunningHeaderContent::chapter:
            return "chapter";
        case RunningHeaderContent::none:
            return "none";
        default:
            return "authorTitle";
    }
}
std::string_view name(PageNumberPosition v) {
    return v == PageNumberPosition::footerOuter ? "footerOuter" : "footerCenter";
}
// Not the text a saved format holds: s55x85 is named "s55x85" here but stored as "5.5x8.5". Use
// storedText for that.
std::string_view name(TrimSize v) {
    switch (v) {
        case TrimSize::s5x8:
            return "s5x8";
        case TrimSize::s55x85:
            return "s55x85";
        case TrimSize::s6x9:
            return "s6x9";
        case TrimSize::a4:
            return "a4";
        default:
            return "letter";
    }
}

namespace {
std::string typedName(std::string_view type, std::string_view value) {
    std::string out(type);
    out += '.';
    out += value;
    return out;
}
}  // namespace

// The header gives the general template no body, so each enumeration needs a specialization of its
// own here; one without it would compile at the call and fail to link.
template <>
std::string toString(FormatTextAlign v) {
    return typedName("FormatTextAlign", name(v));
}
template <>
std::string toString(ChapterHeadingStyle v) {
    return typedName("ChapterHeadingStyle", name(v));
}
template <>
std::string toString(HeadingAlign v) {
    return typedName("HeadingAlign", name(v));
}
template <>
std::string toString(ChapterNumberFormat v) {
    return typedName("ChapterNumberFormat", name(v));
}
template <>
std::string toString(SceneBreakStyle v) {
    return typedName("SceneBreakStyle", name(v));
}
template <>
std::string toString(RunningHeaderContent v) {
    return typedName("RunningHeaderContent", name(v));
}
template <>
std::string toString(PageNumberPosition v) {
    return typedName("PageNumberPosition", name(v));
}
template <>
std::string toString(TrimSize v) {
    return typedName("TrimSize", name(v));
}

// The value must be one of the enumerators, as the index is not checked. The reference points into
// the constant table and stays valid for the whole run.
const TrimSizeInfo& trimSizeInfo(TrimSize size) { return kTrimSizes[static_cast<int>(size)]; }

PageFormat pageFormat(TrimSize size) {
    const TrimSizeInfo& info = trimSizeInfo(size);
    // Filled by position: width, height, then the left, top, right and bottom margins.
    return PageFormat{info.widthPt, info.heightPt, 0, 0, 0, 0};
}

BookFormatSettings BookFormatSettings::copyWith(const Changes& c) const {
    // Works on a copy, so the receiver stays unchanged. A new setting needs a line below as well
    // as a field in Changes, otherwise its change is silently dropped. Values are taken as given:
    // the limit of 2 to 4 on drop cap lines is applied in fromBookFormat, not here.
    BookFormatSettings s = *this;
    takeGiven(s.bodyFont, c.bodyFont);
    takeGiven(s.headingFont, c.headingFont);
    takeGiven(s.baseFontSizePt, c.baseFontSizePt);
    takeGiven(s.lineHeight, c.lineHeight);
    takeGiven(s.textAlign, c.textAlign);
    takeGiven(s.firstLineIndent, c.firstLineIndent);
    takeGiven(s.blockParagraphs, c.blockParagraphs);
    takeGiven(s.chapterHeadingStyle, c.chapterHeadingStyle);
    takeGiven(s.chapterHeadingAlign, c.chapterHeadingAlign);
    takeGiven(s.chapterNumberFormat, c.chapterNumberFormat);
    takeGiven(s.chapterStartsRecto, c.chapterStartsRecto);
    takeGiven(s.dropCapEnabled, c.dropCapEnabled);
    takeGiven(s.dropCapLines, c.dropCapLines);
    takeGiven(s.dropCapFont, c.dropCapFont);
    takeGiven(s.firstLineSmallCapsWords, c.firstLineSmallCapsWords);
    takeGiven(s.sceneBreakStyle, c.sceneBreakStyle);
    takeGiven(s.sceneBreakGlyph, c.sceneBreakGlyph);
    // This field, the custom image path and the background path are optional in the settings too,
    // so takeGiven cannot deduce its type and they are assigned directly. An empty optional keeps
    // the old value, so copyWith cannot clear them.
    if (c.sceneBreakOrnamentKey) s.sceneBreakOrnamentKey = c.sceneBreakOrnamentKey;
    if (c.sceneBreakCustomImagePath) s.sceneBreakCustomImagePath = c.sceneBreakCustomImagePath;
    takeGiven(s.trimSize, c.trimSize);
    takeGiven(s.marginTopPt, c.marginTopPt);
    takeGiven(s.marginBottomPt, c.marginBottomPt);
    takeGiven(s.marginInsidePt, c.marginInsidePt);
    takeGiven(s.marginOutsidePt, c.marginOutsidePt);
    takeGiven(s.mirrorMargins, c.mirrorMargins);
    takeGiven(s.runningHeaderEnabled, c.runningHeaderEnabled);
    takeGiven(s.runningHeaderContent, c.runningHeaderContent);
    takeGiven(s.pageNumbersEnabled, c.pageNumbersEnabled);
    takeGiven(s.pageNumberPosition, c.pageNumberPosition);
    takeGiven(s.frontMatterRomanNumerals, c.frontMatterRomanNumerals);
    if (c.backgroundImagePath) s.backgroundImagePath = c.backgroundImagePath;
    return s;
}

// The comparison is exact and case-sensitive; any other text, the empty one included, gives the
// centred footer.
PageNumberPosition BookFormatSettings::_pageNumPos(std::string_view text) {
    return text == "footerOuter" ? PageNumberPosition::footerOuter : PageNumberPosition::footerCenter;
}

FormatTextAlign BookFormatSettings::_align(std::string_view text) {
    return text == "left" ? FormatTextAlign::left : FormatTextAlign::justify;
}

BookFormatSettings BookFormatSettings::fromBookFormat(const tessarine_client::BookFormat& f) {
    BookFormatSettings s;
    // Only the address is kept, so the font must outlive the settings and all their copies.
    s.bodyFont = &FontLibrary::byKey(f.bodyFontKey);
    s.headingFont = &FontLibrary::byKey(f.headingFontKey);
    s.baseFontSizePt = f.baseFontSizePt;
    s.lineHeight = f.lineHeight;
    s.textAlign = _align(f.textAlign);
    s.firstLineIndent = f.firstLineIndent;
    s.blockParagraphs = f.blockParagraphs;
    const std::string& hs = f.chapterHeadingStyle;
    // An unknown style reads as plain. The alignment, number format, scene break and header
    // content below follow the same pattern, with the last branch as the fallback.
    s.chapterHeadingStyle = hs == "uppercase"   ? ChapterHeadingStyle::uppercase
                            : hs == "smallCaps" ? ChapterHeadingStyle::smallCaps
                                                : ChapterHeadingStyle::plain;
    const std::string& ha = f.chapterHeadingAlign;
    s.chapterHeadingAlign = ha == "left"    ? HeadingAlign::left
                            : ha == "right" ? HeadingAlign::right
                                            : HeadingAlign::center;
    const std::string& nf = f.chapterNumberFormat;
    s.chapterNumberFormat = nf == "word"    ? ChapterNumberFormat::word
                            : nf == "roman" ? ChapterNumberFormat::roman
                            : nf == "none"  ? ChapterNumberFormat::none
                                            : ChapterNumberFormat::numeric;
    s.chapterStartsRecto = f.chapterStartsRecto;
    s.dropCapEnabled = f.dropCapEnabled;
    // Clamped while still 64 bits wide, then narrowed: 1 becomes 2 and 9 becomes 4. Narrowing
    // first could wrap a huge number into the valid range.
    s.dropCapLines = static_cast<int>(std::clamp<std::int64_t>(f.dropCapLines, 2, 4));
    // Null stands for no separate drop cap font.
    s.dropCapFont = f.dropCapFontKey ? &FontLibrary::byKey(*f.dropCapFontKey) : nullptr;
    // Saved formats can hold any integer; an int keeps the value for every sane count.
    s.firstLineSmallCapsWords =
        static_cast<int>(std::clamp<std::int64_t>(f.firstLineSmallCapsWords, INT32_MIN, INT32_MAX));
    const std::string& bs = f.sceneBreakStyle;
    s.sceneBreakStyle = bs == "ornament" ? SceneBreakStyle::ornament
                        : bs == "custom" ? SceneBreakStyle::custom
                                         : SceneBreakStyle::glyph;
    // A missing and an empty glyph both become the three asterisks, so a scene break does not end
    // up without text.
    s.sceneBreakGlyph = (f.sceneBreakGlyph && !f.sceneBreakGlyph->empty()) ? *f.sceneBreakGlyph : "* * *";
    s.sceneBreakOrnamentKey = f.sceneBreakOrnamentKey;
    s.sceneBreakCustomImagePath = f.sceneBreakCustomImagePath;
    // Set before the search so that text matching no table row leaves letter: "6x9" finds s6x9,
    // while "A4" in capitals stays letter.
    s.trimSize = TrimSize::letter;
    for (TrimSize size : kAllTrimSizes) {
        if (storedText(size) == f.trimSize) s.trimSize = size;
    }
    // The margins are copied without limits or a check against the trim size.
    s.marginTopPt = f.marginTopPt;
    s.marginBottomPt = f.marginBottomPt;
    s.marginInsidePt = f.marginInsidePt;
    s.marginOutsidePt = f.marginOutsidePt;
    s.mirrorMargins = f.mirrorMargins;
    s.runningHeaderEnabled = f.runningHeaderEnabled;
    const std::string& rh = f.runningHeaderContent;
    s.runningHeaderContent = rh == "chapter" ? RunningHeaderContent::chapter
                             : rh == "none"  ? RunningHeaderContent::none
                                             : RunningHeaderContent::authorTitle;
    s.pageNumbersEnabled = f.pageNumbersEnabled;
    s.pageNumberPosition = _pageNumPos(f.pageNumberPosition);
    s.frontMatterRomanNumerals = f.frontMatterRomanNumerals;
    s.backgroundImagePath = f.backgroundImagePath;
    return s;
}

std::string BookFormatSettings::sceneBreakText() const {
    if (sceneBreakStyle == SceneBreakStyle::ornament) {
        // An ornament without a key shows the asterisks and not sceneBreakGlyph, which may hold a
        // glyph chosen for another style.
        if (!sceneBreakOrnamentKey) return "* * *";
        return std::string(SceneBreakOrnaments::byKey(*sceneBreakOrnamentKey).glyph);
    }
    // Reached by the glyph style and also by the custom style, whose text is needed where its
    // image is not drawn.
    return sceneBreakGlyph;
}

const BookFormatSettings& defaultBookFormatSettings() {
    // Built on the first call, and by one thread only, so the font lookups in the member
    // initialisers do not run during program start-up.
    static const BookFormatSettings defaults;
    return defaults;
}

}  // namespace tessarine_export
