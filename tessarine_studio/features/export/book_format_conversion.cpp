/*
 * Copies a layout's settings field by field into a new BookFormat record for the given author.
 * Fonts are stored by their key, named choices as the text that name() gives, and the trim size
 * through storedText(); measurements, flags and optional values are assigned as they are. Nothing
 * is saved here: the function only returns the record.
 */
#include "features/export/book_format_conversion.h"

#include "protocol/date_time.h"

namespace tessarine_studio {

using tessarine_export::name;

namespace {

// A std::string cannot be assigned implicitly from a function returning a string_view, so the copy
// is spelled out here once.
std::string text(std::string_view v) { return std::string(v); }

}  // namespace

// The parameter is formatName, not name as in the header: a parameter called name would hide
// tessarine_export::name, which the body calls.
tessarine_client::BookFormat bookFormatFromSpec(const tessarine_export::BookFormatSettings& format,
                                                const tessarine_client::UuidValue& authorId,
                                                const std::string& formatName,
                                                const std::optional<std::string>& genrePreset) {
    // The clock is read once, so createdAt and updatedAt are exactly equal on a new record.
    const auto now = tessarine_client::DateTime::now().toUtc();
    tessarine_client::BookFormat f;
    f.authorId = authorId;
    f.name = formatName;
    f.isPublic = false;
    f.genrePreset = genrePreset;
    // The body and heading fonts are dereferenced without a check, so both must be set.
    f.bodyFontKey = text(format.bodyFont->key);
    f.headingFontKey = text(format.headingFont->key);
    f.baseFontSizePt = format.baseFontSizePt;
    f.lineHeight = format.lineHeight;
    f.textAlign = text(name(format.textAlign));
    f.firstLineIndent = format.firstLineIndent;
    f.blockParagraphs = format.blockParagraphs;
    f.chapterHeadingStyle = text(name(format.chapterHeadingStyle));
    f.chapterHeadingAlign = text(name(format.chapterHeadingAlign));
    f.chapterNumberFormat = text(name(format.chapterNumberFormat));
    f.chapterStartsRecto = format.chapterStartsRecto;
    f.dropCapEnabled = format.dropCapEnabled;
    f.dropCapLines = format.dropCapLines;
    // The drop cap font may be null; the key then keeps the value a new record starts with.
    if (format.dropCapFont) f.dropCapFontKey = text(format.dropCapFont->key);
    f.firstLineSmallCapsWords = format.firstLineSmallCapsWords;
    f.sceneBreakStyle = text(name(format.sceneBreakStyle));
    f.sceneBreakGlyph = format.sceneBreakGlyph;
    f.sceneBreakOrnamentKey = format.sceneBreakOrnamentKey;
    f.sceneBreakCustomImagePath = format.sceneBreakCustomImagePath;
    f.trimSize = text(tessarine_export::storedText(format.trimSize));
    f.marginTopPt = format.marginTopPt;
    f.marginBottomPt = format.marginBottomPt;
    f.marginInsidePt = format.marginInsidePt;
    f.marginOutsidePt = format.marginOutsidePt;
    f.mirrorMargins = format.mirrorMargins;
    f.runningHeaderEnabled = format.runningHeaderEnabled;
    f.runningHeaderContent = text(name(format.runningHeaderContent));
    f.pageNumbersEnabled = format.pageNumbersEnabled;
    f.pageNumberPosition = text(name(format.pageNumberPosition));
    f.frontMatterRomanNumerals = format.frontMatterRomanNumerals;
    f.backgroundImagePath = format.backgroundImagePath;
    f.usageCount = 0;
    f.createdAt = now;
    f.updatedAt = now;
    return f;
}

}  // namespace tessarine_studio
