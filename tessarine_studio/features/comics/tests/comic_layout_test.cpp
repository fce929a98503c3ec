/*
 * Checks how stored comic JSON becomes typed elements, panel styles and pages, and what text comes
 * back out. Most cases run a stored payload through read() and compare either the resulting fields
 * or the text from written(), so key order and the integer or real form of a number count as part
 * of the result. Table-driven cases cover round trips and rejected input; the later tests cover
 * equality, copyWith, panel styles, script line payloads and how a page hands elements to its
 * panels. The tests share only constant text and small builders, so they can run in any order.
 */
#include "features/comics/comic_layout.h"

#include "protocol/definitions/comic_book_records.h"
#include "protocol/errors.h"
#include "protocol/json.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine_studio {
namespace {

using tessarine_client::dumpJson;
using tessarine_client::Json;
using tessarine_client::parseJson;

// Valid geometry for every case that is about something else. The frame expected in
// ReadsEachKindsFields repeats these four numbers, so change both together.
const char* kGeometry = R"({"x":0.1,"y":0.2,"width":0.3,"height":0.4,"rotationDegrees":0})";

// The id, readingOrder 3 and sortOrder 2 are fixed here and asserted by ReadsEachKindsFields.
// Payload comes before geometry in the parameters, the reverse of the field order in FailCase.
ComicElementData read(const char* type, const char* payload, const char* geometry = kGeometry) {
    return ComicElementData::fromStorage(
        {.geometryJson = geometry, .id = "e1", .payloadJson = payload, .readingOrder = 3, .sortOrder = 2, .type = type});
}

// Gives text rather than a Json value, because comparing parsed values could hide a changed key
// order or a 1 that became 1.0. Geometry is not included.
std::string written(const ComicElementData& e) { return dumpJson(e.payloadJson()); }

// Reading a stored payload and writing it back: the text the next save stores.
struct PayloadCase {
    const char* name;
    // The stored word for the kind, which can differ from the enumerator: "sfx" reads as
    // ComicElementType::soundEffect.
    const char* type;
    const char* stored;
    // The exact text, including key order and number form: a default tail is written with 1.0,
    // while a stored 2 must stay 2.
    const char* expected;
};

class PayloadRoundTrip : public ::testing::TestWithParam<PayloadCase> {};

// Keys the kind does not know come first, then its own keys in a fixed order wherever they were
// stored. In ArtworkExtrasFirst, assetId is stored before sourceRef but written after it.
TEST_P(PayloadRoundTrip, WritesTheKindsKeysAfterTheExtras) {
    const PayloadCase& c = GetParam();
    EXPECT_EQ(written(read(c.type, c.stored)), c.expected);
}

// For balloons, a "shape" that is present decides even when its word is unknown: "roar" gives
// speech although kind says shout. Only a missing or null shape lets "kind" decide. The name field
// becomes part of the gtest name, so it must be unique here and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadRoundTrip,
    ::testing::Values(
        PayloadCase{"EmptyBalloon", "balloon", "{}",
                    R"({"shape":"speech","text":"","tail":{"x":0.5,"y":1.0},"style":{}})"},
        PayloadCase{"KindBecomesShape", "balloon", R"({"kind":"shout","text":"Hey"})",
                    R"({"shape":"shout","text":"Hey","tail":{"x":0.5,"y":1.0},"style":{}})"},
        PayloadCase{"UnknownShapeIsSpeech", "balloon", R"({"shape":"roar","kind":"shout"})",
                    R"({"shape":"speech","text":"","tail":{"x":0.5,"y":1.0},"style":{}})"},
        PayloadCase{"NullShapeFallsToKind", "balloon", R"({"shape":null,"kind":"whisper"})",
                    R"({"shape":"whisper","text":"","tail":{"x":0.5,"y":1.0},"style":{}})"},
        PayloadCase{"IntegersStayIntegers", "balloon",
                    R"({"scriptLineId":"l1","shape":"thought","text":"Hm","tail":{"x":0,"y":2},"style":{"fontSize":36}})",
                    R"({"scriptLineId":"l1","shape":"thought","text":"Hm","tail":{"x":0,"y":2},"style":{"fontSize":36}})"},
        PayloadCase{"ArtworkExtrasFirst", "artwork", R"({"assetId":"a1","sourceRef":{"k":1},"crop":{"x":0,"y":0,"width":1,"height":1}})",
                    R"({"sourceRef":{"k":1},"assetId":"a1","crop":{"x":0,"y":0,"width":1,"height":1}})"},
        PayloadCase{"ArtworkDefaults", "artwork", R"({"assetId":null})",
                    R"({"assetId":"","crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0}})"},
        PayloadCase{"CaptionColourStaysInExtras", "caption", R"({"text":"Later","color":"#FF0000"})",
                    R"({"color":"#FF0000","text":"Later","style":{}})"},
        PayloadCase{"SoundEffect", "sfx", R"({"text":"BAM","style":{"bold":true}})", R"({"text":"BAM","style":{"bold":true}})"},
        PayloadCase{"TextDefaults", "text", "{}", R"({"delta":"[]","style":{},"color":"#000000","alignment":"left"})"},
        PayloadCase{"TextKeepsItsOwn", "text", R"({"delta":"[{\"insert\":\"Hi\\n\"}]","color":"#112233","alignment":"center","x":1})",
                    R"({"x":1,"delta":"[{\"insert\":\"Hi\\n\"}]","style":{},"color":"#112233","alignment":"center"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComicElementData, ReadsEachKindsFields) {
    const ComicElementData balloon = read("balloon", "{}");
    EXPECT_EQ(balloon.type, ComicElementType::balloon);
    EXPECT_EQ(balloon.shape, ComicBalloonShape::speech);
    EXPECT_EQ(balloon.text, "");
    EXPECT_EQ(balloon.tailX, 0.5);
    EXPECT_EQ(balloon.tailY, 1.0);
    EXPECT_TRUE(balloon.style.is_object() && balloon.style.empty());
    EXPECT_EQ(balloon.id, "e1");
    EXPECT_EQ(balloon.sortOrder, 2);
    EXPECT_EQ(balloon.readingOrder, 3);
    // The integer rotation in the geometry is not part of the frame.
    EXPECT_EQ(balloon.frame, (NormalizedRect{0.1, 0.2, 0.3, 0.4}));

    // A caption has no colour or alignment of its own, so those fields keep their defaults and the
    // stored values survive in extras, from where they are written back.
    const ComicElementData caption = read("caption", R"({"text":"x","color":"#FF0000","alignment":"right"})");
    EXPECT_EQ(caption.color, "#000000");
    EXPECT_EQ(caption.alignment, "left");
    EXPECT_EQ(caption.extras, parseJson(R"({"color":"#FF0000","alignment":"right"})"));

    const ComicElementData text = read("text", "{}");
    EXPECT_EQ(text.delta, "[]");
    EXPECT_EQ(text.color, "#000000");
    EXPECT_EQ(text.alignment, "left");
    // A text element holds its words in delta, so text stays unset, unlike a balloon, whose
    // missing text reads as an empty string.
    EXPECT_FALSE(text.text.has_value());

    EXPECT_EQ(read("sfx", "{}").type, ComicElementType::soundEffect);
    // The crop must stay inside the unit square: 0.9 + 0.5 would pass 1, so x moves back to 0.5
    // and the width is kept. The missing y and height read as 0 and 1.
    const ComicElementData art = read("artwork", R"({"assetId":"a","crop":{"x":0.9,"width":0.5}})");
    EXPECT_EQ(art.crop, (NormalizedCrop{0.5, 0, 0.5, 1}));
    // A crop or tail that is not an object falls back to its default instead of failing, unlike
    // the wrongly typed texts in ElementFailures.
    EXPECT_EQ(read("artwork", R"({"crop":"full"})").crop, NormalizedCrop{});
    EXPECT_EQ(read("balloon", R"({"tail":[1,2]})").tailY, 1.0);
}

struct FailCase {
    const char* name;
    const char* type;
    const char* geometry;
    const char* payload;
    const char* message;  // empty: only the kind of error matters
};

class ElementFailures : public ::testing::TestWithParam<FailCase> {};

// An error that is not a ProtocolError passes the catch and fails the test, so even the malformed
// JSON case must surface as that type.
TEST_P(ElementFailures, FailWithTheirMessages) {
    const FailCase& c = GetParam();
    try {
        read(c.type, c.payload, c.geometry);
        FAIL() << "read without failing";
    } catch (const tessarine_client::ProtocolError& e) {
        // True when the message is not empty, since the first character of an empty C string is
        // the terminating zero.
        if (*c.message) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Each row has a single bad input, so the error can come only from that one. "sound" fails because
// the stored word for the kind is "sfx".
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementFailures,
    ::testing::Values(FailCase{"GeometryList", "balloon", "[]", "{}", "geometry must be a JSON object."},
                      FailCase{"PayloadText", "balloon", kGeometry, "\"hi\"", "payload must be a JSON object."},
                      FailCase{"PayloadNotJson", "balloon", kGeometry, "{", ""},
                      FailCase{"WordSound", "sound", kGeometry, "{}", "Unsupported comic element type: sound"},
                      FailCase{"TextAsNumber", "caption", kGeometry, R"({"text":5})", ""},
                      FailCase{"AssetIdAsBool", "artwork", kGeometry, R"({"assetId":true})", ""},
                      FailCase{"ColorAsList", "text", kGeometry, R"({"color":[]})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Equality is looser than the written text: 2 equals 2.0 and object keys may come in any order.
// List order still counts, and a key holding null differs from a missing key.
TEST(ComicElementData, EqualityIgnoresKeyOrderAndNumberKinds) {
    const ComicElementData a = read("balloon", R"({"style":{"fontSize":2,"bold":true}})");
    const ComicElementData b = read("balloon", R"({"style":{"bold":true,"fontSize":2.0}})");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, read("balloon", R"({"style":{"bold":true,"fontSize":3}})"));
    EXPECT_NE(a, a.copyWith({.text = "other"}));
    EXPECT_TRUE(comicJsonDeepEquals(parseJson(R"([1,{"a":[2.0]}])"), parseJson(R"([1.0,{"a":[2]}])")));
    EXPECT_FALSE(comicJsonDeepEquals(parseJson(R"([1,2])"), parseJson(R"([2,1])")));
    EXPECT_FALSE(comicJsonDeepEquals(parseJson(R"({"a":1})"), parseJson(R"({"a":1,"b":null})")));
}

TEST(ComicElementData, CopyWithReplacesOnlyWhatIsGiven) {
    const ComicElementData e = read("balloon", "{}").copyWith({.panelId = "p1"});
    EXPECT_EQ(e.panelId, "p1");
    // An unset option means "keep", so removing the panel needs its own flag, and that flag wins
    // even when a new panelId is given in the same call.
    const ComicElementData moved = e.copyWith({.panelId = "p2", .clearPanelId = true, .sortOrder = 9});
    EXPECT_FALSE(moved.panelId.has_value());
    EXPECT_EQ(moved.sortOrder, 9);
    EXPECT_EQ(moved.readingOrder, e.readingOrder);
    EXPECT_EQ(moved.id, e.id);
    // A moved frame is written as reals; an untouched one keeps the stored integers.
    const ComicElementData whole = read("caption", "{}", R"({"x":0,"y":0,"width":1,"height":1,"rotationDegrees":0})");
    EXPECT_EQ(dumpJson(whole.geometryJson()), R"({"x":0,"y":0,"width":1,"height":1,"rotationDegrees":0})");
    // Giving a frame is enough to switch to reals, even when its numbers equal the stored ones.
    // The rotation was not replaced and keeps its integer 0.
    EXPECT_EQ(dumpJson(whole.copyWith({.frame = NormalizedRect{0, 0, 1, 1}}).geometryJson()),
              R"({"x":0.0,"y":0.0,"width":1.0,"height":1.0,"rotationDegrees":0})");
}

TEST(ComicPanelStyle, ReadsDefaultsAndKeepsOtherKeys) {
    const ComicPanelStyle empty = ComicPanelStyle::fromJson(Json::object());
    EXPECT_EQ(empty, ComicPanelStyle{});
    EXPECT_EQ(empty.borderColor, "#000000");
    EXPECT_EQ(empty.borderWidth, 2);
    EXPECT_EQ(empty.cornerRadius, 0);
    EXPECT_EQ(empty.gutter, 8);
    EXPECT_TRUE(empty.clipContent);
    EXPECT_FALSE(empty.backgroundColor.has_value());
    EXPECT_EQ(dumpJson(empty.toJson()),
              R"({"borderColor":"#000000","borderWidth":2.0,"cornerRadius":0.0,"gutter":8.0,"clipContent":true})");

    // Mixes an unknown key, integers and a cornerRadius of the wrong type. The unknown key is
    // kept, 3 and 8 stay integers, and the unusable radius is replaced by the default, written as
    // 0.0.
    const char* stored =
        R"({"shadow":{"blur":4},"borderColor":"#FF0000","borderWidth":3,"cornerRadius":"x","gutter":8,"clipContent":false,"backgroundColor":"#FFFFFF"})";
    const ComicPanelStyle style = ComicPanelStyle::fromJson(parseJson(stored));
    EXPECT_EQ(style.cornerRadius, 0);
    EXPECT_EQ(dumpJson(style.toJson()),
              R"({"shadow":{"blur":4},"borderColor":"#FF0000","borderWidth":3,"cornerRadius":0.0,"gutter":8,"clipContent":false,"backgroundColor":"#FFFFFF"})");
    EXPECT_FALSE(style.copyWith({.clearBackgroundColor = true}).backgroundColor.has_value());
    EXPECT_EQ(style.copyWith({.borderWidth = 4}).borderWidth, 4);
    // A wrong type is an error for the colour and the clip flag, while a bad number falls back to
    // its default. Null counts as missing for both keys.
    EXPECT_THROW(ComicPanelStyle::fromJson(parseJson(R"({"borderColor":1})")), tessarine_client::ProtocolError);
    EXPECT_THROW(ComicPanelStyle::fromJson(parseJson(R"({"clipContent":"yes"})")), tessarine_client::ProtocolError);
    EXPECT_TRUE(ComicPanelStyle::fromJson(parseJson(R"({"clipContent":null,"borderColor":null})")).clipContent);
}

// Text and script line id are trimmed, and an id that is blank after trimming is left out. New
// balloons get a tail at 0.7, 1.15, not the 0.5, 1.0 used when a stored tail is missing.
TEST(ComicScriptLinePayload, BuildsEachKind) {
    EXPECT_EQ(dumpJson(comicScriptLinePayload(ComicElementType::caption, "  Dawn  ", std::string("   "))),
              R"({"text":"Dawn","style":{}})");
    EXPECT_EQ(dumpJson(comicScriptLinePayload(ComicElementType::balloon, "Run!", std::string(" l7 "))),
              R"({"scriptLineId":"l7","shape":"speech","text":"Run!","tail":{"x":0.7,"y":1.15},"style":{}})");
    EXPECT_EQ(dumpJson(comicScriptLinePayload(ComicElementType::soundEffect, "BOOM", std::nullopt)),
              R"({"text":"BOOM","style":{"fontSize":36,"bold":true}})");
    // The line is wrapped as a one-insert delta with a closing newline, and is centred although a
    // stored text without alignment reads as left.
    EXPECT_EQ(dumpJson(comicScriptLinePayload(ComicElementType::text, "The end", std::nullopt)),
              R"({"delta":"[{\"insert\":\"The end\\n\"}]","style":{},"color":"#000000","alignment":"center"})");
    try {
        comicScriptLinePayload(ComicElementType::artwork, "x", std::nullopt);
        FAIL();
    } catch (const tessarine_client::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Artwork is not a script line.");
    }
}

// Both ids must be valid UUID texts, as they go through UuidValue::parse. Without a panelId the
// element belongs to the page itself.
tessarine_client::ComicElement elementRecord(const std::string& id, std::optional<std::string> panelId) {
    tessarine_client::ComicElement e;
    e.id = tessarine_client::UuidValue::parse(id);
    if (panelId) e.panelId = tessarine_client::UuidValue::parse(*panelId);
    e.type = "caption";
    e.geometryJson = kGeometry;
    e.payloadJson = R"({"text":"t"})";
    return e;
}

TEST(ComicPageData, SortsElementsToTheirOwners) {
    const std::string panelId = "00000000-0000-4000-8000-000000000001";
    // A panel id that no panel on the page has. The element carrying it ends up neither in the
    // page's list nor in the panel's, which the two size checks below confirm.
    const std::string elsewhere = "00000000-0000-4000-8000-000000000009";
    tessarine_client::ComicBookPage page;
    tessarine_client::ComicPanel panel;
    panel.id = tessarine_client::UuidValue::parse(panelId);
    panel.geometryJson = kGeometry;
    panel.styleJson = "{}";
    page.panels.emplace();
    page.panels->push_back(panel);
    page.elements.emplace();
    page.elements->push_back(elementRecord("00000000-0000-4000-8000-0000000000a1", std::nullopt));
    page.elements->push_back(elementRecord("00000000-0000-4000-8000-0000000000a2", panelId));
    page.elements->push_back(elementRecord("00000000-0000-4000-8000-0000000000a3", elsewhere));
    const ComicPageData data = ComicPageData::fromStorage(page);
    ASSERT_EQ(data.elements.size(), 1u);
    EXPECT_EQ(data.elements[0].id, "00000000-0000-4000-8000-0000000000a1");
    ASSERT_EQ(data.panels.size(), 1u);
    ASSERT_EQ(data.panels[0].elements.size(), 1u);
    EXPECT_EQ(data.panels[0].elements[0].id, "00000000-0000-4000-8000-0000000000a2");

    // Starts from the valid page, so the style is the only thing wrong. "[]" is valid JSON and
    // fails for not being an object, as "7" does for the geometry below.
    tessarine_client::ComicBookPage badStyle = page;
    (*badStyle.panels)[0].styleJson = "[]";
    try {
        ComicPageData::fromStorage(badStyle);
        FAIL();
    } catch (const tessarine_client::FormatError& e) {
        EXPECT_STREQ(e.what(), "panel style must be a JSON object.");
    }
    tessarine_client::ComicBookPage badGeometry = page;
    (*badGeometry.panels)[0].geometryJson = "7";
    try {
        ComicPageData::fromStorage(badGeometry);
        FAIL();
    } catch (const tessarine_client::FormatError& e) {
        EXPECT_STREQ(e.what(), "panel geometry must be a JSON object.");
    }
    // Missing lists count as empty.
    EXPECT_TRUE(ComicPageData::fromStorage(tessarine_client::ComicBookPage{}).panels.empty());
}

}  // namespace
}  // namespace tessarine_studio
