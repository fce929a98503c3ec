/*
 * Pins how stored picture-book elements are read, edited and shown as text or colour. Reading
 * takes the type, geometry and payload strings through fromStorage into typed data, clamping
 * numbers and rejecting wrong JSON shapes. The PictureBookEditing setters go the other way: they
 * take an element and return a changed one, whose JSON strings are often compared character by
 * character, so key order and number spelling matter there. The tests share no changing state and
 * can run in any order; larger sets of inputs sit in tables run by parameterised tests.
 */
#include "features/picture_books/picture_book_layout.h"

#include "protocol/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;
using tessarine_client::parseJson;
using tessarine_client::PictureBookPageElement;

// The id and the third argument are fixed, so two results can differ only through type, geometry
// and payload, which the equality test relies on.
PictureBookElementData read(const char* type, const char* geometry, const char* payload) {
    return PictureBookElementData::fromStorage("e1", type, 0, geometry, payload);
}

// Sets just the three fields that the setters and text readers under test are given here; the rest
// keep their defaults.
PictureBookPageElement element(const char* type, const char* geometry, const char* payload) {
    PictureBookPageElement e;
    e.type = type;
    e.geometryJson = geometry;
    e.payloadJson = payload;
    return e;
}

// Holds the frame expected after clamping, which can differ from the numbers in the geometry text.
struct GeometryCase {
    const char* geometry;
    double x, y, width, height, rotation;
};

class ElementGeometryReading : public ::testing::TestWithParam<GeometryCase> {};

// The comparison allows a few units of rounding, because a clamped x can come from a subtraction
// such as 1 - 0.2.
TEST_P(ElementGeometryReading, ClampsFrameAndReadsRotation) {
    const auto& c = GetParam();
    const auto data = read("text", c.geometry, "{}");
    EXPECT_DOUBLE_EQ(data.frame.x, c.x);
    EXPECT_DOUBLE_EQ(data.frame.y, c.y);
    EXPECT_DOUBLE_EQ(data.frame.width, c.width);
    EXPECT_DOUBLE_EQ(data.frame.height, c.height);
    EXPECT_DOUBLE_EQ(data.rotationDegrees, c.rotation);
}

// Absent sizes become the minimum 0.01 rather than 0. A frame that runs over the edge is moved,
// not shrunk: x 0.95 with width 0.2 would end at 1.15, so x goes back to 0.8 and the width stays.
// A rotation given as the string "45" reads as 0 without an error, and 270 is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementGeometryReading,
    ::testing::Values(GeometryCase{"{}", 0, 0, 0.01, 0.01, 0},
                      GeometryCase{R"({"x":0.95,"width":0.2})", 0.8, 0, 0.2, 0.01, 0},
                      GeometryCase{R"({"x":0.1,"y":0.2,"width":0.3,"height":0.4,"rotationDegrees":"45"})", 0.1,
                                   0.2, 0.3, 0.4, 0},
                      GeometryCase{R"({"rotationDegrees":270})", 0, 0, 0.01, 0.01, 270}));

// An image without an asset has an empty assetId, not an absent one, and its crop covers the full
// picture. The delta is absent, while style, colour and alignment are plain values that carry
// defaults for images too.
TEST(PictureBookElementData, ImagePayloadDefaults) {
    const auto data = read("image", "{}", "{}");
    EXPECT_EQ(data.assetId, "");
    // Must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(data.crop);
    EXPECT_EQ(*data.crop, (NormalizedCrop{0, 0, 1, 1}));
    EXPECT_FALSE(data.delta);
    EXPECT_TRUE(data.style.empty());
    EXPECT_EQ(data.color, "#000000");
    EXPECT_EQ(data.alignment, "left");
}

TEST(PictureBookElementData, ImageReadsAssetAndClampedCropIgnoringNotes) {
    // The crop follows the same rule as a frame: x 0.9 with width 0.5 is moved back to 0.5. Keys
    // the reader does not use, here note and sourceRef, must not make it fail.
    const auto data = read("image", "{}",
                           R"({"assetId":"a-1","crop":{"x":0.9,"y":0,"width":0.5,"height":0.5},"note":"n","sourceRef":{}})");
    EXPECT_EQ(data.assetId, "a-1");
    EXPECT_EQ(*data.crop, (NormalizedCrop{0.5, 0, 0.5, 0.5}));
}

// Mirrors the image case: a text always has a delta, "[]" when none is stored, and has neither
// asset nor crop.
TEST(PictureBookElementData, TextPayloadDefaultsAndValues) {
    const auto empty = read("text", "{}", "{}");
    EXPECT_EQ(empty.delta, "[]");
    EXPECT_TRUE(empty.style.empty());
    EXPECT_EQ(empty.color, "#000000");
    EXPECT_EQ(empty.alignment, "left");
    EXPECT_FALSE(empty.assetId);
    EXPECT_FALSE(empty.crop);

    const auto full = read("text", "{}", R"({"delta":"[]","style":{"fontSize":30},"color":"#ff0000","alignment":"middle"})");
    EXPECT_EQ(full.style, parseJson(R"({"fontSize":30})"));
    EXPECT_EQ(full.color, "#ff0000");
    EXPECT_EQ(full.alignment, "middle");  // kept as stored; the views fall back
    // A style that is not an object counts as empty, unlike a colour of the wrong type, which is
    // an error.
    EXPECT_TRUE(read("text", "{}", R"({"style":[1]})").style.empty());
}

struct RejectCase {
    const char* type;
    const char* geometry;
    const char* payload;
    const char* message;  // empty: the JSON reader's own message
};

class ElementRejection : public ::testing::TestWithParam<RejectCase> {};

// Another exception type would pass this handler by and be reported by the framework as a failure,
// so the table also pins the error class.
TEST_P(ElementRejection, FailsWithFormatError) {
    const auto& c = GetParam();
    try {
        read(c.type, c.geometry, c.payload);
        FAIL() << "no error";
    } catch (const tessarine_client::FormatError& e) {
        // For malformed JSON just the error type is fixed, so the parser's wording may change
        // freely.
        if (*c.message) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Type names are matched with their case, so "Image" is refused although "image" is known. Valid
// JSON still fails when its top level is an array or a number, and a field of the wrong type is
// named in the message together with the type found.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementRejection,
    ::testing::Values(RejectCase{"Image", "{}", "{}", "Unsupported picture-book element: Image"},
                      RejectCase{"shape", "{}", "{}", "Unsupported picture-book element: shape"},
                      RejectCase{"text", "[1,2]", "{}", "geometry must be a JSON object."},
                      RejectCase{"text", "{}", "7", "payload must be a JSON object."},
                      RejectCase{"text", "{", "{}", ""},
                      RejectCase{"image", "{}", R"({"assetId":5})", "\"assetId\" must be a text, not int."},
                      RejectCase{"text", "{}", R"({"color":false})", "\"color\" must be a text, not bool."}));

// 18 and 18.0 are the same font size, and the order of style keys carries no meaning, so neither
// may make two elements differ.
TEST(PictureBookElementData, EqualityIgnoresStyleKeyOrderAndNumberKind) {
    const auto a = read("text", "{}", R"({"style":{"fontSize":18,"bold":true}})");
    const auto b = read("text", "{}", R"({"style":{"bold":true,"fontSize":18.0}})");
    EXPECT_EQ(a, b);
    // Equal values need equal hashes. Hashing the style's text would break this, as 18 and 18.0
    // are spelled differently.
    EXPECT_EQ(a.hash(), b.hash());
    const auto c = read("text", "{}", R"({"style":{"bold":true,"fontSize":19}})");
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == read("text", R"({"x":0.5})", R"({"style":{"fontSize":18,"bold":true}})"));
}

// setFrame writes the geometry afresh, so the unknown key "extra" is gone afterwards. A rotation
// that is not a number becomes 0.0, which matters because JSON has no way to write NaN.
TEST(PictureBookEditingSetters, SetFrameClampsAndReplacesNonFiniteRotation) {
    const auto e = element("text", R"({"x":0.1,"extra":1})", "{}");
    const auto nan = PictureBookEditing::setFrame(e, {0.2, 0.3, 0.4, 0.5}, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.geometryJson, R"({"x":0.2,"y":0.3,"width":0.4,"height":0.5,"rotationDegrees":0.0})");
    // Width is clamped first, from 3 to 1; a full-width frame then fits only at x 0, so 0.5
    // becomes 0.
    const auto wide = PictureBookEditing::setFrame(e, {0.5, 0, 3, 0.5}, 270);
    EXPECT_EQ(parseJson(wide.geometryJson), parseJson(R"({"x":0.0,"y":0.0,"width":1.0,"height":0.5,"rotationDegrees":270.0})"));
    EXPECT_EQ(wide.payloadJson, e.payloadJson);
}

// Fields left unset in the style mean "leave as stored"; the name serves only to identify a
// failing case.
struct StyleCase {
    const char* name;
    PictureBookEditing::TextStyle style;
    const char* payloadBefore;
    const char* payloadAfter;
};

class TextStyleSetting : public ::testing::TestWithParam<StyleCase> {};

TEST_P(TextStyleSetting, WritesWhatIsValid) {
    const auto& c = GetParam();
    const auto out = PictureBookEditing::setTextStyle(element("text", "{}", c.payloadBefore), c.style);
    EXPECT_EQ(out.payloadJson, c.payloadAfter) << c.name;
}

const double kInf = std::numeric_limits<double>::infinity();

// Font sizes are held between 4 and 200, so 300 gives 200.0 and 2 gives 4.0, but infinity gives
// 18.0 instead of the upper limit. Invalid colours and alignments leave the stored value alone.
// New style keys are merged behind existing ones, and a style object is written even when nothing
// in it was set.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextStyleSetting,
    ::testing::Values(
        StyleCase{"big", {.fontSize = 300}, R"({"delta":"[]"})", R"({"delta":"[]","style":{"fontSize":200.0}})"},
        StyleCase{"small", {.fontSize = 2}, R"({})", R"({"style":{"fontSize":4.0}})"},
        StyleCase{"infinite", {.fontSize = kInf}, R"({})", R"({"style":{"fontSize":18.0}})"},
        StyleCase{"bold italic kept in order", {.bold = true, .italic = false},
                  R"({"style":{"fontSize":24},"color":"#000000"})",
                  R"({"style":{"fontSize":24,"bold":true,"italic":false},"color":"#000000"})"},
        StyleCase{"three-digit colour ignored", {.color = "#fff"}, R"({"color":"#000000"})",
                  R"({"color":"#000000","style":{}})"},
        StyleCase{"upper-case colour kept", {.color = "#AABBCC"}, R"({"color":"#000000"})",
                  R"({"color":"#AABBCC","style":{}})"},
        StyleCase{"bad alignment ignored", {.alignment = "middle"}, R"({"alignment":"left"})",
                  R"({"alignment":"left","style":{}})"},
        StyleCase{"alignment", {.alignment = "justify"}, R"({"alignment":"left","sourceRef":{"a":1}})",
                  R"({"alignment":"justify","sourceRef":{"a":1},"style":{}})"},
        StyleCase{"no arguments adds style", {}, R"({"delta":"[]"})", R"({"delta":"[]","style":{}})"}));

// The crop is added after the existing keys, whose order stays, and is clamped before writing: x
// 0.9 becomes 0.5.
TEST(PictureBookEditingSetters, SetCropKeepsOtherKeysAndClamps) {
    const auto out = PictureBookEditing::setCrop(element("image", "{}", R"({"note":"n","assetId":"a"})"),
                                                 {0.9, 0, 0.5, 0.5});
    EXPECT_EQ(out.payloadJson, R"({"note":"n","assetId":"a","crop":{"x":0.5,"y":0.0,"width":0.5,"height":0.5}})");
}

TEST(PictureBookEditingSetters, WrongTypesFail) {
    // EXPECT_THROW checks only the type, so the inner handler compares the message and rethrows
    // for the outer check to see the exception.
    EXPECT_THROW(
        {
            try {
                PictureBookEditing::setCrop(element("text", "{}", "{}"), {});
            } catch (const tessarine_client::ArgumentError& e) {
                EXPECT_STREQ(e.what(), "Must be an image.");
                throw;
            }
        },
        tessarine_client::ArgumentError);
    EXPECT_THROW(
        {
            try {
                PictureBookEditing::setTextStyle(element("image", "{}", "{}"), {});
            } catch (const tessarine_client::ArgumentError& e) {
                EXPECT_STREQ(e.what(), "Must be text.");
                throw;
            }
        },
        tessarine_client::ArgumentError);
    // Here the element type is right and the payload is not an object, so the error is about
    // format, not about the argument.
    EXPECT_THROW(PictureBookEditing::setTextStyle(element("text", "{}", "[]"), {}), tessarine_client::FormatError);
}

// Only string inserts count: the embedded image and the stray 7 are skipped, leaving "Once " and
// "upon\n". Input that is not a JSON array comes back unchanged.
TEST(PictureBookText, PlainTextAndStoryText) {
    EXPECT_EQ(pictureBookPlainText(R"([{"insert":"Once "},{"insert":{"image":"x"}},{"insert":"upon\n"},7])"),
              "Once upon\n");
    EXPECT_EQ(pictureBookPlainText("not json"), "not json");
    EXPECT_EQ(pictureBookPlainText(R"({"a":1})"), R"({"a":1})");
    // The delta is JSON text stored inside a JSON string, hence the double escaping. Story text
    // joins the runs and drops the closing line breaks.
    auto e = element("text", "{}", R"({"delta":"[{\"insert\":\"Hi \",\"attributes\":{\"bold\":true}},{\"insert\":\"there\\n\\n\"}]"})");
    EXPECT_EQ(pictureBookStoryText(e), "Hi there");
    // A payload that is not an object gives an empty story text here, where setTextStyle throws.
    e.payloadJson = "[]";
    EXPECT_EQ(pictureBookStoryText(e), "");
}

// Both runs collapse into one without attributes, so the bold is lost, and a closing line break is
// added to the new text. Styling for the whole block lies outside the delta and survives.
TEST(PictureBookText, SetPlainTextReplacesRunsAndKeepsOtherKeys) {
    const auto e = element("text", "{}",
                           R"({"delta":"[{\"insert\":\"a\",\"attributes\":{\"bold\":true}},{\"insert\":\"b\\n\"}]","style":{"italic":true},"color":"#112233","alignment":"right"})");
    const auto out = PictureBookEditing::setPlainText(e, "New text");
    EXPECT_EQ(out.payloadJson,
              R"({"delta":"[{\"insert\":\"New text\\n\"}]","style":{"italic":true},"color":"#112233","alignment":"right"})");
}

// The canvas always gets a colour, while the thumbnail may get none.
struct ColorCase {
    const char* text;
    std::uint32_t canvas;
    std::optional<std::uint32_t> thumbnail;
};

class ColorReading : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorReading, CanvasIsLenientRailIsStrict) {
    const auto& c = GetParam();
    EXPECT_EQ(pictureBookParseColor(c.text), c.canvas) << c.text;
    EXPECT_EQ(pictureBookThumbnailColor(std::string(c.text)), c.thumbnail) << c.text;
}

// The canvas reader ignores a "#" wherever it stands, so "A1B#2C3" still gives A1B2C3, and falls
// back to white when six hex digits do not remain. The thumbnail reader wants a leading "#" and
// exactly six digits; a trailing space is enough to fail both.
INSTANTIATE_TEST_SUITE_P(Cases, ColorReading,
                         ::testing::Values(ColorCase{"#FF0000", 0xFF0000, 0xFF0000u},
                                           ColorCase{"#a1b2c3", 0xA1B2C3, 0xA1B2C3u},
                                           ColorCase{"A1B2C3", 0xA1B2C3, std::nullopt},
                                           ColorCase{"A1B#2C3", 0xA1B2C3, std::nullopt},
                                           ColorCase{"#12", 0xFFFFFF, std::nullopt},
                                           ColorCase{"#GGGGGG", 0xFFFFFF, std::nullopt},
                                           ColorCase{"#FF0000 ", 0xFFFFFF, std::nullopt},
                                           ColorCase{"", 0xFFFFFF, std::nullopt}));

// The table can pass only text, so an absent colour needs a test of its own.
TEST(ColorReading, AbsentThumbnailColourIsNone) { EXPECT_EQ(pictureBookThumbnailColor(std::nullopt), std::nullopt); }

}  // namespace
}  // namespace tessarine_studio
