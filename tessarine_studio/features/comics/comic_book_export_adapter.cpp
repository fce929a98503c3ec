/*
 * Turns the comic's stored records into the flat document that the writers take. The build walks
 * the sorted spreads and their sorted pages, and turns each panel and element into an export
 * record by parsing its JSON texts and filling in defaults. Small readers decide per entry whether
 * a missing or odd value means none, a default or a failure, so one bad text entry stops the whole
 * build. Nothing is shared or kept between calls. Illustrations are joined to their bytes by id
 * text.
 */
#include "features/comics/comic_book_export_adapter.h"

#include "features/fixed_layout/normalized_rect.h"

#include "protocol/errors.h"
#include "protocol/json.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace tessarine_studio {

using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::Json;
using namespace tessarine_export::fixed_layout;
using fixed_layout_readers::member;

namespace {

// A JSON text as an object; any other JSON value gives an empty object. Text that is not JSON
// fails with the reader's error.
Json objectOf(const std::string& text) {
    // A parse error is not caught here, so broken geometry or style text ends the whole export;
    // only valid JSON of another kind, such as a list or null, falls back to the empty object.
    Json value = tessarine_client::parseJson(text);
    return value.is_object() ? std::move(value) : Json::object();
}

// Lets callers read sub-entries without testing for the parent: with no "tail" in the payload, the
// later reads of "x" and "y" find nothing and take their defaults.
Json nestedObject(const Json& object, const char* key) {
    const Json& v = member(object, key);
    return v.is_object() ? v : Json::object();
}

// Keeps "not given" apart from 0, which numberOr cannot do. The tail position uses it, since a
// tail at 0 differs from no tail.
std::optional<double> numberOrNull(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

double numberOr(const Json& value, double fallback = 0) { return fixed_layout_readers::number(value, fallback); }

// A text entry: absent or null gives none; another kind fails.
std::optional<std::string> textOf(const Json& object, const char* key) {
    const Json& v = member(object, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string())
        throw tessarine_client::TypeError(std::string("\"") + key + "\" must be a text, not " +
                                          std::string(tessarine_client::jsonKindName(v)) + ".");
    return v.get<std::string>();
}

// The first text present among the entries, else the fallback.
std::string firstText(std::initializer_list<std::pair<const Json*, const char*>> sources, const char* fallback) {
    // Sources are tried in the order given and the search stops at the first hit, so a later entry
    // of the wrong kind does not fail once an earlier one is found. An empty text counts as
    // present.
    for (const auto& [object, key] : sources)
        if (auto text = textOf(*object, key)) return *text;
    return fallback;
}

// A stored type outside these four, "text" included, is exported as text rather than refused.
ComicBookExportElementType exportType(const std::string& stored) {
    if (stored == "artwork") return ComicBookExportElementType::artwork;
    if (stored == "balloon") return ComicBookExportElementType::balloon;
    if (stored == "caption") return ComicBookExportElementType::caption;
    if (stored == "sfx") return ComicBookExportElementType::soundEffect;
    return ComicBookExportElementType::text;
}

ComicBookExportPanel exportPanel(const ComicPanel& panel) {
    const Json geometry = objectOf(panel.geometryJson);
    const Json style = objectOf(panel.styleJson);
    ComicBookExportPanel out;
    out.id = panel.id.toString();
    out.sortOrder = panel.sortOrder;
    out.readingOrder = panel.readingOrder;
    out.x = numberOr(member(geometry, "x"));
    out.y = numberOr(member(geometry, "y"));
    out.width = numberOr(member(geometry, "width"));
    out.height = numberOr(member(geometry, "height"));
    // Defaults apply per entry: a style that holds only a gutter of 12 still gets a border width
    // of 2.
    out.borderWidth = numberOr(member(style, "borderWidth"), 2);
    out.gutter = numberOr(member(style, "gutter"), 8);
    out.rotationDegrees = numberOr(member(geometry, "rotationDegrees"));
    out.borderColor = textOf(style, "borderColor").value_or("#000000");
    out.cornerRadius = numberOr(member(style, "cornerRadius"));
    // Stricter than the numbers: a value such as "yes" or 1 fails, and only an absent or null
    // entry means that content is clipped.
    const Json& clip = member(style, "clipContent");
    if (!clip.is_null() && !clip.is_boolean())
        throw tessarine_client::TypeError("\"clipContent\" must be a boolean, not " +
                                          std::string(tessarine_client::jsonKindName(clip)) + ".");
    out.clipContent = clip.is_boolean() ? clip.get<bool>() : true;
    // Stays optional, unlike the border colour, so the writers can tell a panel without a
    // background from one with a colour.
    out.backgroundColor = textOf(style, "backgroundColor");
    return out;
}

ComicBookExportElement exportElement(const ComicElement& element) {
    const Json geometry = objectOf(element.geometryJson);
    const Json payload = decodeElementPayload(element.payloadJson);
    const Json style = nestedObject(payload, "style");
    const Json tail = nestedObject(payload, "tail");
    const Json crop = nestedObject(payload, "crop");
    ComicBookExportElement out;
    out.id = element.id.toString();
    // An element without a panel keeps an empty panelId, which marks it as belonging to the page
    // itself.
    if (element.panelId) out.panelId = element.panelId->toString();
    out.type = exportType(element.type);
    out.sortOrder = element.sortOrder;
    out.readingOrder = element.readingOrder;
    out.x = numberOr(member(geometry, "x"));
    out.y = numberOr(member(geometry, "y"));
    out.width = numberOr(member(geometry, "width"));
    out.height = numberOr(member(geometry, "height"));
    out.assetId = textOf(payload, "assetId");
    // Only elements stored as "text" keep their words as a Delta list; the others hold plain text
    // under "text". A missing delta is read as an empty list and gives an empty text, while a
    // missing "text" gives none.
    if (element.type == "text")
        out.text = comicPlainDelta(textOf(payload, "delta").value_or("[]"));
    else
        out.text = textOf(payload, "text");
    out.tailX = numberOrNull(member(tail, "x"));
    out.tailY = numberOrNull(member(tail, "y"));
    out.fontSize = numberOr(member(style, "fontSize"), 18);
    // The payload's "shape" wins over its "kind"; with neither, the shape is "speech". Alignment
    // and colour below likewise prefer the payload's own entry to the one in its style.
    out.shape = firstText({{&payload, "shape"}, {&payload, "kind"}}, "speech");
    out.rotationDegrees = numberOr(member(geometry, "rotationDegrees"));
    // Only the JSON boolean true counts; 1 or "true" leaves the flag off without failing.
    out.bold = member(style, "bold") == Json(true);
    out.italic = member(style, "italic") == Json(true);
    out.alignment = firstText({{&payload, "alignment"}, {&style, "alignment"}}, "center");
    out.fill = textOf(style, "fill").value_or("#FFFFFF");
    out.outline = textOf(style, "outline").value_or("#000000");
    out.outlineWidth = numberOr(member(style, "outlineWidth"), 1.5);
    out.color = firstText({{&payload, "color"}, {&style, "color"}}, "#000000");
    out.cropX = numberOr(member(crop, "x"));
    out.cropY = numberOr(member(crop, "y"));
    // Width and height default to 1 and the offsets to 0, so a payload without a crop gives the
    // rectangle 0, 0, 1, 1.
    out.cropWidth = numberOr(member(crop, "width"), 1);
    out.cropHeight = numberOr(member(crop, "height"), 1);
    return out;
}

// Positions of the records by sort order, equal values in their given order.
template <typename List>
std::vector<std::size_t> bySortOrder(const List& list) {
    // Sorts indexes instead of records, so the caller's list stays untouched. Sort orders 2, 0, 2
    // give the positions 1, 0, 2: the two equal records keep their order.
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return list[a].sortOrder < list[b].sortOrder; });
    return order;
}

}  // namespace

// Inserts that are not text, such as embedded objects, are skipped. For example, the inserts "Hi",
// an object and " \n" join to "Hi \n" and come back as "Hi".
std::string comicPlainDelta(const std::string& deltaJson) {
    Json delta;
    try {
        delta = tessarine_client::parseJson(deltaJson);
    } catch (const tessarine_client::FormatError&) {
        // Text that was never Delta is taken as the words themselves, with its trailing whitespace
        // kept.
        return deltaJson;
    }
    if (!delta.is_array()) return deltaJson;
    std::string text;
    for (const Json& op : delta) {
        if (!op.is_object()) continue;
        const auto insert = op.find("insert");
        if (insert != op.end() && insert->is_string()) text += insert->get_ref<const std::string&>();
    }
    const auto end = text.find_last_not_of(" \t\n\r\f\v");
    // For "Hi \n" the last kept character is at 1, so the cut starts at 2. With nothing but
    // whitespace the cut starts at 0 and the text becomes empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

ComicBookExportDocument buildComicBookExportDocument(
    const std::unordered_map<std::string, QByteArray>& assetBytes,
    const tessarine_client::RecordList<tessarine_client::IllustrationAsset>& assets,
    const tessarine_client::ComicBookDocument& document,
    const tessarine_client::RecordList<ComicBookSpread>& spreads) {
    ComicBookExportDocument out;
    out.id = document.id.toString();
    out.title = document.title;
    out.language = document.language;
    out.creator = document.creator;
    out.publisher = document.publisher;
    out.isbn = document.isbn;
    out.publicationDate = document.publicationDate;
    if (document.coverAssetId) out.coverAssetId = document.coverAssetId->toString();
    out.pageWidthPt = document.trimWidthPt;
    out.pageHeightPt = document.trimHeightPt;
    out.bleedPt = document.bleedPt;
    out.safeMarginPt = document.safeMarginPt;
    out.readingDirection = document.readingDirection;
    // Page order in the output comes only from these two nested sorts. Panels and elements are
    // appended in stored order and carry their own sortOrder and readingOrder along.
    for (std::size_t s : bySortOrder(spreads)) {
        const ComicBookSpread& spread = spreads[s];
        // A spread whose page list is missing adds no pages; it is not an error.
        if (!spread.pages) continue;
        for (std::size_t p : bySortOrder(*spread.pages)) {
            const ComicBookPage& page = (*spread.pages)[p];
            ComicBookExportPage exported;
            exported.id = page.id.toString();
            exported.backgroundColor = page.backgroundColor;
            if (page.panels)
                for (const auto& panel : *page.panels) exported.panels.push_back(exportPanel(panel));
            if (page.elements)
                for (const auto& element : *page.elements) exported.elements.push_back(exportElement(element));
            out.pages.push_back(std::move(exported));
        }
    }
    for (const auto& asset : assets) {
        ComicBookExportAsset exported;
        exported.id = asset.id.toString();
        exported.pixelWidth = asset.pixelWidth;
        exported.pixelHeight = asset.pixelHeight;
        exported.altText = asset.altText;
        // The map is keyed by the id's text form. An illustration that was not fetched is still
        // listed, with its size and alt text but without bytes.
        if (const auto it = assetBytes.find(exported.id); it != assetBytes.end()) exported.bytes = it->second;
        out.assets.push_back(std::move(exported));
    }
    return out;
}

}  // namespace tessarine_studio
