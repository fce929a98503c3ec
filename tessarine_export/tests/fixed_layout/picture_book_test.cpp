/*
 * Checks how picture books are vetted, measured, converted and exported. Most tests build a small
 * book in code, change one thing in it, run a preflight, writer or audit over its bytes, assets,
 * document and spreads, and compare the result with a literal table. Preflight findings are first
 * flattened into plain values, so a failing case prints readable lines. The unit tests call the
 * geometry and text helpers directly with hand-computed numbers. Writer refusals are checked by
 * exception text, and shared run counters show whether a writer repeated checks that its caller
 * had already made.
 */
#include "fixed_layout/check_runs.h"
#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/picture_book_accessibility_audit.h"
#include "fixed_layout/picture_book_epub_generator.h"
#include "fixed_layout/print_drawing.h"

#include "picture_book_fixtures.h"

#include "protocol/errors.h"

#include <gtest/gtest.h>

using namespace fixed_layout_test;

namespace {

using Issues = std::vector<PictureBookPreflightIssue>;

// A preflight issue reduced to values that a table can spell out, with the element's id as the
// small number given to pbId. The tables fill it by position, so the order of the members is part
// of every expected row: code, message, spread, page, blocking, element.
struct Finding {
    std::string code;
    std::string message;
    int spread;
    int page;
    bool blocking;
    std::optional<int> element;
};

std::vector<Finding> findings(const Issues& issues) {
    std::vector<Finding> out;
    for (const auto& i : issues) {
        std::optional<int> element;
        // An id from pbId has 24 characters before its last group of twelve decimal digits, so the
        // tail of element 100 is "000000000100" and reads back as 100. An id that does not end in
        // decimal digits would make stoi throw or stop early.
        if (i.elementId) element = std::stoi(i.elementId->substr(24));
        out.push_back({i.code, i.message, i.spreadIndex, i.pageIndex, i.blocking, element});
    }
    return out;
}

// Gives one line per finding for failure output, for instance: missing_asset "The placed
// illustration is unavailable." 1/2 blocking #103, where 1/2 is spread index and page index, both
// counted from zero.
std::string describe(const std::vector<Finding>& f) {
    std::string out;
    for (const auto& x : f)
        out += x.code + " \"" + x.message + "\" " + std::to_string(x.spread) + "/" + std::to_string(x.page) +
               (x.blocking ? " blocking" : "") + (x.element ? " #" + std::to_string(*x.element) : "") + "\n";
    return out;
}

// Must stay in the same namespace as Finding: comparing two vectors inside EXPECT_EQ finds this
// operator by argument-dependent lookup. The message is compared too, so a change of wording fails
// the tests as much as a change of code.
bool operator==(const Finding& a, const Finding& b) {
    return a.code == b.code && a.message == b.message && a.spread == b.spread && a.page == b.page &&
           a.blocking == b.blocking && a.element == b.element;
}

// One page holding `elements` on a 720 pt (10 in) square book with a 36 pt safe margin, and one
// picture of 3000 x 3000 pixels under asset 40.
PictureBookCase onePage(std::vector<PictureBookPageElement> elements) {
    // The record claims 3000 x 3000 pixels while the JPEG really holds 300 x 300. The resolution
    // cases depend on the recorded size: 3000 pixels over 10 inches is 300 DPI, where the real
    // bytes would give 30. Asset 40 is the sole entry in both assets and bytes, which is why the
    // cases can reach it through assets[0] and bytes.begin().
    PictureBookCase c;
    c.document = pbDocument(720, 9, 36);
    c.add(pbAsset(40, "art.jpg", "image/jpeg", 3000, 3000, "Art"), imageBytes(300, 300, "JPEG"));
    c.spreads.push_back(pbSpread(20, 0, {pbPage(30, 0, std::move(elements))}));
    return c;
}

}  // namespace

// Each case starts from a page without elements, applies one change and expects the complete list
// of findings, so an extra finding fails it as surely as a missing one. An empty list means that
// nothing may be reported.
TEST(PictureBookPreflightTest, CodesMessagesAndPlaces) {
    // 36 / 720 is 0.05, so text may start at 0.05 and must end by 0.95 on each axis. Both margin
    // cases below are built from this value: one starts exactly on it, the other 0.1 pt before it.
    const double m = 36.0 / 720;  // the safe margin as a fraction
    const PbJson half{{"x", 0}, {"y", 0}, {"width", 0.5}, {"height", 0.5}};
    struct Case {
        const char* name;
        std::function<void(PictureBookCase&)> change;
        std::vector<Finding> expected;
    };
    const Case cases[] = {
        {"a described picture at 300 DPI", [](PictureBookCase& c) {
             // The crop names a width and leaves out x, y and height, so the missing entries have
             // to fall back to the whole picture for this case to stay without findings.
             c.assets[0].pixelWidth = 3000;
             c.spreads[0].pages->at(0).elements->push_back(pbImage(100, 0, pbId(40), frame(0, 0, 1, 1), PbJson{{"width", 1}}));
         }, {}},
        {"150 DPI: half the picture over ten inches", [&](PictureBookCase& c) {
             // The crop keeps half of the 3000 recorded pixels, and 1500 pixels across 10 inches
             // make 150 DPI. The finding does not block, so such a book can still be exported.
             c.spreads[0].pages->at(0).elements->push_back(pbImage(100, 0, pbId(40), frame(0, 0, 1, 1), half));
         }, {{"low_resolution", "art.jpg is 150 DPI at this size.", 0, 0, false, 100}}},
        {"past the right trim", [](PictureBookCase& c) {
             // 0.6 + 0.5 is 1.1, which puts the right edge 72 pt past the 720 pt trim.
             c.spreads[0].pages->at(0).elements->push_back(pbImage(100, 0, pbId(40), frame(0.6, 0, 0.5, 0.1)));
         }, {{"invalid_geometry", "An element extends beyond the printable page.", 0, 0, false, 100}}},
        {"text exactly on the safe margin", [&](PictureBookCase& c) {
             c.spreads[0].pages->at(0).elements->push_back(pbText(100, 0, "Hi", frame(m, m, 0.5, 0.5)));
         }, {}},
        {"text 0.1 pt over the safe margin", [&](PictureBookCase& c) {
             c.spreads[0].pages->at(0).elements->push_back(pbText(100, 0, "Hi", frame(m - 0.1 / 720, m, 0.5, 0.5)));
         }, {{"text_outside_safe_area", "Text extends outside the configured safe area.", 0, 0, false, 100}}},
        {"a picture without assetId", [](PictureBookCase& c) {
             c.spreads[0].pages->at(0).elements->push_back(pbElement(100, "image", 0, frame(0.1, 0.1, 0.2, 0.2), PbJson::object()));
         }, {{"missing_asset", "The placed illustration is unavailable.", 0, 0, true, 100}}},
        {"a picture whose bytes were not fetched", [](PictureBookCase& c) {
             // The asset record stays in place and just its bytes go. The result is the same
             // blocking code as for a picture that names no asset at all.
             c.bytes.clear();
             c.spreads[0].pages->at(0).elements->push_back(pbImage(100, 0, pbId(40), frame(0.1, 0.1, 0.2, 0.2)));
         }, {{"missing_asset", "The placed illustration is unavailable.", 0, 0, true, 100}}},
        {"a GIF that decodes", [](PictureBookCase& c) {
             // Only the declared type changes; the bytes are still the JPEG from onePage. A
             // declared GIF is refused even though its data can be decoded, whereas the JPEG
             // declared as PNG further down is accepted.
             c.assets[0].mimeType = "image/gif";
             c.spreads[0].pages->at(0).elements->push_back(pbImage(100, 0, pbId(40), frame(0.1, 0.1, 0.2, 0.2)));
         }, {{"corrupt_asset", "art.jpg is corrupt or unsupported.", 0, 0, true, 100}}},
        {"a PNG cut short", [](PictureBookCase& c) {
             const QByteArray png = imageBytes(300, 300, "PNG");
             // Half of a PNG still begins with a valid signature, so looking at the first bytes is
             // not enough to catch this one; the picture has to be decoded. The message names
             // art.jpg because it quotes the file name of the record, which stays unchanged.
             c.bytes.begin()->second = png.left(png.size() / 2);
             c.assets[0].mimeType = "image/png";
             c.spreads[0].pages->at(0).elements->push_back(pbImage(100, 0, pbId(40), frame(0.1, 0.1, 0.2, 0.2)));
         }, {{"corrupt_asset", "art.jpg is corrupt or unsupported.", 0, 0, true, 100}}},
        {"a MIME type that lies: the bytes decide", [](PictureBookCase& c) {
             c.assets[0].mimeType = "image/png";
             c.spreads[0].pages->at(0).elements->push_back(pbImage(100, 0, pbId(40), frame(0.1, 0.1, 0.2, 0.2)));
         }, {}},
        {"alt text of spaces, and a frame of no JSON", [](PictureBookCase& c) {
             c.assets[0].altText = "  ";
             PictureBookPageElement e = pbImage(100, 0, pbId(40), frame(0, 0, 1, 1));
             // NaN is not JSON, so the whole geometry fails to parse. This must end as a finding
             // and not as an exception, and the element's remaining checks must still run: the
             // missing alt text is reported after the geometry.
             e.geometryJson = "{\"x\": NaN}";
             c.spreads[0].pages->at(0).elements->push_back(e);
         }, {{"invalid_geometry", "An element extends beyond the printable page.", 0, 0, false, 100},
             {"missing_alt_text", "art.jpg has no alt text.", 0, 0, false, 100}}},
        {"another kind only gets the frame check", [](PictureBookCase& c) {
             // A width of 1e308 is a finite double, but multiplied by 720 it overflows to
             // infinity, so the frame check has to cope with such sizes. The numeric assetId would
             // be of the wrong kind for a picture; here it must cause no finding, since a
             // sticker's payload is not examined.
             c.spreads[0].pages->at(0).elements->push_back(pbElement(100, "sticker", 0, frame(0, 0, 1e308, 1), {{"assetId", 7}}));
         }, {{"invalid_geometry", "An element extends beyond the printable page.", 0, 0, false, 100}}},
    };
    for (const auto& c : cases) {
        // A fresh book for each case keeps one change from leaking into the next.
        PictureBookCase book = onePage({});
        c.change(book);
        const auto got = findings(PictureBookPdfGenerator::preflight(book.bytes, book.assets, book.document, book.spreads));
        EXPECT_EQ(got, c.expected) << c.name << "\n" << describe(got);
    }
}

// Spread, page and element order all come from sortOrder and not from the position in the lists.
// The page index runs on through the whole book and does not restart in each spread.
TEST(PictureBookPreflightTest, FindingsWalkTheBookInReadingOrder) {
    PictureBookCase c = onePage({});
    c.spreads.clear();
    // Given in reverse: the spread of sort order 0 holds two pages, so the other's page is the third.
    c.spreads.push_back(pbSpread(21, 5, {pbPage(33, 0, {pbElement(103, "image", 0, frame(0, 0, 1, 1), {})})}));
    // The pages of this spread are also given in reverse, and so are the elements of page 30. Text
    // 101 covers 0.5 to 0.7 on both axes, inside the margin, and yields nothing; 100 and 102 fill
    // their pages and are reported at pages 0 and 1. That leaves page index 2 for the picture in
    // spread 1.
    c.spreads.push_back(pbSpread(20, 0, {pbPage(31, 1, {pbText(102, 0, "b", frame(0, 0, 1, 1))}),
                                         pbPage(30, 0, {pbText(101, 3, "late", frame(0.5, 0.5, 0.2, 0.2)),
                                                        pbText(100, 1, "early", frame(0, 0, 1, 1))})}));
    const auto got = findings(PictureBookPdfGenerator::preflight(c.bytes, c.assets, c.document, c.spreads));
    const std::vector<Finding> expected{
        {"text_outside_safe_area", "Text extends outside the configured safe area.", 0, 0, false, 100},
        {"text_outside_safe_area", "Text extends outside the configured safe area.", 0, 1, false, 102},
        {"missing_asset", "The placed illustration is unavailable.", 1, 2, true, 103}};
    EXPECT_EQ(got, expected) << describe(got);
    PictureBookCase empty = onePage({});
    // A book without spreads passes the print checks with no finding. The EPUB checks further down
    // do report empty_document for a book that has no pages.
    empty.spreads.clear();
    EXPECT_TRUE(PictureBookPdfGenerator::preflight(empty.bytes, empty.assets, empty.document, empty.spreads).empty());
}

TEST(PictureBookPdfUnitsTest, BleedCarriesPicturesPastTheEdgesTheyTouch) {
    // A 600 x 400 trim with a 10 pt bleed.
    struct Case {
        double x, y, w, h;
        bool image;
        QRectF box;
    };
    // Boxes are measured from the corner of the bleed, so the trim starts at (10, 10). The first
    // row gives x = 10 + 0.25 * 600 = 160 and y = 10 + 0.25 * 400 = 110. A picture touching the
    // left trim moves to x = 0 and gains 10 pt of width, 300 becoming 310. In the last two rows
    // the frame would be 300 pt wide from x = 490: text is cut at the trim, 610 - 490 = 120, and a
    // picture at the end of the bleed, 620 - 490 = 130.
    const Case cases[] = {
        {0.25, 0.25, 0.5, 0.5, true, QRectF(160, 110, 300, 200)},      // touches nothing
        {0, 0.25, 0.5, 0.5, true, QRectF(0, 110, 310, 200)},           // left
        {0.5, 0, 0.5, 0.5, true, QRectF(310, 0, 310, 210)},            // top and right
        {0.25, 0.5, 0.5, 0.5, true, QRectF(160, 210, 300, 210)},       // bottom
        {0, 0, 1, 1, true, QRectF(0, 0, 620, 420)},                    // all four, centred on the trim
        {0, 0, 1, 1, false, QRectF(10, 10, 600, 400)},                 // text never grows
        {0.8, 0.1, 0.5, 0.2, false, QRectF(490, 50, 120, 80)},         // text cut at the trim
        {0.8, 0.1, 0.5, 0.2, true, QRectF(490, 50, 130, 80)},          // a picture at the bleed's edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureBookPdfGenerator::_elementBox(c.x, c.y, c.w, c.h, c.image, 600, 400, 10), c.box)
            << c.x << "," << c.y << " " << c.w << "x" << c.h << (c.image ? " image" : " text");
}

// The expected rectangle is that of the whole picture, placed so that its crop window lands
// exactly on the box; the parts outside the box are what the crop hides.
TEST(PictureBookPdfUnitsTest, CropWindowFillsTheBox) {
    const QRectF box(100, 100, 200, 100);
    struct Case {
        double x, y, w, h;
        QRectF whole;
    };
    // Width is box width / crop width, and x is box x - crop x * that width. In the second row 200
    // / 0.5 = 400 and 100 - 0.25 * 400 = 0. In the fourth, x = 1.5 is held to 0.99, y = -1 to 0
    // and the zero sizes to 0.01, which avoids a division by zero. In the last, a width of 0.5
    // from 0.9 shrinks to the remaining 0.1, so the picture is 2000 wide and starts at -1700.
    const Case cases[] = {
        {0, 0, 1, 1, QRectF(100, 100, 200, 100)},
        {0.25, 0.5, 0.5, 0.5, QRectF(0, 0, 400, 200)},
        {0.5, 0, 0.25, 1, QRectF(-300, 100, 800, 100)},
        {1.5, -1, 0, 0, QRectF(100 - 0.99 * 200 / 0.01, 100, 200 / 0.01, 100 / 0.01)},  // bounded
        {0.9, 0, 0.5, 1, QRectF(100 - 0.9 * 200 / 0.1, 100, 200 / 0.1, 100)},            // at most what remains
    };
    for (const auto& c : cases) {
        // The divisions leave small rounding errors, hence a tolerance instead of exact equality.
        const QRectF got = stretchedImageRect(c.x, c.y, c.w, c.h, box);
        EXPECT_NEAR(got.x(), c.whole.x(), 1e-6) << c.x;
        EXPECT_NEAR(got.y(), c.whole.y(), 1e-6) << c.y;
        EXPECT_NEAR(got.width(), c.whole.width(), 1e-6) << c.w;
        EXPECT_NEAR(got.height(), c.whole.height(), 1e-6) << c.h;
    }
}

TEST(PictureBookUnitsTest, PlainDeltaForPrintAndForEpub) {
    // The columns are the stored delta, the text for print and the text for EPUB. Print keeps the
    // final line break and EPUB drops it. Inserts that are not strings are skipped, so a list
    // without any text gives an empty string. Input that is not a JSON list, whether broken JSON
    // or a lone object, is taken as the text itself, so words stored without a delta still appear.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {R"([{"insert":"One sentence.\n"}])", "One sentence.\n", "One sentence."},
        {R"([{"insert":"A "},{"insert":{"image":"x.png"}},{"insert":"B\n"}])", "A B\n", "A B"},
        {"plain words", "plain words", "plain words"},
        {"{\"insert\":\"x\"}", "{\"insert\":\"x\"}", "{\"insert\":\"x\"}"},
        {"[1, {\"insert\": 5}, {\"retain\": 3}]", "", ""},
        {"[", "[", "["},
    };
    for (const auto& [delta, print, epub] : cases) {
        EXPECT_EQ(PictureBookPdfGenerator::_plainDelta(delta), print) << delta;
        EXPECT_EQ(PictureBookEpubGenerator::_plainDelta(delta), epub) << delta;
    }
}

TEST(PictureBookEpubTest, ConversionIntoTheComicModel) {
    PictureBookCase c = fixtureBook();
    // Removes the bytes of the PNG but keeps its record, to show below that the conversion still
    // lists the asset.
    c.bytes.erase(pbId(42).toString());
    // The style is a string where an object is expected, and the text is empty. The conversion
    // must accept both and keep the element, which therefore appears as the fourth one on the
    // right page.
    c.spreads[0].pages->at(1).elements->push_back(pbText(114, 9, "", frame(0.1, 0.1, 0.1, 0.1), {{"style", "big"}}));
    const ComicBookExportDocument d = PictureBookEpubGenerator::_toExportDocument(c.bytes, c.assets, c.document, c.spreads);
    EXPECT_EQ(d.id, pbId(1).toString());
    EXPECT_EQ(d.title, c.document.title);
    EXPECT_EQ(d.language, "en-US");
    EXPECT_EQ(d.coverAssetId, pbId(50).toString());
    // The fixture sets neither a reading direction nor an accessibility summary, so this value and
    // the sentence after it come from the conversion itself.
    EXPECT_EQ(d.readingDirection, "leftToRight");
    EXPECT_EQ(d.accessibilitySummary,
              "Fixed-layout picture book with ordered text and alternative text for meaningful illustrations.");
    EXPECT_EQ(d.pageWidthPt, 612);
    EXPECT_EQ(d.bleedPt, 9);
    // The spread of sort order 1 (given second) comes first.
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_EQ(d.pages[0].id, pbId(32).toString());
    EXPECT_EQ(d.pages[2].backgroundColor, "#FFF6E0");
    // The unknown kind is dropped; the gaps of deleted elements close in the reading order, the
    // layers stay as stored.
    const auto& right = d.pages[2].elements;
    // Stops the test on a mismatch, because the loop below uses the size of this list to index the
    // four rows of orders.
    ASSERT_EQ(right.size(), 4u);
    // Each row holds id, type, sortOrder and readingOrder. The stored orders 0, 2, 5, 9 become
    // reading orders 0, 1, 2, 3. Element 113 is at 2 and not 3 because the sticker with sort order
    // 3 is dropped before the counting.
    const std::tuple<int, ComicBookExportElementType, std::int64_t, std::int64_t> orders[] = {
        {110, ComicBookExportElementType::artwork, 0, 0}, {111, ComicBookExportElementType::artwork, 2, 1},
        {113, ComicBookExportElementType::text, 5, 2}, {114, ComicBookExportElementType::text, 9, 3}};
    for (std::size_t i = 0; i < right.size(); ++i) {
        const auto& [id, type, sortOrder, readingOrder] = orders[i];
        EXPECT_EQ(right[i].id, pbId(id).toString());
        EXPECT_EQ(right[i].type, type) << id;
        EXPECT_EQ(right[i].sortOrder, sortOrder) << id;
        EXPECT_EQ(right[i].readingOrder, readingOrder) << id;
        EXPECT_FALSE(right[i].panelId) << id;
    }
    // Defaults: left, black, 18 pt upright regular, the whole picture.
    const ComicBookExportElement& plain = right[2];
    // Element 113 was built with a delta and nothing else in its payload, so the values after the
    // text are the defaults.
    EXPECT_EQ(plain.text, "Over the margin");
    EXPECT_EQ(plain.alignment, "left");
    EXPECT_EQ(plain.color, "#000000");
    EXPECT_EQ(plain.fontSize, 18);
    EXPECT_FALSE(plain.bold || plain.italic);
    EXPECT_EQ(plain.shape, "speech");
    EXPECT_EQ(right[3].text, "");
    EXPECT_EQ(right[0].assetId, pbId(41).toString());
    EXPECT_EQ(std::make_tuple(right[0].cropX, right[0].cropY, right[0].cropWidth, right[0].cropHeight),
              std::make_tuple(0.0, 0.0, 1.0, 1.0));
    // Given values carry over.
    const ComicBookExportElement& turned = d.pages[1].elements[1];
    // Element 101 on the facing spread's left page, whose fixture sets rotation, style, color and
    // alignment. The spread sorted first has one page, so this page is at index 1.
    EXPECT_EQ(turned.rotationDegrees, 15);
    EXPECT_EQ(turned.fontSize, 40);
    EXPECT_TRUE(turned.bold);
    EXPECT_EQ(turned.color, "#FFFFFF");
    EXPECT_EQ(turned.alignment, "center");
    EXPECT_EQ(turned.text, "Night falls.");
    EXPECT_EQ(d.pages[0].elements[0].cropX, 0.25);
    EXPECT_EQ(d.pages[0].elements[0].cropWidth, 0.5);
    // Every asset listed in order, without bytes where none were fetched.
    ASSERT_EQ(d.assets.size(), 5u);
    // Assets keep the order in which the fixture added them, so asset 42 is at index 2 whether or
    // not its bytes exist.
    EXPECT_EQ(d.assets[2].id, pbId(42).toString());
    EXPECT_FALSE(d.assets[2].bytes);
    EXPECT_TRUE(d.assets[1].bytes);
    EXPECT_EQ(d.assets[0].altText, "A red evening sky over the hills");
    EXPECT_EQ(d.assets[0].pixelWidth, 1200);
}

TEST(PictureBookEpubTest, TextEntriesOfAnotherKindNameTheElement) {
    // Each payload holds nothing but the faulty entry. A text without a delta therefore has to be
    // tolerated, or the alignment and color cases would fail for another reason. The assetId row
    // shows that this entry is checked on a text element too.
    const std::pair<PbJson, std::string> cases[] = {
        {{{"assetId", 7}}, "\"assetId\" must be a text, not a number."},
        {{{"delta", PbJson::array()}}, "\"delta\" must be a text, not a list."},
        {{{"alignment", true}}, "\"alignment\" must be a text, not a boolean."},
        {{{"color", PbJson::object()}}, "\"color\" must be a text, not an object."},
    };
    for (const auto& [payload, message] : cases) {
        PictureBookCase c = onePage({pbElement(100, "text", 0, frame(0.1, 0.1, 0.5, 0.5), payload)});
        try {
            PictureBookEpubGenerator::_toExportDocument(c.bytes, c.assets, c.document, c.spreads);
            // Reached when the conversion accepts the wrong kind. It records a failure without
            // ending the test, so the remaining rows still run.
            ADD_FAILURE() << message;
        } catch (const tessarine_client::TypeError& e) {
            EXPECT_EQ(std::string(e.what()), "Element " + pbId(100).toString() + ": " + message);
        }
    }
    // Null is no value at all.
    PictureBookCase c = onePage({pbElement(100, "text", 0, frame(0.1, 0.1, 0.5, 0.5), {{"color", nullptr}})});
    EXPECT_EQ(PictureBookEpubGenerator::_toExportDocument(c.bytes, c.assets, c.document, c.spreads).pages[0].elements[0].color,
              "#000000");
}

// The book's one text lies between 0.2 and 0.7, well inside the safe margin, so whatever is
// reported comes from the change to the document, its cover or its pages.
TEST(PictureBookEpubTest, DocumentChecks) {
    struct Case {
        const char* name;
        std::function<void(PictureBookCase&)> change;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"no cover", [](PictureBookCase&) {}, {}},
        {"a blank title", [](PictureBookCase& c) { c.document.title = " \t"; }, {"missing_title"}},
        {"spreads without pages", [](PictureBookCase& c) {
             c.spreads[0].pages.reset();
         }, {"empty_document"}},
        {"a described cover", [](PictureBookCase& c) { c.document.coverAssetId = pbId(40); }, {}},
        {"a cover without alt text", [](PictureBookCase& c) {
             c.document.coverAssetId = pbId(40);
             c.assets[0].altText.reset();
         }, {"missing_cover_alt_text"}},
        {"a cover not fetched", [](PictureBookCase& c) {
             c.document.coverAssetId = pbId(40);
             c.bytes.clear();
             // Without bytes the cover is reported as missing and its absent alt text is not
             // mentioned as well. A cover whose bytes are there but do not decode, in the last
             // case, gets both findings.
             c.assets[0].altText.reset();
         }, {"missing_cover_asset"}},
        {"a cover of no record", [](PictureBookCase& c) { c.document.coverAssetId = pbId(99); }, {"missing_cover_asset"}},
        {"a cover of empty bytes", [](PictureBookCase& c) {
             c.document.coverAssetId = pbId(40);
             // Bytes that are present but empty count as missing, not as corrupt.
             c.bytes.begin()->second.clear();
         }, {"missing_cover_asset"}},
        {"a cover that does not decode", [](PictureBookCase& c) {
             c.document.coverAssetId = pbId(40);
             c.bytes.begin()->second = "GIF89a broken";
             c.assets[0].altText = " ";
         }, {"corrupt_cover_asset", "missing_cover_alt_text"}},
    };
    for (const auto& c : cases) {
        PictureBookCase book = onePage({pbText(100, 0, "Hello", frame(0.2, 0.2, 0.5, 0.5))});
        c.change(book);
        const Issues issues = PictureBookEpubGenerator::preflight(book.bytes, book.assets, book.document, book.spreads);
        std::vector<std::string> codes;
        for (const auto& i : issues) {
            codes.push_back(i.code);
            // Findings about the whole book carry -1 for spread and page and have no element,
            // which sets them apart from index 0, the first spread or page. Of the codes here,
            // missing_cover_alt_text is the one that does not block.
            EXPECT_EQ(i.spreadIndex, -1) << c.name;
            EXPECT_EQ(i.pageIndex, -1) << c.name;
            EXPECT_FALSE(i.elementId) << c.name;
            EXPECT_EQ(i.blocking, i.code != "missing_cover_alt_text") << c.name;
        }
        EXPECT_EQ(codes, c.codes) << c.name << "\n" << describe(findings(issues));
    }
}

TEST(PictureBookEpubTest, RefusalsSayWhy) {
    PictureBookCase c = onePage({pbImage(100, 0, pbId(40), frame(0.1, 0.1, 0.5, 0.5))});
    // An empty title is caught by the picture book's own checks, before the conversion. Here
    // what() holds just the heading and the cause is in reasons().
    c.document.title = "";
    const auto fonts = testFonts();
    try {
        PictureBookEpubGenerator::generate(c.bytes, c.assets, c.document, c.spreads, &fonts);
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Picture-book EPUB export has blocking preflight issues.");
        EXPECT_EQ(e.reasons(), std::vector<std::string>{"Title is required."});
    }
    // The language is the comic writer's check, after the conversion: its message, then why.
    c.document.title = "Fine";
    // BCP 47 separates subtags with a hyphen, so the underscore makes the tag invalid. The title
    // has to be valid by now, or the earlier refusal would hide this one.
    c.document.language = "en_US";
    const std::pair<std::function<void()>, const char*> runs[] = {
        {[&] { PictureBookEpubGenerator::generate(c.bytes, c.assets, c.document, c.spreads, &fonts); },
         "Comic EPUB export has blocking preflight issues.\nLanguage must be a valid BCP 47 tag."},
        {[&] { PictureBookEpubGenerator::previewHtml(c.bytes, c.assets, c.document, c.spreads); },
         "Comic EPUB preview has blocking preflight issues.\nLanguage must be a valid BCP 47 tag."}};
    for (const auto& [run, message] : runs) {
        try {
            run();
            ADD_FAILURE() << message;
        } catch (const FixedLayoutStateError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // The placed picture now has a record but no bytes, a blocking finding for print.
    c.bytes.clear();
    try {
        PictureBookPdfGenerator::generate(c.bytes, c.assets, c.document, true, c.spreads, &fonts);
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Picture-book export has unavailable illustrations.");
    }
}

// A caller that has run the checks hands their findings in: the writers check nothing again,
// refuse on the blocking ones as on their own, and pass them on as their own.
TEST(PictureBookEpubTest, FindingsHandedInAreNotCheckedAgain) {
    // The text starts at x = 0, left of the safe margin, and gives a finding that does not block.
    // Both halves matter: an empty list would make the comparison of passed-on findings prove
    // nothing, and a blocking one would stop the export.
    const PictureBookCase c = onePage({pbImage(100, 0, pbId(40), frame(0.1, 0.1, 0.5, 0.5)),
                                       pbText(101, 1, "Over the edge", frame(0, 0.8, 0.5, 0.1))});
    const auto fonts = testFonts();
    // A fixed creation time for both PDF runs, so that their bytes can be compared without
    // depending on the clock.
    const QDateTime created(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);
    CheckRuns& runs = checkRuns();
    const Issues print = PictureBookPdfGenerator::preflight(c.bytes, c.assets, c.document, c.spreads);
    ASSERT_FALSE(print.empty());
    ASSERT_FALSE(hasBlockingIssue(print));
    const QByteArray ownPdf = PictureBookPdfGenerator::generate(c.bytes, c.assets, c.document, true, c.spreads, &fonts, created);
    // The counters are shared and keep growing, so only differences mean anything. The value is
    // taken after the calls that run their own checks, which must not be counted.
    int before = runs.pictureBook;
    Issues passedOn;
    EXPECT_EQ(PictureBookPdfGenerator::generate(c.bytes, c.assets, c.document, true, c.spreads, &fonts, created,
                                                &passedOn, &print),
              ownPdf);
    EXPECT_EQ(runs.pictureBook - before, 0);
    EXPECT_EQ(passedOn, print);

    const Issues epubChecks = PictureBookEpubGenerator::preflight(c.bytes, c.assets, c.document, c.spreads);
    const QByteArray ownEpub = PictureBookEpubGenerator::generate(c.bytes, c.assets, c.document, c.spreads, &fonts);
    before = runs.pictureBook;
    const int comicBefore = runs.comicEpub;
    // Emptied so that the print findings left from the PDF run cannot pass for those of the EPUB
    // writer.
    passedOn.clear();
    EXPECT_TRUE(sameEntries(
        PictureBookEpubGenerator::generate(c.bytes, c.assets, c.document, c.spreads, &fonts, &passedOn, &epubChecks),
        ownEpub));
    EXPECT_EQ(runs.pictureBook - before, 0);
    // The converted book still passes the comic writer's own checks (its language, say).
    EXPECT_EQ(runs.comicEpub - comicBefore, 1);
    EXPECT_EQ(passedOn, epubChecks);

    // The book itself has its picture, so a refusal can come only from this invented finding. That
    // shows the writers act on the list they are given.
    const Issues blocking{{"missing_asset", "The placed illustration is unavailable.", 0, 0, true, pbId(100).toString()}};
    before = runs.pictureBook;
    try {
        PictureBookPdfGenerator::generate(c.bytes, c.assets, c.document, true, c.spreads, &fonts, created, &passedOn, &blocking);
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Picture-book export has unavailable illustrations.");
        // The findings must be handed out before the exception is thrown, since the caller needs
        // them most on a refusal. The vector still held the EPUB findings, so equality also shows
        // that it is replaced and not appended to.
        EXPECT_EQ(passedOn, blocking);
    }
    try {
        PictureBookEpubGenerator::generate(c.bytes, c.assets, c.document, c.spreads, &fonts, nullptr, &blocking);
        ADD_FAILURE() << "no error";
    } catch (const FixedLayoutStateError& e) {
        EXPECT_STREQ(e.what(), "Picture-book EPUB export has blocking preflight issues.");
        EXPECT_EQ(e.reasons(), std::vector<std::string>{"The placed illustration is unavailable."});
    }
    // Covers both refusals above: neither writer ran the picture-book checks again before
    // refusing.
    EXPECT_EQ(runs.pictureBook - before, 0);
}

TEST(PictureBookAuditTest, CountsAndFindings) {
    struct Case {
        const char* name;
        std::function<void(PictureBookCase&)> change;
        int missing, cover;
    };
    const Case cases[] = {
        {"everything described", [](PictureBookCase&) {}, 0, 0},
        {"one undescribed picture on three pages", [](PictureBookCase& c) {
             // One asset without alt text, placed once on each of three pages, counts three times:
             // the audit counts placements, not assets.
             c.assets[0].altText.reset();
             for (int n = 1; n <= 2; ++n)
                 c.spreads.push_back(pbSpread(20 + n, n, {pbPage(30 + n, 0, {pbImage(100 + n, 0, pbId(40), frame(0, 0, 1, 1))})}));
         }, 3, 0},
        {"an undescribed picture not fetched", [](PictureBookCase& c) {
             // A picture that cannot be shown is not counted as lacking alt text, and the audit
             // does not list it under another code either, as the size check below requires an
             // empty list.
             c.assets[0].altText.reset();
             c.bytes.clear();
         }, 0, 0},
        {"only the cover undescribed", [](PictureBookCase& c) {
             // The cover is added as an asset but placed on no page, so it raises the cover count
             // and leaves the count for placed pictures at zero.
             c.add(pbAsset(50, "cover.png", "image/png", 10, 10, std::nullopt), imageBytes(10, 10, "PNG"));
             c.document.coverAssetId = pbId(50);
         }, 0, 1},
    };
    for (const auto& c : cases) {
        PictureBookCase book = onePage({pbImage(100, 0, pbId(40), frame(0, 0, 1, 1))});
        c.change(book);
        const auto audit = PictureBookAccessibilityAudit::run(book.bytes, book.assets, book.document, book.spreads);
        EXPECT_EQ(audit.missingAltTextCount(), c.missing) << c.name;
        EXPECT_EQ(audit.missingCoverAltTextCount(), c.cover) << c.name;
        // The two counts must account for the entire list, so the audit may carry no other kind of
        // finding.
        EXPECT_EQ(audit.findings.size(), std::size_t(c.missing + c.cover)) << c.name;
        for (std::size_t i = 0; i < audit.findings.size(); ++i) {
            if (audit.findings[i].code == "missing_alt_text") {
                // With one picture on each page, finding number i must belong to page i; this
                // holds only if the findings follow reading order and pages are counted through
                // the whole book.
                EXPECT_EQ(audit.findings[i].pageIndex, int(i)) << c.name;
            }
        }
    }
}
