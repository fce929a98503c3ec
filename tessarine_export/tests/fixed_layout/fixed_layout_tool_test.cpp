/*
 * Tests the JSON readers for comics and picture books, and the command line tool built on them.
 * The reader tests call the functions directly and compare parsed fields or exact error messages.
 * The tool tests write a document and its pictures into a temporary directory, run the program as
 * a separate process, and judge it by exit code, printed text and the files it leaves. Both sample
 * documents hold the word COVER, which must be replaced with Base64 before they are read. The
 * tests share only these constants and helpers, so they can run in any order.
 */
#include "fixed_layout/comic_book_json.h"
#include "fixed_layout/picture_book_json.h"

#include "fixed_layout_checks.h"
#include "fixed_layout_fixtures.h"

#include <gtest/gtest.h>

using namespace fixed_layout_test;

namespace {

// Covers both ways to supply a picture: art comes from a file, the cover from embedded Base64. The
// tests edit this text by exact match, so a change of spacing, or a second match, alters what
// their replacements do.
const char* kDoc = R"({
  "id": "doc-1", "title": "Tool Comic", "language": "en", "creator": "Ada",
  "publicationDate": "2024-03-01", "coverAssetId": "cover",
  "trimWidthPt": 477, "trimHeightPt": 738, "bleedPt": 9, "safeMarginPt": 0,
  "readingDirection": "rightToLeft",
  "assets": [
    {"id": "art", "pixelWidth": 2000, "pixelHeight": 2000, "altText": "A red square", "file": "art.png"},
    {"id": "cover", "pixelWidth": 8, "pixelHeight": 8, "altText": "Cover", "base64": "COVER"}
  ],
  "pages": [{"id": "p1", "backgroundColor": "#FFFFFF",
    "panels": [{"id": "a", "sortOrder": 0, "readingOrder": 0, "x": 0.1, "y": 0.1, "width": 0.8, "height": 0.8,
                "rotationDegrees": 5}],
    "elements": [
      {"id": "e1", "panelId": "a", "type": "artwork", "readingOrder": 0, "x": 0, "y": 0, "width": 1, "height": 1,
       "assetId": "art", "cropX": 0.25, "cropWidth": 0.5},
      {"id": "e2", "panelId": "a", "type": "balloon", "readingOrder": 1, "sortOrder": 1, "x": 0.1, "y": 0.1,
       "width": 0.4, "height": 0.3, "text": "Hello!", "shape": "thought", "tailX": 0.2, "tailY": 0.9}
    ]}]
})";

// The exit code starts at -1, which no test expects, so a result that was never filled in cannot
// pass.
struct ToolOutput {
    int exitCode = -1;
    QString output;
};

// The program's path comes from a macro set by the build; QStringLiteral needs it to be a string
// literal.
ToolOutput runExport(const QStringList& args) {
    const ToolRun r = runTool(QStringLiteral(TESSARINE_FIXED_LAYOUT_EXPORT), args);
    return {r.exitCode, r.output};
}

// Writes the document and its picture into one directory, since the JSON names art.png without a
// path, and returns the document's path. The picture is 200 x 200 although the JSON records 2000 x
// 2000.
QString writeDoc(const QTemporaryDir& dir, QByteArray json) {
    // The match is case-sensitive and replaces every occurrence, so the alt text Cover and the id
    // cover stay as they are.
    json.replace("COVER", imageBytes(8, 8, "PNG").toBase64());
    writeBytes(dir.filePath(QStringLiteral("art.png")), imageBytes(200, 200, "PNG"));
    const QString path = dir.filePath(QStringLiteral("doc.json"));
    writeBytes(path, json);
    return path;
}

}  // namespace

TEST(ComicBookJsonTest, ReadsTheRecordsFields) {
    QByteArray json(kDoc);
    // Four Base64 letters decode to three bytes. That is enough here, because the reader is only
    // expected to carry the bytes, not to open them as a picture.
    json.replace("COVER", "AAAA");
    // Records the names the reader asks for, to show that the callback runs once, for the asset
    // with a file, and not for the embedded one.
    std::vector<std::string> asked;
    const ComicBookExportDocument d = readComicBookJson(json, [&](const std::string& file) {
        asked.push_back(file);
        return std::optional<QByteArray>("png bytes");
    });
    EXPECT_EQ(asked, std::vector<std::string>{"art.png"});
    EXPECT_EQ(d.title, "Tool Comic");
    // The JSON key is trimWidthPt, while the document calls the field pageWidthPt.
    EXPECT_EQ(d.pageWidthPt, 477);
    EXPECT_EQ(d.readingDirection, "rightToLeft");
    // A fatal check, because the lines after it index into the list.
    ASSERT_EQ(d.assets.size(), 2u);
    EXPECT_EQ(d.assets[0].bytes, QByteArray("png bytes"));
    EXPECT_EQ(d.assets[1].bytes, QByteArray::fromBase64("AAAA"));
    ASSERT_EQ(d.pages.size(), 1u);
    const auto& e = d.pages[0].elements[1];
    EXPECT_EQ(e.type, ComicBookExportElementType::balloon);
    EXPECT_EQ(e.shape, "thought");
    EXPECT_EQ(e.tailX, 0.2);
    EXPECT_EQ(e.fontSize, 18);  // the record's default
    EXPECT_EQ(d.pages[0].panels[0].rotationDegrees, 5);
}

TEST(ComicBookJsonTest, NamesTheBadField) {
    // Each input holds one fault and is otherwise complete enough to reach it; that is why the
    // later ones carry both trim sizes. A width of 0 is refused, so the lower bound in that
    // message is exclusive. The value 1e300 is valid JSON but does not fit an integer order.
    const std::pair<const char*, const char*> cases[] = {
        {"[1]", "The document must be an object."},
        {"{\"title\": 3, \"trimWidthPt\": 1, \"trimHeightPt\": 1}", "document.title must be a text."},
        {"{\"trimWidthPt\": 0, \"trimHeightPt\": 1}", "document.trimWidthPt and trimHeightPt must be between 0 and 14400."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"pages\": [{\"elements\": [{\"type\": \"blob\"}]}]}",
         "pages[0].elements[0].type must be artwork, balloon, caption, soundEffect or text."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"assets\": [{\"base64\": \"!!\"}]}", "assets[0].base64 is not Base64."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"assets\": [{\"file\": \"gone.png\"}]}",
         "assets[0].file cannot be read: gone.png"},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"publicationDate\": \"soon\"}",
         "document.publicationDate must be an ISO 8601 date."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"pages\": [{\"panels\": [{\"sortOrder\": 1e300}]}]}",
         "pages[0].panels[0].sortOrder is out of range."},
        {"{", "The document is not JSON."}};
    for (const auto& [json, message] : cases) {
        try {
            // The callback finds no file, which is what makes the gone.png case fail; the other
            // cases do not name one.
            readComicBookJson(json, [](const std::string&) { return std::nullopt; });
            // Reached only if the reader accepted the input, which would otherwise pass unnoticed.
            ADD_FAILURE() << json;
        } catch (const ComicBookJsonError& e) {
            EXPECT_STREQ(e.what(), message) << json;
        }
    }
}

TEST(FixedLayoutExportToolTest, WritesEpubAndPdf) {
    QTemporaryDir dir;
    const QString doc = writeDoc(dir, kDoc);
    const QString epub = dir.filePath(QStringLiteral("out.epub"));
    // The order is command, options, input, output.
    ToolOutput r = runExport({QStringLiteral("comic-epub"), doc, epub});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    QFile e(epub);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QByteArray epubBytes = e.readAll();
    // The document's rightToLeft has to arrive in the package file as the EPUB value rtl.
    EXPECT_TRUE(entryText(epubBytes, "EPUB/package.opf").find("page-progression-direction=\"rtl\"") != std::string::npos);
    // The art is 2000 px recorded but small on the page: a warning, printed, not blocking.
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    r = runExport({QStringLiteral("comic-pdf"), QStringLiteral("--bleed"), doc, pdf});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(p.readAll().startsWith("%PDF-"));
}

TEST(FixedLayoutExportToolTest, FindingsStopTheExport) {
    QTemporaryDir dir;
    QByteArray json(kDoc);
    // Plants two unrelated faults in one document. Both messages are expected below, so the tool
    // has to gather its findings and not stop at the first.
    json.replace("\"title\": \"Tool Comic\"", "\"title\": \"\"");
    // Only the balloon has reading order 1, so the page now reads 0, 5 and is no longer
    // contiguous.
    json.replace("\"readingOrder\": 1", "\"readingOrder\": 5");
    const QString doc = writeDoc(dir, json);
    const QString out = dir.filePath(QStringLiteral("out.epub"));
    const ToolOutput r = runExport({QStringLiteral("comic-epub"), doc, out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains(QLatin1String("error: Element reading order must be contiguous. (page p1)")))
        << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("error: Title is required."))) << r.output.toStdString();
    // A blocked export must not leave a file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(out));
    // The print checks do not ask for a title, but the reading order still blocks.
    const ToolOutput pdf = runExport({QStringLiteral("comic-pdf"), doc, dir.filePath(QStringLiteral("o.pdf"))});
    EXPECT_EQ(pdf.exitCode, 1);
    EXPECT_FALSE(pdf.output.contains(QLatin1String("Title is required.")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("o.pdf"))));
}

TEST(FixedLayoutExportToolTest, UsageAndHelp) {
    const ToolOutput help = runExport({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QLatin1String("\"coverAssetId\"")));
    EXPECT_TRUE(help.output.contains(QLatin1String("--bleed")));
    // Three wrong calls: an unknown command, an option that comic-pdf takes but comic-epub does
    // not, and a missing output path.
    for (const QStringList& bad : {QStringList{QStringLiteral("comic-mobi"), QStringLiteral("a"), QStringLiteral("b")},
                                   QStringList{QStringLiteral("comic-epub"), QStringLiteral("--bleed"), QStringLiteral("a"),
                                               QStringLiteral("b")},
                                   QStringList{QStringLiteral("comic-pdf"), QStringLiteral("a")}})
        EXPECT_EQ(runExport(bad).exitCode, 1) << bad.join(u' ').toStdString();
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("g.json"));
    // A well-formed call with an unreadable document must print the reader's own message and end
    // with the same exit code.
    writeBytes(garbage, "{ not json");
    const ToolOutput r = runExport({QStringLiteral("comic-pdf"), garbage, dir.filePath(QStringLiteral("o.pdf"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains(QLatin1String("The document is not JSON."))) << r.output.toStdString();
}

namespace {

// Uses both forms an element may take: the image gives geometry and payload as objects, the text
// gives them as strings of JSON. The delta is a string inside that string, hence the doubled
// escapes; fully decoded it is a list with one insert of Hello and a line end. The sky picture has
// no alt text on purpose, as the tests count on that warning.
const char* kBook = R"({
  "id": "00000000-0000-4000-8000-000000000001", "title": "Tool Book", "language": "en",
  "trimWidthPt": 612, "trimHeightPt": 612, "bleedPt": 9, "safeMarginPt": 36,
  "coverAssetId": "00000000-0000-4000-8000-000000000050",
  "assets": [
    {"id": "00000000-0000-4000-8000-000000000040", "originalFileName": "sky.jpg", "mimeType": "image/jpeg",
     "pixelWidth": 2700, "pixelHeight": 2700, "file": "sky.jpg"},
    {"id": "00000000-0000-4000-8000-000000000050", "originalFileName": "cover.png", "mimeType": "image/png",
     "pixelWidth": 8, "pixelHeight": 8, "altText": "The cover", "base64": "COVER"}
  ],
  "spreads": [{"sortOrder": 0, "pages": [{"sortOrder": 0, "elements": [
    {"id": "00000000-0000-4000-8000-000000000100", "type": "image", "sortOrder": 0,
     "geometry": {"x": 0, "y": 0, "width": 1, "height": 1}, "payload": {"assetId": "00000000-0000-4000-8000-000000000040"}},
    {"type": "text", "sortOrder": 1, "geometryJson": "{\"x\":0.1,\"y\":0.1,\"width\":0.8,\"height\":0.2}",
     "payloadJson": "{\"delta\":\"[{\\\"insert\\\":\\\"Hello\\\\n\\\"}]\"}"}
  ]}]}]
})";

// Does for the book what writeDoc does for the comic. The file is written even when a test has
// removed its name from the JSON.
QString writeBook(const QTemporaryDir& dir, QByteArray json) {
    json.replace("COVER", imageBytes(8, 8, "PNG").toBase64());
    writeBytes(dir.filePath(QStringLiteral("sky.jpg")), imageBytes(300, 300, "JPEG"));
    const QString path = dir.filePath(QStringLiteral("book.json"));
    writeBytes(path, json);
    return path;
}

// A file that cannot be opened gives an empty array, so the caller's check on the content fails
// and the test goes on to its next step.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(FixedLayoutExportToolTest, WritesPictureBookPdfEpubAndAudit) {
    QTemporaryDir dir;
    const QString book = writeBook(dir, kBook);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    ToolOutput r = runExport({QStringLiteral("picture-pdf"), QStringLiteral("--crop-marks"), book, pdf});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The picture has no alt text: a warning that names its place.
    EXPECT_TRUE(r.output.contains(QLatin1String("warning: sky.jpg has no alt text. (spread 1, page 1)"))) << r.output.toStdString();
    EXPECT_TRUE(fileBytes(pdf).startsWith("%PDF-"));
    const QString epub = dir.filePath(QStringLiteral("out.epub"));
    r = runExport({QStringLiteral("picture-epub"), book, epub});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The text went in as a delta inside two layers of JSON, so finding it in the first page shows
    // that all layers were decoded.
    EXPECT_NE(entryText(fileBytes(epub), "EPUB/pages/page-0001.xhtml").find(">Hello</div>"), std::string::npos);
    const QString audit = dir.filePath(QStringLiteral("audit.json"));
    r = runExport({QStringLiteral("picture-audit"), book, audit});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(fileBytes(audit)).object();
    // The cover has alt text and is counted apart from the placed pictures, so only the sky
    // picture counts here.
    EXPECT_EQ(report.value(QLatin1String("missingAltTextCount")).toInt(), 1);
    EXPECT_EQ(report.value(QLatin1String("missingCoverAltTextCount")).toInt(), 0);
    // The finding names the placed image element, whose id ends in 100, and not the asset it
    // shows, whose id ends in 40.
    EXPECT_EQ(report.value(QLatin1String("findings")).toArray().at(0).toObject().value(QLatin1String("elementId")).toString(),
              QStringLiteral("00000000-0000-4000-8000-000000000100"));
}

TEST(FixedLayoutExportToolTest, PictureBookFindingsStopTheExport) {
    QTemporaryDir dir;
    QByteArray json(kBook);
    // The added alt text keeps the missing picture as the fault under test.
    json.replace("\"file\": \"sky.jpg\"", "\"altText\": \"Sky\"");  // no picture: not fetched
    const QString book = writeBook(dir, json);
    // Both writers must refuse the same book. They share one output path, which works because
    // neither may create the file.
    for (const char* command : {"picture-pdf", "picture-epub"}) {
        const QString out = dir.filePath(QStringLiteral("out"));
        const ToolOutput r = runExport({QLatin1String(command), book, out});
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_TRUE(r.output.contains(QLatin1String("error: The placed illustration is unavailable. (spread 1, page 1)")))
            << r.output.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << command;
    }
    // Options belong to single commands: --crop-marks is taken by picture-pdf but not by
    // picture-epub, and --bleed by comic-pdf but not by picture-pdf.
    for (const QStringList& bad : {QStringList{QStringLiteral("picture-epub"), QStringLiteral("--crop-marks"), book,
                                               dir.filePath(QStringLiteral("o"))},
                                   QStringList{QStringLiteral("picture-pdf"), QStringLiteral("--bleed"), book,
                                               dir.filePath(QStringLiteral("o"))}})
        EXPECT_EQ(runExport(bad).exitCode, 1) << bad.join(u' ').toStdString();
    EXPECT_TRUE(runExport({QStringLiteral("--help")}).output.contains(QLatin1String("\"spreads\"")));
}

TEST(PictureBookJsonTest, NamesTheBadField) {
    // Unlike the comic reader, which accepts doc-1 as an id, this one wants a UUID for the book
    // and its cover. Its errors have the same type, ComicBookJsonError.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "The book must be an object."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"id\": \"doc-1\"}", "book.id must be a UUID."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"bleedPt\": -1}", "book.bleedPt and safeMarginPt must be between 0 and 14400."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"spreads\": [{\"pages\": [{\"elements\": [{\"geometry\": 3}]}]}]}",
         "spreads[0].pages[0].elements[0].geometry must be an object."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"assets\": [{\"pixelWidth\": \"9\"}]}", "assets[0].pixelWidth must be a number."},
        {"{\"trimWidthPt\": 1, \"trimHeightPt\": 1, \"coverAssetId\": \"cover\"}", "book.coverAssetId must be a UUID."},
        {"nope", "The book is not JSON."}};
    for (const auto& [json, message] : cases) {
        try {
            readPictureBookJson(json, [](const std::string&) { return std::nullopt; });
            ADD_FAILURE() << json;
        } catch (const ComicBookJsonError& e) {
            EXPECT_STREQ(e.what(), message) << json;
        }
    }
    // A sparse book must still be read: the element has no id, and its asset id a is not a UUID,
    // yet the payload is passed on as it stands.
    const PictureBookFile book = readPictureBookJson(
        "{\"trimWidthPt\": 612.5, \"trimHeightPt\": 600, \"spreads\": [{\"sortOrder\": 3, \"pages\": [{\"elements\": "
        "[{\"type\": \"image\", \"geometry\": {\"x\": 0.5}, \"payload\": {\"assetId\": \"a\"}}]}]}]}",
        [](const std::string&) { return std::nullopt; });
    EXPECT_EQ(book.document.trimWidthPt, 612.5);
    ASSERT_EQ(book.spreads.size(), 1u);
    // The stored order is kept as written and not renumbered to the spread's position, which is 0.
    EXPECT_EQ(book.spreads[0].sortOrder, 3);
    const auto& e = book.spreads[0].pages->at(0).elements->at(0);
    EXPECT_EQ(e.type, "image");
    // An object in the file becomes compact JSON text in the record, without the space after the
    // colon.
    EXPECT_EQ(e.geometryJson, "{\"x\":0.5}");
    EXPECT_EQ(e.payloadJson, "{\"assetId\":\"a\"}");
}
