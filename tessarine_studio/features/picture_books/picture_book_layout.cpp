/*
 * Decodes picture-book records, whose geometry and payload are JSON texts, into comparable values,
 * and returns edited copies of them. fromStorage is strict and throws FormatError, while the
 * readers of asset ids, plain text and colours fall back to a default. The editing operations
 * leave their input alone: each rewrites one JSON text or rebuilds a list, and the caller has to
 * store the result. Operations that add or drop elements, pages or spreads number the rest from 0
 * again. No state is kept between calls.
 */
#include "features/picture_books/picture_book_layout.h"

#include "protocol/errors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::PictureBookPage;
using tessarine_client::PictureBookPageElement;
using tessarine_client::PictureBookSpread;
using tessarine_client::UuidValue;
using fixed_layout_readers::member;
using fixed_layout_readers::number;

namespace {

// A text entry: absent or null gives the fallback; a value of another kind is a format error,
// the one failure the views provide for.
std::string textOr(const Json& object, const char* key, const char* fallback) {
    const Json& v = member(object, key);
    if (v.is_null()) return fallback;
    if (!v.is_string())
        throw tessarine_client::FormatError(std::string("\"") + key + "\" must be a text, not " +
                                            std::string(tessarine_client::jsonKindName(v)) + ".");
    return v.get<std::string>();
}

// The old seed goes shifted into each step, so the order of the calls matters: x then y normally
// gives another result than y then x.
void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// Agrees with pictureBookMapEquals: keys in sorted order, numbers by value.
std::size_t jsonHash(const Json& value) {
    std::size_t seed = static_cast<std::size_t>(value.type());
    if (value.is_number()) {
        // Integers and floating numbers have different type() values, so the start set above is
        // replaced by one that all numbers share.
        seed = 7;  // 18 and 18.0 are one value
        combine(seed, std::hash<double>{}(value.get<double>()));
    } else if (value.is_object()) {
        // The map orders entries by key, so {"a":1,"b":2} and {"b":2,"a":1} hash alike.
        std::map<std::string, const Json*> sorted;
        for (auto it = value.begin(); it != value.end(); ++it) sorted.emplace(it.key(), &it.value());
        for (const auto& [key, member] : sorted) {
            combine(seed, std::hash<std::string>{}(key));
            combine(seed, jsonHash(*member));
        }
    } else if (value.is_array()) {
        for (const Json& item : value) combine(seed, jsonHash(item));
    } else {
        combine(seed, std::hash<std::string>{}(value.dump()));
    }
    return seed;
}

// Objects go to pictureBookMapEquals, which calls back here for each value, so the rules for key
// order and numbers hold at every depth. A rule changed here needs its match in jsonHash, or equal
// values could hash differently.
bool jsonEquals(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) return pictureBookMapEquals(a, b);
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonEquals(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

bool sameCrop(const std::optional<NormalizedCrop>& a, const std::optional<NormalizedCrop>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

constexpr std::array<std::string_view, 4> kAlignments{"left", "center", "right", "justify"};

std::string layoutForCount(std::size_t count) { return count == 1 ? "single" : count == 2 ? "facing" : "custom"; }

bool byLayer(const PictureBookPageElement& a, const PictureBookPageElement& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.id.toString() < b.id.toString();
}

// Sorting has to come before numbering: sort orders 5, 2, 2 become 0 and 1 for the two at 2, by id
// text, and 2 for the one at 5.
PictureBookElements renumbered(PictureBookElements elements) {
    elements = sortedPictureBookElements(std::move(elements));
    std::int64_t order = 0;
    for (auto& element : elements) element.sortOrder = order++;
    return elements;
}

}  // namespace

Json pictureBookJsonObject(std::string_view text, std::string_view label) {
    Json value = tessarine_client::parseJson(text);
    if (!value.is_object()) throw tessarine_client::FormatError(std::string(label) + " must be a JSON object.");
    return value;
}

// Keys are unique within an object, so equal sizes and every key of a found in b are enough.
// {"a":1,"b":2} against {"a":1,"c":2} passes the size test and fails at "b".
bool pictureBookMapEquals(const Json& a, const Json& b) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.find(it.key());
        if (other == b.end()) return false;
        if (!jsonEquals(it.value(), *other)) return false;
    }
    return true;
}

// Both texts are parsed before the type is looked at, so broken JSON is reported ahead of an
// unknown type. Fields of the other type keep their defaults: an image has no delta, a text block
// no assetId or crop.
PictureBookElementData PictureBookElementData::fromStorage(std::string_view id, std::string_view type,
                                                           std::int64_t sortOrder, std::string_view geometryJson,
                                                           std::string_view payloadJson) {
    const Json geometry = pictureBookJsonObject(geometryJson, "geometry");
    const Json payload = pictureBookJsonObject(payloadJson, "payload");
    PictureBookElementData out;
    out.id = std::string(id);
    out.type = std::string(type);
    out.sortOrder = sortOrder;
    out.frame = NormalizedRect::fromJson(geometry);
    out.rotationDegrees = number(member(geometry, "rotationDegrees"), 0);
    if (type == "image") {
        // A missing assetId becomes an empty text here, while pictureBookAssetIdOf returns none
        // for the same payload.
        out.assetId = textOr(payload, "assetId", "");
        const Json& crop = member(payload, "crop");
        out.crop = crop.is_object() ? NormalizedCrop::fromJson(crop) : NormalizedCrop{};
    } else if (type == "text") {
        out.delta = textOr(payload, "delta", "[]");
        const Json& style = member(payload, "style");
        // A style that is no object is passed over and {} stays, whereas a wrong kind of delta,
        // color or alignment throws.
        if (style.is_object()) out.style = style;
        out.color = textOr(payload, "color", "#000000");
        out.alignment = textOr(payload, "alignment", "left");
    } else {
        throw tessarine_client::FormatError("Unsupported picture-book element: " + std::string(type));
    }
    return out;
}

PictureBookElementData PictureBookElementData::fromRecord(const PictureBookPageElement& element) {
    return fromStorage(element.id.toString(), element.type, element.sortOrder, element.geometryJson,
                       element.payloadJson);
}

// Compares decoded values, so key order in the stored geometry or style makes no difference. The
// delta is compared as text: the same inserts with different spacing are unequal.
bool operator==(const PictureBookElementData& a, const PictureBookElementData& b) {
    return a.id == b.id && a.type == b.type && a.sortOrder == b.sortOrder && a.frame == b.frame &&
           a.rotationDegrees == b.rotationDegrees && a.assetId == b.assetId && sameCrop(a.crop, b.crop) &&
           a.delta == b.delta && pictureBookMapEquals(a.style, b.style) && a.color == b.color &&
           a.alignment == b.alignment;
}

// Must not take in a difference that operator== ignores, or equal values could hash differently;
// so style goes through jsonHash and not through its dumped text.
std::size_t PictureBookElementData::hash() const {
    std::size_t seed = 0;
    const std::hash<std::string> text;
    const std::hash<double> real;
    combine(seed, text(id));
    combine(seed, text(type));
    combine(seed, std::hash<std::int64_t>{}(sortOrder));
    for (double v : {frame.x, frame.y, frame.width, frame.height, rotationDegrees}) combine(seed, real(v));
    combine(seed, assetId ? text(*assetId) : 1);
    if (crop)
        for (double v : {crop->x, crop->y, crop->width, crop->height}) combine(seed, real(v));
    combine(seed, delta ? text(*delta) : 2);
    combine(seed, jsonHash(style));
    combine(seed, text(color));
    combine(seed, text(alignment));
    return seed;
}

// The label depends on the change as well as the count: one page gives "single" after addSpread
// but "custom" after addPage, and three pages give "single" after addSpread but "custom" after the
// other changes.
std::optional<std::string> pictureBookSpreadLayout(PictureBookLayoutChange change, std::size_t pageCount) {
    switch (change) {
    case PictureBookLayoutChange::addSpread:
        return pageCount == 2 ? "facing" : "single";
    case PictureBookLayoutChange::addPage:
        return pageCount == 2 ? "facing" : "custom";
    case PictureBookLayoutChange::deleteSelectedPage:
        return layoutForCount(pageCount);
    case PictureBookLayoutChange::removePage:
        if (pageCount == 0) return std::nullopt;
        return layoutForCount(pageCount);
    }
    return std::nullopt;
}

PictureBookPageElement PictureBookEditing::setFrame(const PageElement& element, const NormalizedRect& frame,
                                                    double rotationDegrees) {
    Json geometry = frame.clamp().toJson();
    // JSON cannot write NaN or infinity, so such a rotation becomes 0. Finite angles are not
    // wrapped: 450 is stored as 450.
    geometry["rotationDegrees"] = std::isfinite(rotationDegrees) ? rotationDegrees : 0.0;
    PageElement out = element;
    out.geometryJson = tessarine_client::dumpJson(geometry);
    return out;
}

// The crop is set in the parsed payload, which keeps assetId and the other keys. The type is
// tested first, so a text block raises ArgumentError even if its payload is broken.
PictureBookPageElement PictureBookEditing::setCrop(const PageElement& element, const NormalizedCrop& crop) {
    if (element.type != "image")
        throw tessarine_client::ArgumentError("Must be an image.");
    Json payload = pictureBookJsonObject(element.payloadJson, "payload");
    payload["crop"] = crop.clamp().toJson();
    PageElement out = element;
    out.payloadJson = tessarine_client::dumpJson(payload);
    return out;
}

// A field left unset in changes keeps its stored value. Font size, bold and italic go into the
// nested style object, while color and alignment sit beside it in the payload, where fromStorage
// looks for them.
PictureBookPageElement PictureBookEditing::setTextStyle(const PageElement& element, const TextStyle& changes) {
    if (element.type != "text")
        throw tessarine_client::ArgumentError("Must be text.");
    Json payload = pictureBookJsonObject(element.payloadJson, "payload");
    Json style = member(payload, "style").is_object() ? payload["style"] : Json::object();
    if (changes.fontSize) {
        // Finiteness is tested first because std::clamp would pass NaN through and turn infinity
        // into 200. NaN and infinity give 18, 250 gives 200 and 2 gives 4.
        const double size = std::isfinite(*changes.fontSize) ? *changes.fontSize : 18.0;
        style["fontSize"] = std::clamp(size, 4.0, 200.0);
    }
    if (changes.bold) style["bold"] = *changes.bold;
    if (changes.italic) style["italic"] = *changes.italic;
    payload["style"] = std::move(style);
    // A colour or alignment in another form is ignored without an error, and the stored one stays.
    if (changes.color && isHexColor(*changes.color)) payload["color"] = *changes.color;
    if (changes.alignment &&
        std::find(kAlignments.begin(), kAlignments.end(), *changes.alignment) != kAlignments.end())
        payload["alignment"] = *changes.alignment;
    PageElement out = element;
    out.payloadJson = tessarine_client::dumpJson(payload);
    return out;
}

// The Delta is JSON text kept as a string inside the payload, so it is encoded twice. Formatting
// held in the old Delta goes; the payload's style stays.
PictureBookPageElement PictureBookEditing::setPlainText(const PageElement& element, const std::string& text) {
    Json payload = pictureBookJsonObject(element.payloadJson, "payload");
    payload["delta"] = pictureBookPlainDelta(text);
    PageElement out = element;
    out.payloadJson = tessarine_client::dumpJson(payload);
    return out;
}

// Rebuilds all spreads, not just the one that holds the page. With A, B, C at 0, 1, 2 and B
// holding only the removed page, B is dropped and C moves to 1.
PictureBookSpreads PictureBookEditing::removePage(const PictureBookSpreads& spreads, const UuidValue& pageId) {
    PictureBookSpreads out;
    for (const PictureBookSpread& spread : sortedPictureBookSpreads(spreads)) {
        tessarine_client::RecordList<PictureBookPage> kept;
        if (spread.pages)
            for (const PictureBookPage& page : *spread.pages)
                if (page.id != pageId) kept.push_back(page);
        // A spread with no page list also ends up with kept empty, so it is dropped like one that
        // has lost its last page.
        const auto layout = pictureBookSpreadLayout(PictureBookLayoutChange::removePage, kept.size());
        if (!layout) continue;
        std::int64_t order = 0;
        for (auto& page : kept) page.sortOrder = order++;
        PictureBookSpread copy = spread;
        copy.sortOrder = static_cast<std::int64_t>(out.size());
        copy.layout = *layout;
        copy.pages = std::move(kept);
        out.push_back(std::move(copy));
    }
    return out;
}

// Expects the elements of a single page, as they are not filtered by pageId.
PictureBookElements PictureBookEditing::insertIllustration(const UuidValue& assetId,
                                                           const tessarine_client::DateTime& createdAt,
                                                           const std::optional<UuidValue>& elementId,
                                                           const PictureBookElements& elements,
                                                           const UuidValue& pageId) {
    // Renumbering first makes the list size one more than the highest sortOrder: elements at 0, 4
    // and 9 become 0, 1 and 2, and the image gets 3.
    PictureBookElements out = renumbered(elements);
    PageElement image;
    image.id = elementId.value_or(UuidValue::random());
    image.pageId = pageId;
    image.type = "image";
    image.sortOrder = static_cast<std::int64_t>(out.size());
    image.geometryJson = tessarine_client::dumpJson(
        Json{{"x", 0.1}, {"y", 0.1}, {"width", 0.8}, {"height", 0.8}, {"rotationDegrees", 0.0}});
    image.payloadJson = tessarine_client::dumpJson(
        Json{{"assetId", assetId.toString()}, {"crop", NormalizedCrop{}.toJson()}});
    image.createdAt = createdAt;
    out.push_back(std::move(image));
    return out;
}

// Reads the payload directly and not through fromStorage, so broken geometry does not hide the
// asset. An assetId that is missing or no text gives none as well.
std::optional<std::string> pictureBookAssetIdOf(const PictureBookPageElement& element) {
    if (element.type != "image") return std::nullopt;
    try {
        const Json payload = pictureBookJsonObject(element.payloadJson, "payload");
        const Json& id = member(payload, "assetId");
        if (id.is_string()) return id.get<std::string>();
    } catch (const tessarine_client::FormatError&) {
        // An unreadable payload shows no asset.
    }
    return std::nullopt;
}

// Counts elements, so one picture placed twice on a page counts 2. Elements without an asset give
// an empty optional, which never equals wanted.
int PictureBookEditing::countAssetReferences(const PictureBookSpreads& spreads, const UuidValue& assetId) {
    const std::string wanted = assetId.toString();
    int count = 0;
    for (const auto& spread : spreads) {
        if (!spread.pages) continue;
        for (const auto& page : *spread.pages) {
            if (!page.elements) continue;
            for (const auto& element : *page.elements)
                if (pictureBookAssetIdOf(element) == wanted) ++count;
        }
    }
    return count;
}

// Works on a copy and builds a new element list for each page. Missing page and element lists come
// back as empty ones, whereas copyPictureBookSpreads leaves them missing.
PictureBookSpreads PictureBookEditing::replaceAssetReferences(const PictureBookSpreads& spreads,
                                                              const UuidValue& assetId,
                                                              const std::optional<UuidValue>& replacement) {
    const std::string wanted = assetId.toString();
    PictureBookSpreads out = spreads;
    for (auto& spread : out) {
        if (!spread.pages) spread.pages.emplace();
        for (auto& page : *spread.pages) {
            PictureBookElements kept;
            if (page.elements) {
                for (auto& element : *page.elements) {
                    if (pictureBookAssetIdOf(element) != wanted) {
                        kept.push_back(std::move(element));
                        continue;
                    }
                    if (!replacement) continue;
                    // pictureBookAssetIdOf has just read an id from this payload, so it parses
                    // again without an error. Only assetId changes: the crop set for the old
                    // picture stays for the new one.
                    Json payload = pictureBookJsonObject(element.payloadJson, "payload");
                    payload["assetId"] = replacement->toString();  // in place: the key keeps its position
                    element.payloadJson = tessarine_client::dumpJson(payload);
                    kept.push_back(std::move(element));
                }
            }
            page.elements = renumbered(std::move(kept));
        }
    }
    return out;
}

PictureBookSpreads copyPictureBookSpreads(const PictureBookSpreads& spreads) {
    return spreads;  // lists own their records: copying the list copies every page and element
}

PictureBookSpreads sortedPictureBookSpreads(PictureBookSpreads spreads) {
    std::stable_sort(spreads.begin(), spreads.end(),
                     [](const PictureBookSpread& a, const PictureBookSpread& b) { return a.sortOrder < b.sortOrder; });
    return spreads;
}

PictureBookElements sortedPictureBookElements(PictureBookElements elements) {
    std::stable_sort(elements.begin(), elements.end(), byLayer);
    return elements;
}

// The line break is added in every case: "Hi\n" ends up with two, an empty text with one.
std::string pictureBookPlainDelta(const std::string& text) {
    return tessarine_client::dumpJson(Json::array({Json{{"insert", text + "\n"}}}));
}

// Inserts that are not text are skipped: "A", an embedded object and "B\n" give "AB\n". The
// closing line break stays, unlike in pictureBookStoryText.
std::string pictureBookPlainText(std::string_view deltaText) {
    Json delta;
    try {
        delta = tessarine_client::parseJson(deltaText);
    } catch (const tessarine_client::FormatError&) {
        return std::string(deltaText);
    }
    if (!delta.is_array()) return std::string(deltaText);
    std::string out;
    for (const Json& op : delta) {
        const Json& insert = member(op, "insert");
        if (insert.is_string()) out += insert.get_ref<const std::string&>();
    }
    return out;
}

// Parses two layers, the payload and the Delta text inside it, and one catch serves both. A Delta
// that is no list gives an empty text, where pictureBookPlainText returns the raw string.
std::string pictureBookStoryText(const PictureBookPageElement& element) {
    try {
        const Json payload = pictureBookJsonObject(element.payloadJson, "payload");
        const Json& deltaText = member(payload, "delta");
        if (!deltaText.is_string()) return {};
        const Json delta = tessarine_client::parseJson(deltaText.get_ref<const std::string&>());
        if (!delta.is_array()) return {};
        std::string out;
        for (const Json& op : delta) {
            const Json& insert = member(op, "insert");
            if (insert.is_string()) out += insert.get_ref<const std::string&>();
        }
        while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
        return out;
    } catch (const tessarine_client::FormatError&) {
        return {};
    }
}

// The length test comes first so that text[0] exists. The cast is needed because std::isxdigit is
// undefined for negative char values. "#1a2B3c" passes; "#fff" and "1a2B3c" do not.
bool isHexColor(std::string_view text) {
    return text.size() == 7 && text[0] == '#' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// "12#3456" reads as 0x123456. The digits are tested before std::stoul, which would otherwise take
// a sign, leading blanks or a prefix: "0x12ab" has six characters but gives white because of the
// x.
std::uint32_t pictureBookParseColor(std::string_view text) {
    std::string rest(text);
    if (const auto hash = rest.find('#'); hash != std::string::npos) rest.erase(hash, 1);
    if (rest.size() != 6 ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return 0xFFFFFF;
    return static_cast<std::uint32_t>(std::stoul(rest, nullptr, 16));
}

// Gives none where pictureBookParseColor gives white, so a caller can tell an unusable colour from
// a white one.
std::optional<std::uint32_t> pictureBookThumbnailColor(const std::optional<std::string>& text) {
    if (!text || !isHexColor(*text)) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(text->substr(1), nullptr, 16));
}

}  // namespace tessarine_studio
