/*
 * Reads, checks and writes the first version of the cover settings and computes where the panels
 * of the wrap lie. fromJson() refuses deep nesting, picks out the members with lenient or strict
 * readers, and ends in validated(), which throws on values that cannot be used.
 * PrintCoverGeometry::calculate() validates the cover again, then derives the spine from page
 * count and caliper and places back, spine and front side by side. The error classes and the
 * helpers that shorten values for messages are defined here as well. All lengths are in points.
 */
#include "cover/print_cover_geometry.h"

#include "cover/cover_errors.h"

#include <cmath>
#include <cstdio>
#include <regex>
#include <utility>
#include <vector>

namespace tessarine_export::cover {

namespace {

// Empty parts are left out with their punctuation. Name "version", no message and value "2" give
// "Invalid argument (version): 2".
std::string joinError(const std::string& name, const std::string& message, const std::string& value) {
    std::string text = "Invalid argument";
    if (!name.empty()) text += " (" + name + ")";
    if (!message.empty()) text += ": " + message;
    if (!value.empty()) text += ": " + value;
    return text;
}

// Lenient readers of the first cover version: a wrong kind of value counts as missing.
double number(const Json& v, double fallback) { return v.is_number() ? v.get<double>() : fallback; }
// Keeps "missing" apart from every number, so validated() can tell that a custom paper has no
// caliper.
std::optional<double> optionalNumber(const Json& v) {
    return v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt;
}
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// Only a value of the wrong kind gets the fallback. A string that is no colour is kept, so "red"
// becomes "RED" and is refused later by validated().
std::string color(const Json& v, const std::string& fallback) {
    return upper(v.is_string() ? v.get<std::string>() : fallback);
}
// Strips only these six ASCII characters, so a no-break space at an end stays.
std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(begin, end - begin + 1);
}
// Other kinds are turned into their JSON text instead of being dropped: 42 becomes "42". Blank
// text counts as absent. The replace handler keeps dump() from throwing on invalid UTF-8.
std::optional<std::string> optionalText(const Json& v) {
    if (v.is_null()) return std::nullopt;
    const std::string t =
        trimmed(v.is_string() ? v.get<std::string>() : v.dump(-1, ' ', false, Json::error_handler_t::replace));
    return t.empty() ? std::nullopt : std::optional<std::string>(t);
}
// A missing key, a JSON null and a parent that is no object all give the same null. The result
// refers into the object passed in, so that object must outlive it; the shared null is static for
// the same reason.
const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}
// A value of the wrong kind where a text, object or boolean is required.
[[noreturn]] void typeError(const char* key, const char* expected) {
    // A plain std::invalid_argument, so a handler for CoverArgumentError does not catch it, while
    // one for std::invalid_argument catches both.
    throw std::invalid_argument(std::string("type error: \"") + key + "\" is not " + expected);
}
// Stricter than optionalText(): a number is an error, and the text is returned untrimmed.
std::optional<std::string> optionalString(const Json& object, const char* key) {
    const Json& v = member(object, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) typeError(key, "a string");
    return v.get<std::string>();
}

}  // namespace

// The base class is initialised before the members, so joinError() reads the three texts before
// they are moved from.
CoverArgumentError::CoverArgumentError(std::string name, std::string message, std::string value)
    : std::invalid_argument(joinError(name, message, value)),
      name_(std::move(name)),
      message_(std::move(message)),
      value_(std::move(value)) {}

// what() carries the "Bad state: " prefix, while message_ keeps the bare text.
CoverStateError::CoverStateError(const std::string& message)
    : std::logic_error("Bad state: " + message), message_(message) {}

std::string numberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Whole numbers keep one decimal, so 9 gives "9.0". The limit also keeps the text well inside
    // the buffer; 1e15 itself goes to the loop below and gives "1e+15".
    if (value == std::floor(value) && std::abs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", value);
        return buf;
    }
    // Finds the shortest text that reads back as the same double: 1.5 gives "2" with one digit,
    // which does not match, then "1.5" with two. Seventeen significant digits are enough to tell
    // all finite doubles apart.
    for (int precision = 1; precision <= 17; ++precision) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) return buf;
    }
    return std::to_string(value);
}

void refuseDeepJson(const Json& value) {
    // An explicit stack instead of recursion, so a deeply nested value cannot exhaust the call
    // stack during the check itself. The root is level 1, and only arrays and objects add a level:
    // [[1]] has two.
    std::vector<std::pair<const Json*, int>> stack{{&value, 1}};
    while (!stack.empty()) {
        // Copied out, because pop_back() destroys the entry.
        const auto [v, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxCoverJsonDepth)
            throw CoverArgumentError("printCoverJson", "Nesting is deeper than 64 levels.", "");
        for (const Json& child : *v)
            if (child.is_structured()) stack.emplace_back(&child, depth + 1);
    }
}

std::string shownText(const std::string& text) {
    constexpr std::size_t kMaxCharacters = 200;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Counts UTF-8 lead bytes, so a character is never cut in two.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // True at the first byte of character 201, so a text of exactly 200 characters comes back
        // whole and a longer one is cut there.
        if (characters++ == kMaxCharacters) return text.substr(0, i) + "…";
    }
    return text;
}

std::string shownValue(const Json& value) {
    if (value.is_null()) return "null";
    // Shortened before the quotes are added, so the closing quote is present even on a cut text.
    if (value.is_string()) return "\"" + shownText(value.get_ref<const std::string&>()) + "\"";
    return shownText(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// toJson() stores these names and paperPresetFromName() matches them exactly, letter case
// included, so changing one makes saved covers that use it unreadable.
std::string paperPresetName(PrintCoverPaperPreset preset) {
    switch (preset) {
        case PrintCoverPaperPreset::kdpWhite:
            return "kdpWhite";
        case PrintCoverPaperPreset::kdpCream:
            return "kdpCream";
        case PrintCoverPaperPreset::kdpStandardColor:
            return "kdpStandardColor";
        case PrintCoverPaperPreset::kdpPremiumColor:
            return "kdpPremiumColor";
        case PrintCoverPaperPreset::custom:
            return "custom";
    }
    return "kdpWhite";
}

std::optional<PrintCoverPaperPreset> paperPresetFromName(const std::string& name) {
    // A preset added to the enum must be added to this list too, or its saved name is refused when
    // read back.
    for (auto p :
         {PrintCoverPaperPreset::kdpWhite, PrintCoverPaperPreset::kdpCream, PrintCoverPaperPreset::kdpStandardColor,
          PrintCoverPaperPreset::kdpPremiumColor, PrintCoverPaperPreset::custom})
        if (paperPresetName(p) == name) return p;
    return std::nullopt;
}

// Thickness of one page in points, which calculate() multiplies by the page count: 300 pages of
// kdpCream make a spine of 300 × 0.18 = 54 pt. Custom has none, which sends caliperPtPerPage() to
// the cover's own value.
std::optional<double> presetCaliperPtPerPage(PrintCoverPaperPreset preset) {
    switch (preset) {
        case PrintCoverPaperPreset::kdpWhite:
        case PrintCoverPaperPreset::kdpStandardColor:
            return 0.162144;
        case PrintCoverPaperPreset::kdpCream:
            return 0.18;
        case PrintCoverPaperPreset::kdpPremiumColor:
            return 0.168984;
        case PrintCoverPaperPreset::custom:
            return std::nullopt;
    }
    return std::nullopt;
}

PrintCoverCrop PrintCoverCrop::fromJson(const Json& object) {
    // Missing members add up to the whole picture: an empty object gives 0, 0, 1, 1.
    PrintCoverCrop crop{number(member(object, "x"), 0), number(member(object, "y"), 0),
                        number(member(object, "width"), 1), number(member(object, "height"), 1)};
    return crop.validated();
}

Json PrintCoverCrop::toJson() const {
    Json j = Json::object();
    j["x"] = x;
    j["y"] = y;
    j["width"] = width;
    j["height"] = height;
    return j;
}

std::string PrintCoverCrop::text() const {
    return "PrintCoverCrop(" + numberText(x) + ", " + numberText(y) + ", " + numberText(width) + ", " +
           numberText(height) + ")";
}

PrintCoverCrop PrintCoverCrop::validated() const {
    // Tested separately because every comparison with NaN is false, so NaN would pass the range
    // checks below.
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
    // The far edges count too, without tolerance: x 0.25 with width 0.75 just fits, x 0.5 with
    // width 0.6 does not.
    if (!finite || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > 1 || y + height > 1)
        throw CoverArgumentError("crop", "Crop must stay within 0..1.", text());
    return *this;
}

double LegacyPrintCover::caliperPtPerPage() const {
    // A preset's caliper wins even when a custom one is stored. The final 0 arises only for custom
    // paper without a value, which validated() refuses.
    return presetCaliperPtPerPage(paperPreset).value_or(customCaliperPtPerPage.value_or(0));
}

LegacyPrintCover LegacyPrintCover::fromJson(const Json& object) {
    // Comes first because error texts and optionalText() may dump a member of any kind, and dump()
    // recurses into nested values.
    refuseDeepJson(object);
    const Json& presetValue = member(object, "paperPreset");
    if (!presetValue.is_null() && !presetValue.is_string()) typeError("paperPreset", "a string");
    const Json& version = member(object, "version");
    // An absent or null version is read as version 1, and 1.0 is accepted as well.
    if (!version.is_null() && !(version.is_number() && version.get<double>() == 1))
        throw CoverArgumentError("version", "", shownValue(version));
    LegacyPrintCover c;
    const std::string presetName = presetValue.is_string() ? presetValue.get<std::string>() : "kdpWhite";
    const auto preset = paperPresetFromName(presetName);
    // Only a missing preset falls back to kdpWhite; an unknown name is an error, since another
    // paper would change the spine width.
    if (!preset) throw CoverArgumentError("paperPreset", "", shownValue(presetName));
    c.paperPreset = *preset;
    c.customCaliperPtPerPage = optionalNumber(member(object, "customCaliperPtPerPage"));
    // The defaults are 1/8 inch of bleed and, below, 1/4 inch of safe margin, at 72 pt to the
    // inch.
    c.bleedPt = number(member(object, "bleedPt"), 9);
    c.safeMarginPt = number(member(object, "safeMarginPt"), 18);
    c.frontAssetId = optionalString(object, "frontAssetId");
    c.backAssetId = optionalString(object, "backAssetId");
    for (const char* key : {"frontCrop", "backCrop"}) {
        // A null or missing crop is read as an empty object and so becomes the full picture; any
        // other kind that is no object is an error.
        const Json& v = member(object, key);
        if (!v.is_null() && !v.is_object()) typeError(key, "an object");
        (std::string(key) == "frontCrop" ? c.frontCrop : c.backCrop) =
            PrintCoverCrop::fromJson(v.is_null() ? Json::object() : v);
    }
    c.frontBackground = color(member(object, "frontBackground"), "#FFFFFF");
    c.backBackground = color(member(object, "backBackground"), "#FFFFFF");
    c.spineBackground = color(member(object, "spineBackground"), "#FFFFFF");
    c.spineText = optionalText(member(object, "spineText"));
    c.spineTextColor = color(member(object, "spineTextColor"), "#000000");
    c.spineFontSizePt = number(member(object, "spineFontSizePt"), 12);
    const Json& barcode = member(object, "showBarcodeGuide");
    if (!barcode.is_null() && !barcode.is_boolean()) typeError("showBarcodeGuide", "a boolean");
    c.showBarcodeGuide = barcode.is_boolean() ? barcode.get<bool>() : true;
    // Catches what the lenient readers let through: a bleed of -1 is a number, so it is kept above
    // and refused here.
    return c.validated();
}

LegacyPrintCover LegacyPrintCover::validated() const {
    // Called only for the exception they may throw; the returned copies are dropped.
    frontCrop.validated();
    backCrop.validated();
    if (!std::isfinite(bleedPt) || !std::isfinite(safeMarginPt) || !std::isfinite(spineFontSizePt) || bleedPt < 0 ||
        safeMarginPt < 0 || spineFontSizePt <= 0)
        throw CoverArgumentError("spec", "Invalid cover measurements.",
                                 "bleed " + numberText(bleedPt) + ", safe margin " + numberText(safeMarginPt) +
                                     ", spine font size " + numberText(spineFontSizePt));
    // The custom caliper is checked only for custom paper, the one case where the geometry uses
    // it.
    if (paperPreset == PrintCoverPaperPreset::custom &&
        !(customCaliperPtPerPage && std::isfinite(*customCaliperPtPerPage) && *customCaliperPtPerPage > 0))
        throw CoverArgumentError("customCaliperPtPerPage", "",
                                 customCaliperPtPerPage ? numberText(*customCaliperPtPerPage) : "null");
    // Static, so the pattern is compiled once. Lower-case digits pass, because a cover built in
    // code has not been through color(); toJson() writes them in upper case.
    static const std::regex pattern("^#[0-9A-Fa-f]{6}$");
    for (const std::string* c : {&frontBackground, &backBackground, &spineBackground, &spineTextColor})
        if (!std::regex_match(*c, pattern)) throw CoverArgumentError("color", "", shownValue(*c));
    return *this;
}

Json LegacyPrintCover::toJson() const {
    // Absent values are written as explicit nulls, which fromJson() reads as absent again.
    const auto optional = [](const auto& v) { return v ? Json(*v) : Json(nullptr); };
    Json j = Json::object();
    j["version"] = 1;
    j["paperPreset"] = paperPresetName(paperPreset);
    j["customCaliperPtPerPage"] = optional(customCaliperPtPerPage);
    j["bleedPt"] = bleedPt;
    j["safeMarginPt"] = safeMarginPt;
    j["frontAssetId"] = optional(frontAssetId);
    j["backAssetId"] = optional(backAssetId);
    j["frontCrop"] = frontCrop.toJson();
    j["backCrop"] = backCrop.toJson();
    j["frontBackground"] = upper(frontBackground);
    j["backBackground"] = upper(backBackground);
    j["spineBackground"] = upper(spineBackground);
    // Blank spine text is saved as null, matching how optionalText() reads it.
    const std::string spine = spineText ? trimmed(*spineText) : std::string();
    j["spineText"] = spine.empty() ? Json(nullptr) : Json(spine);
    j["spineTextColor"] = upper(spineTextColor);
    j["spineFontSizePt"] = spineFontSizePt;
    j["showBarcodeGuide"] = showBarcodeGuide;
    return j;
}

// For a 432 × 648 pt trim, 9 pt bleed and a 54 pt spine, read left to right: the wrap is 2 × 432 +
// 2 × 9 + 54 = 936 pt wide and 666 pt high, with the back at x 9, the spine at 441 and the front
// at 495.
PrintCoverGeometry PrintCoverGeometry::calculate(int pageCount, PrintCoverReadingDirection direction,
                                                 const LegacyPrintCover& cover, double trimWidthPt,
                                                 double trimHeightPt) {
    const LegacyPrintCover c = cover.validated();
    // Zero pages are allowed and give a spine of width 0, so the two panels then meet at spineX.
    if (!std::isfinite(trimWidthPt) || !std::isfinite(trimHeightPt) || trimWidthPt <= 0 || trimHeightPt <= 0 ||
        pageCount < 0)
        throw CoverArgumentError("", "Invalid print-cover geometry inputs.", "");
    const double b = c.bleedPt;
    const double w = trimWidthPt;
    const double h = trimHeightPt;
    const double s = static_cast<double>(pageCount) * c.caliperPtPerPage();
    PrintCoverGeometry g;
    g.trimWidthPt = w;
    g.trimHeightPt = h;
    g.bleedPt = b;
    g.spineWidthPt = s;
    g.totalWidthPt = 2 * w + 2 * b + s;
    g.totalHeightPt = 2 * b + h;
    g.spineX = b + w;
    // Only the front and back trade places with the reading direction; the spine and the totals
    // stay the same.
    if (direction == PrintCoverReadingDirection::leftToRight) {
        g.backX = b;
        g.frontX = b + w + s;
    } else {
        g.frontX = b;
        g.backX = b + w + s;
    }
    // The panels cover the trim area only, starting at b; the bleed lies outside them.
    g.frontRect = {g.frontX, b, w, h};
    g.backRect = {g.backX, b, w, h};
    g.spineRect = {g.spineX, b, s, h};
    // Measured from the left edge of the back panel in both directions. With b 9 and h 648 it
    // spans y 567 to 639, ending 18 pt short of the trim edge at 657.
    g.barcodeRect = {g.backX + 18, b + h - 90, 144, 72};
    return g;
}

}  // namespace tessarine_export::cover
