/*
 * Builds a style sheet by appending rules to one string. formatCss writes the body, heading,
 * paragraph and scene-break rules from the settings, lets _dropCapCss add its rules when drop caps
 * are on, and ends with fixed rules for run-ins, notes, cover and front titles. It dereferences
 * headingFont and bodyFont without a check, so both must be set.
 */
#include "format/format_css.h"

#include <charconv>
#include <cstdio>

namespace tessarine_export {

namespace {

// The reader tries the names from left to right: liberationSans gives "Liberation Sans",
// Helvetica, Arial, sans-serif.
std::string family(const BookFont& font) {
    std::string s = "\"";
    s += font.familyName;
    s += "\", ";
    s += font.cssFallback;
    return s;
}

}  // namespace

std::string cssNumber(double value) {
    char buf[64];
    // to_chars ignores the locale, so the decimal sign is a point even where the system uses a
    // comma, which CSS would not accept. The shortest form of a double fits well within the
    // buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, r.ptr);
    // The letters stand for an exponent, "inf" and "nan", which must not get a suffix: 12 becomes
    // "12.0", while 11.25 and 1e+30 stay as they are.
    if (s.find_first_of(".eni") == std::string::npos) s += ".0";
    return s;
}

std::string _dropCapCss(const BookFormatSettings& f) {
    // Without a font of its own the drop cap takes the heading font, so headingFont must be set in
    // that case.
    const BookFont& font = f.dropCapFont ? *f.dropCapFont : *f.headingFont;
    const std::string n = std::to_string(f.dropCapLines);
    char size[64];
    // Size of the floated fallback letter in em: 3 lines at a line height of 1.5 give 4.50.
    std::snprintf(size, sizeof size, "%.2f", f.dropCapLines * f.lineHeight);
    std::string s;
    s += "p.first-para:first-letter {\n";
    s += "  font-family: " + family(font) + ";\n";
    s += "  font-weight: bold;\n";
    s += "  -webkit-initial-letter: " + n + ";\n";
    s += "  initial-letter: " + n + ";\n";
    s += "  padding-right: 0.06em;\n";
    s += "}\n";
    // Only readers that know neither property use this block. Without the condition, a reader that
    // supports initial-letter would enlarge the letter by both methods.
    s += "@supports not ((initial-letter: 1) or (-webkit-initial-letter: 1)) {\n";
    s += "  p.first-para:first-letter {\n";
    s += "    float: left;\n";
    s += std::string("    font-size: ") + size + "em;\n";
    s += "    line-height: 0.7;\n";
    s += "    margin: 0.02em 0.08em 0 0;\n";
    s += "  }\n";
    s += "}\n";
    return s;
}

std::string formatCss(const BookFormatSettings& f) {
    const std::string heading = family(*f.headingFont);
    std::string s;
    s.reserve(2048);
    s += "body {\n";
    s += "  font-family: " + family(*f.bodyFont) + ";\n";
    s += "  font-size: " + cssNumber(f.baseFontSizePt) + "pt;\n";
    s += "  line-height: " + cssNumber(f.lineHeight) + ";\n";
    s += std::string("  text-align: ") + (f.textAlign == FormatTextAlign::left ? "left" : "justify") + ";\n";
    s += "  margin: 1.5em 2em;\n";
    s += "  color: #1a1a1a;\n";
    s += "}\n";
    s += "h1 { font-family: " + heading + ";\n";
    s += "     font-size: 1.8em; text-align: center; margin: 1.5em 0 1em; }\n";
    s += "h2 { font-family: " + heading + ";\n";
    s += "     font-size: 1.4em; margin: 1.2em 0 0.8em; }\n";
    s += "h3 { font-size: 1.15em; margin: 1em 0 0.6em; }\n";
    // Block paragraphs are set apart by a gap instead of an indent, so firstLineIndent has no
    // effect in this branch.
    if (f.blockParagraphs) {
        s += "p { margin: 0 0 0.8em; text-indent: 0; }\n";
    } else {
        s += std::string("p { margin: 0; text-indent: ") + (f.firstLineIndent ? "1.5em" : "0") + "; }\n";
        // These selectors are more specific than plain p, so an opening paragraph stays flush even
        // when the others are indented.
        s += "  p:first-of-type, h1 + p, .chapter-title + p { text-indent: 0; }\n";
    }
    s += ".chapter-title {\n";
    s += "  font-family: " + heading + ";\n";
    s += "  font-size: 1.6em;\n";
    s += "  font-weight: bold;\n";
    // The text from name() goes into the rule unchanged, so it must be a valid text-align value.
    s += std::string("  text-align: ") + std::string(name(f.chapterHeadingAlign)) + ";\n";
    // Written for every heading style; one that is neither uppercase nor small caps leaves a blank
    // line here, which CSS ignores.
    s += "  ";
    if (f.chapterHeadingStyle == ChapterHeadingStyle::uppercase) s += "text-transform: uppercase;";
    if (f.chapterHeadingStyle == ChapterHeadingStyle::smallCaps) s += "font-variant: small-caps;";
    s += "\n";
    s += std::string("  letter-spacing: ") +
         (f.chapterHeadingStyle == ChapterHeadingStyle::uppercase ? "0.08em" : "0") + ";\n";
    s += "  margin: 0 0 2em;\n";
    s += "}\n";
    s += "p.scene-break {\n  text-align: center;\n  margin: 1.5em 0;\n  color: #888;\n  text-indent: 0;\n}\n";
    s += "p.scene-break img { height: 1.2em; width: auto; vertical-align: middle; }\n";
    if (f.dropCapEnabled) s += _dropCapCss(f);
    s += "\n";
    s += ".run-in { font-variant: small-caps; letter-spacing: 0.02em; }\n";
    s += "sup.fn { font-size: 0.7em; line-height: 0; }\n";
    s += "sup.fn a { text-decoration: none; }\n";
    s += ".footnotes { margin-top: 2em; font-size: 0.85em; color: #444; }\n";
    s += ".footnotes hr { border: none; border-top: 1px solid #bbb; width: 30%;\n";
    s += "  margin: 0 0 0.6em; }\n";
    s += ".fn-item { margin: 0 0 0.3em; text-indent: 0; }\n";
    s += ".cover-page { margin: 0; padding: 0; }\n";
    s += ".cover-page img { width: 100%; height: auto; display: block; }\n";
    s += ".front-title { font-size: 1.3em; text-align: center; margin-bottom: 1.5em; }\n";
    return s;
}

}  // namespace tessarine_export
