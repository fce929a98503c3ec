/*
 * Reads stored cover JSON into checked structures, writes them back, and derives repeatable text
 * and ids from JSON. Each fromJson here pulls its fields through small typed readers that throw
 * CoverArgumentError with the field's name, then returns validated(), which works on a copy and
 * also normalizes it, with ids in lower case and colors in upper case. CoverComposition::fromJson
 * branches on the version: version 1 is converted, version 2 is read directly, and both end in the
 * same composition-wide validation. toJson does not validate, so a structure edited in code should
 * pass through validated() before it is stored.
 */
#include "cover/cover_composition.h"

#include "cover/cover_errors.h"
#include "format/font_library.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <unordered_set>

namespace tessarine_export::cover {

namespace {

// The patterns are function-local statics, so each is compiled once, on first use, and then
// shared.
const std::regex& colorPattern() {
    static const std::regex r("^#[0-9A-Fa-f]{6}$");
    return r;
}
const std::regex& uuidPattern() {
    static const std::regex r("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return r;
}
const std::regex& fingerprintPattern() {
    static const std::regex r("^[0-9a-fA-F]{64}$");
    return r;
}

std::string lower(std::string s) {
    // The cast to unsigned char matters: passing a negative char to tolower or toupper is
    // undefined behavior.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// Strips ASCII whitespace only, and gives an empty string for blank input. For "  a b " the first
// kept index is 2 and the last is 4, so three characters remain.
std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t\r\n\f\v") - begin + 1);
}
std::string shown(const Json& v) { return shownValue(v); }
std::string inQuotes(const std::string& s) { return "\"" + shownText(s) + "\""; }

const Json& nullJson() {
    static const Json null;
    return null;
}
// A missing key reads as null, so the readers below treat absent and null alike. The result refers
// into object or to the static null, so object must outlive it.
const Json& member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

// The fallback stands in for null only. A value of the wrong type, such as the string "9", throws
// even where a fallback exists.
double number(const Json& v, const std::string& name, std::optional<double> fallback = std::nullopt) {
    if (v.is_number()) return v.get<double>();
    if (v.is_null() && fallback) return *fallback;
    throw CoverArgumentError(name, "Expected a number.", shown(v));
}
// Only values an int holds: a wider one is no integer here rather than one cut to fit.
int integer(const Json& v, const std::string& name) {
    // Unsigned must be tested first, because is_number_integer is also true for unsigned values
    // and reading a huge one as int64 would wrap it. 4294967297 fails the limit and falls through
    // to the throw.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
    } else if (v.is_number_float()) {
        // Whole numbers written as floats are accepted: 3.0 gives 3, while 3.5 throws. The range
        // test precedes the cast, since converting an out-of-range double to int is undefined.
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    throw CoverArgumentError(name, "Expected an integer.", shown(v));
}
bool boolean(const Json& v, const std::string& name, bool fallback) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_null()) return fallback;
    throw CoverArgumentError(name, "Expected a boolean.", shown(v));
}
std::string string(const Json& v, const std::string& name) {
    if (v.is_string()) return v.get<std::string>();
    throw CoverArgumentError(name, "Expected a string.", shown(v));
}
template <typename E>
E enumValue(std::initializer_list<std::pair<const char*, E>> values, const Json& v, const std::string& name,
            std::optional<E> fallback = std::nullopt) {
    // Names match exactly, including case, so "Front" is refused where the table has "front".
    // Without a fallback, null throws as well.
    if (v.is_null() && fallback) return *fallback;
    if (v.is_string())
        for (const auto& [n, e] : values)
            if (v.get<std::string>() == n) return e;
    throw CoverArgumentError(name, "Unsupported value.", shown(v));
}
// The object itself, not a copy: stored covers are read often and can be large.
const Json& map(const Json& v, const std::string& name, bool optional) {
    // Static so that the returned reference stays valid. With optional set, null becomes an object
    // without keys, which lets the next reader apply its own handling of absent fields.
    static const Json empty = Json::object();
    if (v.is_object()) return v;
    if (v.is_null() && optional) return empty;
    throw CoverArgumentError(name, "Expected an object.", shown(v));
}
std::string uuid(const std::string& v, const std::string& name) {
    // Lower-casing gives each id a single spelling, which the duplicate checks rely on because
    // they compare plain text.
    if (!std::regex_match(v, uuidPattern())) throw CoverArgumentError(name, "Expected a UUID.", inQuotes(v));
    return lower(v);
}
std::optional<std::string> optionalUuidValue(const std::optional<std::string>& v, const std::string& name) {
    if (!v) return std::nullopt;
    return uuid(*v, name);
}
std::optional<std::string> optionalUuid(const Json& v, const std::string& name) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw CoverArgumentError(name, "Expected a UUID string.", shown(v));
    return uuid(v.get<std::string>(), name);
}
std::string checkedColor(const std::string& v) {
    if (!std::regex_match(v, colorPattern())) throw CoverArgumentError("color", "Expected #RRGGBB.", inQuotes(v));
    return upper(v);
}
std::string colorJson(const Json& v, const std::string& fallback) {
    // The fallback goes through the same check, so a default color must also be #RRGGBB.
    if (v.is_null()) return checkedColor(fallback);
    if (!v.is_string()) throw CoverArgumentError("color", "Expected #RRGGBB.", shown(v));
    return checkedColor(v.get<std::string>());
}
std::optional<std::string> optionalText(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw CoverArgumentError("text", "Expected a string.", shown(v));
    // Blank text counts as no text, so an override made only of spaces is read as absent.
    const std::string t = trimmed(v.get<std::string>());
    return t.empty() ? std::nullopt : std::optional<std::string>(t);
}
std::optional<double> optionalNumber(const Json& v) {
    if (v.is_null()) return std::nullopt;
    return number(v, "customCaliperPtPerPage");
}
std::optional<int> optionalInteger(const Json& v) {
    if (v.is_null()) return std::nullopt;
    return integer(v, "manualPageCount");
}
QDateTime dateTime(const Json& v) {
    if (v.is_string()) {
        // Offsets are converted and not dropped: "2024-05-01T12:00:00+02:00" becomes 10:00 UTC.
        QDateTime t = QDateTime::fromString(QString::fromStdString(v.get<std::string>()), Qt::ISODateWithMs);
        if (t.isValid()) return t.toUTC();
    }
    throw CoverArgumentError("calculatedAt", "Expected an ISO-8601 timestamp.", shown(v));
}
std::string isoText(const QDateTime& t) {
    // The Z is a literal in the format, so it is correct only because toUTC comes first.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

// These tables link enum values to their JSON names. A value without a row cannot be read, and
// nameOf writes it as an empty string, which enumValue then refuses on the next load. kSurfaces
// also drives the order check in CoverComposition::validated, so a surface without a row would
// escape it.
const std::initializer_list<std::pair<const char*, CoverSurface>> kSurfaces{
    {"front", CoverSurface::front}, {"back", CoverSurface::back}, {"spine", CoverSurface::spine}};
const std::initializer_list<std::pair<const char*, CoverElementType>> kTypes{{"text", CoverElementType::text},
                                                                             {"image", CoverElementType::image}};
const std::initializer_list<std::pair<const char*, CoverImageFit>> kFits{{"cover", CoverImageFit::cover},
                                                                         {"contain", CoverImageFit::contain}};
const std::initializer_list<std::pair<const char*, CoverTextAlignment>> kAlignments{
    {"left", CoverTextAlignment::left}, {"center", CoverTextAlignment::center}, {"right", CoverTextAlignment::right}};
const std::initializer_list<std::pair<const char*, CoverPageCountMode>> kModes{
    {"automatic", CoverPageCountMode::automatic}, {"manual", CoverPageCountMode::manual}};
// Used for reading only. Writing goes through paperPresetName, so its names must agree with these
// or a saved cover will not load again.
const std::initializer_list<std::pair<const char*, PrintCoverPaperPreset>> kPresets{
    {"kdpWhite", PrintCoverPaperPreset::kdpWhite},
    {"kdpCream", PrintCoverPaperPreset::kdpCream},
    {"kdpStandardColor", PrintCoverPaperPreset::kdpStandardColor},
    {"kdpPremiumColor", PrintCoverPaperPreset::kdpPremiumColor},
    {"custom", PrintCoverPaperPreset::custom}};

template <typename E>
const char* nameOf(std::initializer_list<std::pair<const char*, E>> values, E e) {
    for (const auto& [n, v] : values)
        if (v == e) return n;
    return "";
}

bool isTextElement(const CoverElement& e) { return e.type == CoverElementType::text; }
std::string elementText(const CoverElement& e) { return "CoverElement(" + shownText(e.id) + ")"; }

CoverComposition fromVersionOne(const Json& object) {
    // Converts a version 1 cover. Backgrounds, images and measurements carry over, while the spine
    // text, if present, becomes an ordinary text element. Pagination did not come from the old
    // cover and stays unset.
    const LegacyPrintCover old = LegacyPrintCover::fromJson(object);
    CoverComposition c;
    c.paperPreset = old.paperPreset;
    c.customCaliperPtPerPage = old.customCaliperPtPerPage;
    c.bleedPt = old.bleedPt;
    c.safeMarginPt = old.safeMarginPt;
    c.front = {old.frontBackground, old.frontAssetId, old.frontCrop};
    c.back = {old.backBackground, old.backAssetId, old.backCrop};
    // The spine gets a background only, because validated() refuses a spine image.
    c.spine = {old.spineBackground, std::nullopt, {}};
    c.showBarcodeGuide = old.showBarcodeGuide;
    if (old.spineText) {
        CoverElement e;
        // Deriving the id from the cover's content gives the same element id each time the same
        // stored cover is converted, whatever the order of its keys.
        e.id = stableUuid(canonicalJson(object));
        e.type = CoverElementType::text;
        e.surface = CoverSurface::spine;
        e.rotationDegrees = 90;
        e.text = *old.spineText;
        // This key has to remain in FontLibrary::all, or converting any old cover with spine text
        // will throw in validated().
        e.fontKey = "liberationSerif";
        e.fontSizePt = old.spineFontSizePt;
        e.lineHeight = 1.2;
        e.color = old.spineTextColor;
        e.alignment = CoverTextAlignment::center;
        c.elements.push_back(std::move(e));
    }
    return c.validated();
}

Json canonicalValue(const Json& value) {
    if (value.is_object()) {
        // Rebuilds the object with its keys in byte order, at every level, so equal content gives
        // equal text however the input was ordered: {"b":1,"a":2} becomes {"a":2,"b":1}. Arrays
        // keep their order, as it carries meaning.
        std::vector<std::string> keys;
        for (const auto& [k, v] : value.items()) keys.push_back(k);
        std::sort(keys.begin(), keys.end());
        Json out = Json::object();
        for (const auto& k : keys) out[k] = canonicalValue(value.at(k));
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& v : value) out.push_back(canonicalValue(v));
        return out;
    }
    return value;
}

void writeCanonical(const Json& v, std::string& out) {
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [k, item] : v.items()) {
            if (!first) out += ',';
            first = false;
            // The replace handler turns invalid UTF-8 into U+FFFD; the default handler would
            // throw.
            out += Json(k).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ':';
            writeCanonical(item, out);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            writeCanonical(v[i], out);
        }
        out += ']';
    } else if (v.is_number_float()) {
        // Floats are spelled by numberText and not by dump, so changing that function changes this
        // text and the ids hashed from it.
        out += numberText(v.get<double>());
    } else {
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

}  // namespace

std::string surfaceName(CoverSurface surface) { return nameOf(kSurfaces, surface); }

std::string canonicalJson(const Json& value) {
    std::string out;
    // Sorting comes first and writing second: writeCanonical emits keys in the order it finds them
    // and adds no whitespace.
    writeCanonical(canonicalValue(value), out);
    return out;
}

// Runs the same FNV-1a loop four times from different start values and joins the results into 32
// hex digits. Equal text always gives an equal id, so altering a start value or the multiplier
// would give converted covers new element ids.
std::string stableUuid(const std::string& text) {
    std::string digits;
    for (std::uint32_t start : {0x811C9DC5u, 0x9E3779B9u, 0x85EBCA6Bu, 0xC2B2AE35u}) {
        std::uint32_t h = start;
        for (unsigned char b : text) h = (h ^ b) * 16777619u;
        // Eight digits and the terminator. Padding with zeros keeps each hash at full width, which
        // the fixed cuts below depend on.
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08x", h);
        digits += buf;
    }
    // Digits 12 and 16 are skipped and replaced by a fixed 5 and a, the version and variant marks,
    // so the result has the 8-4-4-4-12 shape that uuidPattern accepts.
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-5" + digits.substr(13, 3) + "-a" + digits.substr(17, 3) +
           "-" + digits.substr(20, 12);
}

// Surfaces

CoverSurfaceStyle CoverSurfaceStyle::fromJson(const Json& object) {
    CoverSurfaceStyle s;
    // A surface without a background is white; a present but malformed color still throws.
    s.background = colorJson(member(object, "background"), "#FFFFFF");
    s.assetId = optionalUuid(member(object, "assetId"), "assetId");
    s.crop = PrintCoverCrop::fromJson(map(member(object, "crop"), "crop", true));
    return s.validated();
}

Json CoverSurfaceStyle::toJson() const {
    Json j = Json::object();
    j["background"] = upper(background);
    j["assetId"] = assetId ? Json(*assetId) : Json(nullptr);
    j["crop"] = crop.toJson();
    return j;
}

// The spine is stored as a background alone. An asset or crop set on it is not written, which
// matches validated() refusing a spine asset.
Json CoverSurfaceStyle::toSpineJson() const { return Json{{"background", upper(background)}}; }

CoverSurfaceStyle CoverSurfaceStyle::validated() const {
    return {checkedColor(background), optionalUuidValue(assetId, "assetId"), crop.validated()};
}

// Elements

CoverElement CoverElement::fromJson(const Json& object) {
    CoverElement e;
    // Read first, because the type decides which group of fields is read below. Fields of the
    // other group are ignored if present and do not survive the next save.
    e.type = enumValue(kTypes, member(object, "type"), "type");
    e.id = string(member(object, "id"), "id");
    e.surface = enumValue(kSurfaces, member(object, "surface"), "surface");
    e.sortOrder = integer(member(object, "sortOrder"), "sortOrder");
    e.x = number(member(object, "x"), "x");
    e.y = number(member(object, "y"), "y");
    e.width = number(member(object, "width"), "width");
    e.height = number(member(object, "height"), "height");
    e.rotationDegrees = number(member(object, "rotationDegrees"), "rotationDegrees", 0.0);
    e.opacity = number(member(object, "opacity"), "opacity", 1.0);
    e.locked = boolean(member(object, "locked"), "locked", false);
    if (e.type == CoverElementType::text) {
        e.text = string(member(object, "text"), "text");
        e.fontKey = string(member(object, "fontKey"), "fontKey");
        e.fontSizePt = number(member(object, "fontSizePt"), "fontSizePt");
        e.lineHeight = number(member(object, "lineHeight"), "lineHeight");
        e.letterSpacingPt = number(member(object, "letterSpacingPt"), "letterSpacingPt", 0.0);
        e.bold = boolean(member(object, "bold"), "bold", false);
        e.italic = boolean(member(object, "italic"), "italic", false);
        e.color = string(member(object, "color"), "color");
        e.alignment = enumValue(kAlignments, member(object, "alignment"), "alignment");
    } else {
        e.assetId = string(member(object, "assetId"), "assetId");
        e.crop = PrintCoverCrop::fromJson(map(member(object, "crop"), "crop", true));
        // A missing fit means cover, whereas a text element must name its alignment.
        e.fit = enumValue(kFits, member(object, "fit"), "fit", std::optional(CoverImageFit::cover));
        e.altTextOverride = optionalText(member(object, "altTextOverride"));
    }
    return e.validated();
}

Json CoverElement::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["type"] = nameOf(kTypes, type);
    j["surface"] = surfaceName(surface);
    j["sortOrder"] = sortOrder;
    j["x"] = x;
    j["y"] = y;
    j["width"] = width;
    j["height"] = height;
    j["rotationDegrees"] = rotationDegrees;
    j["opacity"] = opacity;
    j["locked"] = locked;
    if (isTextElement(*this)) {
        j["text"] = text;
        j["fontKey"] = fontKey;
        j["fontSizePt"] = fontSizePt;
        j["lineHeight"] = lineHeight;
        j["letterSpacingPt"] = letterSpacingPt;
        j["bold"] = bold;
        j["italic"] = italic;
        j["color"] = upper(color);
        j["alignment"] = nameOf(kAlignments, alignment);
    } else {
        j["assetId"] = assetId;
        j["crop"] = crop.toJson();
        j["fit"] = nameOf(kFits, fit);
        // validated() trims an override but leaves a blank one as an empty string, so this is
        // where blank text finally becomes null.
        const std::string alt = altTextOverride ? trimmed(*altTextOverride) : std::string();
        j["altTextOverride"] = alt.empty() ? Json(nullptr) : Json(alt);
    }
    return j;
}

CoverElement CoverElement::validated() const {
    CoverElement e = *this;
    e.id = uuid(id, "id");
    // Only the sign can be judged for a single element; gaps and repeats are found by
    // CoverComposition::validated, which sees its neighbors.
    if (sortOrder < 0) throw CoverArgumentError("sortOrder", "", std::to_string(sortOrder));
    // Must precede the range tests: comparisons with NaN are false, so a NaN width would slip past
    // width <= 0.
    for (double v : {x, y, width, height, rotationDegrees, opacity})
        if (!std::isfinite(v)) throw CoverArgumentError("element", "Geometry must be finite.", elementText(e));
    // The frame is in fractions of the surface, where 0 to 1 spans it. It may stick out but must
    // overlap: x = -0.2 with width 0.3 ends near 0.1 and passes, while width 0.2 ends at 0 and
    // throws. Rotation is not considered.
    if (width <= 0 || height <= 0 || x >= 1 || y >= 1 || x + width <= 0 || y + height <= 0)
        throw CoverArgumentError("element", "Frame must overlap its normalized surface.", elementText(e));
    if (opacity < 0 || opacity > 1) throw CoverArgumentError("opacity", "", numberText(opacity));
    if (isTextElement(e)) {
        if (trimmed(text).empty()) throw CoverArgumentError("text", "Text cannot be empty.", inQuotes(text));
        // Only keys listed in FontLibrary::all pass, so removing a font there makes stored covers
        // that use it fail to load.
        const bool known = std::any_of(FontLibrary::all.begin(), FontLibrary::all.end(),
                                       [&](const BookFont& f) { return f.key == fontKey; });
        if (!known) throw CoverArgumentError("fontKey", "Unsupported font.", inQuotes(fontKey));
        // Size and line height must be positive, but letter spacing may be zero or negative to
        // tighten the text.
        if (!std::isfinite(fontSizePt) || !std::isfinite(lineHeight) || !std::isfinite(letterSpacingPt) ||
            fontSizePt <= 0 || lineHeight <= 0)
            throw CoverArgumentError("typography", "", elementText(e));
        e.color = checkedColor(color);
    } else {
        e.assetId = uuid(assetId, "assetId");
        e.crop = crop.validated();
        if (altTextOverride) e.altTextOverride = trimmed(*altTextOverride);
    }
    return e;
}

// Pagination

CoverPaginationCache CoverPaginationCache::fromJson(const Json& object) {
    CoverPaginationCache c;
    c.inputFingerprint = string(member(object, "inputFingerprint"), "inputFingerprint");
    c.pageCount = integer(member(object, "pageCount"), "pageCount");
    c.calculatedAt = dateTime(member(object, "calculatedAt"));
    return c.validated();
}

Json CoverPaginationCache::toJson() const {
    return Json{
        {"inputFingerprint", inputFingerprint}, {"pageCount", pageCount}, {"calculatedAt", isoText(calculatedAt)}};
}

CoverPaginationCache CoverPaginationCache::validated() const {
    if (!std::regex_match(inputFingerprint, fingerprintPattern()))
        throw CoverArgumentError("inputFingerprint", "", inQuotes(inputFingerprint));
    if (pageCount < 1) throw CoverArgumentError("pageCount", "", std::to_string(pageCount));
    // The fingerprint is lower-cased like the ids, so it can be compared as plain text. The time
    // is brought to UTC, the form isoText writes.
    return {lower(inputFingerprint), pageCount, calculatedAt.toUTC()};
}

ProseCoverPagination ProseCoverPagination::fromJson(const Json& object) {
    ProseCoverPagination p;
    // An absent mode means automatic, so JSON that gives a manual page count without a mode is
    // refused by validated().
    p.mode = enumValue(kModes, member(object, "mode"), "mode", std::optional(CoverPageCountMode::automatic));
    p.draftId = optionalUuid(member(object, "draftId"), "draftId");
    p.manualPageCount = optionalInteger(member(object, "manualPageCount"));
    const Json& cache = member(object, "lastCalculated");
    // Null means that nothing has been calculated yet; any other value has to be an object, since
    // the optional flag is off.
    if (!cache.is_null()) p.lastCalculated = CoverPaginationCache::fromJson(map(cache, "lastCalculated", false));
    return p.validated();
}

Json ProseCoverPagination::toJson() const {
    Json j = Json::object();
    j["mode"] = nameOf(kModes, mode);
    j["draftId"] = draftId ? Json(*draftId) : Json(nullptr);
    j["manualPageCount"] = manualPageCount ? Json(*manualPageCount) : Json(nullptr);
    j["lastCalculated"] = lastCalculated ? lastCalculated->toJson() : Json(nullptr);
    return j;
}

ProseCoverPagination ProseCoverPagination::validated() const {
    ProseCoverPagination p = *this;
    // Manual mode needs a count of at least 1: a count of 0 throws showing "0", and a missing one
    // throws showing "null".
    if (mode == CoverPageCountMode::manual && !(manualPageCount && *manualPageCount >= 1))
        throw CoverArgumentError("manualPageCount", "",
                                 manualPageCount ? std::to_string(*manualPageCount) : std::string("null"));
    // The count must be cleared when switching to automatic. lastCalculated, by contrast, is
    // allowed in both modes.
    if (mode == CoverPageCountMode::automatic && manualPageCount)
        throw CoverArgumentError("manualPageCount", "Automatic pagination cannot store a manual count.",
                                 std::to_string(*manualPageCount));
    p.draftId = optionalUuidValue(draftId, "draftId");
    if (lastCalculated) p.lastCalculated = lastCalculated->validated();
    return p;
}

// The composition

CoverComposition CoverComposition::fromJson(const Json& object) {
    // Has to stay first, since the version 1 path below recurses through the whole object in
    // canonicalJson.
    refuseDeepJson(object);
    const Json& version = member(object, "version");
    // A cover with no version counts as version 1. Comparing as double accepts both 1 and 1.0,
    // while the string "1" is not a number and throws at the next check.
    if (version.is_null() || (version.is_number() && version.get<double>() == 1)) return fromVersionOne(object);
    if (!(version.is_number() && version.get<double>() == 2)) throw CoverArgumentError("version", "", shown(version));

    const Json& surfaces = map(member(object, "surfaces"), "surfaces", false);
    const Json& elements = member(object, "elements");
    // The array is required even when the cover has no elements; an absent key reads as null and
    // throws here.
    if (!elements.is_array()) throw CoverArgumentError("elements", "", shown(elements));
    CoverComposition c;
    c.paperPreset = enumValue(kPresets, member(object, "paperPreset"), "paperPreset",
                              std::optional(PrintCoverPaperPreset::kdpWhite));
    c.customCaliperPtPerPage = optionalNumber(member(object, "customCaliperPtPerPage"));
    c.bleedPt = number(member(object, "bleedPt"), "bleedPt", 9.0);
    c.safeMarginPt = number(member(object, "safeMarginPt"), "safeMarginPt", 18.0);
    c.front = CoverSurfaceStyle::fromJson(map(member(surfaces, "front"), "front", false));
    c.back = CoverSurfaceStyle::fromJson(map(member(surfaces, "back"), "back", false));
    c.spine = CoverSurfaceStyle::fromJson(map(member(surfaces, "spine"), "spine", false));
    // Each element is validated as it is read and again by the final validated() call, so
    // normalizing has to give the same result when repeated.
    for (const Json& item : elements) c.elements.push_back(CoverElement::fromJson(map(item, "element", false)));
    c.showBarcodeGuide = boolean(member(object, "showBarcodeGuide"), "showBarcodeGuide", true);
    const Json& pagination = member(object, "prosePagination");
    if (!pagination.is_null())
        c.prosePagination = ProseCoverPagination::fromJson(map(pagination, "prosePagination", false));
    return c.validated();
}

Json CoverComposition::toJson() const {
    Json j = Json::object();
    // Version 2 is written whatever the source was, so an old cover takes the new form the first
    // time it is saved.
    j["version"] = 2;
    j["paperPreset"] = paperPresetName(paperPreset);
    j["customCaliperPtPerPage"] = customCaliperPtPerPage ? Json(*customCaliperPtPerPage) : Json(nullptr);
    j["bleedPt"] = bleedPt;
    j["safeMarginPt"] = safeMarginPt;
    j["surfaces"] = Json{{"front", front.toJson()}, {"back", back.toJson()}, {"spine", spine.toSpineJson()}};
    Json list = Json::array();
    for (const auto& e : elements) list.push_back(e.toJson());
    j["elements"] = std::move(list);
    j["showBarcodeGuide"] = showBarcodeGuide;
    j["prosePagination"] = prosePagination ? prosePagination->toJson() : Json(nullptr);
    return j;
}

CoverComposition CoverComposition::validated() const {
    if (!std::isfinite(bleedPt) || !std::isfinite(safeMarginPt) || bleedPt < 0 || safeMarginPt < 0)
        throw CoverArgumentError("composition", "Invalid measurements.", "CoverComposition");
    // Custom paper needs its own caliper. With a preset the caliper may be absent, but one that is
    // given must still be finite and above zero: custom without a value throws, and so does
    // kdpWhite with 0.
    if ((paperPreset == PrintCoverPaperPreset::custom && !customCaliperPtPerPage) ||
        (customCaliperPtPerPage && !(std::isfinite(*customCaliperPtPerPage) && *customCaliperPtPerPage > 0)))
        throw CoverArgumentError("customCaliperPtPerPage", "",
                                 customCaliperPtPerPage ? numberText(*customCaliperPtPerPage) : "null");
    CoverComposition c = *this;
    c.front = front.validated();
    c.back = back.validated();
    c.spine = spine.validated();
    if (c.spine.assetId) throw CoverArgumentError("spine.assetId", "", inQuotes(*c.spine.assetId));
    c.elements.clear();
    std::unordered_set<std::string> ids;
    // Elements are validated before ids are compared, so two ids that differ only in letter case
    // have both been lower-cased and count as duplicates.
    for (const auto& e : elements) c.elements.push_back(e.validated());
    for (const auto& e : c.elements)
        if (!ids.insert(e.id).second) throw CoverArgumentError("element.id", "Duplicate ID.", inQuotes(e.id));
    for (const auto& [name, which] : kSurfaces) {
        std::vector<int> orders;
        for (const auto& e : c.elements)
            if (e.surface == which) orders.push_back(e.sortOrder);
        std::sort(orders.begin(), orders.end());
        // After sorting, position k must hold exactly k, which catches gaps and repeats in one
        // test. Orders 0, 1, 1 on the front fail at k = 2, where 1 is found, and the error shows
        // [0, 1, 1]. Elements may be listed in any sequence, and a surface without elements
        // passes.
        for (std::size_t k = 0; k < orders.size(); ++k) {
            if (orders[k] != static_cast<int>(k)) {
                std::string list = "[";
                for (std::size_t i = 0; i < orders.size(); ++i) list += (i ? ", " : "") + std::to_string(orders[i]);
                throw CoverArgumentError(std::string(name) + ".sortOrder",
                                         "Orders must be unique and contiguous from zero.", shownText(list + "]"));
            }
        }
    }
    if (prosePagination) c.prosePagination = prosePagination->validated();
    return c;
}

std::vector<std::string> CoverComposition::assetIds() const {
    std::vector<std::string> ids;
    const auto add = [&](const std::string& id) {
        // Keeps the order of first use: front, back, spine, then image elements in list order. Ids
        // are compared as text, so a composition that has been through validated() is needed for
        // case variants to merge.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    };
    for (const auto* s : {&front, &back, &spine})
        if (s->assetId) add(*s->assetId);
    for (const auto& e : elements)
        if (e.type == CoverElementType::image) add(e.assetId);
    return ids;
}

const CoverSurfaceStyle& CoverComposition::surface(CoverSurface which) const {
    // Returns a reference to a member, valid only as long as this composition; anything other than
    // front or back yields the spine.
    return which == CoverSurface::front ? front : which == CoverSurface::back ? back : spine;
}

LegacyPrintCover CoverComposition::wrapSettings() const {
    // Carries over paper, caliper, bleed and safe margin only. Backgrounds, images, spine text and
    // the barcode guide keep the defaults of LegacyPrintCover, so the result does not describe the
    // whole cover.
    LegacyPrintCover c;
    c.paperPreset = paperPreset;
    c.customCaliperPtPerPage = customCaliperPtPerPage;
    c.bleedPt = bleedPt;
    c.safeMarginPt = safeMarginPt;
    return c;
}

}  // namespace tessarine_export::cover
