/*
 * Turns the bytes of a comic's JSON description into a ComicBookExportDocument, and holds the help
 * text that describes the format. The reader parses the bytes into one tree, then walks it from
 * the top: book fields, assets, and pages with their panels and elements. Each step carries a path
 * such as "pages[0].panels[2]", so that an error can name the place in the input. Images come in
 * through the file reader the caller hands over.
 */
#include "fixed_layout/comic_book_json.h"

#include "fixed_layout/json_fields.h"

namespace tessarine_export::fixed_layout {

// The keys here are kept by hand in step with the ones readComicBookJson asks for, so a key added
// or renamed there has to change here too. In this raw string a closing parenthesis directly
// followed by a double quote ends the literal, so the text must not contain that pair.
const char* const kComicBookJsonHelp = R"(DOC.json is one JSON object; every field is optional unless marked, lengths are points and
frames fractions 0..1 of their owner (a panel's of the page, an element's of its panel or page):
  "id", "title", "language" (BCP 47), "creator", "publisher", "isbn"      texts
  "publicationDate"        ISO 8601 date or date-time
  "coverAssetId"           the id of the asset shown as the EPUB's cover
  "accessibilitySummary"   text
  "trimWidthPt", "trimHeightPt", "bleedPt", "safeMarginPt"   numbers (the trim size is required)
  "readingDirection"       "leftToRight" or "rightToLeft"
  "assets"   list of {"id", "pixelWidth", "pixelHeight", "altText", and the image as "file" (a path,
             relative to DOC.json) or "base64"}; an asset with neither has no bytes
  "pages"    list of {"id", "backgroundColor" ("#RRGGBB"), "panels", "elements"}
  panels:    {"id", "sortOrder", "readingOrder", "x", "y", "width", "height", "rotationDegrees",
              "borderWidth", "gutter", "borderColor", "cornerRadius", "clipContent",
              "backgroundColor"}
  elements:  {"id", "panelId" (absent: on the page), "type" ("artwork", "balloon", "caption",
              "soundEffect" or "text"), "sortOrder", "readingOrder", "x", "y", "width", "height",
              "rotationDegrees", "assetId", "text", "tailX", "tailY", "fontSize", "shape" ("speech",
              "thought", "whisper", "shout"), "bold", "italic", "alignment" ("left", "center",
              "right", "justify"), "fill", "outline", "outlineWidth", "color", "cropX", "cropY",
              "cropWidth", "cropHeight"}
)";

namespace {

using namespace json_fields;

// The match is exact and case-sensitive: "soundEffect" is accepted, "SoundEffect" ends in the
// error. A new enum value needs a line here, its name in the error message and its name in the
// help text.
ComicBookExportElementType elementType(const std::string& s, const std::string& where) {
    using T = ComicBookExportElementType;
    if (s == "artwork") return T::artwork;
    if (s == "balloon") return T::balloon;
    if (s == "caption") return T::caption;
    if (s == "soundEffect") return T::soundEffect;
    if (s == "text") return T::text;
    // This call has to leave by exception, since no return follows it and running off the end
    // would be undefined behaviour.
    fail(where, "must be artwork, balloon, caption, soundEffect or text.");
}

}  // namespace

// The result is built in a local and returned only at the end, so a caller gets a whole document
// or an exception, never a half-filled one. Ids are stored as read: links such as coverAssetId,
// assetId and panelId are not looked up here, and two assets with the same id are both kept.
ComicBookExportDocument readComicBookJson(const QByteArray& bytes, const AssetFileReader& readFile) {
    // With the last argument false the parser reports bad input as a discarded value instead of
    // throwing, which the next line turns into this reader's own error. Empty input ends there as
    // well.
    const J root = J::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded()) throw ComicBookJsonError("The document is not JSON.");
    object(root, "The document");
    ComicBookExportDocument d;
    const std::string w = "document";
    text(root, "id", d.id, w);
    text(root, "title", d.title, w);
    text(root, "language", d.language, w);
    text(root, "creator", d.creator, w);
    text(root, "publisher", d.publisher, w);
    text(root, "isbn", d.isbn, w);
    // Being optional, it tells a missing date from a given one; without a date, publicationDate
    // keeps its default and nothing is parsed.
    std::optional<std::string> date;
    text(root, "publicationDate", date, w);
    if (date) {
        // The date parser's own exception knows nothing of the input's structure, so it is
        // replaced by one that names document.publicationDate.
        try {
            d.publicationDate = tessarine_client::DateTime::parse(*date);
        } catch (const std::exception&) {
            fail(w + ".publicationDate", "must be an ISO 8601 date.");
        }
    }
    text(root, "coverAssetId", d.coverAssetId, w);
    text(root, "accessibilitySummary", d.accessibilitySummary, w);
    // The JSON speaks of the trim size while the model calls it the page size; both mean the same
    // two numbers.
    number(root, "trimWidthPt", d.pageWidthPt, w);
    number(root, "trimHeightPt", d.pageHeightPt, w);
    number(root, "bleedPt", d.bleedPt, w);
    number(root, "safeMarginPt", d.safeMarginPt, w);
    text(root, "readingDirection", d.readingDirection, w);
    // Written as !(x > 0) rather than x <= 0 so that NaN is refused too. Zero fails and 14400
    // passes; one message covers both sides.
    if (!(d.pageWidthPt > 0) || !(d.pageHeightPt > 0) || d.pageWidthPt > 14400 || d.pageHeightPt > 14400)
        fail(w + ".trimWidthPt and trimHeightPt", "must be between 0 and 14400.");

    const J& assets = list(root, "assets", w);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const std::string where = "assets[" + std::to_string(i) + "]";
        object(assets[i], where);
        ComicBookExportAsset a;
        text(assets[i], "id", a.id, where);
        number(assets[i], "pixelWidth", a.pixelWidth, where);
        number(assets[i], "pixelHeight", a.pixelHeight, where);
        text(assets[i], "altText", a.altText, where);
        // The pixel size above is the one the JSON states; it is not compared with the image read
        // here.
        a.bytes = imageBytes(assets[i], where, readFile);
        d.assets.push_back(std::move(a));
    }

    const J& pages = list(root, "pages", w);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string where = "pages[" + std::to_string(i) + "]";
        object(pages[i], where);
        ComicBookExportPage page;
        text(pages[i], "id", page.id, where);
        text(pages[i], "backgroundColor", page.backgroundColor, where);
        const J& panels = list(pages[i], "panels", where);
        for (std::size_t k = 0; k < panels.size(); ++k) {
            // Indexes count from zero, so the third panel of the first page is reported as
            // "pages[0].panels[2]".
            const std::string pw = where + ".panels[" + std::to_string(k) + "]";
            const J& o = panels[k];
            object(o, pw);
            ComicBookExportPanel p;
            text(o, "id", p.id, pw);
            number(o, "sortOrder", p.sortOrder, pw);
            number(o, "readingOrder", p.readingOrder, pw);
            number(o, "x", p.x, pw);
            number(o, "y", p.y, pw);
            number(o, "width", p.width, pw);
            number(o, "height", p.height, pw);
            number(o, "rotationDegrees", p.rotationDegrees, pw);
            number(o, "borderWidth", p.borderWidth, pw);
            number(o, "gutter", p.gutter, pw);
            text(o, "borderColor", p.borderColor, pw);
            number(o, "cornerRadius", p.cornerRadius, pw);
            flag(o, "clipContent", p.clipContent, pw);
            text(o, "backgroundColor", p.backgroundColor, pw);
            // Panels stay in the order of the input; sortOrder and readingOrder are only carried
            // along, not applied.
            page.panels.push_back(std::move(p));
        }
        // Elements form one flat list per page, also those that belong to a panel; panelId alone
        // ties them to it. Their frame is then relative to that panel: x 0.5 in an unrotated panel
        // with x 0.2 and width 0.4 lies at 0.2 + 0.5 * 0.4 = 0.4 of the page width.
        const J& elements = list(pages[i], "elements", where);
        for (std::size_t k = 0; k < elements.size(); ++k) {
            const std::string ew = where + ".elements[" + std::to_string(k) + "]";
            const J& o = elements[k];
            object(o, ew);
            ComicBookExportElement e;
            text(o, "id", e.id, ew);
            text(o, "panelId", e.panelId, ew);
            // The starting value makes an element without a "type" a text element; the name goes
            // through a string because elementType has to map it to the enum.
            std::string type = "text";
            text(o, "type", type, ew);
            e.type = elementType(type, ew + ".type");
            number(o, "sortOrder", e.sortOrder, ew);
            number(o, "readingOrder", e.readingOrder, ew);
            number(o, "x", e.x, ew);
            number(o, "y", e.y, ew);
            number(o, "width", e.width, ew);
            number(o, "height", e.height, ew);
            number(o, "rotationDegrees", e.rotationDegrees, ew);
            text(o, "assetId", e.assetId, ew);
            text(o, "text", e.text, ew);
            number(o, "tailX", e.tailX, ew);
            number(o, "tailY", e.tailY, ew);
            number(o, "fontSize", e.fontSize, ew);
            text(o, "shape", e.shape, ew);
            flag(o, "bold", e.bold, ew);
            flag(o, "italic", e.italic, ew);
            text(o, "alignment", e.alignment, ew);
            text(o, "fill", e.fill, ew);
            text(o, "outline", e.outline, ew);
            number(o, "outlineWidth", e.outlineWidth, ew);
            text(o, "color", e.color, ew);
            number(o, "cropX", e.cropX, ew);
            number(o, "cropY", e.cropY, ew);
            number(o, "cropWidth", e.cropWidth, ew);
            number(o, "cropHeight", e.cropHeight, ew);
            page.elements.push_back(std::move(e));
        }
        d.pages.push_back(std::move(page));
    }
    return d;
}

}  // namespace tessarine_export::fixed_layout
