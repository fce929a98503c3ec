/*
 * Follows stored comic records into the document that the fixed-layout export writers take. The
 * element cases go through exportOne, which puts one element on one page of one spread, builds the
 * whole document and returns that element. Some values of the wrong kind fall back to a default
 * while others make the build throw, and the cases fix which does which. Frames and crops are
 * passed on as stored, since the writers bound them.
 */
#include "features/comics/comic_book_export_adapter.h"

#include "comic_test_records.h"

#include "protocol/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine_studio {
namespace {

using namespace comic_test;
using namespace tessarine_export::fixed_layout;
using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::IllustrationAsset;
using tessarine_client::RecordList;

// Page ids count up in the order of pageOrders: for n 1 and orders {1, 0}, page 10 has sort order
// 1 and page 11 has 0. The id therefore tells a page's stored place after sorting.
ComicBookSpread spreadWith(int n, std::int64_t sortOrder, std::vector<std::int64_t> pageOrders) {
    ComicBookSpread spread;
    spread.id = uuidValue(n, 0xc);
    spread.sortOrder = sortOrder;
    spread.pages.emplace();
    int p = 0;
    for (std::int64_t order : pageOrders) {
        ComicBookPage page;
        page.id = uuidValue(n * 10 + p++, 0xd);
        page.sortOrder = order;
        spread.pages->push_back(std::move(page));
    }
    return spread;
}

// Puts the spreads first and gives the other inputs empty defaults, so a case names only what it
// is about.
ComicBookExportDocument build(const RecordList<ComicBookSpread>& spreads, const ComicBookDocument& document = {},
                              const RecordList<IllustrationAsset>& assets = {},
                              const std::unordered_map<std::string, QByteArray>& bytes = {}) {
    return buildComicBookExportDocument(bytes, assets, document, spreads);
}

// The element has sort order 3 and reading order 2, which callers check. The at() calls throw if
// the page or the element did not reach the document.
ComicBookExportElement exportOne(const std::string& type, const std::string& payload,
                                 const std::string& geometry = R"({"x":0.1,"y":0.2,"width":0.3,"height":0.4})") {
    ComicBookSpread spread = spreadWith(1, 0, {0});
    (*spread.pages)[0].elements.emplace();
    (*spread.pages)[0].elements->push_back(element(uuid(1), type, 3, 2, payload, std::nullopt, geometry));
    return build({spread}).pages.at(0).elements.at(0);
}

TEST(ComicExportAdapter, PagesFollowSpreadsThenPagesBySortOrder) {
    const auto doc = build({spreadWith(1, 2, {1, 0}), spreadWith(2, 0, {0})});
    ASSERT_EQ(doc.pages.size(), 3u);
    // Spread 2 has the lower sort order, so its page 20 leads. Within spread 1, page 11 with order
    // 0 comes before page 10 with order 1. Page orders are compared only inside their own spread.
    EXPECT_EQ(doc.pages[0].id, uuid(20, 0xd));
    EXPECT_EQ(doc.pages[1].id, uuid(11, 0xd));
    EXPECT_EQ(doc.pages[2].id, uuid(10, 0xd));
    EXPECT_EQ(doc.pages[0].backgroundColor, "#FFFFFF");
}

TEST(ComicExportAdapter, FillsTheDocumentFromTheRecord) {
    ComicBookDocument record;
    record.title = "Night Shift";
    record.language = "de";
    record.creator = "Ada";
    record.trimWidthPt = 468;
    record.trimHeightPt = 720;
    record.bleedPt = 9;
    record.safeMarginPt = 36;
    record.readingDirection = "rightToLeft";
    record.coverAssetId = uuidValue(3, 0xa);
    IllustrationAsset fetched;
    fetched.id = uuidValue(3, 0xa);
    fetched.pixelWidth = 1200;
    fetched.pixelHeight = 1800;
    fetched.altText = "A city at night";
    IllustrationAsset missing;
    missing.id = uuidValue(4, 0xa);
    // The bytes are looked up by the text of the asset id. Asset 4 has no entry, which is how a
    // failed download arrives here.
    const auto doc = build({}, record, {fetched, missing}, {{uuid(3, 0xa), QByteArray("png")}});
    EXPECT_EQ(doc.id, record.id.toString());
    EXPECT_EQ(doc.title, "Night Shift");
    EXPECT_EQ(doc.language, "de");
    EXPECT_EQ(doc.creator, "Ada");
    EXPECT_FALSE(doc.publisher.has_value());
    EXPECT_FALSE(doc.accessibilitySummary.has_value());
    EXPECT_EQ(doc.pageWidthPt, 468);
    EXPECT_EQ(doc.pageHeightPt, 720);
    EXPECT_EQ(doc.bleedPt, 9);
    EXPECT_EQ(doc.safeMarginPt, 36);
    EXPECT_EQ(doc.readingDirection, "rightToLeft");
    EXPECT_EQ(doc.coverAssetId, uuid(3, 0xa));
    ASSERT_EQ(doc.assets.size(), 2u);
    EXPECT_EQ(doc.assets[0].bytes, QByteArray("png"));
    EXPECT_EQ(doc.assets[0].pixelWidth, 1200);
    EXPECT_EQ(doc.assets[0].altText, "A city at night");
    EXPECT_FALSE(doc.assets[1].bytes.has_value());  // a failed download is still listed
    EXPECT_TRUE(doc.pages.empty());
}

TEST(ComicExportAdapter, ReadsElementsWithTheirDefaults) {
    const auto sfx = exportOne("sfx", R"({"text":"BAM","style":{"fontSize":"36","bold":true,"outlineWidth":3}})");
    EXPECT_EQ(sfx.type, ComicBookExportElementType::soundEffect);
    EXPECT_EQ(sfx.text, "BAM");
    EXPECT_EQ(sfx.fontSize, 18);  // a text-valued size takes the default
    EXPECT_TRUE(sfx.bold);
    EXPECT_FALSE(sfx.italic);
    EXPECT_EQ(sfx.outlineWidth, 3);
    EXPECT_EQ(sfx.sortOrder, 3);
    EXPECT_EQ(sfx.readingOrder, 2);
    EXPECT_DOUBLE_EQ(sfx.width, 0.3);

    // The shape can also be stored under the key kind. With neither key present the balloon is a
    // speech balloon.
    const auto balloon = exportOne("balloon", R"({"kind":"thought","text":"Hm","sourceRef":{"beat":1}})");
    EXPECT_EQ(balloon.shape, "thought");
    EXPECT_FALSE(balloon.tailX.has_value());  // the writers apply their own tail
    EXPECT_FALSE(balloon.tailY.has_value());
    EXPECT_EQ(balloon.outlineWidth, 1.5);
    EXPECT_EQ(balloon.fill, "#FFFFFF");
    EXPECT_EQ(balloon.outline, "#000000");
    EXPECT_EQ(balloon.alignment, "center");
    EXPECT_EQ(balloon.color, "#000000");
    EXPECT_EQ(exportOne("balloon", "{}").shape, "speech");
    // The two tail values are read separately: a y that is not a number is left unset without
    // losing x.
    const auto tailed = exportOne("balloon", R"({"tail":{"x":0.7,"y":"low"}})");
    EXPECT_EQ(tailed.tailX, 0.7);
    EXPECT_FALSE(tailed.tailY.has_value());

    // A type name that is not known is exported as text, but its words come from the text field;
    // the delta is not read for it.
    const auto unknown = exportOne("speechbubble", R"({"text":"kept","delta":"[{\"insert\":\"no\"}]"})");
    EXPECT_EQ(unknown.type, ComicBookExportElementType::text);
    EXPECT_EQ(unknown.text, "kept");

    // The style is searched as well as the payload itself. A colour in both is taken from the
    // payload, and the alignment, given only in the style, from there.
    const auto coloured = exportOne("caption", R"({"style":{"color":"#111111","alignment":"right"},"color":"#222222"})");
    EXPECT_EQ(coloured.color, "#222222");
    EXPECT_EQ(coloured.alignment, "right");

    const auto art = exportOne("artwork", R"({"assetId":"a1","crop":{"x":-0.5,"y":0.2,"width":2}})");
    EXPECT_EQ(art.assetId, "a1");
    EXPECT_EQ(art.cropX, -0.5);  // not clamped: the writers bound crops themselves
    // A crop value that is absent takes its own default, here height 1, while the ones given are
    // kept.
    EXPECT_EQ(art.cropWidth, 2);
    EXPECT_EQ(art.cropHeight, 1);
    EXPECT_FALSE(exportOne("artwork", "not json").assetId.has_value());  // a broken payload reads as empty
}

TEST(ComicExportAdapter, PageTextIsThePlainTextOfItsDelta) {
    // The delta is JSON stored as a string inside the payload, hence the doubled escapes. The
    // image insert has no text and is skipped, and the closing line feed is trimmed from the
    // joined text.
    const auto text = exportOne(
        "text", R"({"delta":"[{\"insert\":\"Night falls \"},{\"insert\":{\"image\":\"x.png\"}},{\"insert\":\"over the city\\n\"}]"})");
    EXPECT_EQ(text.text, "Night falls over the city");
    EXPECT_EQ(exportOne("text", "{}").text, "");
    EXPECT_EQ(exportOne("text", R"({"delta":"not json"})").text, "not json");
    // Valid JSON that is not a list is handed back as it stands, like text that does not parse.
    EXPECT_EQ(comicPlainDelta(R"({"insert":"x"})"), R"({"insert":"x"})");
    // Entries that are not objects are skipped, and an insert of nothing but blanks is trimmed to
    // an empty text.
    EXPECT_EQ(comicPlainDelta("[1,\"a\",{\"insert\":\" \\t\\n\"}]"), "");
}

TEST(ComicExportAdapter, GeometryOfAnotherKindIsZeroAndBadJsonFails) {
    // Both texts are valid JSON without being an object, which reads as a frame of zeros. Text
    // that does not parse throws instead.
    for (const char* geometry : {"null", "[]"}) {
        const auto e = exportOne("caption", "{}", geometry);
        EXPECT_EQ(e.x, 0);
        EXPECT_EQ(e.y, 0);
        EXPECT_EQ(e.width, 0);
        EXPECT_EQ(e.height, 0);
    }
    // The width is above the largest signed 64-bit integer, 9223372036854775807, so it has to be
    // read as a double to keep its size.
    const auto far = exportOne("caption", "{}", R"({"x":-0.0,"y":-3,"width":12345678901234567890,"height":2})");
    EXPECT_EQ(far.x, 0);
    EXPECT_EQ(far.y, -3);  // not clamped: the writers bound frames themselves
    EXPECT_EQ(far.height, 2);
    EXPECT_EQ(far.width, 12345678901234567890.0);
    // The JSON reader refuses a number beyond the doubles; like any text that is not JSON, the
    // build fails with its error.
    EXPECT_THROW(exportOne("caption", "{}", R"({"x":1e400})"), tessarine_client::FormatError);
    EXPECT_THROW(exportOne("caption", "{}", "{x"), tessarine_client::FormatError);
    // A text of the wrong type throws, whereas a font size of the wrong type takes its default and
    // a payload that is not JSON reads as empty.
    EXPECT_THROW(exportOne("caption", R"({"text":7})"), tessarine_client::TypeError);
}

TEST(ComicExportAdapter, ReadsPanelsWithTheirDefaults) {
    ComicBookSpread spread = spreadWith(1, 0, {0});
    auto& page = (*spread.pages)[0];
    page.panels.emplace();
    // The y is a string, so it is read as 0 while its neighbours keep their values.
    page.panels->push_back(panel(1, R"({"x":0.1,"y":"0.2","width":0.5,"height":0.5,"rotationDegrees":3})", 4, 1));
    page.panels->push_back(panel(2, "null", 0, 0));
    (*page.panels)[1].styleJson = R"({"borderWidth":"thick","gutter":4,"clipContent":false,"backgroundColor":"#EEEEEE"})";
    const auto doc = build({spread});
    const auto& first = doc.pages[0].panels.at(0);
    EXPECT_EQ(first.x, 0.1);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.rotationDegrees, 3);
    EXPECT_EQ(first.sortOrder, 4);
    EXPECT_EQ(first.borderWidth, 2);
    EXPECT_EQ(first.gutter, 8);
    EXPECT_EQ(first.borderColor, "#000000");
    EXPECT_TRUE(first.clipContent);
    EXPECT_FALSE(first.backgroundColor.has_value());
    const auto& second = doc.pages[0].panels.at(1);
    EXPECT_EQ(second.width, 0);
    EXPECT_EQ(second.borderWidth, 2);
    EXPECT_EQ(second.gutter, 4);
    EXPECT_FALSE(second.clipContent);
    EXPECT_EQ(second.backgroundColor, "#EEEEEE");
    (*page.panels)[1].styleJson = R"({"clipContent":"no"})";
    // Each build gets its own copy of the spread, so the style changed above shows only in this
    // one. A clipContent that is not a boolean throws, unlike the border width "thick", which
    // became 2.
    EXPECT_THROW(build({spread}), tessarine_client::TypeError);
}

TEST(DecodeElementPayload, DropsTheSourceReferenceOnly) {
    EXPECT_EQ(decodeElementPayload(R"({"sourceRef":{"a":1},"text":"x"})"), Json::parse(R"({"text":"x"})"));
    // Only the outermost key is removed; the same name inside the style stays.
    EXPECT_EQ(decodeElementPayload(R"({"style":{"sourceRef":1}})"), Json::parse(R"({"style":{"sourceRef":1}})"));
    // Lists, strings, numbers, null, broken text and the empty text all decode to an empty object,
    // so callers can look up keys without asking what was stored.
    for (const char* other : {"[1]", "\"text\"", "3", "null", "{", ""}) EXPECT_EQ(decodeElementPayload(other), Json::object()) << other;
    // Callers may change what they get: decoding the same text again still gives the stored value.
    Json mine = decodeElementPayload(R"({"text":"x"})");
    mine["text"] = "changed";
    EXPECT_EQ(decodeElementPayload(R"({"text":"x"})")["text"], "x");
}

}  // namespace
}  // namespace tessarine_studio
