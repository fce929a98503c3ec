// Print covers: the wrap arithmetic, the stored cover's rules, the checks before writing, the wrap
// PDF as pdfinfo and pdftotext read it, and the print files of a prose book.
#include "common/archive_reader.h"
#include "cover/cover_image.h"
#include "cover/cover_text_layout.h"
#include "cover/prose_print_export.h"
#include "cover_test_support.h"
#include "pdf/font_bytes_loader.h"
#include "pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace cover_testing;
using tessarine_testing::hasTool;
using tessarine_testing::runTool;

// --- The wrap ---

TEST(PrintCoverGeometry, SpineAndPanelsFollowPagesPaperAndDirection) {
    // One row gives the inputs and the four values that depend on them. The trim stays at 432 x
    // 648 pt and the bleed at its default of 9 pt, so the other edges can be checked against
    // constants.
    struct Case {
        const char* name;
        int pages;
        PrintCoverPaperPreset preset;
        std::optional<double> caliper;
        PrintCoverReadingDirection direction;
        double spine, total, frontX, backX;
    };
    const auto ltr = PrintCoverReadingDirection::leftToRight;
    const auto rtl = PrintCoverReadingDirection::rightToLeft;
    // Spine width is pages times the sheet caliper: 200 white pages at 0.162144 pt make 32.4288
    // pt, and 100 cream pages at 0.18 pt make 18 pt. The total adds two 432 pt covers and two 9 pt
    // bleeds, so 882 + 32.4288 = 914.4288. The right-hand panel starts where the spine ends, at
    // 441 + 32.4288 = 473.4288.
    const Case cases[] = {
        {"6x9, 200 white pages", 200, PrintCoverPaperPreset::kdpWhite, {}, ltr, 32.4288, 914.4288, 473.4288, 9},
        {"standard colour as white",
         200,
         PrintCoverPaperPreset::kdpStandardColor,
         {},
         ltr,
         32.4288,
         914.4288,
         473.4288,
         9},
        {"right to left swaps the covers",
         200,
         PrintCoverPaperPreset::kdpWhite,
         {},
         rtl,
         32.4288,
         914.4288,
         9,
         473.4288},
        {"no pages: covers touch", 0, PrintCoverPaperPreset::kdpWhite, {}, ltr, 0, 882, 441, 9},
        {"100 cream pages", 100, PrintCoverPaperPreset::kdpCream, {}, ltr, 18, 900, 459, 9},
        {"premium colour", 100, PrintCoverPaperPreset::kdpPremiumColor, {}, ltr, 16.8984, 898.8984, 457.8984, 9},
        {"custom caliper", 100, PrintCoverPaperPreset::custom, 0.2, ltr, 20, 902, 461, 9},
    };
    for (const auto& c : cases) {
        LegacyPrintCover cover;
        cover.paperPreset = c.preset;
        // Set for each row but empty for the presets, which bring their own caliper. Only the
        // custom row gives one: 100 pages at 0.2 pt make a 20 pt spine.
        cover.customCaliperPtPerPage = c.caliper;
        const auto g = PrintCoverGeometry::calculate(c.pages, c.direction, cover, 432, 648);
        // Widths that include the page product are compared with a tolerance, because 0.162144 has
        // no exact binary form. The height, 648 + 2 x 9, is a sum of whole numbers and can be
        // compared as an exact double.
        EXPECT_NEAR(g.spineWidthPt, c.spine, 1e-9) << c.name;
        EXPECT_NEAR(g.totalWidthPt, c.total, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(g.totalHeightPt, 666) << c.name;
        EXPECT_NEAR(g.frontX, c.frontX, 1e-9) << c.name;
        EXPECT_NEAR(g.backX, c.backX, 1e-9) << c.name;
        // The spine starts after the left bleed and the left cover, 9 + 432, whichever cover lies
        // there. Reading direction and page count move the panels around it but never this edge.
        EXPECT_DOUBLE_EQ(g.spineX, 441) << c.name;
        EXPECT_EQ(g.spineRect, (PrintCoverRect{441, 9, g.spineWidthPt, 648})) << c.name;
        // The barcode box follows the back cover, 18 pt inside its left and bottom trim edges.
        EXPECT_EQ(g.barcodeRect, (PrintCoverRect{c.backX + 18, 567, 144, 72})) << c.name;
    }
}

// A failure has to name the stored setting when the cover itself is wrong, and fall back to the
// general geometry message when the pages or the trim size are. The rows also fix which of the two
// is judged first.
TEST(PrintCoverGeometry, RefusesBadInputs) {
    const LegacyPrintCover plain;
    LegacyPrintCover negativeBleed;
    negativeBleed.bleedPt = -1;
    LegacyPrintCover customWithout;
    customWithout.paperPreset = PrintCoverPaperPreset::custom;
    // The white preset takes its caliper from the paper, so a stored -1 is never used and the call
    // succeeds. The same value would matter only with the custom preset.
    LegacyPrintCover whiteWithNegativeCaliper;
    whiteWithNegativeCaliper.customCaliperPtPerPage = -1;
    const auto ltr = PrintCoverReadingDirection::leftToRight;
    const struct {
        const char* name;
        std::function<void()> call;
        // An empty string means the call must succeed. The row with a negative bleed also passes
        // -1 pages and a zero width, so its expected name proves that the cover's settings are
        // checked before the other inputs.
        std::string expected;
    } cases[] = {
        {"negative pages", [&] { PrintCoverGeometry::calculate(-1, ltr, plain, 432, 648); }, "<geometry>"},
        {"zero trim width", [&] { PrintCoverGeometry::calculate(10, ltr, plain, 0, 648); }, "<geometry>"},
        {"infinite trim height", [&] { PrintCoverGeometry::calculate(10, ltr, plain, 432, INFINITY); }, "<geometry>"},
        {"negative bleed first", [&] { PrintCoverGeometry::calculate(-1, ltr, negativeBleed, 0, 648); }, "spec"},
        {"custom without caliper", [&] { PrintCoverGeometry::calculate(10, ltr, customWithout, 432, 648); },
         "customCaliperPtPerPage"},
        {"standard preset ignores a bad caliper",
         [&] { PrintCoverGeometry::calculate(10, ltr, whiteWithNegativeCaliper, 432, 648); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(failureName(c.call), c.expected) << c.name;
    // The full text is pinned once. It carries no argument name in brackets, unlike the messages
    // for a stored field, because the fault may lie in any of several inputs.
    EXPECT_EQ(failureText([&] { PrintCoverGeometry::calculate(-1, ltr, plain, 432, 648); }),
              "Invalid argument: Invalid print-cover geometry inputs.");
}

// A crop is given in fractions of the picture, and start plus size may not pass 1: 0.5 + 0.5 just
// fits, while 0.5 + 0.6 = 1.1 is refused. An empty width and a negative start are refused too.
TEST(PrintCoverCrop, StaysInsideThePicture) {
    const struct {
        Json json;
        bool valid;
    } cases[] = {
        {Json{{"x", 0.5}, {"width", 0.5}}, true},
        {Json{{"x", 0.5}, {"width", 0.6}}, false},
        {Json{{"width", 0}}, false},
        {Json{{"x", "a"}, {"y", "b"}, {"width", "c"}, {"height", "d"}}, true},  // texts read as the full crop
        {Json{{"y", -0.1}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureName([&] { PrintCoverCrop::fromJson(c.json); }).empty(), c.valid) << c.json.dump();
    // A value of the wrong type falls back to the default instead of failing, so the result equals
    // a crop that was never set. Numbers out of range get no such leniency.
    EXPECT_EQ(PrintCoverCrop::fromJson(Json{{"x", "a"}}), PrintCoverCrop{});
}

// The first version forgives some values and refuses others. A measurement stored as text is
// ignored, but an unknown preset name, a colour word or a wrong version still fails, so a row may
// end either way.
TEST(LegacyPrintCover, ReadsTheFirstVersionLeniently) {
    const struct {
        Json json;
        std::string failure;
    } cases[] = {
        {Json{{"bleedPt", "12"}}, ""},
        {Json{{"paperPreset", "KDPWHITE"}}, "paperPreset"},
        {Json{{"paperPreset", 3}}, "<other>"},
        {Json{{"version", 2}}, "version"},
        {Json{{"frontBackground", "white"}}, "color"},
        {Json{{"showBarcodeGuide", "yes"}}, "<other>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureName([&] { LegacyPrintCover::fromJson(c.json); }), c.failure) << c.json.dump();
    // One object mixes the lenient cases, so a value that is replaced by its default can be seen
    // not to disturb its neighbours.
    const auto read = LegacyPrintCover::fromJson(
        Json{{"bleedPt", "12"}, {"spineText", 42}, {"backBackground", "#a1b2c3"}, {"frontBackground", 7}});
    // The text "12" is not converted to a number. The bleed keeps its default of 9, which is why
    // the expected value differs from the stored one.
    EXPECT_DOUBLE_EQ(read.bleedPt, 9);
    // Spine text goes the other way from the measurements: a number is turned into its text rather
    // than dropped.
    EXPECT_EQ(read.spineText, std::optional<std::string>("42"));
    EXPECT_EQ(read.backBackground, "#A1B2C3");
    // A background that is not text at all becomes white, whereas the text "white" fails as a
    // colour. The type decides between the default and the failure.
    EXPECT_EQ(read.frontBackground, "#FFFFFF");
    // Text of nothing but spaces counts as no spine line, so no empty line of text is carried into
    // a cover.
    EXPECT_FALSE(LegacyPrintCover::fromJson(Json{{"spineText", "   "}}).spineText);
}

// --- The stored cover ---

TEST(CoverComposition, ReadsAnEmptyObjectAsTheFirstVersionWithDefaults) {
    // Without a version the object is read as the first version, which has no required keys. The
    // same gap in a version 2 object fails, as the rows without elements or surfaces in the next
    // test show.
    const auto c = CoverComposition::fromJson(Json::object());
    EXPECT_EQ(c.paperPreset, PrintCoverPaperPreset::kdpWhite);
    EXPECT_FALSE(c.customCaliperPtPerPage);
    EXPECT_DOUBLE_EQ(c.bleedPt, 9);
    EXPECT_DOUBLE_EQ(c.safeMarginPt, 18);
    EXPECT_EQ(c.front, CoverSurfaceStyle{});
    EXPECT_TRUE(c.elements.empty());
    EXPECT_TRUE(c.showBarcodeGuide);
    // Unset rather than automatic: a cover that never stored any pagination can still be told
    // apart from one that chose a mode.
    EXPECT_FALSE(c.prosePagination);
}

TEST(CoverComposition, RefusesWhatBreaksItsRules) {
    // Each row starts from a cover that is valid with one title on the front and changes only what
    // it is about. A failure can then come from that change alone, and a row without a failure
    // shows that the change is allowed.
    const auto with = [](std::function<void(Json&)> change) {
        Json j = composition(Json::array({textElement(kTitle, "front", 0, "Title")}));
        change(j);
        return j;
    };
    const struct {
        const char* name;
        Json json;
        std::string failure;
        // Left empty when the field name is enough. Rows fill it in where several rules report
        // under the same name, so that the right rule is known to have fired.
        std::string message = "";
    } cases[] = {
        {"version 2.0 reads as 2", with([](Json& j) { j["version"] = 2.0; }), ""},
        {"version 3", with([](Json& j) { j["version"] = 3; }), "version"},
        {"version as text", with([](Json& j) { j["version"] = "2"; }), "version"},
        {"no elements", with([](Json& j) { j.erase("elements"); }), "elements"},
        {"no surfaces", with([](Json& j) { j.erase("surfaces"); }), "surfaces", "Expected an object."},
        {"no spine", with([](Json& j) { j["surfaces"].erase("spine"); }), "spine", "Expected an object."},
        {"custom without caliper", with([](Json& j) { j["paperPreset"] = "custom"; }), "customCaliperPtPerPage"},
        {"cream keeps a caliper", with([](Json& j) {
             j["paperPreset"] = "kdpCream";
             // A preset that does not need a caliper may still store one. It is checked all the
             // same, as the zero in the next row shows, so a value kept for later use with the
             // custom preset is already valid.
             j["customCaliperPtPerPage"] = 0.2;
         }),
         ""},
        {"cream with a zero caliper", with([](Json& j) {
             j["paperPreset"] = "kdpCream";
             j["customCaliperPtPerPage"] = 0;
         }),
         "customCaliperPtPerPage"},
        {"negative bleed", with([](Json& j) { j["bleedPt"] = -1; }), "composition", "Invalid measurements."},
        {"picture on the spine", with([](Json& j) { j["surfaces"]["spine"]["assetId"] = kPicture; }), "spine.assetId"},
        {"ids differing in case", with([](Json& j) {
             j["elements"].push_back(textElement("22222222-2222-4222-8222-22222222222A", "back", 0, "B"));
             // The two ids differ only in the case of their last letter. They count as duplicates
             // because ids are brought to lower case before they are compared.
             j["elements"][0]["id"] = "22222222-2222-4222-8222-22222222222a";
         }),
         "element.id", "Duplicate ID."},
        {"orders with a gap", with([](Json& j) { j["elements"].push_back(textElement(kBlurb, "front", 2, "B")); }),
         "front.sortOrder", "Orders must be unique and contiguous from zero."},
        {"orders repeated", with([](Json& j) { j["elements"].push_back(textElement(kBlurb, "front", 0, "B")); }),
         "front.sortOrder"},
        {"single element of order 1", with([](Json& j) { j["elements"][0]["sortOrder"] = 1; }), "front.sortOrder"},
        {"sort order 2.0 reads as 2", with([](Json& j) { j["elements"][0]["sortOrder"] = 0.0; }), ""},
        {"sort order 2.5", with([](Json& j) { j["elements"][0]["sortOrder"] = 2.5; }), "sortOrder",
         "Expected an integer."},
        {"locked as text", with([](Json& j) { j["elements"][0]["locked"] = "yes"; }), "locked", "Expected a boolean."},
        {"frame reaching in from the left", with([](Json& j) {
             j["elements"][0]["x"] = -0.5;
             // The frame runs from -0.5 to 0.1, so a strip of it lies on the surface. A frame may
             // hang over an edge as long as some part overlaps.
             j["elements"][0]["width"] = 0.6;
         }),
         ""},
        {"frame just outside", with([](Json& j) {
             j["elements"][0]["x"] = -0.5;
             // The right edge is now -0.5 + 0.5 = 0 and only touches the surface. Touching is not
             // overlapping, and the same holds at the other side for a frame that starts at 1.
             j["elements"][0]["width"] = 0.5;
         }),
         "element", "Frame must overlap its normalized surface."},
        {"frame at x 1", with([](Json& j) { j["elements"][0]["x"] = 1; }), "element"},
        {"opacity 1.5", with([](Json& j) { j["elements"][0]["opacity"] = 1.5; }), "opacity"},
        {"opacity 0", with([](Json& j) { j["elements"][0]["opacity"] = 0; }), ""},
        {"blank text", with([](Json& j) { j["elements"][0]["text"] = "   "; }), "text", "Text cannot be empty."},
        {"unknown font", with([](Json& j) { j["elements"][0]["fontKey"] = "comicSans"; }), "fontKey",
         "Unsupported font."},
        {"three-digit colour", with([](Json& j) { j["elements"][0]["color"] = "#123"; }), "color", "Expected #RRGGBB."},
        {"colour without #", with([](Json& j) { j["surfaces"]["front"]["background"] = "112233"; }), "color"},
        {"manual pages without count", with([](Json& j) {
             // In manual mode the count is what sizes the spine, so it must be present and above
             // zero.
             j["prosePagination"] = {{"mode", "manual"}, {"manualPageCount", 0}};
         }),
         "manualPageCount"},
        {"automatic with a count", with([](Json& j) {
             // The reverse rule: an automatic count comes from the interior, so a stored manual
             // number beside it would leave two answers to the same question.
             j["prosePagination"] = {{"mode", "automatic"}, {"manualPageCount", 10}};
         }),
         "manualPageCount", "Automatic pagination cannot store a manual count."},
        {"short fingerprint", with([](Json& j) {
             // One character short of the 64 that a fingerprint needs. The count and the time are
             // valid, so nothing else in the record can be what fails.
             j["prosePagination"] = {{"lastCalculated",
                                      {{"inputFingerprint", std::string(63, 'a')},
                                       {"pageCount", 3},
                                       {"calculatedAt", "2026-01-01T00:00:00Z"}}}};
         }),
         "inputFingerprint"},
        {"time that is no date", with([](Json& j) {
             // The fingerprint has its full 64 characters here, which lets the reader get as far
             // as the time.
             j["prosePagination"] = {
                 {"lastCalculated",
                  {{"inputFingerprint", std::string(64, 'a')}, {"pageCount", 3}, {"calculatedAt", "soon"}}}};
         }),
         "calculatedAt", "Expected an ISO-8601 timestamp."},
    };
    for (const auto& c : cases) {
        // The name is compared in full, with an empty one meaning that the cover was read. The
        // message is only searched for, because the text also carries the name and, for some
        // rules, the refused value.
        EXPECT_EQ(failureName([&] { CoverComposition::fromJson(c.json); }), c.failure) << c.name;
        if (!c.message.empty()) {
            EXPECT_NE(failureText([&] { CoverComposition::fromJson(c.json); }).find(c.message), std::string::npos)
                << c.name;
        }
    }
}

// Reading brings equal values to one spelling and writing uses that spelling, so a second read
// gives an equal cover. Ids and fingerprints become lower case, colours upper case, and times UTC.
TEST(CoverComposition, NormalisesAndWritesBackWhatItRead) {
    Json j = composition(Json::array({textElement("22222222-2222-4222-8222-2222222222AB", "front", 0, "  Title  "),
                                      Json{{"id", kPicture},
                                           {"type", "image"},
                                           {"surface", "back"},
                                           {"sortOrder", 0},
                                           {"x", 0.1},
                                           {"y", 0.1},
                                           {"width", 0.5},
                                           {"height", 0.5},
                                           {"assetId", kFront},
                                           {"altTextOverride", "   "}}}));
    j["surfaces"]["front"]["background"] = "#abcdef";
    // The front surface and the picture element on the back use the same asset on purpose, for the
    // check on assetIds at the end.
    j["surfaces"]["front"]["assetId"] = kFront;
    j["prosePagination"] = {{"mode", "manual"},
                            {"manualPageCount", 180},
                            {"lastCalculated",
                             {{"inputFingerprint", std::string(64, 'A')},
                              {"pageCount", 176},
                              {"calculatedAt", "2026-03-01T12:00:00+02:00"}}}};
    const auto c = CoverComposition::fromJson(j);
    EXPECT_EQ(c.front.background, "#ABCDEF");
    EXPECT_EQ(c.elements[0].id, "22222222-2222-4222-8222-2222222222ab");
    // The spaces around an element's text survive. They are trimmed only for the judgement whether
    // the text is blank, unlike a first version spine line, which loses them.
    EXPECT_EQ(c.elements[0].text, "  Title  ");
    EXPECT_EQ(c.elements[0].color, "#112233");
    EXPECT_EQ(c.prosePagination->lastCalculated->inputFingerprint, std::string(64, 'a'));
    const Json written = c.toJson();
    // An override of nothing but spaces is the same as none and is written as null, so the key
    // stays in the object.
    EXPECT_EQ(written["elements"][1]["altTextOverride"], nullptr);
    // The spine has no assetId key at all, not even a null one, because a picture is not allowed
    // there.
    EXPECT_EQ(written["surfaces"]["spine"], (Json{{"background", "#203040"}}));
    EXPECT_EQ(written["customCaliperPtPerPage"], nullptr);
    // Noon at an offset of two hours is 10:00 in UTC. Milliseconds are written even when they are
    // zero, which keeps the text the same for equal times.
    EXPECT_EQ(written["prosePagination"]["lastCalculated"]["calculatedAt"], "2026-03-01T10:00:00.000Z");
    // Measurements are doubles and show it in the text, even when the value is whole. Comparing
    // the dumped text is needed, since 9 and 9.0 are equal as JSON numbers.
    EXPECT_EQ(written["bleedPt"].dump(), "9.0");
    EXPECT_EQ(CoverComposition::fromJson(written), c);
    // The front's picture and the element's, the same asset, count once at the front's place.
    EXPECT_EQ(c.assetIds(), std::vector<std::string>{kFront});
}

// A first version cover has no elements, so its spine line becomes one as it is read. The new id
// must be the same at each reading, or a cover that was not edited would seem to change.
TEST(CoverComposition, MigratesAFirstVersionSpineLineWithAStableId) {
    // The literal pins the way ids are derived. If the derivation changed, migrated elements would
    // get other ids than those already written to stored covers.
    EXPECT_EQ(stableUuid("abc"), "1a47e90b-5875-5287-a29f-59959d0977db");
    const Json old{{"spineText", "  The Long Road "},
                   {"spineFontSizePt", 14},
                   {"spineTextColor", "#ff0000"},
                   {"frontBackground", "#000000"}};
    const auto c = CoverComposition::fromJson(old);
    ASSERT_EQ(c.elements.size(), 1u);
    const CoverElement& e = c.elements[0];
    EXPECT_EQ(e.surface, CoverSurface::spine);
    // The line is turned a quarter so that it runs along the spine. Text, size and colour come
    // from the three old fields, with the text trimmed and the colour in upper case.
    EXPECT_DOUBLE_EQ(e.rotationDegrees, 90);
    EXPECT_EQ(e.text, "The Long Road");
    EXPECT_DOUBLE_EQ(e.fontSizePt, 14);
    EXPECT_EQ(e.color, "#FF0000");
    EXPECT_EQ(c.front.background, "#000000");
    // The same fields in another order. Json keeps the order of its keys, so the id must come from
    // a form of the object in which that order plays no part.
    Json reordered{{"frontBackground", "#000000"},
                   {"spineTextColor", "#ff0000"},
                   {"spineFontSizePt", 14},
                   {"spineText", "  The Long Road "}};
    EXPECT_EQ(CoverComposition::fromJson(reordered).elements[0].id, e.id);
    Json changed = old;
    // Bleed has nothing to do with the spine line, yet the id changes. The whole stored object
    // goes into it, not just the text.
    changed["bleedPt"] = 10;
    EXPECT_NE(CoverComposition::fromJson(changed).elements[0].id, e.id);
    EXPECT_EQ(failureName([] { CoverComposition::fromJson(Json{{"frontAssetId", "not-a-uuid"}}); }), "assetId");
}

TEST(CoverComposition, RefusesDeepNestingBeforeReadingIt) {
    // Builds levels - 1 arrays inside each other: the first one before the loop, then one for each
    // i from 2 to levels - 1. For 64 that is 1 + 62 = 63, which leaves one level for the object
    // around them.
    const auto nested = [](int levels) {
        Json inner = Json::array();
        for (int i = 2; i < levels; ++i) inner = Json::array({std::move(inner)});
        return inner;
    };
    // The cover object is the first level: 63 arrays under it make 64 levels, one more is refused.
    Json ok = Json::object();
    // The key is not part of a cover. The limit counts the depth of everything stored, including
    // values that the reader would otherwise pass over.
    ok["notes"] = nested(64);
    EXPECT_EQ(failureName([&] { CoverComposition::fromJson(ok); }), "");
    Json deep = Json::object();
    deep["notes"] = nested(65);
    EXPECT_EQ(failureText([&] { CoverComposition::fromJson(deep); }),
              "Invalid argument (printCoverJson): Nesting is deeper than 64 levels.");
    // Both versions share the limit and report it under the same name, whichever reader gets the
    // object.
    EXPECT_EQ(failureName([&] { LegacyPrintCover::fromJson(deep); }), "printCoverJson");
    // As stored text, 200,000 levels deep inside an element: refused, not a crash.
    std::string text = composition().dump();
    // The 13 characters replaced are the key with its quotes, the colon and the empty brackets.
    // This relies on dump() writing no spaces.
    text.replace(text.find("\"elements\":[]"), 13,
                 "\"elements\":[" + std::string(200000, '[') + std::string(200000, ']') + "]");
    // The service starts from text, so the depth has to be caught there as well, before a value
    // this deep is walked or freed by calls that nest once per level.
    EXPECT_EQ(failureName([&] { ProseCoverService::decodeComposition(text); }), "printCoverJson");
}

// A count may be written as an integer or as a whole double, and both must fit an int. The limits
// are met from both sides: 2147483647 and 2147483647.0 pass, 2147483648 does not.
TEST(CoverComposition, ReadsOnlyIntegersAnIntHolds) {
    const auto manual = [](Json count) {
        Json j = composition();
        j["prosePagination"] = {{"mode", "manual"}, {"manualPageCount", std::move(count)}};
        return j;
    };
    const struct {
        Json count;
        std::string failure;
    } cases[] = {
        {INT_MAX, ""},
        {2147483647.0, ""},
        {Json(std::int64_t(INT_MAX) + 1), "manualPageCount"},
        {Json(std::uint64_t(4294967296)), "manualPageCount"},
        {Json(std::int64_t(-4294967296)), "manualPageCount"},
        {1e20, "manualPageCount"},
        {-1e20, "manualPageCount"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureName([&] { CoverComposition::fromJson(manual(c.count)); }), c.failure) << c.count.dump();
        if (!c.failure.empty()) {
            // The name alone would prove little: a value cut down to 0 also fails as
            // manualPageCount, because manual mode needs a count above zero. The message shows
            // that the integer check was the one that refused it.
            EXPECT_NE(failureText([&] { CoverComposition::fromJson(manual(c.count)); }).find("Expected an integer."),
                      std::string::npos);
        }
    }
    // Once read as 0, 4294967296 passed as a valid first sort order.
    Json j = composition(Json::array({textElement(kTitle, "front", 0, "Title")}));
    j["elements"][0]["sortOrder"] = std::uint64_t(4294967296);
    EXPECT_EQ(failureText([&] { CoverComposition::fromJson(j); }),
              "Invalid argument (sortOrder): Expected an integer.: 4294967296");
}

TEST(CoverComposition, CutsLongValuesInItsMessages) {
    // The value has 10,001 characters with its #. The expected text keeps the first 200 of them,
    // so the # counts as one.
    const std::string longColour = "#" + std::string(10000, 'Z');
    Json j = composition();
    j["surfaces"]["front"]["background"] = longColour;
    const std::string text = failureText([&] { CoverComposition::fromJson(j); });
    // The name, the message and 200 characters of the value, the cut marked.
    EXPECT_EQ(text, "Invalid argument (color): Expected #RRGGBB.: \"" + longColour.substr(0, 200) + "…\"");
    // Characters, not bytes: a cut never splits one.
    const std::string accents = std::string("#") + [] {
        std::string s;
        // An é takes two bytes in UTF-8 after the single byte of the #. A cut at 200 bytes would
        // leave 199 for the accents, an odd number, and so end in the middle of one.
        for (int i = 0; i < 300; ++i) s += "é";
        return s;
    }();
    j["surfaces"]["front"]["background"] = accents;
    const std::string cut = failureText([&] { CoverComposition::fromJson(j); });
    EXPECT_TRUE(QString::fromStdString(cut).endsWith(QStringLiteral("é…\""))) << cut;
    // 200 characters less the # leave 199 accents. QString counts an é as one unit, so the check
    // does not depend on its bytes.
    EXPECT_EQ(QString::fromStdString(cut).count(QChar(0xE9)), 199);
}

// The first version must still be written in its own form, with all its keys in a fixed order and
// null for what is unset. The bleed is a number here, so it is read as 12 instead of falling back
// to 9.
TEST(LegacyPrintCover, WritesTheFirstVersionBack) {
    const Json stored{{"paperPreset", "custom"},
                      {"customCaliperPtPerPage", 0.2},
                      {"bleedPt", 12},
                      {"frontAssetId", kFront},
                      {"frontCrop", {{"x", 0.5}, {"width", 0.5}}},
                      {"frontBackground", "#abcdef"},
                      {"spineText", "  Road  "},
                      {"showBarcodeGuide", false}};
    const LegacyPrintCover read = LegacyPrintCover::fromJson(stored);
    const Json written = read.toJson();
    std::vector<std::string> keys;
    // The names are gathered in the order they are written. Comparing two Json objects would not
    // say as plainly which key is out of place.
    for (const auto& [k, v] : written.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "paperPreset", "customCaliperPtPerPage", "bleedPt",
                                              "safeMarginPt", "frontAssetId", "backAssetId", "frontCrop", "backCrop",
                                              "frontBackground", "backBackground", "spineBackground", "spineText",
                                              "spineTextColor", "spineFontSizePt", "showBarcodeGuide"}));
    EXPECT_EQ(written["version"], 1);
    EXPECT_EQ(written["bleedPt"].dump(), "12.0");
    EXPECT_EQ(written["backAssetId"], nullptr);
    EXPECT_EQ(written["frontBackground"], "#ABCDEF");
    EXPECT_EQ(written["spineText"], "Road");
    EXPECT_EQ(LegacyPrintCover::fromJson(written), read);
    EXPECT_EQ(LegacyPrintCover{}.toJson()["spineText"], nullptr);
}

// --- The checks before writing ---

TEST(CoverPreflight, ReportsPagesSurfacesBarcodeAndPagination) {
    // Only the back has something on it, so empty_front_surface appears in each row of the table
    // and the page findings stand out beside it.
    const auto base = CoverComposition::fromJson(composition(Json::array({textElement(kBlurb, "back", 0, "Blurb")})));
    // The page findings replace each other: 0 pages is an error of its own and is not also
    // reported as a low count. The low count ends at 23, and 24 pages are enough.
    const struct {
        int pages;
        std::vector<std::string> expected;
    } pages[] = {{0, {"no_interior_pages", "empty_front_surface"}},
                 {23, {"low_page_count", "empty_front_surface"}},
                 {24, {"empty_front_surface"}}};
    for (const auto& c : pages)
        EXPECT_EQ(codes(CoverCompositionPreflight::run(documentOf(base, c.pages))), c.expected) << c.pages;

    CoverComposition broken = base;
    // Set on the struct after reading, because fromJson would refuse it. The check therefore has
    // to validate the cover again and cannot rely on how it was made.
    broken.bleedPt = -1;
    // Zero pages and an empty front would each give a finding, yet only one is reported. With
    // measurements that are not valid, the other checks have nothing sound to work from and are
    // left out.
    EXPECT_EQ(codes(CoverCompositionPreflight::run(documentOf(broken, 0))),
              std::vector<std::string>{"invalid_composition"});

    auto noIsbn = documentOf(base);
    // Spaces alone count as no ISBN. The finding belongs to the barcode guide, so it goes away
    // when the guide is turned off.
    noIsbn.isbn = "   ";
    const auto issues = CoverCompositionPreflight::run(noIsbn);
    ASSERT_TRUE(hasCode(issues, "missing_barcode_isbn"));
    EXPECT_EQ(issues.back().surface, std::optional(CoverSurface::back));
    noIsbn.composition.showBarcodeGuide = false;
    EXPECT_FALSE(hasCode(CoverCompositionPreflight::run(noIsbn), "missing_barcode_isbn"));

    CoverComposition manual = base;
    // The manual 180 is held against the 176 stored with the last calculation. When both say 176
    // the finding disappears, though the document is otherwise the same.
    manual.prosePagination =
        ProseCoverPagination{CoverPageCountMode::manual, std::nullopt, 180,
                             CoverPaginationCache{std::string(64, 'b'), 176, QDateTime::currentDateTimeUtc()}};
    EXPECT_TRUE(hasCode(CoverCompositionPreflight::run(documentOf(manual)), "manual_page_count_mismatch"));
    manual.prosePagination->manualPageCount = 176;
    EXPECT_FALSE(hasCode(CoverCompositionPreflight::run(documentOf(manual)), "manual_page_count_mismatch"));

    const Json json = CoverCompositionPreflight::run(documentOf(base, 0)).front().toJson();
    // The exact text fixes the order of the keys and shows that surface and elementId are written
    // as null when a finding belongs to the whole book.
    EXPECT_EQ(
        json.dump(),
        R"({"code":"no_interior_pages","severity":"error","message":"Add at least one interior page before exporting a print cover.","ownerId":"book-1","surface":null,"elementId":null})");
}

TEST(CoverPreflight, ChecksSafeAreaTextFitAndSpineLines) {
    // The default frame is 0.8 x 432 = 345.6 pt wide and 0.3 x 648 = 194.4 pt high. At 38.4 pt a
    // line, five lines take 192 pt and fit, while six take 230.4 pt and do not.
    const auto titled = [](const char* text, double x = 0.1, double y = 0.1, double w = 0.8, double h = 0.3) {
        Json e = textElement(kTitle, "front", 0, text, x, y, w, h);
        e["fontSizePt"] = 32;
        e["bold"] = true;
        return e;
    };
    // The 18 pt safe margin leaves 18 to 414 pt across the front. A frame from 0.05 to 0.95 covers
    // 21.6 to 410.4 pt and stays inside. One that starts at 0.04 begins at 17.28 pt, and one that
    // ends at 0.96 reaches 414.72 pt, so both cross it.
    const struct {
        const char* name;
        Json element;
        int pages;
        std::vector<std::string> expected;
    } cases[] = {
        {"inside the safe area", textElement(kTitle, "front", 0, "Title", 0.05, 0.1, 0.9, 0.2), 200, {}},
        {"left of it", textElement(kTitle, "front", 0, "Title", 0.04, 0.1, 0.5, 0.2), 200, {"text_crosses_safe_area"}},
        {"right of it", textElement(kTitle, "front", 0, "Title", 0.06, 0.1, 0.9, 0.2), 200, {"text_crosses_safe_area"}},
        // Text is measured as the writer sets it: 32 pt bold serif wrapped at 345.6 pt, in a frame
        // 194.4 pt high that holds five lines of 38.4 pt.
        {"a 20-character title wraps and fits", titled("The Harbour of Salts"), 200, {}},
        {"a 29-character title too", titled("The Lighthouse Keeper's Atlas"), 200, {}},
        {"a word wider than the frame",
         titled("Pneumonoultramicroscopicsilicovolcanoconiosis"),
         200,
         {"text_overflow"}},
        {"five lines fit", titled("A\nB\nC\nD\nE"), 200, {}},
        {"six lines do not", titled("A\nB\nC\nD\nE\nF"), 200, {"text_overflow"}},
        // Turned a quarter, the frame's height is the line's width: 518.4 pt instead of 43.2 pt.
        {"a quarter turn swaps the box",
         [&] {
             Json e = titled("The Harbour of Salts", 0.45, 0.1, 0.1, 0.8);
             // Turned the other way from the spine lines elsewhere in these tests. A quarter turn
             // swaps the sides of the frame in either direction.
             e["rotationDegrees"] = -90;
             return e;
         }(),
         200,
         {}},
        {"unturned the same frame is too narrow",
         titled("The Harbour of Salts", 0.45, 0.1, 0.1, 0.8),
         200,
         {"text_overflow"}},
    };
    for (const auto& c : cases) {
        const auto composed = CoverComposition::fromJson(
            composition(Json::array({c.element, textElement(kBlurb, "back", 0, "B", 0.1, 0.1, 0.5, 0.2)})));
        EXPECT_EQ(codes(CoverCompositionPreflight::run(documentOf(composed, c.pages))), c.expected) << c.name;
    }
    // A spine line on a thin book, across a turned frame on a 13 pt spine.
    const auto spineCover = [](const char* preset) {
        Json e = textElement(kSpine, "spine", 0, "Road", 0.05, 0.1, 0.9, 0.8);
        e["rotationDegrees"] = 90;
        Json j = composition(Json::array({textElement(kTitle, "front", 0, "T", 0.1, 0.1, 0.5, 0.2),
                                          textElement(kBlurb, "back", 0, "B", 0.1, 0.1, 0.5, 0.2), e}));
        j["paperPreset"] = preset;
        // The custom preset is not valid without a caliper. At 0.3 pt, 79 pages make a 23.7 pt
        // spine, so the same line has room on a book with the same number of pages.
        if (std::string(preset) == "custom") j["customCaliperPtPerPage"] = 0.3;
        return CoverComposition::fromJson(j);
    };
    const auto spineCodes = [&](const char* preset, int pages) {
        auto issues = CoverCompositionPreflight::run(documentOf(spineCover(preset), pages));
        // Safe-area findings are removed because this part compares only the fit of the text and
        // the page rule. On a spine this narrow the margins would otherwise enter into the result.
        std::erase_if(issues, [](const auto& i) { return i.code == "text_crosses_safe_area"; });
        return codes(issues);
    };
    EXPECT_EQ(spineCodes("kdpWhite", 79), (std::vector<std::string>{"text_overflow", "kdp_spine_text_page_count"}));
    EXPECT_EQ(spineCodes("kdpWhite", 200), std::vector<std::string>{});
    // The page rule belongs to the KDP presets. The same 79 pages on custom paper give no finding.
    EXPECT_EQ(spineCodes("custom", 79), std::vector<std::string>{});
}

// The front holds one picture and no text. Since such a picture fills the surface, the safe-area
// finding is in each row, and the others depend on what arrived for the asset.
TEST(CoverPreflight, JudgesPicturesByTheirBytes) {
    Json j = composition(Json::array({textElement(kBlurb, "back", 0, "B", 0.1, 0.1, 0.5, 0.2)}));
    j["surfaces"]["front"]["assetId"] = kFront;
    const auto c = CoverComposition::fromJson(j);
    const struct {
        const char* name;
        // An asset that is not listed and one listed without bytes count as the same: missing.
        // Bytes that are there but cannot be read as a picture are corrupt instead, so the two
        // causes stay apart.
        std::vector<PrintCoverAsset> assets;
        std::vector<std::string> expected;
    } cases[] = {
        {"not listed", {}, {"missing_image_asset", "image_crosses_safe_area"}},
        {"download failed", {{kFront, "Sea", std::nullopt}}, {"missing_image_asset", "image_crosses_safe_area"}},
        {"an HTML page",
         {{kFront, "Sea", QByteArray("<html>404</html>")}},
         {"corrupt_image_asset", "image_crosses_safe_area"}},
        {"300 dpi", {{kFront, "Sea", pngOf(1800, 2700)}}, {"image_crosses_safe_area"}},
        {"too small, no alt text",
         {{kFront, std::nullopt, pngOf(180, 270)}},
         {"low_image_resolution", "missing_image_alt_text", "image_crosses_safe_area"}},
    };
    for (const auto& t : cases) {
        auto d = documentOf(c);
        d.assets = t.assets;
        EXPECT_EQ(codes(CoverCompositionPreflight::run(d)), t.expected) << t.name;
    }
}

TEST(CoverText, IsLaidOutInPointsWithItsLetterSpacing) {
    CoverElement e =
        CoverComposition::fromJson(composition(Json::array({textElement(kTitle, "front", 0, "Mara Quill")})))
            .elements[0];
    e.fontKey = "liberationSans";
    e.fontSizePt = 15;
    const auto face = coverFace(e, RootBundleFontLoader());
    // The width passed in is in points, but the results are in tenths of a point. The 400 pt leave
    // the line unbroken, so the widest line is the whole name.
    const double plain = layoutCoverText(e, *face, 400).widestLine;
    // 15 pt Liberation Sans: "Mara Quill" is about 72 pt wide (in tenths of a point).
    EXPECT_NEAR(plain, 720, 40);
    // 1.5 pt after each of its ten characters, whatever the resolution of the screen.
    e.letterSpacingPt = 1.5;
    // Ten characters at 1.5 pt add 15 pt, or 150 tenths. The space after the last character is
    // counted too, otherwise it would be 135.
    EXPECT_NEAR(layoutCoverText(e, *face, 400).widestLine - plain, 150, 1);
    // Lines stack at the line height: three lines of 15 x 1.2 pt.
    e.text = "A\nB\nC";
    const CoverTextBlock block = layoutCoverText(e, *face, 400);
    EXPECT_DOUBLE_EQ(block.height, 3 * 180.0);
    // Each line break in the text starts a paragraph, so three paragraphs here are also three
    // lines.
    EXPECT_EQ(block.paragraphs.size(), 3u);
}

// --- The wrap PDF ---

TEST(CoverPictures, CropToTheNearestPixelAndDecodeNoLargerThanAsked) {
    // 0.5 x 101 is 50.5, which rounds to 51. Rounding the size up as well would end at 102, past
    // the picture, so it stays at the 50 pixels that are left.
    EXPECT_EQ(coverCropRect(QSize(101, 101), {0.5, 0.5, 0.5, 0.5}), QRect(51, 51, 50, 50));
    // 0.001 x 100 rounds to 0, but a crop keeps at least one pixel. An empty rectangle would leave
    // nothing to draw.
    EXPECT_EQ(coverCropRect(QSize(100, 100), {0, 0, 0.001, 1}), QRect(0, 0, 1, 100));
    // Left half red, right half blue: the crop of the right half is blue, whole or averaged down.
    QImage halves(200, 100, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) halves.setPixel(x, y, qRgb(0, 0, 255));
    const PrintCoverCrop right{0.5, 0, 0.5, 1};
    // The three formats go through the same checks, since a reader may handle cropping and scaling
    // differently for each of them.
    for (const char* format : {"PNG", "JPEG", "BMP"}) {
        const QByteArray bytes = encoded(halves, format, 100);
        EXPECT_EQ(coverImageSize(bytes), QSize(200, 100)) << format;
        // The size asked for is an upper limit. The crop has 100 x 100 pixels and is not enlarged
        // to 1000.
        const QImage whole = decodeCoverImage(bytes, right, QSize(1000, 1000));
        EXPECT_EQ(whole.size(), QSize(100, 100)) << format;
        // The result keeps the crop's proportions inside the limit: a square crop in a 10 x 40 box
        // becomes 10 x 10.
        const QImage small = decodeCoverImage(bytes, right, QSize(10, 40));
        EXPECT_EQ(small.size(), QSize(10, 10)) << format;
        for (const QImage& image : {whole, small}) {
            const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
            // The bounds leave room for JPEG, which does not keep colours exactly. The centre lies
            // far from the red half, so red leaking in from outside the crop would still show.
            EXPECT_LT(centre.red(), 40) << format;
            EXPECT_GT(centre.blue(), 215) << format;
        }
    }
    EXPECT_TRUE(decodeCoverImage("nope", {}, QSize(10, 10)).isNull());
    EXPECT_FALSE(coverImageSize("nope").isValid());
    // A PNG that stops half way is no picture, though its header is fine.
    const QByteArray png = pngOf(300, 300);
    EXPECT_TRUE(coverImageSize(png.left(png.size() / 2)).isValid());
    // The header check alone lets this file through with its size, so the decoder must notice that
    // rows are missing and give no image rather than a half-filled one.
    EXPECT_TRUE(decodeCoverImage(png.left(png.size() / 2), {}, QSize(50, 50)).isNull());
    // Print needs 600 dpi at most: 3600 px across a 432 pt box, whatever the picture has.
    EXPECT_EQ(coverImageDecodeSize(QSize(7200, 10800), QSizeF(432, 648), true), QSize(3600, 5400));
    EXPECT_EQ(coverImageDecodeSize(QSize(1800, 2700), QSizeF(432, 648), true), QSize(1800, 2700));
    // To cover a wide box a tall picture is drawn by its width.
    EXPECT_EQ(coverImageDecodeSize(QSize(7200, 14400), QSizeF(432, 648), true), QSize(3600, 7200));
    // The last argument chooses between covering the box and fitting into it. To fit, the height
    // sets the scale: 5400 of 14400 pixels, so 7200 becomes 2700 across. To cover, the width sets
    // it, and the height runs over to 7200.
    EXPECT_EQ(coverImageDecodeSize(QSize(7200, 14400), QSizeF(432, 648), false), QSize(2700, 5400));
}

TEST(CoverWrapPdf, WritesOnePageOfTheWholeWrapWithItsTexts) {
    if (!hasTool(QStringLiteral("pdfinfo")) || !hasTool(QStringLiteral("pdftotext")) ||
        !hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdfinfo, pdftotext and qpdf are needed";
    Json spine = textElement(kSpine, "spine", 0, "LONGROAD", 0.1, 0.05, 0.8, 0.9);
    spine["rotationDegrees"] = 90;
    Json j = composition(Json::array({textElement(kTitle, "front", 0, "Harbour", 0.1, 0.1, 0.8, 0.2),
                                      textElement(kBlurb, "back", 0, "Blurb", 0.1, 0.3, 0.8, 0.2), spine}));
    j["paperPreset"] = "custom";
    j["customCaliperPtPerPage"] = 0.1;
    j["surfaces"]["front"]["assetId"] = kFront;
    // The page is 2 x 432 + 2 x 9 + 200 x 0.1 = 902 pt wide and 648 + 2 x 9 = 666 pt high. The
    // round caliper gives whole numbers, which are easy to match in the output of pdfinfo.
    auto d = documentOf(CoverComposition::fromJson(j), 200);  // spine 20 pt: 902 x 666
    d.assets = {{kFront, "Sea", pngOf(1800, 2700)}};
    const RootBundleFontLoader fonts;
    const QByteArray pdf = CoverCompositionPdfGenerator::generateWrap(d, fonts);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    // The file has to be closed before another program reads it. QFile buffers what is written,
    // and the tools could otherwise see only part of it.
    f.close();
    // runTool gives -1 when a tool does not end normally, so a crash or a time limit passed cannot
    // be taken for a good result.
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), path}).out;
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+902 x 666 pts")))) << info.toStdString();
    // The trim lies the bleed inside the page; the bleed is the whole page.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("TrimBox:\\s+9.00\\s+9.00\\s+893.00\\s+657.00"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("BleedBox:\\s+0.00\\s+0.00\\s+902.00\\s+666.00"))))
        << info.toStdString();
    // The dash sends the text to standard output, where runTool collects it. Finding LONGROAD
    // shows that the turned spine line is still real text in the PDF.
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out;
    for (const char* word : {"Harbour", "Blurb", "LONGROAD"}) EXPECT_TRUE(text.contains(QLatin1String(word))) << word;

    // Blocking findings stop the wrap.
    auto missing = d;
    // The same cover without its picture. The wrap contains all three surfaces, so a missing
    // picture on the front is enough to stop it.
    missing.assets.clear();
    EXPECT_EQ(failureText([&] { CoverCompositionPdfGenerator::generateWrap(missing, fonts); }),
              "Bad state: Cover export has blocking preflight issues.");
}

TEST(CoverSurfacePdf, IsBlockedOnlyByErrorsWithoutASurfaceOrOnIt) {
    // A picture element on the back whose artwork is missing: an error on the back alone.
    const auto c = CoverComposition::fromJson(
        composition(Json::array({textElement(kTitle, "front", 0, "Harbour", 0.1, 0.1, 0.8, 0.2),
                                 imageElement(kPicture, "back", 0, kFront, 0.1, 0.1, 0.5, 0.5)})));
    const RootBundleFontLoader fonts;
    const std::string blocked = "Bad state: Cover surface has blocking preflight issues.";
    // Front and spine can be made even though the back has an error. This is where a single
    // surface differs from the wrap, which any of these errors would stop.
    EXPECT_TRUE(isOnePagePdf(CoverCompositionPdfGenerator::generateSurface(documentOf(c), CoverSurface::front, fonts)));
    EXPECT_TRUE(isOnePagePdf(CoverCompositionPdfGenerator::generateSurface(documentOf(c), CoverSurface::spine, fonts)));
    EXPECT_EQ(
        failureText([&] { CoverCompositionPdfGenerator::generateSurface(documentOf(c), CoverSurface::back, fonts); }),
        blocked);
    // No interior pages names no surface: every surface is blocked.
    for (CoverSurface s : {CoverSurface::front, CoverSurface::back, CoverSurface::spine})
        EXPECT_EQ(failureText([&] { CoverCompositionPdfGenerator::generateSurface(documentOf(c, 0), s, fonts); }),
                  blocked)
            << surfaceName(s);
    // An invalid design fails as it reads.
    CoverComposition broken = c;
    broken.bleedPt = -1;
    // The failure names the composition instead of saying that the surface is blocked. An invalid
    // design is refused before its findings are sorted by surface.
    EXPECT_EQ(
        failureName([&] { CoverCompositionPdfGenerator::generateSurface(documentOf(broken), CoverSurface::front); }),
        "composition");
}

// A single surface is cut to its trim size, so the numbers are those of the wrap without the
// bleed: 432 x 648 pt for a cover and 200 x 0.162144 = 32.4288 pt for the width of the spine.
TEST(CoverSurfacePdf, IsOneSurfaceAtTrimSizeWithoutBleed) {
    if (!hasTool(QStringLiteral("pdfinfo")) || !hasTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdfinfo and pdftotext are needed";
    Json spine = textElement(kSpine, "spine", 0, "SPINELINE", 0.05, 0.1, 0.9, 0.8);
    spine["rotationDegrees"] = 90;
    const auto c = CoverComposition::fromJson(
        composition(Json::array({textElement(kTitle, "front", 0, "Harbour", 0.1, 0.1, 0.8, 0.2),
                                 textElement(kBlurb, "back", 0, "Blurb", 0.1, 0.3, 0.8, 0.2), spine})));
    auto d = documentOf(c, 200);
    d.creator = "Ana Example";
    QTemporaryDir dir;
    const struct {
        CoverSurface surface;
        const char* size;
        const char* word;
        // A word from another surface that must not be found. It would turn up if the page were
        // the whole wrap with a smaller visible box, since the text would still be in the file.
        const char* absent;
    } cases[] = {
        {CoverSurface::front, "432 x 648 pts", "Harbour", "Blurb"},
        {CoverSurface::back, "432 x 648 pts", "Blurb", "Harbour"},
        {CoverSurface::spine, "32.4288 x 648 pts", "SPINELINE", "Harbour"},
    };
    for (const auto& t : cases) {
        const QString name = QString::fromStdString(surfaceName(t.surface));
        const QString path = dir.filePath(name + QStringLiteral(".pdf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CoverCompositionPdfGenerator::generateSurface(d, t.surface));
        f.close();
        const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), path}).out;
        EXPECT_TRUE(info.contains(QLatin1String(t.size))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+The Long Road %1 cover\\n").arg(name))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Ana Example\\n"))))
            << info.toStdString();
        // No bleed: the trim is the page.
        const auto box = [&](const char* which) {
            const auto m = QRegularExpression(QLatin1String(which) + QStringLiteral(":\\s+(.*)\\n")).match(info);
            return m.captured(1).simplified();
        };
        EXPECT_EQ(box("TrimBox"), box("MediaBox")) << info.toStdString();
        const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out;
        EXPECT_TRUE(text.contains(QLatin1String(t.word))) << name.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(t.absent))) << name.toStdString();
    }
}

TEST(CoverPreflight, ReadsLargeArtworkByItsHeader) {
    // 16000 pixels square would be a gigabyte decoded; Qt refuses it in one piece.
    const QByteArray huge = hugeGreyPng(16000, 16000);
    EXPECT_EQ(coverImageSize(huge), QSize(16000, 16000));
    Json j = composition(Json::array({textElement(kBlurb, "back", 0, "B", 0.1, 0.1, 0.5, 0.2)}));
    j["surfaces"]["front"]["assetId"] = kFront;
    auto d = documentOf(CoverComposition::fromJson(j));
    d.assets = {{kFront, "Sea", huge}};
    // The only finding is the one that any full-surface picture gets. The picture is neither
    // corrupt nor low in resolution, so its size was found without decoding all of it.
    EXPECT_EQ(codes(CoverCompositionPreflight::run(d)), std::vector<std::string>{"image_crosses_safe_area"});
    // Decoded for print at 600 dpi across the 441 pt front with its bleed.
    const QImage decoded = decodeCoverImage(huge, {}, coverImageDecodeSize(QSize(16000, 16000), {441, 666}, true));
    // The front with its bleed is 441 x 666 pt. A square picture that covers it is scaled by the
    // longer side, and 666 / 72 x 600 gives 5550 pixels.
    EXPECT_EQ(decoded.size(), QSize(5550, 5550));
    // The size could be right for an image that was never filled in. The grey at the centre shows
    // that the rows were decoded at least that far.
    EXPECT_EQ(qGray(decoded.pixel(2775, 2775)), 0x80);
}

// --- The print files ---

namespace {

// A book without chapters. This is enough where a Recorder stands in for the interior generator,
// and a test that sets real pages adds its own chapter.
ProseInteriorInput interiorInput() {
    ProseInteriorInput in;
    in.book.id = tessarine_client::UuidValue::parse("66666666-6666-4666-8666-666666666666");
    in.book.title = "The Long Road";
    in.book.isbn = "978-0-00-000000-0";
    in.draft.id = tessarine_client::UuidValue::parse("77777777-7777-4777-8777-777777777777");
    in.author = "Ana Example";
    // The trim size chosen for the interior is also what sizes the cover: 6 x 9 inches are the 432
    // x 648 pt expected there.
    in.format.trimSize = TrimSize::s6x9;
    return in;
}

CoverComposition titledCover(std::optional<ProseCoverPagination> pagination = std::nullopt) {
    auto c = CoverComposition::fromJson(
        composition(Json::array({textElement(kTitle, "front", 0, "Harbour", 0.1, 0.1, 0.8, 0.2),
                                 textElement(kBlurb, "back", 0, "Blurb", 0.1, 0.3, 0.8, 0.2)})));
    // Set after reading, so a test can pass a pagination without writing it as JSON. Without one
    // the cover stays as it was read.
    c.prosePagination = pagination;
    return c;
}

// Generators that record what they were given and answer small fixed PDFs.
struct Recorder {
    int interiorPages = 176;
    // Empty until the cover generator is called. A test can therefore tell both what the cover was
    // built from and whether it was drawn at all.
    std::optional<CoverRenderDocument> cover;
    ProsePrintExportService service() {
        return ProsePrintExportService(
            [this](const ProseInteriorInput&) {
                return ProsePdfResult{QByteArray("%PDF-interior"), interiorPages};
            },
            [this](const CoverRenderDocument& d) {
                cover = d;
                return QByteArray("%PDF-cover");
            });
    }
};

}  // namespace

TEST(ProsePrintExport, BuildsTheCoverForTheRightPageCountAndPackagesOnlyWhenAsked) {
    // The interior has 176 pages in each row. The cover follows that number unless a manual count
    // is set, in which case the manual count wins and any difference is recorded.
    const struct {
        const char* name;
        std::optional<ProseCoverPagination> pagination;
        int coverPages;
        const char* mode;
        bool mismatch;
    } cases[] = {
        {"no pagination", std::nullopt, 176, "automatic", false},
        {"automatic", ProseCoverPagination{}, 176, "automatic", false},
        {"manual 180 against 176", ProseCoverPagination{CoverPageCountMode::manual, std::nullopt, 180, std::nullopt},
         180, "manual", true},
        {"manual equal", ProseCoverPagination{CoverPageCountMode::manual, std::nullopt, 176, std::nullopt}, 176,
         "manual", false},
    };
    for (const auto& c : cases) {
        Recorder r;
        const auto out =
            r.service().generate({}, titledCover(c.pagination), interiorInput(), ProsePrintTarget::completePackage);
        ASSERT_TRUE(r.cover) << c.name;
        // The page count given to the cover generator decides the width of the spine. This is the
        // place where a manual 180 has to replace the 176 pages that were counted.
        EXPECT_EQ(r.cover->pageCount, c.coverPages) << c.name;
        EXPECT_DOUBLE_EQ(r.cover->trimWidthPt, 432) << c.name;
        EXPECT_DOUBLE_EQ(r.cover->trimHeightPt, 648) << c.name;
        EXPECT_EQ(r.cover->creator, std::optional<std::string>("Ana Example")) << c.name;
        ASSERT_TRUE(out.package) << c.name;
        ArchiveReader zip(*out.package);
        std::vector<QString> names;
        for (const auto& e : zip.entries()) names.push_back(e.name);
        // Names and order are both fixed: interior, cover, then the report. The first two take
        // their names from the book's title.
        EXPECT_EQ(names,
                  (std::vector<QString>{QStringLiteral("The Long Road-interior.pdf"),
                                        QStringLiteral("The Long Road-cover.pdf"), QStringLiteral("preflight.json")}))
            << c.name;
        EXPECT_EQ(zip.read(QStringLiteral("The Long Road-cover.pdf")), QByteArray("%PDF-cover"));
        const Json manifest = Json::parse(zip.read(QStringLiteral("preflight.json")).toStdString());
        std::vector<std::string> keys;
        for (const auto& [k, v] : manifest.items()) keys.push_back(k);
        EXPECT_EQ(keys, (std::vector<std::string>{"version", "bookId", "draftId", "pageCountMode", "automaticPageCount",
                                                  "coverPageCount", "manualMismatch", "issues"}));
        EXPECT_EQ(manifest["bookId"], "66666666-6666-4666-8666-666666666666");
        EXPECT_EQ(manifest["draftId"], "77777777-7777-4777-8777-777777777777");
        EXPECT_EQ(manifest["pageCountMode"], c.mode) << c.name;
        EXPECT_EQ(manifest["automaticPageCount"], 176);
        EXPECT_EQ(manifest["coverPageCount"], c.coverPages) << c.name;
        // For 180 against 176 the mismatch is true although the list of issues is empty. The flag
        // compares with the interior just made, while the finding compares with a stored
        // calculation, and these covers have none.
        EXPECT_EQ(manifest["manualMismatch"], c.mismatch) << c.name;
        // Warnings do not stop the files; they are listed.
        EXPECT_EQ(manifest["issues"].size(), 0u) << manifest.dump();
    }
    for (auto target : {ProsePrintTarget::interiorPdf, ProsePrintTarget::coverPdf}) {
        Recorder r;
        const auto out = r.service().generate({}, titledCover(), interiorInput(), target);
        // A target of one PDF leaves out only the package. Both PDFs are still made and returned,
        // because the cover needs the page count of the interior.
        EXPECT_FALSE(out.package);
        EXPECT_EQ(out.coverPdf, QByteArray("%PDF-cover"));
        EXPECT_EQ(out.interior.bytes, QByteArray("%PDF-interior"));
    }
}

TEST(ProsePrintExport, BlockingFindingsStopBeforeTheCoverIsDrawn) {
    Recorder r;
    // No pages and a picture that is not supplied give two errors. The interior generator still
    // runs first, as its page count is part of what is checked.
    r.interiorPages = 0;
    Json j = composition(Json::array({textElement(kBlurb, "back", 0, "B", 0.1, 0.1, 0.5, 0.2)}));
    j["surfaces"]["front"]["assetId"] = kFront;
    try {
        r.service().generate({}, CoverComposition::fromJson(j), interiorInput(), ProsePrintTarget::coverPdf);
        FAIL() << "no failure";
    } catch (const ProsePrintPreflightException& e) {
        // The messages are joined by line breaks in the order they were found. The last one would
        // not stop an export by itself, but it is listed with the errors that do.
        EXPECT_STREQ(e.what(),
                     "Add at least one interior page before exporting a print cover.\n"
                     "Cover artwork is unavailable.\n"
                     "Full-surface artwork crosses the safe-area boundary.");
        EXPECT_EQ(e.issues().size(), 3u);
    }
    // The cover generator was never called, so the findings were judged before any drawing.
    EXPECT_FALSE(r.cover);
}

TEST(ProsePrintExport, DecodesTheStoredCover) {
    // No stored text and blank text both mean that the book has no cover yet. That is an empty
    // result and not a failure.
    EXPECT_FALSE(ProseCoverService::decodeComposition(std::nullopt));
    EXPECT_FALSE(ProseCoverService::decodeComposition(std::string("  \n")));
    EXPECT_EQ(failureName([] { ProseCoverService::decodeComposition(std::string("[1]")); }), "<other>");
    EXPECT_EQ(failureName([] { ProseCoverService::decodeComposition(std::string("{")); }), "<other>");
    // Text that is no JSON, or holds a number past a double, is an argument error like a bad cover.
    for (const char* text : {"{", "[1]", "{\"bleedPt\": 1e999}"})
        EXPECT_THROW(ProseCoverService::decodeComposition(std::string(text)), std::invalid_argument) << text;
    const auto c = ProseCoverService::decodeComposition(titledCover().toJson().dump());
    ASSERT_TRUE(c);
    // A cover that is written, stored as text and read again is equal to the first, so saving
    // alone changes nothing.
    EXPECT_EQ(*c, titledCover());
}

TEST(ProsePrintExport, TheStandardGeneratorsSizeTheWrapToTheInterior) {
    if (!hasTool(QStringLiteral("pdfinfo"))) GTEST_SKIP() << "pdfinfo is needed";
    ProseInteriorInput in = interiorInput();
    tessarine_client::Chapter chapter;
    chapter.id = tessarine_client::UuidValue::parse("88888888-8888-4888-8888-888888888888");
    chapter.title = "One";
    tessarine_client::Scene scene;
    scene.id = tessarine_client::UuidValue::parse("99999999-9999-4999-8999-999999999999");
    chapter.scenes = tessarine_client::RecordList<tessarine_client::Scene>{scene};
    in.chapters = {chapter};
    std::string words;
    // Enough text to run over more than one page, which the check on the page count needs. With a
    // single page, a wrap that ignored the real count would be harder to tell from a correct one.
    for (int i = 0; i < 3000; ++i) words += "word ";
    // The scene's content is a list with one insert, which ends in a line break. It is filed under
    // the scene's id, the same id that the chapter refers to.
    in.sceneContents[scene.id] = Json::array({Json{{"insert", words + "\n"}}}).dump();
    const RootBundleFontLoader fonts;
    const auto out =
        ProsePrintExportService::standard(fonts).generate({}, titledCover(), in, ProsePrintTarget::completePackage);
    ASSERT_GT(out.interior.pageCount, 1);
    QTemporaryDir dir;
    // Writes the bytes to a file and returns all that pdfinfo says about it, the page count as
    // well as the size. Each call needs its own name, as the files share one folder.
    const auto pageSize = [&](const QByteArray& bytes, const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        return runTool(QStringLiteral("pdfinfo"), {path}).out;
    };
    const QString interior = pageSize(out.interior.bytes, "interior.pdf");
    // The count that the service reports is compared with what another program finds in the PDF.
    // The width of the spine rests on this number.
    EXPECT_TRUE(interior.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(out.interior.pageCount))));
    EXPECT_TRUE(interior.contains(QStringLiteral("432 x 648 pts"))) << interior.toStdString();
    // 2 x 432 + 2 x 9 + pages x 0.162144.
    const double width = 2 * 432 + 18 + out.interior.pageCount * 0.162144;
    const QString cover = pageSize(out.coverPdf, "cover.pdf");
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(cover);
    ASSERT_TRUE(m.hasMatch()) << cover.toStdString();
    // One page more or less moves the width by 0.162 pt, well over the tolerance of 0.01. A cover
    // sized for the wrong count by a single page would fail here, while the rounding in pdfinfo's
    // output does not matter.
    EXPECT_NEAR(m.captured(1).toDouble(), width, 0.01);
    EXPECT_NEAR(m.captured(2).toDouble(), 666, 0.01);
}
