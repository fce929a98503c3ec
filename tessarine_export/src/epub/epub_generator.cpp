/*
 * Builds a reflowable EPUB 3 archive in memory from a book's chapters, parts, matter pages, cover
 * and format settings. generate reads the cover first, then adds each document to the zip as it is
 * built and records part pages and chapters in a list of entries. That list and the matter page
 * counts drive the navigation page and the package document, so those two are written last. File
 * name patterns are spelled out separately in generate, navXhtml and contentOpf, and a change to
 * one has to be made wherever it appears.
 */
#include "epub/epub_generator.h"

#include "book/book_images.h"
#include "book/book_matter_pages.h"
#include "book/delta_walk.h"
#include "common/xml_text.h"
#include "common/zip_writer.h"
#include "format/export_stamp.h"
#include "format/format_css.h"

#include <cstdio>
#include <unordered_map>

namespace tessarine_export {

namespace {

using tessarine_client::FrontMatterPageType;

// Whole seconds in UTC, so the same book gives the same archive.
QDateTime modifiedOf(const EpubInput& in) {
    if (!in.modified) return exportStamp(in.book);
    const QDateTime t = in.modified->toUTC();
    // Going through whole epoch seconds drops the milliseconds: 12:00:00.750 becomes 12:00:00. The
    // zip's entry times and dcterms:modified both come from here, so they agree.
    return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC);
}

constexpr std::string_view kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One part page or chapter. The order of the entries in their vector is the order in the contents,
// the manifest and the spine. href is relative to OEBPS, id is the manifest id, and title is plain
// text that navXhtml escapes.
struct NavEntry {
    std::string href;
    std::string id;
    bool isPart;
    std::string title;
};

// Pads to at least two digits and never cuts: 3 gives "03" and 100 gives "100", so names stay
// distinct past 99.
std::string twoDigits(int n) {
    std::string s = std::to_string(n);
    if (s.size() < 2) s.insert(0, "0");
    return s;
}

// A view that owns nothing, so the string has to outlive its use. A temporary passed inside a
// zip.add call lives until that call has returned.
QByteArrayView bytesOf(const std::string& s) { return QByteArrayView(s.data(), qsizetype(s.size())); }

// title is plain text and is escaped here; body goes in as it is and must already be XHTML. The
// stylesheet link is relative, so the page has to sit directly in OEBPS.
std::string simplePage(const std::string& title, const std::string& body) {
    std::string s(kXmlDecl);
    s += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n";
    s += "  <title>" + EpubGenerator::_esc(title) + "</title>\n";
    s += "  <link rel=\"stylesheet\" type=\"text/css\" href=\"css/styles.css\"/>\n</head>\n<body>\n";
    s += body;
    s += "</body>\n</html>";
    return s;
}

// The head title falls back to the enumeration name, such as "aboutAuthor", while the contents
// show the label from matterNavTitle, "About the Author".
std::string matterPage(const tessarine_client::FrontMatterPage& page) {
    const std::string title =
        (page.title && !page.title->empty()) ? *page.title : std::string(matterPageTypeName(page.pageType));
    return simplePage(title, "  " + EpubGenerator::_deltaToHtml(&page.content) + "\n");
}

// A title of nothing but spaces would leave a contents link with no visible text, so it falls back
// to the label as a missing one does.
std::string matterNavTitle(const tessarine_client::FrontMatterPage& page) {
    return (page.title && !delta::isBlank(*page.title)) ? *page.title : std::string(matterPageLabel(page.pageType));
}

// The title arrives already resolved, because generate uses the same string for the contents
// entry.
std::string partPage(const tessarine_client::BookPart& part, const std::string& title) {
    std::string body = "  <h1 class=\"chapter-title\">" + EpubGenerator::_esc(title) + "</h1>\n";
    if (part.subtitle && !part.subtitle->empty())
        body += "  <p class=\"front-title\">" + EpubGenerator::_esc(*part.subtitle) + "</p>\n";
    return simplePage(title, body);
}

// The extension must be the one generate used for the image entry, or the picture is not found.
// The page carries its own small style instead of linking the book's stylesheet, so format
// settings do not alter the cover.
std::string coverPage(const std::string& bookTitle, const std::string& extension) {
    std::string s(kXmlDecl);
    s += "<!DOCTYPE html>\n";
    s += "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n";
    s += "<head>\n  <title>Cover</title>\n";
    s += "  <style type=\"text/css\">body{margin:0;padding:0;}img{width:100%;height:auto;display:block;}</style>\n";
    s += "</head>\n<body epub:type=\"cover\">\n";
    s += "  <img src=\"images/cover." + extension + "\" alt=\"" + EpubGenerator::_esc(bookTitle) + "\"/>\n";
    s += "</body>\n</html>";
    return s;
}

// Reading systems start from this file, so full-path has to equal the name under which generate
// adds the package document.
std::string containerXml() {
    std::string s(kXmlDecl);
    s += "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n";
    s += "  <rootfiles>\n";
    s +=
        "    <rootfile full-path=\"OEBPS/content.opf\"\n              media-type=\"application/oebps-package+xml\"/>\n";
    s += "  </rootfiles>\n</container>";
    return s;
}

// Parts and chapters form one flat list; chapters are not nested under their part. The indexes in
// the matter page names must run as they do in generate, from 0 for front and back alike.
std::string navXhtml(const std::string& bookTitle, const std::vector<tessarine_client::FrontMatterPage>& front,
                     const std::vector<NavEntry>& entries, const std::vector<tessarine_client::FrontMatterPage>& back) {
    std::string s(kXmlDecl);
    s += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"\n      "
         "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n";
    s += "<head>\n  <title>" + EpubGenerator::_esc(bookTitle) + "</title>\n</head>\n<body>\n";
    s += "  <nav epub:type=\"toc\" id=\"toc\">\n    <h1>Contents</h1>\n    <ol>\n";
    // text is written as markup, so callers escape it first. That lets a part title be escaped and
    // then wrapped: "A & B" becomes <strong>A &amp; B</strong>.
    auto item = [&](const std::string& href, const std::string& text) {
        s += "      <li><a href=\"" + href + "\">" + text + "</a></li>\n";
    };
    item("cover.xhtml", "Cover");
    for (std::size_t i = 0; i < front.size(); ++i)
        item("front_matter_" + std::to_string(i) + ".xhtml", EpubGenerator::_esc(matterNavTitle(front[i])));
    for (const NavEntry& e : entries) {
        const std::string text = EpubGenerator::_esc(e.title);
        item(e.href, e.isPart ? "<strong>" + text + "</strong>" : text);
    }
    for (std::size_t i = 0; i < back.size(); ++i)
        item("back_matter_" + std::to_string(i) + ".xhtml", EpubGenerator::_esc(matterNavTitle(back[i])));
    s += "    </ol>\n  </nav>\n</body>\n</html>";
    return s;
}

// Removes hyphens and white space and keeps everything else, without checking length or digits:
// "978-0 306" gives "9780306". Text of separators alone gives an empty string, and contentOpf then
// writes no ISBN identifier.
std::string isbnDigits(const std::string& isbn) {
    std::string out;
    std::size_t i = 0;
    while (i < isbn.size()) {
        const std::size_t start = i;
        // Decoding moves i past one whole character, so the bytes from start to i can be copied
        // unchanged even when the character takes several.
        const char32_t c = xml::decodeUtf8(isbn, i);
        if (c == '-' || delta::isSpace(c)) continue;
        out.append(isbn, start, i - start);
    }
    return out;
}

// Writes metadata, then the manifest, then the spine. Each idref in the spine must name a manifest
// id, so both halves loop over the same counts and entries. The matter pages are passed as counts
// because their names depend on the index alone.
std::string contentOpf(const EpubInput& in, const std::string& bookTitle, const BookImage& cover,
                       const std::string& coverMediaType, bool ornament, std::size_t frontCount,
                       const std::vector<NavEntry>& entries, std::size_t backCount) {
    const auto& book = in.book;
    auto esc = EpubGenerator::_esc;
    std::string s(kXmlDecl);
    s += "<package xmlns=\"http://www.idpf.org/2007/opf\"\n         version=\"3.0\"\n";
    s += "         unique-identifier=\"book-id\"\n         xml:lang=\"en\">\n";
    s += "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    s += "    <dc:identifier id=\"book-id\">urn:uuid:" + book.id.toString() + "</dc:identifier>\n";
    if (book.isbn) {
        const std::string digits = isbnDigits(*book.isbn);
        if (!digits.empty()) s += "    <dc:identifier>urn:isbn:" + esc(digits) + "</dc:identifier>\n";
    }
    // Each meta with refines points at the id of the element it describes, so "main-title",
    // "sub-title" and "creator" have to stay the same in both places.
    s += "    <dc:title id=\"main-title\">" + esc(bookTitle) + "</dc:title>\n";
    s += "    <meta refines=\"#main-title\" property=\"title-type\">main</meta>\n";
    s += "    <meta refines=\"#main-title\" property=\"display-seq\">1</meta>\n";
    if (book.subtitle && !delta::isBlank(*book.subtitle)) {
        s += "    <dc:title id=\"sub-title\">" + esc(*book.subtitle) + "</dc:title>\n";
        s += "    <meta refines=\"#sub-title\" property=\"title-type\">subtitle</meta>\n";
        s += "    <meta refines=\"#sub-title\" property=\"display-seq\">2</meta>\n";
    }
    if (in.author && !delta::isBlank(*in.author)) {
        s += "    <dc:creator id=\"creator\">" + esc(*in.author) + "</dc:creator>\n";
        s += "    <meta refines=\"#creator\" property=\"role\" scheme=\"marc:relators\">aut</meta>\n";
        s += "    <meta refines=\"#creator\" property=\"display-seq\">1</meta>\n";
    }
    s += "    <dc:language>en</dc:language>\n";
    if (book.description && !delta::isBlank(*book.description))
        s += "    <dc:description>" + esc(*book.description) + "</dc:description>\n";
    if (book.genre && !delta::isBlank(*book.genre)) s += "    <dc:subject>" + esc(*book.genre) + "</dc:subject>\n";
    // Readers accept four-digit years only.
    if (book.yearPublished && *book.yearPublished >= 0 && *book.yearPublished <= 9999) {
        char year[8];
        // Padding keeps early years at four digits: 850 is written as "0850". The range test above
        // also ensures that the text fits the buffer.
        std::snprintf(year, sizeof year, "%04d", int(*book.yearPublished));
        s += std::string("    <dc:date>") + year + "</dc:date>\n";
    }
    const QDateTime modified = modifiedOf(in);
    // The Z in the pattern is a plain letter and converts nothing, so the time handed over has to
    // be in UTC already.
    s += "    <meta property=\"dcterms:modified\">" +
         modified.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString() + "</meta>\n";
    // The EPUB 2 way to name the cover, beside the cover-image property in the manifest. Its
    // content must be the manifest id of the image.
    s += "    <meta name=\"cover\" content=\"cover-img\"/>\n";
    s += "  </metadata>\n  <manifest>\n";
    // Values are written without escaping, so they have to be generated names or fixed text, not
    // text from the book.
    auto item = [&](const std::string& id, const std::string& href, const std::string& type,
                    const char* properties = nullptr) {
        s += "    <item id=\"" + id + "\" href=\"" + href + "\" media-type=\"" + type + "\"";
        if (properties) s += std::string(" properties=\"") + properties + "\"";
        s += "/>\n";
    };
    item("nav", "nav.xhtml", "application/xhtml+xml", "nav");
    item("css", "css/styles.css", "text/css");
    // Listed just when generate added the file: the manifest must not name a resource that the
    // archive lacks.
    if (ornament) item("ornament", "images/ornament.png", "image/png");
    item("cover-img", "images/cover." + cover.extension, coverMediaType, "cover-image");
    item("cover", "cover.xhtml", "application/xhtml+xml");
    for (std::size_t i = 0; i < frontCount; ++i)
        item("fm" + std::to_string(i), "front_matter_" + std::to_string(i) + ".xhtml", "application/xhtml+xml");
    for (const NavEntry& e : entries) item(e.id, e.href, "application/xhtml+xml");
    for (std::size_t i = 0; i < backCount; ++i)
        item("bm" + std::to_string(i), "back_matter_" + std::to_string(i) + ".xhtml", "application/xhtml+xml");
    s += "  </manifest>\n  <spine>\n";
    // The order of these calls is the reading order: cover, front matter, parts and chapters, back
    // matter.
    auto ref = [&](const std::string& id) { s += "    <itemref idref=\"" + id + "\"/>\n"; };
    ref("cover");
    for (std::size_t i = 0; i < frontCount; ++i) ref("fm" + std::to_string(i));
    for (const NavEntry& e : entries) ref(e.id);
    for (std::size_t i = 0; i < backCount; ++i) ref("bm" + std::to_string(i));
    s += "  </spine>\n</package>";
    return s;
}

}  // namespace

// The value indexes the table, so the labels have to stay in the order of the enumeration: index
// 12 gives "About the Author". The cast to an unsigned type turns a negative value into a huge
// one, which the bounds test sends to "Custom" too.
std::string_view matterPageLabel(FrontMatterPageType type) {
    static constexpr std::string_view kLabels[] = {"Title Page",        "Copyright",  "Dedication", "Epigraph",
                                                   "Table of Contents", "Foreword",   "Preface",    "Acknowledgements",
                                                   "Introduction",      "Prologue",   "Epilogue",   "Afterword",
                                                   "About the Author",  "Blank Page", "Custom"};
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(kLabels) ? kLabels[i] : "Custom";
}

// Indexed like the table in matterPageLabel; a new page type needs an entry at the same position
// in both.
std::string_view matterPageTypeName(FrontMatterPageType type) {
    static constexpr std::string_view kNames[] = {"titlePage",       "copyright", "dedication", "epigraph",
                                                  "tableOfContents", "foreword",  "preface",    "acknowledgements",
                                                  "introduction",    "prologue",  "epilogue",   "afterword",
                                                  "aboutAuthor",     "blank",     "custom"};
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(kNames) ? kNames[i] : "custom";
}

// Throws before any archive work when the cover cannot be read. Later failures of the zip writer
// surface as EpubError as well.
QByteArray EpubGenerator::generate(const EpubInput& in) {
    // The bytes decide the type: a declared type that does not match would make readers fail.
    const std::optional<BookImage> cover = readBookImage(in.coverImage);
    if (!cover) throw EpubError("The cover image cannot be read.");
    const std::string bookTitle = bookTitleOrDefault(in.book.title);

    ZipWriter zip(modifiedOf(in));
    try {
        // The EPUB container format requires this entry to come first and to be uncompressed, so
        // nothing may be added before it.
        zip.add("mimetype", QByteArrayView("application/epub+zip"), ZipMethod::stored);
        zip.add("META-INF/container.xml", bytesOf(containerXml()));
        zip.add("OEBPS/css/styles.css", bytesOf(formatCss(in.format)));
        zip.add("OEBPS/images/cover." + cover->extension, cover->bytes);
        zip.add("OEBPS/cover.xhtml", bytesOf(coverPage(bookTitle, cover->extension)));

        // An ornament that cannot be read leaves the text break in its place.
        std::optional<BookImage> ornament;
        // Converting to PNG is what makes the fixed name ornament.png and the image/png type in
        // the manifest hold for whatever format was supplied.
        if (in.format.sceneBreakStyle == SceneBreakStyle::custom && in.sceneBreakImage)
            ornament = readBookImageAsPng(*in.sceneBreakImage);
        const std::string ornamentPath = "images/ornament.png";
        if (ornament) zip.add("OEBPS/images/ornament.png", ornament->bytes);
        // Null tells the chapters that there is no ornament picture. The path is relative to
        // OEBPS, where the chapter files are.
        const std::string* ornamentRef = ornament ? &ornamentPath : nullptr;

        const BookMatterPageSections matter = splitBookMatterPages(in.frontMatterPages);
        for (std::size_t i = 0; i < matter.front.size(); ++i)
            zip.add("OEBPS/front_matter_" + std::to_string(i) + ".xhtml", bytesOf(matterPage(matter.front[i])));

        std::unordered_map<tessarine_client::UuidValue, const tessarine_client::BookPart*> partById;
        // The map points into in.parts, which stays unchanged during the call. With a repeated id,
        // emplace keeps the first part.
        for (const auto& p : in.parts) partById.emplace(p.id, &p);
        std::vector<NavEntry> entries;
        std::optional<tessarine_client::UuidValue> previous;
        int partCounter = 0;
        int k = 0;
        for (const auto* chapter : chaptersInOrder(in.chapters)) {
            // A part page is written where the part changes between neighbouring chapters: parts
            // A, A, B give pages before the first and third chapter. A return to A would give it
            // another page and number. Leading chapters without a part equal the empty starting
            // value, and a part with no chapters gets no page.
            if (chapter->partId != previous) {
                previous = chapter->partId;
                if (chapter->partId) {
                    // A partId that matches no part writes no page and uses up no number.
                    if (const auto it = partById.find(*chapter->partId); it != partById.end()) {
                        const std::string nn = twoDigits(++partCounter);
                        const std::string title = partTitleOrDefault(it->second->title, partCounter);
                        zip.add("OEBPS/part_" + nn + ".xhtml", bytesOf(partPage(*it->second, title)));
                        entries.push_back({"part_" + nn + ".xhtml", "pt" + nn, true, title});
                    }
                }
            }
            // Counts through the whole book and does not restart at a part, which keeps the
            // chapter file names unique.
            ++k;
            const std::string nn = twoDigits(k);
            const std::string title = chapterTitleOrDefault(chapter->title, k);
            zip.add("OEBPS/chapter_" + nn + ".xhtml",
                    bytesOf(_chapterXhtml(*chapter, title, in.sceneContents, in.format, ornamentRef)));
            entries.push_back({"chapter_" + nn + ".xhtml", "ch" + nn, false, title});
        }
        for (std::size_t i = 0; i < matter.back.size(); ++i)
            zip.add("OEBPS/back_matter_" + std::to_string(i) + ".xhtml", bytesOf(matterPage(matter.back[i])));
        zip.add("OEBPS/nav.xhtml", bytesOf(navXhtml(bookTitle, matter.front, entries, matter.back)));
        zip.add("OEBPS/content.opf", bytesOf(contentOpf(in, bookTitle, *cover, cover->mediaType, ornament.has_value(),
                                                        matter.front.size(), entries, matter.back.size())));
        QByteArray bytes = zip.finish();
        if (bytes.isEmpty()) throw EpubError("Failed to encode EPUB archive.");
        return bytes;
    } catch (const ZipError&) {
        // Only ZipError is translated here; the EpubError thrown above for an empty archive passes
        // through unchanged.
        throw EpubError("Failed to encode EPUB archive.");
    }
}

}  // namespace tessarine_export
