/*
 * Feeds small comic documents to the EPUB generator and inspects what comes out. The unit tests
 * call its formatting helpers directly; the rest alter a fresh sample comic, build the archive or
 * the HTML preview, and search the text of single entries for exact fragments. Exact markup is
 * therefore part of what is pinned: reordering attributes or changing number formatting in the
 * generator fails tests even if the page looks the same. The last test hands whole books to
 * epubcheck, and blocking findings must surface as exceptions.
 */
#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_preflight.h"

#include "fixed_layout_checks.h"
#include "fixed_layout_fixtures.h"

#include <gtest/gtest.h>

using namespace fixed_layout_test;
using T = ComicBookExportElementType;
using Gen = ComicBookEpubGenerator;

namespace {

bool contains(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

// No findings are handed in, so the generator runs its own preflight and throws
// FixedLayoutStateError on a document with errors.
QByteArray epubOf(const ComicBookExportDocument& d) { return Gen::generate(d, testFonts()); }

std::size_t count(const std::string& s, const std::string& needle) {
    std::size_t n = 0;
    // The search resumes one character after each hit, not after the whole needle, so overlapping
    // matches count too.
    for (auto at = s.find(needle); at != std::string::npos; at = s.find(needle, at + 1)) ++n;
    return n;
}

// Every XML document of the archive parses and keeps its ids unique.
void expectWellFormed(const QByteArray& epub) {
    tessarine_export::ArchiveReader reader(epub);
    for (const auto& e : reader.entries()) {
        // Images, fonts, CSS and the mimetype entry are not XML and are passed over.
        if (!e.name.endsWith(QLatin1String(".xhtml")) && !e.name.endsWith(QLatin1String(".opf")) &&
            !e.name.endsWith(QLatin1String(".xml")))
            continue;
        EXPECT_EQ(xmlProblem(reader.read(e.name)), "") << e.name.toStdString();
    }
}

}  // namespace

TEST(ComicBookEpubUnitsTest, Numbers) {
    const std::pair<double, const char*> cases[] = {{612.0, "612"}, {-3.0, "-3"},    {-0.0, "0"},   {0.125, "0.125"},
                                                    {2.5, "2.5"},   {0.10, "0.1"},   {2.0004, "2"}, {1.5, "1.5"},
                                                    {0.12345, "0.123"}, {-0.0001, "0"}, {NAN, "0"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(Gen::_number(v), text) << v;
}

// An id is lower-cased, each run of other characters becomes one hyphen, and hyphens at the ends
// go: "a / b & c" turns into a-b-c. Hyphens and underscores already inside stay as they are, even
// doubled. When nothing usable is left, as with "!!!" or letters outside ASCII, the caller's
// fallback is the result.
TEST(ComicBookEpubUnitsTest, SafeIdsAndAttributes) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"  My Panel 1 ", "x", "my-panel-1"}, {"a__b--c", "x", "a__b--c"}, {"!!!", "asset-3", "asset-3"},
        {"--Abc--", "x", "abc"},               {"é-ü", "item", "item"},     {"a / b & c", "x", "a-b-c"},
        {"", "item", "item"}};
    for (const auto& [in, fallback, out] : cases) EXPECT_EQ(Gen::_safeId(in, fallback), out) << in;
    EXPECT_EQ(Gen::_attribute("<&>"), "item");
    // The control character at the end is dropped, not escaped, because XML 1.0 does not allow it
    // even as a character reference.
    EXPECT_EQ(Gen::_xml("a&b<c>\"d'e\x01"), "a&amp;b&lt;c&gt;&quot;d&apos;e");
}

// Just six or eight hex digits after the # are accepted, and their case is kept. The three-digit
// CSS shorthand, colour names and empty text take the fallback, which differs by field: black for
// some, white for others.
TEST(ComicBookEpubUnitsTest, ColoursFallBackToTheFieldsDefault) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"#a1B2c3", "#000000", "#a1B2c3"}, {"#11223344", "#000000", "#11223344"}, {"#abc", "#000000", "#000000"},
        {"red", "#FFFFFF", "#FFFFFF"},     {"#GGGGGG", "#000000", "#000000"},     {"", "#FFFFFF", "#FFFFFF"}};
    for (const auto& [in, fallback, out] : cases) EXPECT_EQ(Gen::_cssColor(in, fallback), out) << in;
}

TEST(ComicBookEpubUnitsTest, BalloonMarkup) {
    ComicBookExportElement e = lettering("b", T::balloon, 0, std::nullopt, "x");
    struct Case {
        // A shape with tail coordinates that may be unset, and the fragments that must all appear
        // in its SVG. Unset coordinates give a tail at 0.5 1, the middle of the bottom edge. The
        // drawing is 100 units wide and high, so 0.25 and 0.9 land at 25.0 and 90.0. A tail may
        // leave the box: 1.2 becomes 120.0. The unknown shape "cloud" is drawn as speech.
        std::string shape;
        std::optional<double> tx, ty;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"speech", {}, {}, {"class=\"balloon-shape speech\"", "data-tail=\"0.5 1\"", "<ellipse cx=\"50\" cy=\"43\" rx=\"46\" ry=\"38\"",
                            "d=\"M 45 78 L 50.0 100.0 L 62 76\""}},
        {"thought", 0.25, 0.9, {"rx=\"45\" ry=\"35\"", "<circle cx=\"58\" cy=\"82\" r=\"7\"", "<circle cx=\"25.0\" cy=\"90.0\" r=\"4\""}},
        {"whisper", 0.3, 1.2, {"cy=\"46\" rx=\"46\" ry=\"40\"", "stroke-dasharray=\"5 4\"", "M 45 80 L 30.0 120.0 L 62 78"}},
        {"shout", {}, {}, {"<polygon points=\"4,45 16,34 9,18", "42,96 31,76 10,82 15,62\""}},
        {"cloud", {}, {}, {"balloon-shape speech\""}},
    };
    for (const auto& c : cases) {
        e.shape = c.shape;
        e.tailX = c.tx;
        e.tailY = c.ty;
        // The shorthand is refused, so every shape must come out with the white fill checked
        // below.
        e.fill = "#abc";
        const std::string svg = Gen::_balloonSvg(e);
        for (const auto& part : c.parts) EXPECT_TRUE(contains(svg, part)) << c.shape << ": " << part << "\n" << svg;
        EXPECT_TRUE(contains(svg, "fill=\"#FFFFFF\" stroke=\"#000000\" stroke-width=\"1.5\"")) << svg;
        EXPECT_EQ(xmlProblem(QByteArray::fromStdString(svg)), "");
    }
    e.shape = "whisper";
    // A whisper carries the dash pattern twice, so dropping it from one of its strokes is noticed.
    EXPECT_EQ(count(Gen::_balloonSvg(e), "stroke-dasharray"), 2u);
}

TEST(ComicBookEpubTest, ArchiveLayout) {
    const QByteArray epub = epubOf(sampleComic());
    // A ZIP local header is 30 bytes long, followed by the entry name. Finding the 8-byte name at
    // 30 and the media type at 38 proves that mimetype comes first, has no extra field and is
    // stored uncompressed, as the EPUB container format demands.
    EXPECT_EQ(epub.mid(30, 8), "mimetype");
    EXPECT_EQ(epub.mid(38, 20), "application/epub+zip");
    // The comparison covers order as well as content, so a new or moved entry has to be added
    // here.
    EXPECT_EQ(entryNames(epub),
              (std::vector<std::string>{"mimetype", "META-INF/container.xml", "EPUB/styles/comic.css",
                                        "EPUB/images/art-1.jpg", "EPUB/images/art-2.png", "EPUB/images/cover.png",
                                        "EPUB/fonts/LiberationSans-Regular.ttf", "EPUB/fonts/LiberationSans-Bold.ttf",
                                        "EPUB/fonts/LiberationSans-Italic.ttf", "EPUB/fonts/LiberationSans-BoldItalic.ttf",
                                        "EPUB/cover.xhtml", "EPUB/pages/page-0001.xhtml", "EPUB/nav.xhtml",
                                        "EPUB/package.opf"}));
    expectWellFormed(epub);
    const std::string css = entryText(epub, "EPUB/styles/comic.css");
    EXPECT_EQ(count(css, "@font-face"), 4u);
    EXPECT_TRUE(contains(css, ".semantic-page {\n  position: absolute;"));
}

TEST(ComicBookEpubTest, AssetNamesAndNumbers) {
    ComicBookExportDocument d = sampleComic(false);
    const QByteArray png = imageBytes(10, 10, "PNG");
    // Item numbers follow the position in this list, while file names follow the sanitised id.
    // "Hero Shot", "hero shot" and " HERO  shot " all become hero-shot, so the later two get -2
    // and -3. "!!!" leaves nothing and falls back to asset-3, its position. "gone" has no bytes.
    d.assets = {asset("Hero Shot", png, 10, 10), asset("hero shot", png, 10, 10), asset("!!!", png, 10, 10),
                asset("gone", {}, 10, 10), asset(" HERO  shot ", imageBytes(10, 10, "WEBP"), 10, 10),
                asset("photo", imageBytes(10, 10, "JPEG"), 10, 10), asset("art-1", imageBytes(4, 4, "PNG"), 4, 4),
                asset("art-2", png, 10, 10)};
    const QByteArray epub = epubOf(d);
    const std::string opf = entryText(epub, "EPUB/package.opf");
    const char* items[] = {"id=\"image-1\" href=\"images/hero-shot.png\"", "id=\"image-2\" href=\"images/hero-shot-2.png\"",
                           "id=\"image-3\" href=\"images/asset-3.png\"", "id=\"image-5\" href=\"images/hero-shot-3.png\"",
                           "id=\"image-6\" href=\"images/photo.jpg\" media-type=\"image/jpeg\""};
    for (const char* item : items) EXPECT_TRUE(contains(opf, item)) << item;
    // The asset without bytes is left out but still uses up its number, so the items go from
    // image-3 to image-5.
    EXPECT_FALSE(contains(opf, "image-4"));
    // The WebP is stored as PNG; the JPEG byte for byte.
    EXPECT_EQ(entryText(epub, "EPUB/images/hero-shot-3.png").substr(1, 3), "PNG");
    EXPECT_EQ(QByteArray::fromStdString(entryText(epub, "EPUB/images/photo.jpg")), d.assets[5].bytes);
    EXPECT_FALSE(contains(opf, "cover-image"));
}

TEST(ComicBookEpubTest, PackageMetadata) {
    ComicBookExportDocument d = sampleComic(true, true);
    // The spaces around the language and the ISBN are there to be trimmed; a summary of blanks
    // counts as none and brings in the default sentence.
    d.language = "  en-GB ";
    d.isbn = " 978-1-4028-9462-6 ";
    d.accessibilitySummary = "  ";
    // Half an hour before midnight UTC: a conversion to local time east of Greenwich would write
    // 2024-05-02.
    d.publicationDate = tessarine_client::DateTime::utc(2024, 5, 1, 23, 30);
    std::string opf = entryText(epubOf(d), "EPUB/package.opf");
    EXPECT_TRUE(contains(opf, "<dc:identifier id=\"book-id\">urn:isbn:978-1-4028-9462-6</dc:identifier>"));
    EXPECT_TRUE(contains(opf, "<dc:title>Night &amp; Day&apos;s &quot;Edge&quot;</dc:title>"));
    EXPECT_TRUE(contains(opf, "<dc:language>en-GB</dc:language>"));
    EXPECT_TRUE(contains(opf, "<dc:date>2024-05-01</dc:date>"));
    EXPECT_TRUE(contains(opf, "Fixed-layout comic with ordered text and alternative text for meaningful artwork."));
    // The cover page comes first in the spine but is marked linear="no", which keeps it out of the
    // main reading order.
    EXPECT_TRUE(contains(opf, "<spine page-progression-direction=\"rtl\">\n<itemref idref=\"cover-page\" linear=\"no\"/>\n<itemref idref=\"page-0001\"/>"));
    EXPECT_EQ(count(opf, "cover-image"), 1u);
    // The cover is the third asset, hence image-3.
    EXPECT_TRUE(contains(opf, "id=\"image-3\" href=\"images/cover.png\" media-type=\"image/png\" properties=\"cover-image\""));

    // A blank ISBN counts as missing, so the identifier falls back to the document's own id,
    // without the urn:isbn: prefix.
    d.isbn = "   ";
    // An unknown direction leaves the spine attribute out altogether.
    d.readingDirection = "sideways";
    d.coverAssetId.reset();
    // A year before zero has no plain four-digit form, and the date element is omitted.
    d.publicationDate = tessarine_client::DateTime::utc(-50, 1, 1);
    d.accessibilitySummary = "Own summary";
    opf = entryText(epubOf(d), "EPUB/package.opf");
    EXPECT_TRUE(contains(opf, "<dc:identifier id=\"book-id\">" + d.id + "</dc:identifier>"));
    EXPECT_FALSE(contains(opf, "dc:date"));
    EXPECT_FALSE(contains(opf, "page-progression-direction"));
    EXPECT_FALSE(contains(opf, "cover-image"));
    EXPECT_FALSE(contains(opf, "cover-page"));
    EXPECT_TRUE(contains(opf, ">Own summary</meta>"));
}

TEST(ComicBookEpubTest, PageDocument) {
    ComicBookExportDocument d = sampleComic();
    auto& page = d.pages[0];
    page.panels[0].rotationDegrees = 12.5;
    // A crop that starts beyond the right edge and has no width, to reach both limits at once.
    page.elements[0].cropX = 1.2;
    page.elements[0].cropWidth = 0;
    // Ids that sanitise alike stay apart.
    page.elements[1].id = "E Speech";
    page.elements[2].id = "e-speech";
    const QByteArray epub = epubOf(d);
    const std::string xhtml = entryText(epub, "EPUB/pages/page-0001.xhtml");
    EXPECT_TRUE(contains(xhtml, "<meta name=\"viewport\" content=\"width=477,height=738\"/>"));
    EXPECT_TRUE(contains(xhtml, "<title>Night &amp; Day&apos;s &quot;Edge&quot; \u2014 Page 1</title>"));
    EXPECT_TRUE(contains(xhtml, "transform:rotate(12.5deg)"));
    // Only the one turned panel gets a transform; unrotated boxes carry none.
    EXPECT_EQ(count(xhtml, "transform:rotate"), 1u);
    // The attribute keeps the start as given, but the width is raised to 0.01.
    EXPECT_TRUE(contains(xhtml, "data-crop=\"1.2 0 0.01 1\"")) << xhtml;
    // The picture is 800 by 600 pixels. The width of 0.01 makes 8 pixels, and the start, 1.2 x 800
    // = 960, is pulled back to 800 - 8 = 792 so that the view stays inside the picture.
    EXPECT_TRUE(contains(xhtml, "viewBox=\"792 0 8 600\""));
    EXPECT_TRUE(contains(xhtml, "id=\"element-e-speech\""));
    EXPECT_TRUE(contains(xhtml, "id=\"element-e-speech-2\""));
    EXPECT_TRUE(contains(xhtml, "data-element-id=\"element-e-speech-2\"") ||
                contains(xhtml, "data-element-id=\"e-speech\""));
    // Panel fractions are multiplied by the page of 477 by 738: left 0.05 gives 23.85, top 0.52
    // gives 383.76, width 0.9 gives 429.3 and height 0.43 gives 317.34.
    EXPECT_TRUE(contains(xhtml, "<div class=\"comic-panel\" id=\"panel-p2\" data-gutter=\"8\" style=\"position:absolute;"
                                "left:23.85px;top:383.76px;width:429.3px;height:317.34px;box-sizing:border-box;"
                                "overflow:hidden;border:2px solid #000000;border-radius:12px;background:#FFF3C4\">"));
    // The lettering outline is imitated by eight shadows, four along the axes and four on the
    // diagonals, each offset by the outline width of 3.
    EXPECT_TRUE(contains(xhtml, "text-shadow:-3px 0 #000000,3px 0 #000000,0 -3px #000000,0 3px #000000,-3px -3px "
                                "#000000,3px -3px #000000,-3px 3px #000000,3px 3px #000000"));
    EXPECT_TRUE(contains(xhtml, "<section class=\"semantic-panel\" aria-label=\"Panel 1\">\n<p class=\"art-description\""));
    expectWellFormed(epub);
}

TEST(ComicBookEpubTest, SemanticLayerNumbersPanelsWithoutText) {
    ComicBookExportDocument d = sampleComic(false);
    auto& page = d.pages[0];
    page.panels.push_back(panel("p3", 2, 0.1, 0.1, 0.1, 0.1));
    page.panels[1].readingOrder = 2;
    page.panels[2].readingOrder = 1;  // the third panel is read second, and has nothing to say
    ComicBookExportElement blank = lettering("blank", T::caption, int(page.elements.size()), "p3", "   ");
    page.elements.push_back(blank);
    const std::string xhtml = entryText(epubOf(d), "EPUB/pages/page-0001.xhtml");
    EXPECT_TRUE(contains(xhtml, "aria-label=\"Panel 1\""));
    // Numbers are given in reading order before silent panels are dropped. The added panel is
    // second and has only blank text, so Panel 2 is missing and the panel read last is still
    // called Panel 3.
    EXPECT_FALSE(contains(xhtml, "aria-label=\"Panel 2\""));
    EXPECT_TRUE(contains(xhtml, "aria-label=\"Panel 3\""));
    // The blank caption is drawn with its spaces but says nothing.
    EXPECT_TRUE(contains(xhtml, "<div class=\"lettering caption\""));
    EXPECT_FALSE(contains(xhtml, "data-element-id=\"element-blank\""));
}

// Lettering keeps the author's lines: the text keeps its line feeds and the reader is told to
// break there (browsers show it: see the print and EPUB comparisons).
TEST(ComicBookEpubTest, LetteringKeepsItsLineFeeds) {
    ComicBookExportDocument d = sampleComic(false);
    d.pages[0].elements = {lettering("b", T::balloon, 0, std::nullopt, "one\ntwo"),
                           lettering("c", T::caption, 1, std::nullopt, "three\n\nfour", 0.1, 0.6, 0.6, 0.3)};
    const QByteArray epub = epubOf(d);
    const std::string xhtml = entryText(epub, "EPUB/pages/page-0001.xhtml");
    EXPECT_TRUE(contains(xhtml, "px\">one\ntwo</div>")) << xhtml;
    EXPECT_TRUE(contains(xhtml, "\">three\n\nfour</div>")) << xhtml;
    const std::string css = entryText(epub, "EPUB/styles/comic.css");
    // The leading line feed ties the match to a rule that starts its own line, so a longer
    // selector ending in .lettering is not taken for it.
    const auto rule = css.find("\n.lettering {\n");
    // Stops here if the rule is missing, since substr would throw when given npos.
    ASSERT_NE(rule, std::string::npos);
    // Looks no further than the closing brace, so the same declaration in another rule does not
    // count.
    EXPECT_TRUE(contains(css.substr(rule, css.find('}', rule) - rule), "white-space: pre-wrap;")) << css;
    EXPECT_TRUE(contains(Gen::previewHtml(d), "white-space: pre-wrap;"));
    expectWellFormed(epub);
}

TEST(ComicBookEpubTest, HundredPagesAndNavigation) {
    ComicBookExportDocument d = sampleComic();
    // The sample has one page, so 99 copies make 100.
    for (int i = 1; i < 100; ++i) {
        d.pages.push_back(d.pages[0]);
        d.pages.back().id = "page-" + std::to_string(i);
    }
    const QByteArray epub = epubOf(d);
    const std::string nav = entryText(epub, "EPUB/nav.xhtml");
    // File names and labels go by position, padded to four digits; the page behind this link has
    // the id page-99.
    EXPECT_TRUE(contains(nav, "<a href=\"pages/page-0100.xhtml\">Page 100</a>"));
    EXPECT_TRUE(contains(nav, "<nav epub:type=\"landmarks\" aria-label=\"Landmarks\">"));
    EXPECT_FALSE(entryText(epub, "EPUB/pages/page-0100.xhtml").empty());
}

TEST(ComicBookEpubTest, PreviewInlinesImages) {
    ComicBookExportDocument d = sampleComic(true, true);
    const std::string html = Gen::previewHtml(d);
    // With a start position of 0, rfind can match only at the beginning, so this checks how the
    // text starts.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\" dir=\"rtl\">", 0), 0u);
    // The preview is a single HTML text with no archive beside it, so relative image paths would
    // lead nowhere; the pictures have to be data URLs.
    EXPECT_FALSE(contains(html, "../images/"));
    EXPECT_TRUE(contains(html, "href=\"data:image/jpeg;base64,"));
    EXPECT_TRUE(contains(html, "<main id=\"preview-page-1\" class=\"comic-page\""));
    EXPECT_TRUE(contains(html, "<main id=\"preview-cover\" class=\"comic-page cover-page\""));
    // The links point to ids within the same document and must match those of the main elements
    // above.
    EXPECT_TRUE(contains(html, "<a href=\"#preview-cover\" aria-label=\"Show digital cover\">Cover</a>"));
    EXPECT_TRUE(contains(html, "<a href=\"#preview-page-1\" aria-label=\"Show page 1\">1</a>"));
    EXPECT_FALSE(contains(html, "@font-face"));
    EXPECT_FALSE(contains(html, "<?xml"));
}

TEST(ComicBookEpubTest, BlockingFindingsWriteNothing) {
    ComicBookExportDocument d = sampleComic();
    // A title of blanks is enough to raise a blocking finding.
    d.title = " ";
    try {
        epubOf(d);
        // Reached only if nothing was thrown; without it, a generator that wrote the book anyway
        // would pass.
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Comic EPUB export has blocking preflight issues.");
    }
    try {
        Gen::previewHtml(d);
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Comic EPUB preview has blocking preflight issues.");
    }
    // Warnings never block: a cover without alt text still writes.
    ComicBookExportDocument w = sampleComic();
    // The third asset is the cover picture.
    w.assets[2].altText.reset();
    EXPECT_FALSE(epubOf(w).isEmpty());
}

// The books a store would check: with and without cover, right to left, every balloon shape, and
// text that tries the escaping.
TEST(ComicBookEpubTest, EpubcheckFindsNothing) {
    struct Fixture {
        const char* name;
        ComicBookExportDocument doc;
    };
    ComicBookExportDocument hostile = sampleComic(true, true);
    // Holds a right-to-left override, which XML allows, and two control characters, which it does
    // not.
    hostile.title = "& < > \" ' \u202E evil \x01\x1F title";
    hostile.creator = "\xE5\xAE\xAE\xE5\xB4\x8E \xF0\x9F\x98\x80";
    hostile.accessibilitySummary = "";
    // One word of 10000 letters with nowhere to break.
    hostile.pages[0].elements[1].text = std::string(10000, 'W');
    hostile.pages[0].elements[2].text =
        "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x92\xA5 <b>&amp;</b> \x07\n\n  next\r\nline\n";
    // This id and the next sanitise to the same text, so the page would hold a duplicate id if the
    // generator did not number them.
    hostile.pages[0].elements[3].id = "E-SPEECH";
    hostile.pages[0].elements[4].id = "e speech";
    hostile.pages[0].backgroundColor = "not a colour";
    hostile.assets[0].id = "!!!";
    // The element has to follow the renamed asset, or it would point to an id that no longer
    // exists.
    hostile.pages[0].elements[0].assetId = "!!!";
    ComicBookExportDocument many = sampleComic(false);
    // These copies keep the first page's id, unlike those in the navigation test, so the book also
    // shows that repeated page ids do not collide.
    for (int i = 1; i < 500; ++i) many.pages.push_back(many.pages[0]);
    const Fixture fixtures[] = {{"cover.epub", sampleComic(true)},
                                {"no-cover.epub", sampleComic(false)},
                                {"rtl.epub", sampleComic(true, true)},
                                {"hostile.epub", hostile},
                                {"500-pages.epub", many}};
    for (const auto& f : fixtures) {
        const QByteArray epub = epubOf(f.doc);
        // Runs before epubcheck, so the first book is still parsed on a machine without the tool.
        expectWellFormed(epub);
        bool skipped = false;
        const std::string report = epubcheck(epub, QString::fromLatin1(f.name), &skipped);
        // The skip returns from the whole test, so the remaining books are not built either.
        if (skipped) GTEST_SKIP() << "epubcheck is not installed (scripts/setup installs it)";
        EXPECT_EQ(report, "") << f.name;
    }
}
