/*
 * Turns a comic document into a fixed-layout EPUB 3 archive, or into a single HTML page for
 * preview. Both paths run the preflight, prepare the images and then build their markup through
 * Book, which writes one XHTML document per page and the package files. Each page holds a visual
 * layer of absolutely positioned boxes and a separate text layer in reading order for assistive
 * technology. Positions are fractions of the page or panel, multiplied into CSS pixels at one
 * pixel per point. The preview reuses the archive's page markup and swaps its image paths for
 * embedded data.
 */
#include "fixed_layout/comic_book_epub_generator.h"

#include "common/xml_text.h"
#include "common/zip_writer.h"
#include "fixed_layout/comic_book_preflight.h"
#include "fixed_layout/image_source.h"
#include "fixed_layout/layout_text.h"
#include "fixed_layout/layout_colors.h"
#include "pdf/font_bytes_loader.h"

#include <QBuffer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

namespace tessarine_export::fixed_layout {

namespace {

using Gen = ComicBookEpubGenerator;
using Type = ComicBookExportElementType;

// The order is regular, bold, italic, bold italic. stylesheet pairs each file by index with its
// weight and style, so reordering this list would give lettering the wrong face.
constexpr const char* kFontFiles[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                      "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
constexpr const char* kDefaultSummary =
    "Fixed-layout comic with ordered text and alternative text for meaningful artwork.";
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// An image as it goes into the archive. width and height are the pixel sizes stated in the
// document, not read from the bytes; they set the coordinate space in which artwork is cropped.
struct EpubAsset {
    std::string id;
    std::string fileName;
    std::string mediaType;
    QByteArray bytes;
    std::optional<std::string> altText;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Prepared images in the order of the document's assets, by export id.
struct PreparedAssets {
    std::vector<EpubAsset> list;
    std::unordered_map<std::string, std::size_t> byId;

    // Null for an absent id, an unknown id and an asset that prepareAssets skipped, so callers
    // need one test for all three. The pointer leads into list and holds only while list is
    // unchanged.
    const EpubAsset* find(const std::optional<std::string>& id) const {
        if (!id) return nullptr;
        const auto it = byId.find(*id);
        return it == byId.end() ? nullptr : &list[it->second];
    }
};

// Page numbers start at 1: page 7 gives "page-0007". The same text serves as file name, manifest
// id and spine reference, so these agree by construction. Numbers above 9999 simply get longer.
std::string pageName(std::size_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "page-%04zu", n);
    return buf;
}

// The shortest text that reads back as the same number, with ".0" after whole numbers.
std::string roundTrip(double v) {
    // to_chars writes no terminating NUL, so the string is built from the returned end. 50 becomes
    // "50" and then "50.0", while 33.3 stays as it is. Looking for "e" and "n" as well keeps ".0"
    // off exponents, "inf" and "nan".
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

// Treats an absent value, an infinity and a NaN alike, so the result is finite whenever the
// fallback is.
double finiteOr(std::optional<double> v, double fallback) { return v && std::isfinite(*v) ? *v : fallback; }

// PNG and JPEG files are taken over byte for byte; another format is decoded and saved as PNG. An
// asset that is empty, cannot be decoded or cannot be saved is left out, and find then returns
// null for it.
PreparedAssets prepareAssets(const ComicBookExportDocument& d) {
    PreparedAssets out;
    std::set<std::string> taken;
    std::size_t position = 0;
    for (const auto& asset : d.assets) {
        // Counted before any asset is skipped, so an image's manifest id follows its place in the
        // document: if the second asset is empty, the third is still image-3.
        ++position;
        if (!asset.bytes || asset.bytes->isEmpty()) continue;
        EpubAsset e;
        const ImageSource source(*asset.bytes);
        std::string extension;
        if (source.format() == ImageFormat::png) {
            e.bytes = *asset.bytes;
            e.mediaType = "image/png";
            extension = "png";
        } else if (source.format() == ImageFormat::jpeg) {
            e.bytes = *asset.bytes;
            e.mediaType = "image/jpeg";
            extension = "jpg";
        } else {
            const QImage image = source.decode();
            if (image.isNull()) continue;
            // The buffer writes straight into e.bytes and is gone at the end of this block, before
            // e is moved into the list.
            QBuffer buffer(&e.bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG")) continue;
            e.mediaType = "image/png";
            extension = "png";
        }
        const std::string stem = Gen::_safeId(asset.id, "asset-" + std::to_string(position));
        std::string name = stem + "." + extension;
        // Different ids can sanitise to the same stem: "Cat" and "cat" as PNG files become cat.png
        // and cat-2.png. The extension is part of the comparison, so cat.jpg does not clash with
        // cat.png.
        for (int k = 2; taken.contains(name); ++k) name = stem + "-" + std::to_string(k) + "." + extension;
        taken.insert(name);
        e.id = "image-" + std::to_string(position);
        e.fileName = name;
        e.altText = asset.altText;
        e.width = asset.pixelWidth;
        e.height = asset.pixelHeight;
        // A later usable asset with the same id takes over the earlier one's slot, so the list
        // holds one image per id and the stored indexes stay right. An unusable one was skipped
        // above and leaves the earlier image in place.
        if (const auto it = out.byId.find(asset.id); it != out.byId.end()) {
            out.list[it->second] = std::move(e);
        } else {
            // The size before push_back is the index that the new image is about to get.
            out.byId[asset.id] = out.list.size();
            out.list.push_back(std::move(e));
        }
    }
    return out;
}

// Ids of one page's panels and elements: records whose ids sanitise alike get -2, -3, ...
class PageIds {
public:
    std::string take(const std::string& prefix, const std::string& recordId) {
        const std::string base = prefix + Gen::_attribute(recordId);
        std::string id = base;
        // insert both tests and reserves the id, so suffixed ids are checked too: "Hero!" and
        // "hero" give element-hero and element-hero-2, and a taken -2 moves on to -3. Results
        // depend on the order of calls.
        for (int k = 2; !used_.insert(id).second; ++k) id = base + "-" + std::to_string(k);
        return id;
    }

private:
    std::set<std::string> used_;
};

// Writes the markup for one document. It holds references, so the document and the prepared assets
// must outlive it. The constructor formats and escapes the values that recur in many files; title
// and lang therefore must not be passed through _xml again.
struct Book {
    const ComicBookExportDocument& d;
    const PreparedAssets& assets;
    std::string W, H;  // the page size as written
    std::string title;  // escaped
    std::string lang;   // escaped, trimmed

    explicit Book(const ComicBookExportDocument& doc, const PreparedAssets& a)
        : d(doc),
          assets(a),
          W(Gen::_number(doc.pageWidthPt)),
          H(Gen::_number(doc.pageHeightPt)),
          title(Gen::_xml(doc.title)),
          lang(Gen::_xml(trimmedText(doc.language))) {}

    // Needs both a cover id and a prepared image for it. coverXhtml dereferences the asset without
    // a test, so call it only when this is true.
    bool hasCover() const { return d.coverAssetId && assets.find(d.coverAssetId); }

    std::string htmlOpen() const {
        return "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"" +
               lang + "\">\n";
    }

    // The viewport carries the page size as plain numbers, and the page's own box uses the same
    // numbers in px, so one point of layout is one CSS pixel. titleText must already be escaped.
    std::string head(const std::string& titleText, const std::string& cssHref) const {
        return "<head>\n<meta charset=\"UTF-8\"/>\n<meta name=\"viewport\" content=\"width=" + W + ",height=" + H +
               "\"/>\n<title>" + titleText + "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"" +
               cssHref + "\"/>\n</head>\n";
    }

    // Shared by the archive and the preview, which differ in source: a relative path or an
    // embedded data address. An empty id writes no attribute; the preview passes one for its link
    // to jump to.
    std::string coverMain(const EpubAsset& asset, const std::string& source, const std::string& id) const {
        const std::string alt = trimmedText(asset.altText.value_or(""));
        // Starts from the raw d.title because _xml runs over the whole label; the escaped title
        // member would be escaped twice, with "&" ending up as "&amp;amp;".
        const std::string label = Gen::_xml(alt.empty() ? d.title + " cover" : alt);
        std::string out = "<main";
        if (!id.empty()) out += " id=\"" + id + "\"";
        out += " class=\"comic-page cover-page\" aria-label=\"" + label + "\" style=\"width:" + W + "px;height:" + H +
               "px\">\n";
        // "slice" scales the image until it covers the whole page and crops what sticks out, so a
        // cover of other proportions leaves no empty bands.
        out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"page-viewport\" viewBox=\"0 0 " + W + " " + H +
               "\" role=\"img\" aria-label=\"" + label + "\">\n<title>" + label + "</title>\n<image href=\"" +
               Gen::_xml(source) + "\" x=\"0\" y=\"0\" width=\"" + W + "\" height=\"" + H +
               "\" preserveAspectRatio=\"xMidYMid slice\"/>\n</svg>\n</main>\n";
        return out;
    }

    std::string coverXhtml() const {
        const EpubAsset& asset = *assets.find(d.coverAssetId);
        // The cover page lies beside nav.xhtml, so its paths have no "../", unlike those of the
        // files in pages.
        return std::string(kXmlDeclaration) + "<!DOCTYPE html>\n" + htmlOpen() +
               head(title + " \u2014 Cover", "styles/comic.css") + "<body>\n" +
               coverMain(asset, "images/" + asset.fileName, {}) + "</body>\n</html>\n";
    }

    // cw and ch are the size of the box that holds the element, either a panel or the page. With x
    // = 0.25 and a panel 400 wide, left is 100px. CSS rotates about the centre of the box by
    // default.
    std::string positionStyle(const ComicBookExportElement& e, double cw, double ch) const {
        std::string s = "position:absolute;left:" + Gen::_number(e.x * cw) + "px;top:" + Gen::_number(e.y * ch) +
                        "px;width:" + Gen::_number(e.width * cw) + "px;height:" + Gen::_number(e.height * ch) +
                        "px;box-sizing:border-box";
        if (e.rotationDegrees != 0) s += ";transform:rotate(" + Gen::_number(e.rotationDegrees) + "deg)";
        return s;
    }

    std::string letteringStyle(const ComicBookExportElement& e) const {
        // The alignment goes into the style attribute as it is, so only these four words pass;
        // another value becomes "center".
        static const std::set<std::string> aligns{"left", "right", "center", "justify"};
        const std::string align = aligns.contains(e.alignment) ? e.alignment : "center";
        return "font-size:" + Gen::_number(e.fontSize) + "px;" + (e.bold ? "font-weight:700" : "font-weight:400") +
               ";" + (e.italic ? "font-style:italic" : "font-style:normal") + ";text-align:" + align +
               ";color:" + Gen::_cssColor(e.color, kInkBlack);
    }

    // Returns nothing for artwork whose image was not prepared, so the page still builds without
    // it. The other types share an outer box that places them and an inner one that carries the
    // lettering.
    std::string elementHtml(const ComicBookExportElement& e, double cw, double ch, const std::string& id) const {
        const std::string position = positionStyle(e, cw, ch);
        if (e.type == Type::artwork) {
            const EpubAsset* asset = assets.find(e.assetId);
            if (!asset) return {};
            // A NaN or an infinity becomes the lower bound. The offset is limited first because
            // the size depends on it: cropX 0.6 with cropWidth 0.8 gives a width of 0.4, ending at
            // the image's edge. Keeping the offset at 0.99 or less leaves room for the minimum
            // size of 0.01, and so keeps the bounds given to clamp in order.
            const auto bounded = [](double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; };
            const double cx = bounded(e.cropX, 0, 0.99), cy = bounded(e.cropY, 0, 0.99);
            const double cwr = bounded(e.cropWidth, 0.01, 1 - cx), chr = bounded(e.cropHeight, 0.01, 1 - cy);
            const double w = double(asset->width), h = double(asset->height);
            // The view box selects the crop in image pixels: a 1000 by 500 image cropped to x
            // 0.25, y 0, width 0.5 and height 1 gives "250 0 500 500". The whole image is placed
            // at the origin, and the frame shows only that part.
            return "<div class=\"comic-element artwork\" id=\"" + id + "\" data-crop=\"" + Gen::_number(e.cropX) +
                   " " + Gen::_number(e.cropY) + " " + Gen::_number(cwr) + " " + Gen::_number(chr) +
                   "\" style=\"" + position + ";overflow:hidden\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                   "class=\"artwork-crop\" viewBox=\"" + Gen::_number(cx * w) + " " + Gen::_number(cy * h) + " " +
                   Gen::_number(w * cwr) + " " + Gen::_number(h * chr) +
                   "\" preserveAspectRatio=\"xMidYMid slice\">\n<image href=\"../images/" + Gen::_xml(asset->fileName) +
                   "\" x=\"0\" y=\"0\" width=\"" + std::to_string(asset->width) + "\" height=\"" +
                   std::to_string(asset->height) + "\"/>\n</svg>\n</div>\n";
        }
        // Not trimmed, unlike in semanticElement: spaces and line feeds matter to the visual
        // layer, where the stylesheet keeps them.
        const std::string text = Gen::_xml(e.text.value_or(""));
        const std::string lettering = letteringStyle(e);
        std::string out = "<div class=\"" + std::string(e.type == Type::balloon ? "comic-element balloon-frame" : "comic-element") +
                          "\" id=\"" + id + "\" style=\"" + position + "\">\n";
        switch (e.type) {
            case Type::balloon: {
                // Centred in the balloon's body, where print sets it, not over the tail.
                const BalloonTextInset in = balloonTextInset(e.width * cw, e.height * ch);
                out += Gen::_balloonSvg(e) + "<div class=\"lettering balloon-text\" style=\"" + lettering +
                       ";padding:" + Gen::_number(in.top) + "px " + Gen::_number(in.side) + "px " +
                       Gen::_number(in.bottom) + "px " + Gen::_number(in.side) + "px\">" + text + "</div>\n";
                break;
            }
            // With an outline width of 2 the offset is -1px, which puts one pixel on each side of
            // the edge.
            case Type::caption:
                // Print strokes the outline along the box's edge, half in and half out, and sets
                // the text 5 pt in from the edge; an outline (not a border) takes no room from
                // the padding either.
                out += "<div class=\"lettering caption\" style=\"" + lettering +
                       ";background:" + Gen::_cssColor(e.fill, kPageWhite) +
                       ";outline:" + Gen::_number(e.outlineWidth) + "px solid " + Gen::_cssColor(e.outline, kInkBlack) +
                       ";outline-offset:" + Gen::_number(-e.outlineWidth / 2) + "px\">" + text + "</div>\n";
                break;
            case Type::soundEffect: {
                // Draws the outline as eight copies of the text without blur, shifted left, right,
                // up, down and diagonally. A width of 2 shifts each by 2px, and the lettering
                // itself is painted over them.
                const std::string d = Gen::_number(e.outlineWidth) + "px";
                const std::string c = Gen::_cssColor(e.outline, kInkBlack);
                const std::string m = "-" + d;
                const std::pair<std::string, std::string> offsets[] = {{m, "0"}, {d, "0"}, {"0", m}, {"0", d},
                                                                       {m, m},   {d, m},   {m, d},   {d, d}};
                std::string shadow;
                for (const auto& [x, y] : offsets) shadow += (shadow.empty() ? "" : ",") + x + " " + y + " " + c;
                out += "<div class=\"lettering sound-effect\" style=\"" + lettering + ";text-shadow:" + shadow +
                       "\">" + text + "</div>\n";
                break;
            }
            default:
                out += "<div class=\"lettering page-text\" style=\"" + lettering + "\">" + text + "</div>\n";
                break;
        }
        return out + "</div>\n";
    }

    // Elements are placed against the panel's size, not the page's. elementIds must already hold
    // each element passed in, since at() throws for a missing one. The panel's own id comes from
    // the same PageIds as theirs.
    std::string panelHtml(const ComicBookExportPanel& p, const std::vector<const ComicBookExportElement*>& elements,
                          PageIds& ids, std::unordered_map<const ComicBookExportElement*, std::string>& elementIds) const {
        const double pw = p.width * d.pageWidthPt, ph = p.height * d.pageHeightPt;
        std::string style = "position:absolute;left:" + Gen::_number(p.x * d.pageWidthPt) + "px;top:" +
                            Gen::_number(p.y * d.pageHeightPt) + "px;width:" + Gen::_number(pw) + "px;height:" +
                            Gen::_number(ph) + "px;box-sizing:border-box;" +
                            (p.clipContent ? "overflow:hidden" : "overflow:visible") + ";border:" +
                            Gen::_number(p.borderWidth) + "px solid " + Gen::_cssColor(p.borderColor, kInkBlack) +
                            ";border-radius:" + Gen::_number(p.cornerRadius) + "px";
        // The colour is written without escaping, so it is used only if it is a valid layout
        // colour. Otherwise the panel has no background and the page shows through.
        if (p.backgroundColor && isLayoutColor(*p.backgroundColor)) style += ";background:" + *p.backgroundColor;
        if (p.rotationDegrees != 0) style += ";transform:rotate(" + Gen::_number(p.rotationDegrees) + "deg)";
        std::string out = "<div class=\"comic-panel\" id=\"" + ids.take("panel-", p.id) + "\" data-gutter=\"" +
                          Gen::_number(p.gutter) + "\" style=\"" + style + "\">\n";
        for (const auto* e : elements) out += elementHtml(*e, pw, ph, elementIds.at(e));
        return out + "</div>\n";
    }

    // Returns nothing when there is nothing to read out: artwork without alternative text, or
    // lettering that is blank. The link to the drawn element is a data attribute because an id may
    // occur only once in a document.
    std::string semanticElement(const ComicBookExportElement& e, const std::string& id) const {
        if (e.type == Type::artwork) {
            const EpubAsset* asset = assets.find(e.assetId);
            const std::string alt = asset ? trimmedText(asset->altText.value_or("")) : std::string();
            if (alt.empty()) return {};
            return "<p class=\"art-description\" data-element-id=\"" + id + "\">" + Gen::_xml(alt) + "</p>\n";
        }
        const std::string text = trimmedText(e.text.value_or(""));
        if (text.empty()) return {};
        const char* cls = e.type == Type::balloon       ? "balloon-text"
                          : e.type == Type::caption     ? "caption-text"
                          : e.type == Type::soundEffect ? "sound-effect-text"
                                                        : "page-text";
        return std::string("<p class=\"") + cls + "\" data-element-id=\"" + id + "\">" + Gen::_xml(text) + "</p>\n";
    }

    // Builds the page in two passes over the same elements: first the drawing, by sortOrder, then
    // the text, by readingOrder. n is the page number, starting at 1.
    std::string pageXhtml(const ComicBookExportPage& page, std::size_t n) const {
        std::vector<const ComicBookExportElement*> sorted;
        for (const auto& e : page.elements) sorted.push_back(&e);
        // A stable sort keeps elements with equal sortOrder in document order, so what lies on top
        // does not vary between exports. Later elements are drawn over earlier ones.
        std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        std::vector<const ComicBookExportPanel*> panels;
        std::set<std::string> panelIds;
        for (const auto& p : page.panels) {
            panels.push_back(&p);
            panelIds.insert(p.id);
        }
        std::stable_sort(panels.begin(), panels.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        // Keeps the drawing order of sorted. An absent panelId matches only the elements that are
        // placed directly on the page.
        const auto elementsOf = [&](const std::optional<std::string>& panelId) {
            std::vector<const ComicBookExportElement*> out;
            for (const auto* e : sorted)
                if (e->panelId == panelId) out.push_back(e);
            return out;
        };
        // Ids in drawing order, so the same page always gets the same ones.
        PageIds ids;
        // Keyed by address, which holds because the elements stay in page.elements. Both layers
        // look ids up here, so the text layer refers to the ids that the drawing uses.
        std::unordered_map<const ComicBookExportElement*, std::string> elementIds;
        for (const auto* p : panels)
            for (const auto* e : elementsOf(p->id)) elementIds[e] = ids.take("element-", e->id);
        for (const auto* e : elementsOf(std::nullopt)) elementIds[e] = ids.take("element-", e->id);

        const std::string number = std::to_string(n);
        std::string out = std::string(kXmlDeclaration) + "<!DOCTYPE html>\n" + htmlOpen() +
                          head(title + " \u2014 Page " + number, "../styles/comic.css") + "<body>\n";
        out += "<main class=\"comic-page\" aria-label=\"Page " + number + "\" style=\"width:" + W + "px;height:" + H +
               "px;background:" + Gen::_cssColor(page.backgroundColor.value_or(std::string(kPageWhite)), kPageWhite) +
               "\">\n";
        // The visual layer is hidden from assistive technology, since the section below repeats
        // its text and would otherwise be read out twice. The empty svg means that even a page
        // without artwork contains one, as the svg property on each page in the manifest declares.
        out += "<div class=\"page-visual\" aria-hidden=\"true\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "class=\"page-viewport\" viewBox=\"0 0 " + W + " " + H + "\"></svg>\n";
        for (const auto* p : panels) out += panelHtml(*p, elementsOf(p->id), ids, elementIds);
        for (const auto* e : elementsOf(std::nullopt))
            out += elementHtml(*e, d.pageWidthPt, d.pageHeightPt, elementIds.at(e));
        out += "</div>\n";

        // The semantic layer, in reading order.
        const auto byReading = [](auto list) {
            std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->readingOrder < b->readingOrder; });
            return list;
        };
        out += "<section class=\"semantic-page\" aria-label=\"Page " + number + "\">\n";
        // Elements outside the panels are read first, whatever their readingOrder is compared with
        // that of the panels.
        for (const auto* e : byReading(elementsOf(std::nullopt))) out += semanticElement(*e, elementIds.at(e));
        int j = 0;
        for (const auto* p : byReading(panels)) {
            // Counted for panels without readable text too, so labels follow the reading position:
            // if the second of three has none, the labels are Panel 1 and Panel 3.
            ++j;
            std::string inner;
            for (const auto* e : byReading(elementsOf(p->id))) inner += semanticElement(*e, elementIds.at(e));
            if (!inner.empty())
                out += "<section class=\"semantic-panel\" aria-label=\"Panel " + std::to_string(j) + "\">\n" + inner +
                       "</section>\n";
        }
        out += "</section>\n</main>\n</body>\n</html>\n";
        return out;
    }

    std::string navigation() const {
        std::string out = std::string(kXmlDeclaration) + "<!DOCTYPE html>\n" + htmlOpen() + "<head>\n<title>" + title +
                          " navigation</title>\n</head>\n<body>\n<nav epub:type=\"toc\" id=\"toc\" aria-label=\"Contents\">\n<h1>" +
                          title + "</h1>\n<ol>\n";
        // Links are relative to the folder of nav.xhtml. The names come from pageName, as in
        // generate and in the manifest.
        for (std::size_t n = 1; n <= d.pages.size(); ++n)
            out += "<li><a href=\"pages/" + pageName(n) + ".xhtml\">Page " + std::to_string(n) + "</a></li>\n";
        out += "</ol>\n</nav>\n";
        if (d.coverAssetId)
            out += "<nav epub:type=\"landmarks\" aria-label=\"Landmarks\">\n<ol>\n<li><a epub:type=\"cover\" "
                   "href=\"cover.xhtml\">Cover</a></li>\n</ol>\n</nav>\n";
        return out + "</body>\n</html>\n";
    }

    // Lists the files that generate adds, so a file added there needs an item here as well. fonts
    // holds bare file names from kFontFiles, which are written without escaping.
    std::string packageOpf(const std::vector<std::string>& fonts) const {
        std::string out = std::string(kXmlDeclaration) +
                          "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"book-id\" "
                          "prefix=\"rendition: http://www.idpf.org/vocab/rendition/# schema: http://schema.org/\">\n"
                          "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
        const std::string isbn = trimmedText(d.isbn.value_or(""));
        // A non-blank ISBN becomes the book's identifier; without one, the document's own id
        // stands in, because a package needs a unique identifier.
        out += "<dc:identifier id=\"book-id\">" + Gen::_xml(isbn.empty() ? d.id : "urn:isbn:" + isbn) +
               "</dc:identifier>\n";
        out += "<dc:title>" + title + "</dc:title>\n";
        out += "<dc:language>" + lang + "</dc:language>\n";
        if (const std::string c = trimmedText(d.creator.value_or("")); !c.empty())
            out += "<dc:creator>" + Gen::_xml(c) + "</dc:creator>\n";
        if (const std::string p = trimmedText(d.publisher.value_or("")); !p.empty())
            out += "<dc:publisher>" + Gen::_xml(p) + "</dc:publisher>\n";
        if (d.publicationDate) {
            // Years 0 to 9999 only: a date of another year is no valid date in a package.
            const std::string iso = d.publicationDate->toUtc().toIso8601Utc();
            // The length is tested first, which keeps the index and the iterators in range. A dash
            // at index 4 together with four leading digits means a plain four-digit year; a signed
            // or longer year fails. The first ten characters are then the date without the time.
            if (iso.size() >= 10 && iso[4] == '-' && std::all_of(iso.begin(), iso.begin() + 4, ::isdigit))
                out += "<dc:date>" + iso.substr(0, 10) + "</dc:date>\n";
        }
        // The time is a constant rather than the clock's, so the same document gives the same
        // package text on each export.
        out += "<meta property=\"dcterms:modified\">2000-01-01T00:00:00Z</meta>\n"
               "<meta property=\"rendition:layout\">pre-paginated</meta>\n"
               "<meta property=\"rendition:orientation\">auto</meta>\n"
               "<meta property=\"rendition:spread\">auto</meta>\n"
               "<meta property=\"schema:accessMode\">visual</meta>\n"
               "<meta property=\"schema:accessMode\">textual</meta>\n"
               "<meta property=\"schema:accessibilityFeature\">alternativeText</meta>\n"
               "<meta property=\"schema:accessibilityFeature\">readingOrder</meta>\n"
               "<meta property=\"schema:accessibilityFeature\">structuralNavigation</meta>\n"
               "<meta property=\"schema:accessibilityHazard\">none</meta>\n";
        // A blank summary is an empty property, which readers reject: it gets the default one.
        const std::string summary = trimmedText(d.accessibilitySummary.value_or(""));
        // The optional is dereferenced only when the trimmed text is not empty, which implies that
        // it is set. The summary is then written as supplied, without trimming.
        out += "<meta property=\"schema:accessibilitySummary\">" +
               Gen::_xml(summary.empty() ? std::string(kDefaultSummary) : *d.accessibilitySummary) + "</meta>\n";
        out += "</metadata>\n<manifest>\n"
               "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
               "<item id=\"style\" href=\"styles/comic.css\" media-type=\"text/css\"/>\n";
        const bool cover = hasCover();
        if (cover)
            out += "<item id=\"cover-page\" href=\"cover.xhtml\" media-type=\"application/xhtml+xml\" properties=\"svg\"/>\n";
        for (std::size_t n = 1; n <= d.pages.size(); ++n)
            out += "<item id=\"" + pageName(n) + "\" href=\"pages/" + pageName(n) +
                   ".xhtml\" media-type=\"application/xhtml+xml\" properties=\"svg\"/>\n";
        // The loop below recognises the cover by address. That works because find returns a
        // pointer into the very list that is being walked.
        const EpubAsset* coverAsset = cover ? assets.find(d.coverAssetId) : nullptr;
        for (const auto& a : assets.list)
            out += "<item id=\"" + a.id + "\" href=\"images/" + Gen::_xml(a.fileName) + "\" media-type=\"" +
                   a.mediaType + "\"" + (&a == coverAsset ? " properties=\"cover-image\"" : "") + "/>\n";
        for (std::size_t k = 0; k < fonts.size(); ++k)
            out += "<item id=\"font-" + std::to_string(k + 1) + "\" href=\"fonts/" + fonts[k] +
                   "\" media-type=\"application/vnd.ms-opentype\"/>\n";
        out += "</manifest>\n<spine";
        // Sets the direction in which pages turn; the spine itself still lists them from first to
        // last.
        if (d.readingDirection == "rightToLeft") out += " page-progression-direction=\"rtl\"";
        out += ">\n";
        // linear="no" keeps the cover out of the main page sequence, so the first numbered page
        // opens the reading order.
        if (cover) out += "<itemref idref=\"cover-page\" linear=\"no\"/>\n";
        for (std::size_t n = 1; n <= d.pages.size(); ++n) out += "<itemref idref=\"" + pageName(n) + "\"/>\n";
        return out + "</spine>\n</package>\n";
    }
};

// Without fonts the @font-face rules are left out and lettering falls back to sans-serif; the
// preview uses this, as it has no font files next to it. The font addresses are relative to the
// styles folder.
std::string stylesheet(bool fonts) {
    std::string out;
    if (fonts) {
        const char* weights[] = {"400", "700", "400", "700"};
        const char* styles[] = {"normal", "normal", "italic", "italic"};
        for (int i = 0; i < 4; ++i)
            out += std::string("@font-face {\n  font-family: \"Tessarine Comic\";\n  src: url(\"../fonts/") +
                   kFontFiles[i] + "\");\n  font-weight: " + weights[i] + ";\n  font-style: " + styles[i] + ";\n}\n";
    }
    // The rules for sound effects and page text must follow .lettering: they are equally specific,
    // so the later one wins and can undo its 5px padding. The semantic section is shrunk to one
    // clipped pixel rather than removed with display: none, which would hide it from screen
    // readers as well.
    out += "html, body {\n  margin: 0;\n  padding: 0;\n  width: 100%;\n  height: 100%;\n}\n"
           ".comic-page, .page-visual {\n  display: block;\n  width: 100%;\n  height: 100%;\n}\n"
           ".comic-page {\n  position: relative;\n  overflow: hidden;\n}\n"
           ".page-visual, .page-viewport {\n  position: absolute;\n  inset: 0;\n}\n"
           ".balloon-shape, .lettering {\n  position: absolute;\n  inset: 0;\n  width: 100%;\n  height: 100%;\n"
           "  box-sizing: border-box;\n}\n"
           ".artwork-crop {\n  display: block;\n  width: 100%;\n  height: 100%;\n}\n"
           ".lettering {\n  display: flex;\n  flex-direction: column;\n  justify-content: center;\n  padding: 5px;\n"
           "  overflow: hidden;\n  font-family: \"Tessarine Comic\", sans-serif;\n  line-height: " +
           Gen::_number(kLetteringLineHeightEm) +
           // The author's line feeds break lines, as in print.
           ";\n  white-space: pre-wrap;\n}\n"
           ".sound-effect {\n  padding: 0;\n}\n"
           // Page text sits from its frame's top at the frame's full width, as print sets it.
           ".page-text {\n  justify-content: flex-start;\n  padding: 0;\n}\n"
           ".semantic-page {\n  position: absolute;\n  width: 1px;\n  height: 1px;\n  padding: 0;\n  margin: -1px;\n"
           "  overflow: hidden;\n  clip: rect(0, 0, 0, 0);\n  white-space: normal;\n  border: 0;\n}\n";
    return out;
}

// Uses the findings in checked when they are given and runs the checks only otherwise. Only errors
// block the export; other findings are passed on to the caller.
void preflight(const ComicBookExportDocument& d, const char* message, std::vector<ComicBookIssue>* findings = nullptr,
               const std::vector<ComicBookIssue>* checked = nullptr) {
    std::vector<ComicBookIssue> issues = checked ? *checked : ComicBookEpubPreflight::run(d);
    std::vector<std::string> reasons;
    for (const auto& issue : issues)
        if (issue.isError()) reasons.push_back(issue.message);
    // Filled before the throw, so a caller sees the complete findings even when the export is
    // refused. The messages were copied out above because this moves the list away.
    if (findings) *findings = std::move(issues);
    if (!reasons.empty()) throw FixedLayoutStateError(message, std::move(reasons));
}

std::string dataAddress(const EpubAsset& a) {
    return "data:" + a.mediaType + ";base64," + a.bytes.toBase64().toStdString();
}

// The search resumes behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, or the loop would not end.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

// Writes at most three decimals without trailing zeros: 12 gives "12", 12.5 gives "12.5" and
// 12.3456 gives "12.346". NaN and infinities give "0", since neither is a valid length in CSS or
// SVG.
std::string ComicBookEpubGenerator::_number(double v) {
    if (!std::isfinite(v)) return "0";
    // Below this limit a whole double converts to long long exactly. Larger ones go through
    // snprintf, whose buffer has room for the 309 digits of the largest double.
    if (v == std::round(v) && std::abs(v) < 9e15) return std::to_string(static_cast<long long>(v));
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.0001 prints as "-0.000", loses its zeros and its point, and
    // would end as "-0".
    if (s == "-0") s = "0";
    return s;
}

// Escapes both kinds of quote, so the result fits in element text and in attribute values.
std::string ComicBookEpubGenerator::_xml(std::string_view s) {
    return xml::escaped(s, xml::kEscapeMarkup | xml::kEscapeQuote | xml::kEscapeApos);
}

// Lower-cases ASCII letters, keeps digits, "_" and "-", and turns each run of other bytes into one
// "-": " Hero #1! " gives "hero-1". A multi-byte character is one such run, so text without ASCII
// letters or digits can end up as the fallback. Distinct inputs can give the same result, which is
// why callers add suffixes.
std::string ComicBookEpubGenerator::_safeId(std::string_view s, std::string_view fallback) {
    const std::string t = trimmedText(s);
    std::string out;
    bool run = false;
    for (const char c : t) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (keep) {
            out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            run = false;
        } else if (!run) {
            out += '-';
            run = true;
        }
    }
    const auto first = out.find_first_not_of('-');
    if (first == std::string::npos) return std::string(fallback);
    return out.substr(first, out.find_last_not_of('-') - first + 1);
}

std::string ComicBookEpubGenerator::_attribute(std::string_view s) { return _xml(_safeId(s, "item")); }

std::string ComicBookEpubGenerator::_cssColor(const std::string& s, std::string_view fallback) {
    return layoutColorOr(s, fallback);
}

// Draws in a box of 100 by 100 units that is stretched to the element's frame, so the shape
// follows the balloon's proportions. The tail tip is a fraction of the frame: 0.5 and 1.0, the
// defaults, give "50.0" and "100.0", the middle of the bottom edge.
std::string ComicBookEpubGenerator::_balloonSvg(const ComicBookExportElement& e) {
    // An unknown shape becomes "speech". This leaves just four values, so the last branch below is
    // "shout".
    const std::string shape = e.shape == "thought" || e.shape == "whisper" || e.shape == "shout" ? e.shape : "speech";
    const double tx = finiteOr(e.tailX, 0.5), ty = finiteOr(e.tailY, 1.0);
    const std::string TX = roundTrip(tx * 100), TY = roundTrip(ty * 100);
    const std::string paint = "fill=\"" + _cssColor(e.fill, kPageWhite) + "\" stroke=\"" +
                              _cssColor(e.outline, kInkBlack) + "\" stroke-width=\"" + _number(e.outlineWidth) + "\"";
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"balloon-shape " + shape + "\" data-tail=\"" +
                      _number(tx) + " " + _number(ty) + "\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"none\">\n";
    if (shape == "speech") {
        // The tail is drawn after the body, with its base inside the ellipse, so its fill covers
        // the body's outline where they join. The path is left open, so no line is stroked across
        // that base.
        out += "<ellipse cx=\"50\" cy=\"43\" rx=\"46\" ry=\"38\" " + paint + "/>\n<path d=\"M 45 78 L " + TX + " " + TY +
               " L 62 76\" " + paint + "/>\n";
    } else if (shape == "thought") {
        out += "<ellipse cx=\"50\" cy=\"43\" rx=\"45\" ry=\"35\" " + paint + "/>\n<circle cx=\"58\" cy=\"82\" r=\"7\" " +
               paint + "/>\n<circle cx=\"" + TX + "\" cy=\"" + TY + "\" r=\"4\" " + paint + "/>\n";
    } else if (shape == "whisper") {
        out += "<ellipse cx=\"50\" cy=\"46\" rx=\"46\" ry=\"40\" " + paint + " stroke-dasharray=\"5 4\"/>\n"
               "<path d=\"M 45 80 L " + TX + " " + TY + " L 62 78\" " + paint + " stroke-dasharray=\"5 4\"/>\n";
    } else {
        // The burst is a fixed outline and draws no tail; the tip is recorded only in data-tail.
        out += "<polygon points=\"4,45 16,34 9,18 28,19 38,4 51,17 69,7 73,26 94,24 85,43 98,57 77,62 75,84 56,76 "
               "42,96 31,76 10,82 15,62\" " + paint + "/>\n";
    }
    return out + "</svg>\n";
}

// Throws FixedLayoutStateError when the preflight finds errors or the archive cannot be written.
// checked lets a caller that has already run the checks skip a second run, and findings, when
// given, receives the full list.
QByteArray ComicBookEpubGenerator::generate(const ComicBookExportDocument& document, const FontBytesLoader& loader,
                                            std::vector<ComicBookIssue>* findings,
                                            const std::vector<ComicBookIssue>* checked) {
    preflight(document, "Comic EPUB export has blocking preflight issues.", findings, checked);
    const PreparedAssets assets = prepareAssets(document);
    std::vector<std::pair<std::string, QByteArray>> fonts;
    for (const char* name : kFontFiles) fonts.emplace_back(name, loader.load(QString::fromLatin1(name)));
    // Refers to document and assets, both of which live until the function returns.
    const Book book(document, assets);
    try {
        ZipWriter zip;
        // Must stay the first entry and uncompressed, as the EPUB container format demands.
        zip.add("mimetype", QByteArrayView("application/epub+zip"), ZipMethod::stored);
        zip.add("META-INF/container.xml",
                QByteArray(kXmlDeclaration) +
                    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                    "<rootfiles>\n<rootfile full-path=\"EPUB/package.opf\" "
                    "media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n");
        zip.add("EPUB/styles/comic.css", QByteArray::fromStdString(stylesheet(!fonts.empty())));
        for (const auto& a : assets.list) {
            // JPEG and PNG data are compressed already.
            zip.add("EPUB/images/" + a.fileName, a.bytes, ZipMethod::stored);
        }
        for (const auto& [name, bytes] : fonts) zip.add("EPUB/fonts/" + name, bytes);
        if (book.hasCover()) zip.add("EPUB/cover.xhtml", QByteArray::fromStdString(book.coverXhtml()));
        for (std::size_t n = 1; n <= document.pages.size(); ++n)
            zip.add("EPUB/pages/" + pageName(n) + ".xhtml",
                    QByteArray::fromStdString(book.pageXhtml(document.pages[n - 1], n)));
        zip.add("EPUB/nav.xhtml", QByteArray::fromStdString(book.navigation()));
        std::vector<std::string> fontNames;
        for (const auto& f : fonts) fontNames.push_back(f.first);
        zip.add("EPUB/package.opf", QByteArray::fromStdString(book.packageOpf(fontNames)));
        QByteArray out = zip.finish();
        // Not a ZipError, so the handler below does not catch it and it leaves the function as it
        // is.
        if (out.isEmpty()) throw FixedLayoutStateError("Failed to encode comic EPUB.");
        return out;
    } catch (const ZipError&) {
        throw FixedLayoutStateError("Failed to encode comic EPUB.");
    }
}

// Returns one self-contained HTML page: images are embedded as base64 and no font is loaded.
// Blocking findings throw as in generate, though under a different message.
std::string ComicBookEpubGenerator::previewHtml(const ComicBookExportDocument& document) {
    preflight(document, "Comic EPUB preview has blocking preflight issues.");
    const PreparedAssets assets = prepareAssets(document);
    const Book book(document, assets);
    std::string nav, sections;
    if (const EpubAsset* cover = book.hasCover() ? assets.find(document.coverAssetId) : nullptr) {
        sections += "<section class=\"preview-frame\" aria-label=\"Digital cover\">\n" +
                    book.coverMain(*cover, dataAddress(*cover), "preview-cover") + "</section>\n";
        nav += "<a href=\"#preview-cover\" aria-label=\"Show digital cover\">Cover</a>\n";
    }
    std::vector<std::pair<std::string, std::string>> addresses;
    // The search text has to match, character for character, the href that elementHtml writes,
    // with its "../images/" and its escaping. Each image is encoded once here and then reused for
    // all the pages.
    for (const auto& a : assets.list) addresses.emplace_back("../images/" + _xml(a.fileName), dataAddress(a));
    for (std::size_t n = 1; n <= document.pages.size(); ++n) {
        std::string page = book.pageXhtml(document.pages[n - 1], n);
        for (const auto& [from, to] : addresses) replaceAll(page, from, to);
        // Keeps just the main element, as a document can have only one html, head and body. Text
        // from the comic is escaped and cannot contain either tag, so the first match is the real
        // one. The 7 is the length of the closing tag.
        const std::size_t start = page.find("<main ");
        const std::size_t end = page.find("</main>", start);
        std::string main = page.substr(start, end + 7 - start);
        // Index 6 is right behind "<main ", so the id becomes the first attribute and gives the
        // navigation link its target.
        main.insert(6, "id=\"preview-page-" + std::to_string(n) + "\" ");
        const std::string number = std::to_string(n);
        sections += "<section class=\"preview-frame\" aria-label=\"Page " + number + "\">\n" + main + "\n</section>\n";
        nav += "<a href=\"#preview-page-" + number + "\" aria-label=\"Show page " + number + "\">" + number + "</a>\n";
    }
    // The preview's own rules follow the shared stylesheet so that they can override it, as with
    // the overflow of body. "flex: none" keeps each page at the size in its style attribute
    // instead of shrinking it to the window.
    return "<!DOCTYPE html>\n<html lang=\"" + book.lang + "\" dir=\"" +
           (document.readingDirection == "rightToLeft" ? "rtl" : "ltr") +
           "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"/>\n"
           "<title>" + book.title + " preview</title>\n<style>\n" + stylesheet(false) +
           "body {\n  background: #202124;\n  overflow: auto;\n}\n"
           ".preview-navigation {\n  position: sticky;\n  top: 0;\n  z-index: 10;\n  display: flex;\n  gap: 8px;\n"
           "  justify-content: center;\n  padding: 10px;\n  background: #202124;\n}\n"
           ".preview-navigation a {\n  color: #fff;\n  border: 1px solid #fff;\n  border-radius: 999px;\n  min-width: 24px;\n"
           "  padding: 4px;\n  text-align: center;\n  text-decoration: none;\n}\n"
           ".preview-frame {\n  display: flex;\n  justify-content: center;\n  padding: 16px;\n  min-width: max-content;\n}\n"
           ".preview-frame .comic-page {\n  flex: none;\n  box-shadow: 0 10px 40px #000;\n}\n</style>\n</head>\n<body>\n"
           "<nav class=\"preview-navigation\" aria-label=\"Page navigation\">\n" + nav + "</nav>\n" + sections +
           "</body>\n</html>\n";
}

}  // namespace tessarine_export::fixed_layout
