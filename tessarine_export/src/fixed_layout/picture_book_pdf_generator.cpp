/*
 * Checks a picture book for print and draws it as a PDF. The checks and the drawing walk the book
 * through the same sorted page and element lists, so a finding's page index is the index of the
 * drawn page. They read the same geometry differently: the checks report raw values that are out
 * of range, the drawing clamps them and goes on. While the calling thread draws, the checks run on
 * another one, and their result is collected before the finished bytes are returned or a drawing
 * error is passed on.
 */
#include "fixed_layout/picture_book_pdf_generator.h"

#include "fixed_layout/check_runs.h"
#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/image_source.h"
#include "fixed_layout/layout_colors.h"
#include "fixed_layout/layout_text.h"
#include "fixed_layout/picture_book_reading.h"
#include "fixed_layout/print_document.h"
#include "fixed_layout/print_drawing.h"
#include "pdf/font_bytes_loader.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <future>

namespace tessarine_export::fixed_layout {

using tessarine_client::IllustrationAsset;
using tessarine_client::PictureBookDocument;
using tessarine_client::PictureBookPage;
using tessarine_client::PictureBookPageElement;

namespace detail {

// Sorts pointers and leaves the records where they are, so the result points into `spreads`, which
// must outlive it unchanged. A spread without a page list still uses up a spread index. Example:
// sort orders 5 (two pages), 1 (no list) and 9 (one page) sort to 1, 5, 9 and give the spread and
// page pairs (1, 0), (1, 1) and (2, 2).
std::vector<PictureBookPageRef> pictureBookPages(const PictureBookSpreadList& spreads) {
    std::vector<const tessarine_client::PictureBookSpread*> sorted;
    for (const auto& s : spreads) sorted.push_back(&s);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    std::vector<PictureBookPageRef> out;
    for (std::size_t s = 0; s < sorted.size(); ++s) {
        if (!sorted[s]->pages) continue;
        std::vector<const PictureBookPage*> pages;
        for (const auto& p : *sorted[s]->pages) pages.push_back(&p);
        std::stable_sort(pages.begin(), pages.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        for (const auto* p : pages) out.push_back({int(s), int(out.size()), p});
    }
    return out;
}

// The lowest sort order comes first and is painted first, so later elements cover earlier ones.
// The pointers refer into `page`.
std::vector<const PictureBookPageElement*> elementsByLayer(const PictureBookPage& page) {
    std::vector<const PictureBookPageElement*> out;
    if (page.elements)
        for (const auto& e : *page.elements) out.push_back(&e);
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

// With exceptions off, broken text parses to a discarded value, which is no object and so ends as
// the empty one.
Json objectOf(std::string_view text) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    return value.is_object() ? std::move(value) : Json::object();
}

// The reference points into `object` or to the shared null, so the object must be a named value
// that lives as long as the result is used. The helpers below return copies and have no such
// limit.
const Json& memberOf(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// Whole numbers are converted as well; a number written as text, such as "0.5", takes the
// fallback.
double numberOr(const Json& object, const char* key, double fallback) {
    const Json& v = memberOf(object, key);
    return v.is_number() ? v.get<double>() : fallback;
}

std::string textOr(const Json& object, const char* key, const char* fallback) {
    const Json& v = memberOf(object, key);
    return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

Json nestedObject(const Json& object, const char* key) {
    const Json& v = memberOf(object, key);
    return v.is_object() ? v : Json::object();
}

// Plain assignment is what lets the last record of an id win. The pointers refer into `assets`,
// which must outlive the index.
std::unordered_map<std::string, const IllustrationAsset*> assetIndex(const PictureBookAssets& assets) {
    std::unordered_map<std::string, const IllustrationAsset*> out;
    for (const auto& a : assets) out[a.id.toString()] = &a;
    return out;
}

namespace {

bool printableMime(const std::string& mime) {
    return mime == "image/png" || mime == "image/jpeg" || mime == "image/webp";
}

}  // namespace

// Works in two walks over the same elements: the first gathers the pictures to decode, the second
// writes the findings in page and element order. A picture that is missing or unreadable gets its
// one blocking finding and skips the alt text and resolution checks. Only those two findings
// block; the others merely inform.
std::vector<PictureBookPreflightIssue> printChecks(const PictureBookAssetBytes& assetBytes,
                                                   const PictureBookAssets& assets,
                                                   const PictureBookDocument& document,
                                                   const PictureBookSpreadList& spreads, const QByteArray* coverBytes,
                                                   bool* coverReadable) {
    checkRuns().pictureBook.fetch_add(1, std::memory_order_relaxed);
    const auto index = assetIndex(assets);
    const auto pages = pictureBookPages(spreads);

    // Every picture the checks look at is decoded once, on worker threads, before the walk.
    std::vector<std::pair<std::string, const QByteArray*>> wanted;
    for (const auto& ref : pages)
        for (const auto* e : elementsByLayer(*ref.page)) {
            if (e->type != "image") continue;
            const std::string id = textOr(decodeElementPayload(e->payloadJson), "assetId", "");
            const auto a = index.find(id);
            const auto b = assetBytes.find(id);
            // Only pictures with a record, bytes and a printable type are decoded. The second walk
            // counts an id absent from the results as corrupt.
            if (a != index.end() && b != assetBytes.end() && printableMime(a->second->mimeType))
                wanted.emplace_back(id, &b->second);
        }
    // A cover placed on a page too is decoded once; no asset id starts with a NUL.
    std::string coverKey = std::string(1, '\0') + "cover";
    if (coverBytes) {
        // Compares addresses, not contents: the cover shares a page picture's result only when the
        // caller passes the very array held in `assetBytes`. An equal copy is decoded under its
        // own key.
        const auto same = std::find_if(wanted.begin(), wanted.end(), [&](const auto& w) { return w.second == coverBytes; });
        if (same != wanted.end()) coverKey = same->first;
        else wanted.emplace_back(coverKey, coverBytes);
    }
    const auto readable = readableImages(wanted);
    // The null test comes first because the cover's key is in the results only when a cover was
    // given, and `at` throws for an unknown key.
    if (coverReadable) *coverReadable = coverBytes && readable.at(coverKey);

    std::vector<PictureBookPreflightIssue> out;
    const double trimW = document.trimWidthPt, trimH = document.trimHeightPt;
    for (const auto& ref : pages) {
        for (const auto* e : elementsByLayer(*ref.page)) {
            const auto add = [&](const char* code, std::string message, bool blocking) {
                out.push_back({code, std::move(message), ref.spreadIndex, ref.pageIndex, blocking, e->id.toString()});
            };
            const Json geometry = objectOf(e->geometryJson);
            const double x = numberOr(geometry, "x", 0), y = numberOr(geometry, "y", 0);
            const double w = numberOr(geometry, "width", 0), h = numberOr(geometry, "height", 0);
            const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h);
            // One negated condition catches overhang, empty frames and values that are not finite.
            // A frame at x 0.9 with width 0.2 ends at 1.1 and is reported; an absent width reads
            // as 0 and is reported too, although the drawing gives it 0.01.
            if (!(finite && w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= 1 && y + h <= 1))
                add("invalid_geometry", "An element extends beyond the printable page.", false);
            if (e->type == "text") {
                // Turns the margin from points into fractions of each trim side: 36 pt on a 720 pt
                // wide page is 0.05, so text has to lie between 0.05 and 0.95 across. Text that
                // leaves the page can get this finding besides the geometry one.
                const double mx = document.safeMarginPt / trimW, my = document.safeMarginPt / trimH;
                if (!(x >= mx && y >= my && x + w <= 1 - mx && y + h <= 1 - my))
                    add("text_outside_safe_area", "Text extends outside the configured safe area.", false);
                continue;
            }
            // Kinds other than text and image have only their geometry checked.
            if (e->type != "image") continue;
            const Json payload = decodeElementPayload(e->payloadJson);
            const std::string id = detail::textOr(payload, "assetId", "");
            const auto a = index.find(id);
            // Covers both an id without a record and a record whose bytes are absent.
            if (a == index.end() || !assetBytes.contains(id)) {
                add("missing_asset", "The placed illustration is unavailable.", true);
                continue;
            }
            const IllustrationAsset& asset = *a->second;
            const auto r = readable.find(id);
            if (!printableMime(asset.mimeType) || r == readable.end() || !r->second) {
                add("corrupt_asset", asset.originalFileName + " is corrupt or unsupported.", true);
                continue;
            }
            // Alt text of nothing but white space counts as none.
            if (trimmedText(asset.altText.value_or("")).empty())
                add("missing_alt_text", asset.originalFileName + " has no alt text.", false);
            const Json crop = nestedObject(payload, "crop");
            // The crop is a fraction of the picture, so it reduces the pixels that fill the frame.
            // The lower bound keeps an empty crop from giving a resolution of 0.
            const double cw = std::clamp(numberOr(crop, "width", 1), 0.01, 1.0);
            const double ch = std::clamp(numberOr(crop, "height", 1), 0.01, 1.0);
            const double wi = w * trimW / 72, hi = h * trimH / 72;
            if (wi > 0 && hi > 0) {
                // Pixels used per printed inch, the weaker direction deciding. On a 720 pt square
                // page a frame of 0.5 by 0.5 is 5 inches each way; a 1500 by 1500 picture cropped
                // to half its width gives 750 / 5 = 150 across and 300 down, reported as 150 DPI.
                // The pixel size is the record's, not the decoded picture's.
                const double dpi = std::min(double(asset.pixelWidth) * cw / wi, double(asset.pixelHeight) * ch / hi);
                if (dpi < 300)
                    add("low_resolution",
                        asset.originalFileName + " is " + std::to_string(std::llround(dpi)) + " DPI at this size.",
                        false);
            }
        }
    }
    return out;
}

}  // namespace detail

bool hasBlockingIssue(const std::vector<PictureBookPreflightIssue>& issues) {
    return std::any_of(issues.begin(), issues.end(), [](const PictureBookPreflightIssue& i) { return i.blocking; });
}

std::vector<PictureBookPreflightIssue> PictureBookPdfGenerator::preflight(const PictureBookAssetBytes& assetBytes,
                                                                          const PictureBookAssets& assets,
                                                                          const PictureBookDocument& document,
                                                                          const PictureBookSpreadList& spreads) {
    return detail::printChecks(assetBytes, assets, document, spreads);
}

// Expects x and y within 0..1, which the page writer ensures by clamping. Example with a 600 pt
// square trim and 9 pt bleed: a picture at x 0, y 0.5, width 1, height 0.5 starts at 0, 309 and
// measures 618 by 309, reaching three outer edges. Text in the same frame starts at 9, 309 and
// measures 600 by 300.
QRectF PictureBookPdfGenerator::_elementBox(double x, double y, double w, double h, bool image, double TW, double TH,
                                            double b) {
    // Pictures that reach a trim edge go on to the bleed's outer edge; text stops at the trim.
    const bool left = image && x <= 0, top = image && y <= 0;
    const bool right = image && x + w >= 1, bottom = image && y + h >= 1;
    // The smaller of the size and the room left cuts a frame at the trim before any bleed is
    // added.
    return QRectF(b + x * TW - (left ? b : 0), b + y * TH - (top ? b : 0),
                  std::min(w, 1 - x) * TW + (left ? b : 0) + (right ? b : 0),
                  std::min(h, 1 - y) * TH + (top ? b : 0) + (bottom ? b : 0));
}

std::string PictureBookPdfGenerator::_plainDelta(const std::string& text) {
    const detail::Json delta = detail::Json::parse(text, nullptr, false);
    if (!delta.is_array()) return text;
    std::string out;
    // Inserts that are not text, such as embedded objects, are dropped, and formatting attributes
    // are ignored: "Hi ", an embedded picture and "you" come out as "Hi you".
    for (const auto& op : delta)
        if (op.is_object())
            if (const auto it = op.find("insert"); it != op.end() && it->is_string()) out += it->get<std::string>();
    return out;
}

namespace {

// Frames are worked out in points while the painter counts device units, so whatever goes straight
// to the painter is multiplied by this.
constexpr double K = pdf::kDeviceUnitsPerPt;

// The finite test is needed because std::clamp hands NaN back unchanged. An infinite value takes
// the fallback too, not the nearer limit.
double clamped(double v, double lo, double hi, double fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

pdf::TextAlign textAlign(const std::string& alignment) {
    if (alignment == "center") return pdf::TextAlign::center;
    if (alignment == "right") return pdf::TextAlign::right;
    if (alignment == "justify") return pdf::TextAlign::justify;
    return pdf::TextAlign::left;
}

// Draws the pages of one export on a single painter. It holds references only, so everything
// passed in must outlive it. Each save is matched by a restore, which keeps one element's rotation
// and render hints from reaching the next.
struct PageWriter {
    QPainter& p;
    QPaintDevice* device;
    const PictureBookDocument& d;
    const LetteringFaces& faces;
    PrintArtwork& artwork;
    double bleed = 0;

    void element(const PictureBookPageElement& e) {
        using detail::numberOr;
        const detail::Json geometry = detail::objectOf(e.geometryJson);
        // Start and size are clamped separately: x -0.2 with width 0.5 is drawn from 0 and keeps
        // its width of 0.5.
        const double x = clamped(numberOr(geometry, "x", 0), 0, 1, 0), y = clamped(numberOr(geometry, "y", 0), 0, 1, 0);
        const double w = clamped(numberOr(geometry, "width", 0.01), 0.01, 1, 0.01);
        const double h = clamped(numberOr(geometry, "height", 0.01), 0.01, 1, 0.01);
        const double rotation = numberOr(geometry, "rotationDegrees", 0);
        const bool image = e.type == "image";
        const QRectF box = PictureBookPdfGenerator::_elementBox(x, y, w, h, image, d.trimWidthPt, d.trimHeightPt, bleed);
        // Leaves before the save, so save and restore stay paired. Text that starts at x 1 has no
        // width left and ends here.
        if (!drawableBox(box) || !(box.width() > 0) || !(box.height() > 0)) return;
        p.save();
        // Turned as the studio's canvas and the EPUB turn it: clockwise for a positive angle.
        if (rotation != 0 && std::isfinite(rotation)) {
            // The painter rotates about its origin, so the origin is moved to the box's centre for
            // the turn and then moved back.
            const QPointF c = box.center() * K;
            p.translate(c);
            p.rotate(rotation);
            p.translate(-c);
        }
        const detail::Json payload = decodeElementPayload(e.payloadJson);
        if (image) {
            // A picture that cannot be had leaves its place empty and the page goes on; refusing
            // the export is left to the checks.
            if (const auto art = artwork.art(detail::textOr(payload, "assetId", ""))) {
                const detail::Json crop = detail::nestedObject(payload, "crop");
                p.setRenderHint(QPainter::LosslessImageRendering, art->lossless);
                drawStretchedImage(p, *art->image, numberOr(crop, "x", 0), numberOr(crop, "y", 0),
                                   numberOr(crop, "width", 1), numberOr(crop, "height", 1), box);
            }
        } else {
            const detail::Json style = detail::nestedObject(payload, "style");
            Lettering l;
            l.text = PictureBookPdfGenerator::_plainDelta(detail::textOr(payload, "delta", "[]"));
            l.sizePt = clamped(numberOr(style, "fontSize", 18), 4, 200, 18);
            // Only the JSON value true switches the style on; 1, the text "true" and an absent
            // member do not.
            l.bold = detail::memberOf(style, "bold") == true;
            l.italic = detail::memberOf(style, "italic") == true;
            l.color = printColor(detail::textOr(payload, "color", "#000000"), kInkBlack);
            l.align = textAlign(detail::textOr(payload, "alignment", "left"));
            drawPageText(p, device, l, faces, box);
        }
        p.restore();
    }

    void page(const PictureBookPage& page, QSizeF size) {
        p.save();
        // The sheet may be up to a point larger than this, as PrintPdf rounds it up, so the clip
        // holds the drawing to the exact size. The background fills the bleed as well.
        const QRectF whole(0, 0, size.width() * K, size.height() * K);
        p.setClipRect(whole);
        p.fillRect(whole, printColor(page.backgroundColor, kPageWhite));
        for (const auto* e : detail::elementsByLayer(page)) element(*e);
        p.restore();
    }
};

}  // namespace

QByteArray PictureBookPdfGenerator::generate(const PictureBookAssetBytes& assetBytes, const PictureBookAssets& assets,
                                             const PictureBookDocument& d, bool cropMarks,
                                             const PictureBookSpreadList& spreads, const FontBytesLoader* fonts,
                                             const std::optional<QDateTime>& created,
                                             std::vector<PictureBookPreflightIssue>* findings,
                                             const std::vector<PictureBookPreflightIssue>* checked) {
    // The checks decode every picture on worker threads while the pages are drawn; nothing comes
    // back when they find a blocking problem, and their refusal goes before any other failure.
    std::future<std::vector<PictureBookPreflightIssue>> checks;
    // With findings handed in, a blocking one refuses before anything is drawn. The caller's list
    // is filled first, because the throw ends the call.
    if (checked) {
        if (hasBlockingIssue(*checked)) {
            if (findings) *findings = *checked;
            throw FixedLayoutStateError("Picture-book export has unavailable illustrations.");
        }
    } else {
        // The task refers to this call's arguments, so it must finish before the function leaves.
        // Both ways out wait for it in `settle`.
        checks = std::async(std::launch::async, [&] { return preflight(assetBytes, assets, d, spreads); });
    }
    // May run only once, since a future gives up its result a single time. That is why the last
    // call stands outside the try block: a refusal thrown there must not reach the catch, which
    // would settle again. After a drawing failure a blocking finding replaces the error under way;
    // otherwise the original error is thrown on.
    const auto settle = [&] {
        std::vector<PictureBookPreflightIssue> issues = checked ? *checked : checks.get();
        const bool blocked = hasBlockingIssue(issues);
        if (findings) *findings = std::move(issues);
        if (blocked) throw FixedLayoutStateError("Picture-book export has unavailable illustrations.");
    };
    QByteArray out;
    try {
        // A negative or non-finite bleed counts as none. A 612 by 792 pt trim with 9 pt bleed
        // gives a page of 630 by 810.
        const double b = std::isfinite(d.bleedPt) && d.bleedPt > 0 ? d.bleedPt : 0;
        const QSizeF size(d.trimWidthPt + 2 * b, d.trimHeightPt + 2 * b);
        if (!(d.trimWidthPt > 0) || !(d.trimHeightPt > 0) || !drawableBox(QRectF(QPointF(), size)))
            throw FixedLayoutStateError("Picture-book export has invalid page dimensions.");
        const RootBundleFontLoader bundled;
        const LetteringFaces faces = LetteringFaces::load(fonts ? *fonts : bundled);

        const auto pages = detail::pictureBookPages(spreads);
        std::unordered_map<std::string, const QByteArray*> bytes;
        std::unordered_map<std::string, std::size_t> lastPage;
        for (const auto& [id, data] : assetBytes) bytes[id] = &data;
        // Pages come in rising order, so the last write for an id is the highest page that shows
        // it. A picture on pages 0 and 4 is noted with 4 and can be let go after that page.
        for (const auto& ref : pages)
            for (const auto* e : detail::elementsByLayer(*ref.page))
                if (e->type == "image")
                    lastPage[detail::textOr(decodeElementPayload(e->payloadJson), "assetId", "")] = std::size_t(ref.pageIndex);
        // The map holds pointers into `assetBytes`, so no picture data is copied.
        PrintArtwork artwork(std::move(bytes), std::move(lastPage));

        PrintPdf pdf(size, d.title);
        QPainter& p = pdf.painter();
        PageWriter writer{p, pdf.device(), d, faces, artwork, b};
        for (const auto& ref : pages) {
            // The document opens with its first page in place; asking for a new one at index 0
            // would leave a blank sheet in front.
            if (ref.pageIndex > 0) pdf.newPage();
            writer.page(*ref.page, size);
            if (cropMarks) paintCropMarks(p, size, b);
            // Has to follow the drawing, as it frees the pictures the page may still be using.
            artwork.pageDone(std::size_t(ref.pageIndex));
        }
        // The page count given here must match the pages drawn, and the JPEG list has to be
        // complete, so this comes after the last page.
        out = pdf.finish(pages.size(), b, d.creator, created, artwork.jpegs());
    } catch (...) {
        settle();
        throw;
    }
    settle();
    return out;
}

}  // namespace tessarine_export::fixed_layout
