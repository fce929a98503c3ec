/*
 * Builds a picture book's records, and beside them the picture bytes by asset id, from one JSON
 * object. The read goes top down in a single pass: the document's own fields, then the assets,
 * then spreads, pages and elements nested in one another, each child taking its parent's id as it
 * is built. The path to the current field travels along as text, so that a failure can name its
 * place. The first bad field ends the read and no partly filled book is returned.
 */
#include "fixed_layout/picture_book_json.h"

#include "fixed_layout/json_fields.h"

#include "protocol/errors.h"

namespace tessarine_export::fixed_layout {

const char* const kPictureBookJsonHelp = R"(BOOK.json is one JSON object; every field is optional unless marked, ids are UUIDs, lengths are
points and frames fractions 0..1 of the page's trim box:
  "id", "title", "language" (BCP 47), "creator", "publisher", "isbn"      texts
  "publicationDate"        ISO 8601 date or date-time
  "coverAssetId"           the id of the asset shown as the EPUB's digital cover
  "trimWidthPt", "trimHeightPt", "bleedPt", "safeMarginPt"   numbers (the trim size is required)
  "assets"   list of {"id", "originalFileName", "mimeType" ("image/png", "image/jpeg" or
             "image/webp" print), "pixelWidth", "pixelHeight", "altText", and the picture as
             "file" (a path, relative to BOOK.json) or "base64"}; an asset with neither was not
             fetched
  "spreads"  list of {"id", "sortOrder", "layout", "pages"}
  pages:     {"id", "sortOrder", "backgroundColor" ("#RRGGBB"), "elements"}
  elements:  {"id", "type" ("image" or "text"; other kinds are left out of the EPUB), "sortOrder",
              "geometry" ({"x", "y", "width", "height", "rotationDegrees"}) or "geometryJson" (the
              same as stored text), "payload" or "payloadJson": for pictures {"assetId", "crop":
              {"x", "y", "width", "height"}}, for text {"delta" (Delta JSON text), "color",
              "alignment" ("left", "center", "right", "justify"), "style": {"fontSize", "bold",
              "italic"}}}
)";

namespace {

using namespace json_fields;
using tessarine_client::UuidValue;

// An absent id gets a fresh random one, so reading the same file twice gives different ids, and an
// element can refer to an asset only when the file spells out that asset's id. The local `text`
// hides the function of that name, hence the qualified call.
UuidValue uuid(const J& o, const std::string& where) {
    std::optional<std::string> text;
    json_fields::text(o, "id", text, where);
    if (!text) return UuidValue::random();
    try {
        return UuidValue::parse(*text);
    } catch (const tessarine_client::FormatError&) {
        // No return follows, so this counts on `fail` throwing.
        fail(where + ".id", "must be a UUID.");
    }
}

// An element's geometry or payload: the object, or the text stored in its place.
std::string storedJson(const J& o, const char* objectKey, const char* textKey, const std::string& where) {
    // The object form wins when both keys are present. It is dumped back to text because the
    // records keep geometry and payload as JSON text.
    if (const J* v = field(o, objectKey)) {
        object(*v, where + "." + objectKey);
        return v->dump();
    }
    // With neither key the element gets an empty object. The stored text is not parsed here:
    // geometry text that is no object is later read by objectOf as an empty one.
    std::string text = "{}";
    json_fields::text(o, textKey, text, where);
    return text;
}

}  // namespace

PictureBookFile readPictureBookJson(const QByteArray& bytes, const AssetFileReader& readFile) {
    // The last argument turns the parser's exceptions off, so broken input comes back as a
    // discarded value and is reported as this reader's own error.
    const J root = J::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded()) throw ComicBookJsonError("The book is not JSON.");
    object(root, "The book");
    PictureBookFile out;
    auto& d = out.document;
    const std::string w = "book";
    d.id = uuid(root, w);
    text(root, "title", d.title, w);
    text(root, "language", d.language, w);
    text(root, "creator", d.creator, w);
    text(root, "publisher", d.publisher, w);
    text(root, "isbn", d.isbn, w);
    // Read as optional text first, so that an absent date or cover leaves the document's field
    // untouched instead of going through the parsers.
    std::optional<std::string> date, cover;
    text(root, "publicationDate", date, w);
    if (date) {
        try {
            d.publicationDate = tessarine_client::DateTime::parse(*date);
        } catch (const std::exception&) {
            fail(w + ".publicationDate", "must be an ISO 8601 date.");
        }
    }
    text(root, "coverAssetId", cover, w);
    if (cover) {
        try {
            d.coverAssetId = UuidValue::parse(*cover);
        } catch (const tessarine_client::FormatError&) {
            fail(w + ".coverAssetId", "must be a UUID.");
        }
    }
    number(root, "trimWidthPt", d.trimWidthPt, w);
    number(root, "trimHeightPt", d.trimHeightPt, w);
    number(root, "bleedPt", d.bleedPt, w);
    number(root, "safeMarginPt", d.safeMarginPt, w);
    // The comparisons are negated so that NaN fails too: NaN > 0 is false, and its negation
    // refuses the book. A trim of 0 is refused, whereas the bleed and safe margin below may be 0.
    if (!(d.trimWidthPt > 0) || !(d.trimHeightPt > 0) || d.trimWidthPt > 14400 || d.trimHeightPt > 14400)
        fail(w + ".trimWidthPt and trimHeightPt", "must be between 0 and 14400.");
    if (!(d.bleedPt >= 0) || d.bleedPt > 14400 || !(d.safeMarginPt >= 0) || d.safeMarginPt > 14400)
        fail(w + ".bleedPt and safeMarginPt", "must be between 0 and 14400.");

    const J& assets = list(root, "assets", w);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const std::string where = "assets[" + std::to_string(i) + "]";
        object(assets[i], where);
        tessarine_client::IllustrationAsset a;
        a.id = uuid(assets[i], where);
        text(assets[i], "originalFileName", a.originalFileName, where);
        text(assets[i], "mimeType", a.mimeType, where);
        number(assets[i], "pixelWidth", a.pixelWidth, where);
        number(assets[i], "pixelHeight", a.pixelHeight, where);
        text(assets[i], "altText", a.altText, where);
        // An asset without a picture still gets its record; placing it later gives a missing_asset
        // finding. The size has to be taken before the bytes are moved away.
        if (auto picture = imageBytes(assets[i], where, readFile)) {
            a.byteSize = picture->size();
            // Elements are matched by comparing their assetId text with this key, so they must
            // write the id just as toString does. For a repeated id the last picture given
            // replaces the earlier one.
            out.assetBytes[a.id.toString()] = std::move(*picture);
        }
        out.assets.push_back(std::move(a));
    }

    const J& spreads = list(root, "spreads", w);
    for (std::size_t i = 0; i < spreads.size(); ++i) {
        const std::string where = "spreads[" + std::to_string(i) + "]";
        object(spreads[i], where);
        tessarine_client::PictureBookSpread s;
        s.id = uuid(spreads[i], where);
        s.documentId = d.id;
        number(spreads[i], "sortOrder", s.sortOrder, where);
        text(spreads[i], "layout", s.layout, where);
        const J& pages = list(spreads[i], "pages", where);
        // The page list is optional in the record, so it is created before anything is pushed into
        // it; a spread without pages ends with an empty list.
        s.pages.emplace();
        for (std::size_t k = 0; k < pages.size(); ++k) {
            const std::string pw = where + ".pages[" + std::to_string(k) + "]";
            object(pages[k], pw);
            tessarine_client::PictureBookPage p;
            p.id = uuid(pages[k], pw);
            p.spreadId = s.id;
            number(pages[k], "sortOrder", p.sortOrder, pw);
            text(pages[k], "backgroundColor", p.backgroundColor, pw);
            const J& elements = list(pages[k], "elements", pw);
            p.elements.emplace();
            for (std::size_t n = 0; n < elements.size(); ++n) {
                // Indices count from 0 in file order, not by sortOrder: the third element on the
                // first page of the second spread is "spreads[1].pages[0].elements[2]".
                const std::string ew = pw + ".elements[" + std::to_string(n) + "]";
                object(elements[n], ew);
                tessarine_client::PictureBookPageElement e;
                e.id = uuid(elements[n], ew);
                e.pageId = p.id;
                // Set before the read, which leaves it alone when the field is absent, so an
                // element without a type is text. Other kinds are accepted here and kept in the
                // record.
                e.type = "text";
                text(elements[n], "type", e.type, ew);
                number(elements[n], "sortOrder", e.sortOrder, ew);
                e.geometryJson = storedJson(elements[n], "geometry", "geometryJson", ew);
                e.payloadJson = storedJson(elements[n], "payload", "payloadJson", ew);
                p.elements->push_back(std::move(e));
            }
            s.pages->push_back(std::move(p));
        }
        out.spreads.push_back(std::move(s));
    }
    return out;
}

}  // namespace tessarine_export::fixed_layout
