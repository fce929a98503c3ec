#include "features/export/book_format_conversion.h"

#include "protocol/date_time.h"

namespace tessarine_studio {

using tessarine_export::name;

namespace {

std::string text(std::string_view v) { return std::string(v); }

}  // namespace

tessarine_client::BookFormat bookFormatFromSpec(const tessarine_export::FormatSpec& spec,
                                                const tessarine_client::UuidValue& authorId, const std::string& formatName,
                                                const std::optional<std::string>& genrePreset) {
    const auto now = tessarine_client::DateTime::now().toUtc();
    tessarine_client::BookFormat f;
    f.authorId = authorId;
    f.name = formatName;
    f.isPublic = false;
    f.genrePreset = genrePreset;
    f.bodyFontKey = text(spec.bodyFont->key);
    f.headingFontKey = text(spec.headingFont->key);
    f.baseFontSizePt = spec.baseFontSizePt;
    f.lineHeight = spec.lineHeight;
    f.textAlign = text(name(spec.textAlign));
    f.firstLineIndent = spec.firstLineIndent;
    f.blockParagraphs = spec.blockParagraphs;
    f.chapterHeadingStyle = text(name(spec.chapterHeadingStyle));
    f.chapterHeadingAlign = text(name(spec.chapterHeadingAlign));
    f.chapterNumberFormat = text(name(spec.chapterNumberFormat));
    f.chapterStartsRecto = spec.chapterStartsRecto;
    f.dropCapEnabled = spec.dropCapEnabled;
    f.dropCapLines = spec.dropCapLines;
    if (spec.dropCapFont) f.dropCapFontKey = text(spec.dropCapFont->key);
    f.firstLineSmallCapsWords = spec.firstLineSmallCapsWords;
    f.sceneBreakStyle = text(name(spec.sceneBreakStyle));
    f.sceneBreakGlyph = spec.sceneBreakGlyph;
    f.sceneBreakOrnamentKey = spec.sceneBreakOrnamentKey;
    f.sceneBreakCustomImagePath = spec.sceneBreakCustomImagePath;
    f.trimSize = text(tessarine_export::storedText(spec.trimSize));
    f.marginTopPt = spec.marginTopPt;
    f.marginBottomPt = spec.marginBottomPt;
    f.marginInsidePt = spec.marginInsidePt;
    f.marginOutsidePt = spec.marginOutsidePt;
    f.mirrorMargins = spec.mirrorMargins;
    f.runningHeaderEnabled = spec.runningHeaderEnabled;
    f.runningHeaderContent = text(name(spec.runningHeaderContent));
    f.pageNumbersEnabled = spec.pageNumbersEnabled;
    f.pageNumberPosition = text(name(spec.pageNumberPosition));
    f.frontMatterRomanNumerals = spec.frontMatterRomanNumerals;
    f.backgroundImagePath = spec.backgroundImagePath;
    f.usageCount = 0;
    f.createdAt = now;
    f.updatedAt = now;
    return f;
}

}  // namespace tessarine_studio
