/*
 * Turns the JSON texts held in a comic's records into typed values and back into JSON. Decoding
 * runs from the book through spreads, pages and panels down to elements, and an error thrown at a
 * lower level passes up uncaught, so one unreadable element fails the whole book. While reading,
 * the kind of each geometry, crop, tail and style number is noted, and the keys not recognised are
 * put aside as extras; the writers start from those extras and lay the known keys over them. Edits
 * go through copyWith, which returns a changed copy and drops the integer note of a replaced
 * number.
 */
#include "features/comics/comic_layout.h"

#include "protocol/definitions/comic_book_records.h"
#include "protocol/errors.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace tessarine_studio {

using tessarine_client::Json;
using fixed_layout_readers::member;
using fixed_layout_readers::number;

namespace {

// Slots of ComicNumberKinds.
enum Slot { kX, kY, kWidth, kHeight, kRotation, kTailX, kTailY, kCropX, kCropY, kCropWidth, kCropHeight };
// Starts again at 0, so its values overlap those of Slot. That works because a panel style has a
// ComicNumberKinds of its own, apart from the one for the panel's frame; the two enums must not be
// used on the same instance.
enum StyleSlot { kBorderWidth, kCornerRadius, kGutter };

// Indexed by the enum's numeric value and also searched to get that value back, so the order must
// match ComicElementType. Index 3, for example, pairs "sfx" with soundEffect.
constexpr std::array<std::string_view, 5> kTypeNames{"artwork", "balloon", "caption", "sfx", "text"};
// Same rule as above, with ComicBalloonShape: a name's position is its enum value.
constexpr std::array<std::string_view, 4> kShapeNames{"speech", "thought", "whisper", "shout"};

// Malformed text fails inside the parser; well-formed text of another kind, such as "[]" or
// "null", fails here, with the label naming which stored field was at fault.
Json jsonObject(std::string_view text, std::string_view label) {
    Json value = tessarine_client::parseJson(text);
    if (!value.is_object()) throw tessarine_client::FormatError(std::string(label) + " must be a JSON object.");
    return value;
}

// A text entry: absent or null gives the fallback; any other kind fails.
std::string textOr(const Json& object, const char* key, const char* fallback) {
    const Json& v = member(object, key);
    if (v.is_null()) return fallback;
    if (!v.is_string())
        throw tessarine_client::TypeError(std::string("\"") + key + "\" must be a text, not " +
                                          std::string(tessarine_client::jsonKindName(v)) + ".");
    return v.get<std::string>();
}

// Keeps "not set" apart from "set to an empty text": null or absent gives nullopt, while a stored
// "" comes back as "". The call to textOr is there for its kind check; its fallback is not
// reached, since null has already returned.
std::optional<std::string> optionalText(const Json& object, const char* key) {
    const Json& v = member(object, key);
    if (v.is_null()) return std::nullopt;
    return textOr(object, key, "");
}

// The entry when it is an object, else an empty object; moved out of the payload being read.
Json takeObject(Json& object, const char* key) {
    // The move leaves the key in place with an emptied value, so callers must erase the key before
    // the rest of the payload becomes extras. An entry of another kind, such as "style": 5, is
    // read as an empty object rather than failing.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object()) return Json::object();
    return std::move(*it);
}

// Removing a key that is not there does nothing, so callers can list all the keys of a kind
// without checking which were stored.
void erase(Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) object.erase(key);
}

// Never fails: an unknown name or a value that is not a text becomes speech, and payloadJson then
// writes "speech" in its place. The match is exact, including case.
ComicBalloonShape shapeOf(const Json& value) {
    if (value.is_string()) {
        const auto& name = value.get_ref<const std::string&>();
        for (std::size_t i = 0; i < kShapeNames.size(); ++i)
            if (name == kShapeNames[i]) return static_cast<ComicBalloonShape>(i);
    }
    return ComicBalloonShape::speech;
}

// The frame and rotation are held as doubles, which cannot tell 0 from 0.0, so the kinds have to
// be taken from the raw JSON here. With "x":0 and "y":0.0, only the bit of kX is set. A missing
// key sets no bit, so its default is later written as a real.
void readFrame(const Json& geometry, NormalizedRect& frame, double& rotation, ComicNumberKinds& kinds) {
    frame = NormalizedRect::fromJson(geometry);
    rotation = number(member(geometry, "rotationDegrees"), 0);
    kinds.note(kX, member(geometry, "x"));
    kinds.note(kY, member(geometry, "y"));
    kinds.note(kWidth, member(geometry, "width"));
    kinds.note(kHeight, member(geometry, "height"));
    kinds.note(kRotation, member(geometry, "rotationDegrees"));
}

// Two empty values are equal and an empty one never equals a set one. NaN differs even from
// itself, as with plain doubles.
bool sameOptionalDouble(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// A new frame or rotation from copyWith: written as reals from then on.
void replaceFrame(NormalizedRect& frame, double& rotation, ComicNumberKinds& kinds,
                  const std::optional<NormalizedRect>& newFrame, const std::optional<double>& newRotation) {
    // All four notes go together even if a single side has changed: after moving a frame stored
    // with whole numbers, an untouched width of 1 is written as 1.0. The rotation keeps its note
    // unless it is replaced as well.
    if (newFrame) {
        frame = *newFrame;
        for (int slot : {kX, kY, kWidth, kHeight}) kinds.forget(slot);
    }
    if (newRotation) {
        rotation = *newRotation;
        kinds.forget(kRotation);
    }
}

}  // namespace

Json ComicNumberKinds::write(int slot, double value) const {
    // The slot's bit alone is not enough, as the value may have been clamped or replaced by a
    // fallback since it was read. A noted 3.0 is written as 3, a noted 2.5 stays 2.5. Below 9.0e15
    // whole doubles are exact and fit in 64 bits, so the cast loses nothing; the finite test comes
    // first because casting NaN or infinity is undefined.
    if ((integers >> slot) & 1u) {
        if (std::isfinite(value) && std::floor(value) == value && std::abs(value) < 9.0e15)
            return Json(static_cast<std::int64_t>(value));
    }
    return Json(value);
}

std::string_view comicElementStorageName(ComicElementType type) { return kTypeNames[static_cast<std::size_t>(type)]; }

// Exact match only. An unknown name gives nullopt, which ComicElementData::fromStorage turns into
// an error, unlike an unknown balloon shape.
std::optional<ComicElementType> comicElementTypeFromStorage(std::string_view name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (name == kTypeNames[i]) return static_cast<ComicElementType>(i);
    return std::nullopt;
}

std::string_view comicBalloonShapeName(ComicBalloonShape shape) { return kShapeNames[static_cast<std::size_t>(shape)]; }

// Keys within an object are unique, so equal sizes plus finding each key of a in b is enough; no
// second pass from b to a is needed. Recursion carries the same rules into nested values, which a
// plain == on the outer object would not do for key order.
bool comicJsonDeepEquals(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !comicJsonDeepEquals(*it, *other)) return false;
        }
        return true;
    }
    // Order does count in arrays: [1,2] and [2,1] differ, while [1,2] and [1.0,2.0] are equal.
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!comicJsonDeepEquals(a[i], b[i])) return false;
        return true;
    }
    // Numbers by value, whatever their kind; everything else as itself.
    return a == b;
}

Json comicGeometryJson(const NormalizedRect& frame, double rotationDegrees, const ComicNumberKinds& kinds) {
    Json out = Json::object();
    out["x"] = kinds.write(kX, frame.x);
    out["y"] = kinds.write(kY, frame.y);
    out["width"] = kinds.write(kWidth, frame.width);
    out["height"] = kinds.write(kHeight, frame.height);
    // The finite check runs before the kind is applied, so a NaN rotation becomes 0 if the stored
    // one was an integer and 0.0 otherwise. The four frame values are passed on without such a
    // check.
    out["rotationDegrees"] = kinds.write(kRotation, fixed_layout_readers::finite(rotationDegrees, 0));
    return out;
}

// --- panel style -------------------------------------------------------------------------------

ComicPanelStyle ComicPanelStyle::fromJson(const Json& map) {
    // The fallbacks given below repeat the struct's member initialisers, so that an empty object
    // decodes to the same style as a default-constructed one. Change both together.
    ComicPanelStyle style;
    style.borderColor = textOr(map, "borderColor", "#000000");
    style.borderWidth = number(member(map, "borderWidth"), 2);
    style.cornerRadius = number(member(map, "cornerRadius"), 0);
    style.gutter = number(member(map, "gutter"), 8);
    const Json& clip = member(map, "clipContent");
    // A wrong kind fails instead of being taken for true or false, so 0 or "false" is an error.
    // Only absent or null leads to the default, true.
    if (!clip.is_null() && !clip.is_boolean())
        throw tessarine_client::TypeError("\"clipContent\" must be a boolean, not " +
                                          std::string(tessarine_client::jsonKindName(clip)) + ".");
    style.clipContent = clip.is_boolean() ? clip.get<bool>() : true;
    style.backgroundColor = optionalText(map, "backgroundColor");
    style.numberKinds.note(kBorderWidth, member(map, "borderWidth"));
    style.numberKinds.note(kCornerRadius, member(map, "cornerRadius"));
    style.numberKinds.note(kGutter, member(map, "gutter"));
    if (map.is_object()) {
        // This list must name every key that toJson writes. A known key left in extras would
        // mostly be overwritten there, but backgroundColor is written only when set, so a stray
        // copy would bring back a colour that had been cleared.
        for (auto it = map.begin(); it != map.end(); ++it) {
            const std::string& key = it.key();
            if (key != "borderColor" && key != "borderWidth" && key != "cornerRadius" && key != "gutter" &&
                key != "clipContent" && key != "backgroundColor")
                style.extras[key] = *it;
        }
    }
    return style;
}

Json ComicPanelStyle::toJson() const {
    Json out = extras.is_object() ? extras : Json::object();
    out["borderColor"] = borderColor;
    out["borderWidth"] = numberKinds.write(kBorderWidth, borderWidth);
    out["cornerRadius"] = numberKinds.write(kCornerRadius, cornerRadius);
    out["gutter"] = numberKinds.write(kGutter, gutter);
    out["clipContent"] = clipContent;
    // No colour means no key at all, not a null entry.
    if (backgroundColor) out["backgroundColor"] = *backgroundColor;
    return out;
}

ComicPanelStyle ComicPanelStyle::copyWith(const Changes& c) const {
    ComicPanelStyle out = *this;
    if (c.borderColor) out.borderColor = *c.borderColor;
    if (c.borderWidth) {
        out.borderWidth = *c.borderWidth;
        // Without this, a border stored as 2 and changed to 3.0 would be written as 3; a changed
        // number is to be written as a real.
        out.numberKinds.forget(kBorderWidth);
    }
    if (c.cornerRadius) {
        out.cornerRadius = *c.cornerRadius;
        out.numberKinds.forget(kCornerRadius);
    }
    if (c.gutter) {
        out.gutter = *c.gutter;
        out.numberKinds.forget(kGutter);
    }
    if (c.clipContent) out.clipContent = *c.clipContent;
    if (c.backgroundColor) out.backgroundColor = c.backgroundColor;
    // Comes after the assignment, so clearing wins when a change both sets and clears the colour.
    if (c.clearBackgroundColor) out.backgroundColor.reset();
    return out;
}

// Equal styles can still give different JSON, since a border width of 2 and one of 2.0 compare
// equal but are written differently.
bool operator==(const ComicPanelStyle& a, const ComicPanelStyle& b) {
    return a.borderColor == b.borderColor && a.borderWidth == b.borderWidth && a.cornerRadius == b.cornerRadius &&
           a.gutter == b.gutter && a.clipContent == b.clipContent && a.backgroundColor == b.backgroundColor &&
           comicJsonDeepEquals(a.extras, b.extras);
}

// --- elements ----------------------------------------------------------------------------------

ComicElementData ComicElementData::fromStorage(const ComicElementStorage& stored) {
    // Geometry is parsed before the payload and both before the type is looked up, which decides
    // the error reported when several are bad. The payload is not const because the steps below
    // take pieces out of it until only the extras remain.
    const Json geometry = jsonObject(stored.geometryJson, "geometry");
    Json payload = jsonObject(stored.payloadJson, "payload");
    ComicElementData e;
    e.id = stored.id;
    e.panelId = stored.panelId;
    e.sortOrder = stored.sortOrder;
    e.readingOrder = stored.readingOrder;
    readFrame(geometry, e.frame, e.rotationDegrees, e.numberKinds);
    const auto type = comicElementTypeFromStorage(stored.type);
    if (!type)
        throw tessarine_client::FormatError("Unsupported comic element type: " + std::string(stored.type));
    e.type = *type;
    switch (*type) {
        case ComicElementType::artwork: {
            e.assetId = textOr(payload, "assetId", "");
            // Refers into the payload, so it must be used up before the erase at the end of this
            // case.
            const Json& crop = member(payload, "crop");
            e.crop = crop.is_object() ? NormalizedCrop::fromJson(crop) : NormalizedCrop{};
            if (crop.is_object()) {
                e.numberKinds.note(kCropX, member(crop, "x"));
                e.numberKinds.note(kCropY, member(crop, "y"));
                e.numberKinds.note(kCropWidth, member(crop, "width"));
                e.numberKinds.note(kCropHeight, member(crop, "height"));
            }
            erase(payload, {"assetId", "crop"});
            break;
        }
        case ComicElementType::balloon: {
            const Json& shape = member(payload, "shape");
            // "kind" is consulted only when "shape" is absent or null. {"kind":"shout"} reads as
            // shout and is written back under "shape"; a "shape" of 3 gives speech without looking
            // at "kind".
            e.shape = shapeOf(shape.is_null() ? member(payload, "kind") : shape);
            e.text = textOr(payload, "text", "");
            const Json& tail = member(payload, "tail");
            e.tailX = number(member(tail, "x"), 0.5);
            e.tailY = number(member(tail, "y"), 1);
            e.numberKinds.note(kTailX, member(tail, "x"));
            e.numberKinds.note(kTailY, member(tail, "y"));
            e.style = takeObject(payload, "style");
            erase(payload, {"shape", "kind", "text", "tail", "style"});
            break;
        }
        case ComicElementType::caption:
        case ComicElementType::soundEffect:
            e.text = textOr(payload, "text", "");
            e.style = takeObject(payload, "style");
            erase(payload, {"text", "style"});
            break;
        case ComicElementType::text:
            // The delta is itself JSON but is stored as a text and kept unparsed; an actual array
            // under this key fails in textOr.
            e.delta = textOr(payload, "delta", "[]");
            e.style = takeObject(payload, "style");
            e.color = textOr(payload, "color", "#000000");
            e.alignment = textOr(payload, "alignment", "left");
            erase(payload, {"delta", "style", "color", "alignment"});
            break;
    }
    // What counts as an extra depends on the type: "color" is a field of a text element but an
    // extra of a caption. A caption of {"text":"Hi","style":{},"scriptLineId":"a1"} leaves
    // {"scriptLineId":"a1"}.
    e.extras = std::move(payload);
    return e;
}

ComicElementData ComicElementData::fromRecord(const tessarine_client::ComicElement& r) {
    // Both JSON texts and the type are passed as views into the record, which is enough because
    // the result keeps none of them. The designated initialisers have to follow the declaration
    // order of ComicElementStorage.
    return fromStorage({.geometryJson = r.geometryJson,
                        .id = r.id.toString(),
                        .panelId = r.panelId ? std::optional<std::string>(r.panelId->toString()) : std::nullopt,
                        .payloadJson = r.payloadJson,
                        .readingOrder = r.readingOrder,
                        .sortOrder = r.sortOrder,
                        .type = r.type});
}

Json ComicElementData::payloadJson() const {
    Json out = extras.is_object() ? extras : Json::object();
    switch (type) {
        case ComicElementType::artwork: {
            out["assetId"] = assetId.value_or("");
            // Clamped only in what is written; the element's own crop stays as it was set.
            const NormalizedCrop c = crop.value_or(NormalizedCrop{}).clamp();
            Json cropJson = Json::object();
            cropJson["x"] = numberKinds.write(kCropX, c.x);
            cropJson["y"] = numberKinds.write(kCropY, c.y);
            cropJson["width"] = numberKinds.write(kCropWidth, c.width);
            cropJson["height"] = numberKinds.write(kCropHeight, c.height);
            out["crop"] = std::move(cropJson);
            break;
        }
        case ComicElementType::balloon: {
            out["shape"] = std::string(comicBalloonShapeName(shape.value_or(ComicBalloonShape::speech)));
            out["text"] = text.value_or("");
            Json tail = Json::object();
            // JSON has no NaN or infinity, so a tail coordinate that is not finite falls back to
            // the same default the reader uses for a missing one.
            tail["x"] = numberKinds.write(kTailX, fixed_layout_readers::finite(tailX.value_or(0.5), 0.5));
            tail["y"] = numberKinds.write(kTailY, fixed_layout_readers::finite(tailY.value_or(1), 1));
            out["tail"] = std::move(tail);
            out["style"] = style;
            break;
        }
        case ComicElementType::caption:
        case ComicElementType::soundEffect:
            out["text"] = text.value_or("");
            out["style"] = style;
            break;
        case ComicElementType::text:
            out["delta"] = delta.value_or("[]");
            out["style"] = style;
            out["color"] = color;
            out["alignment"] = alignment;
            break;
    }
    return out;
}

Json ComicElementData::geometryJson() const { return comicGeometryJson(frame, rotationDegrees, numberKinds); }

ComicElementData ComicElementData::copyWith(const Changes& c) const {
    ComicElementData out = *this;
    if (c.panelId) out.panelId = c.panelId;
    // Clearing comes last and wins over a new panelId. The frame is not converted between panel
    // and page space here, so a caller moving an element must supply a matching frame.
    if (c.clearPanelId) out.panelId.reset();
    if (c.sortOrder) out.sortOrder = *c.sortOrder;
    if (c.readingOrder) out.readingOrder = *c.readingOrder;
    replaceFrame(out.frame, out.rotationDegrees, out.numberKinds, c.frame, c.rotationDegrees);
    if (c.assetId) out.assetId = c.assetId;
    if (c.crop) {
        out.crop = c.crop;
        for (int slot : {kCropX, kCropY, kCropWidth, kCropHeight}) out.numberKinds.forget(slot);
    }
    // Replaces the whole style object; keys missing from the new one are not merged in from the
    // old.
    if (c.style) out.style = *c.style;
    if (c.text) out.text = c.text;
    if (c.delta) out.delta = c.delta;
    if (c.shape) out.shape = c.shape;
    if (c.tailX) {
        out.tailX = c.tailX;
        out.numberKinds.forget(kTailX);
    }
    if (c.tailY) {
        out.tailY = c.tailY;
        out.numberKinds.forget(kTailY);
    }
    if (c.color) out.color = *c.color;
    if (c.alignment) out.alignment = *c.alignment;
    return out;
}

// Compares the id and extras too, so two elements with the same look but different ids are not
// equal.
bool operator==(const ComicElementData& a, const ComicElementData& b) {
    return a.id == b.id && a.panelId == b.panelId && a.type == b.type && a.sortOrder == b.sortOrder &&
           a.readingOrder == b.readingOrder && a.frame == b.frame && a.rotationDegrees == b.rotationDegrees &&
           a.assetId == b.assetId && a.crop == b.crop && a.shape == b.shape && a.text == b.text &&
           a.delta == b.delta && sameOptionalDouble(a.tailX, b.tailX) && sameOptionalDouble(a.tailY, b.tailY) &&
           a.color == b.color && a.alignment == b.alignment && comicJsonDeepEquals(a.style, b.style) &&
           comicJsonDeepEquals(a.extras, b.extras);
}

// --- panels, pages, spreads, book ---------------------------------------------------------------

ComicPanelData ComicPanelData::copyWith(const Changes& c) const {
    ComicPanelData out = *this;
    // The elements keep their own panelId, so a caller who changes the id must also pass elements
    // pointing to the new one.
    if (c.id) out.id = *c.id;
    if (c.sortOrder) out.sortOrder = *c.sortOrder;
    if (c.readingOrder) out.readingOrder = *c.readingOrder;
    replaceFrame(out.frame, out.rotationDegrees, out.numberKinds, c.frame, c.rotationDegrees);
    if (c.style) out.style = *c.style;
    if (c.elements) out.elements = *c.elements;
    return out;
}

Json ComicPanelData::geometryJson() const { return comicGeometryJson(frame, rotationDegrees, numberKinds); }

ComicPageData ComicPageData::fromStorage(const tessarine_client::ComicBookPage& page) {
    ComicPageData out;
    out.id = page.id.toString();
    out.sortOrder = page.sortOrder;
    out.backgroundColor = page.backgroundColor;
    out.createdAt = page.createdAt;
    out.updatedAt = page.updatedAt;
    // Decoded once, ahead of the panels, since each panel picks its own from this list. An element
    // that cannot be read therefore fails the page even if no panel would have claimed it.
    std::vector<ComicElementData> decoded;
    if (page.elements) {
        decoded.reserve(page.elements->size());
        for (const auto& element : *page.elements) decoded.push_back(ComicElementData::fromRecord(element));
    }
    if (page.panels) {
        out.panels.reserve(page.panels->size());
        for (const auto& record : *page.panels) {
            ComicPanelData panel;
            panel.id = record.id.toString();
            panel.sortOrder = record.sortOrder;
            panel.readingOrder = record.readingOrder;
            readFrame(jsonObject(record.geometryJson, "panel geometry"), panel.frame, panel.rotationDegrees,
                      panel.numberKinds);
            panel.style = ComicPanelStyle::fromJson(jsonObject(record.styleJson, "panel style"));
            // Copied rather than moved, because the later panels and the page's own loop still
            // read the panelId of these entries.
            for (const auto& element : decoded)
                if (element.panelId == panel.id) panel.elements.push_back(element);
            out.panels.push_back(std::move(panel));
        }
    }
    // An element whose panel is not on its page is in neither list.
    for (auto& element : decoded)
        if (!element.panelId) out.elements.push_back(std::move(element));
    return out;
}

ComicSpreadData ComicSpreadData::fromStorage(const tessarine_client::ComicBookSpread& spread) {
    ComicSpreadData out;
    out.id = spread.id.toString();
    out.sortOrder = spread.sortOrder;
    if (spread.pages) {
        out.pages.reserve(spread.pages->size());
        for (const auto& page : *spread.pages) out.pages.push_back(ComicPageData::fromStorage(page));
    }
    return out;
}

ComicBookLayout ComicBookLayout::fromStorage(
    const tessarine_client::ComicBookDocument& document,
    const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads) {
    ComicBookLayout out;
    out.id = document.id.toString();
    out.title = document.title;
    // Spreads keep the order they are given in, as do pages, panels and elements below them;
    // nothing here sorts by sortOrder.
    out.spreads.reserve(spreads.size());
    for (const auto& spread : spreads) out.spreads.push_back(ComicSpreadData::fromStorage(spread));
    return out;
}

// --- script lines ------------------------------------------------------------------------------

namespace {

// Removes ASCII blanks at both ends only. For "  Hi \n" first is 2 and last is 3, giving two
// characters, "Hi"; a text of blanks alone gives an empty string.
std::string trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

Json comicScriptLinePayload(ComicElementType type, std::string_view text, const std::optional<std::string>& scriptLineId) {
    const std::string words = trimmed(text);
    Json out = Json::object();
    if (scriptLineId) {
        const std::string lineId = trimmed(*scriptLineId);
        // A blank id adds no key. None of the element kinds reads "scriptLineId" itself, so it
        // comes back through extras and is kept when the element is saved.
        if (!lineId.empty()) out["scriptLineId"] = lineId;
    }
    switch (type) {
        case ComicElementType::artwork:
            throw tessarine_client::ArgumentError("Artwork is not a script line.");
        case ComicElementType::balloon:
            out["shape"] = "speech";
            out["text"] = words;
            // Given in full, as a payload without a tail would be read with the defaults 0.5 and
            // 1.
            out["tail"] = Json{{"x", 0.7}, {"y", 1.15}};
            out["style"] = Json::object();
            break;
        case ComicElementType::caption:
            out["text"] = words;
            out["style"] = Json::object();
            break;
        case ComicElementType::soundEffect:
            out["text"] = words;
            out["style"] = Json{{"fontSize", 36}, {"bold", true}};
            break;
        case ComicElementType::text:
            // Dumped to a text because the reader expects "delta" to be one. The line break ends
            // the paragraph, as the Delta format requires of a document, so blank words still give
            // a valid insert of "\n".
            out["delta"] = tessarine_client::dumpJson(Json::array({Json{{"insert", words + "\n"}}}));
            out["style"] = Json::object();
            out["color"] = "#000000";
            out["alignment"] = "center";
            break;
    }
    return out;
}

}  // namespace tessarine_studio
