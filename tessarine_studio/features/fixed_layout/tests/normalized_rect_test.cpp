/*
 * Pins down the arithmetic of rectangles given as fractions of a page or parent, where 0 to 1
 * spans the whole side. Values come in from JSON through a reader that replaces anything but a
 * finite number by a default, then are clamped so that the rectangle has a minimum size and lies
 * inside the unit square. Further tests cover writing, conversion between parent and child spaces,
 * and equality. Crops follow the same clamping but default to the full image.
 */
#include "features/fixed_layout/normalized_rect.h"

#include "protocol/json.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;
using tessarine_client::parseJson;

// Compares with a tolerance, since results such as 0.1 + 0.5 * 0.4 need not be exact in binary.
void expectRect(const NormalizedRect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-12);
    EXPECT_NEAR(r.y, y, 1e-12);
    EXPECT_NEAR(r.width, w, 1e-12);
    EXPECT_NEAR(r.height, h, 1e-12);
}

struct ReadCase {
    const char* json;
    double x, y, width, height;
};

class RectReading : public ::testing::TestWithParam<ReadCase> {};

// Size is clamped before position, which then has to fit in what is left. In the second case
// height 2 becomes 1, so y can only be 0, and x 0.9 with width 0.5 is pulled back to 1 - 0.5 =
// 0.5. Strings, booleans, arrays and objects count as absent, even "0.4".
TEST_P(RectReading, ClampsWhatItReads) {
    const ReadCase& c = GetParam();
    expectRect(NormalizedRect::fromJson(parseJson(c.json)), c.x, c.y, c.width, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectReading,
    ::testing::Values(ReadCase{"{}", 0, 0, 0.01, 0.01},
                      ReadCase{R"({"x":0.9,"y":0.5,"width":0.5,"height":2})", 0.5, 0, 0.5, 1},
                      ReadCase{R"({"x":"0.4","y":0.2,"width":0.5,"height":0.5})", 0, 0.2, 0.5, 0.5},
                      ReadCase{R"({"x":0,"y":0,"width":-3,"height":0.5})", 0, 0, 0.01, 0.5},
                      ReadCase{R"({"x":-0.0,"y":true,"width":[1],"height":{"v":1}})", 0, 0, 0.01, 0.01},
                      ReadCase{R"({"x":12345678901234567890,"y":-2,"width":1,"height":1})", 0, 0, 1, 1},
                      ReadCase{R"({"x":1,"y":0,"width":1,"height":1,"rotationDegrees":5})", 0, 0, 1, 1},
                      ReadCase{"null", 0, 0, 0.01, 0.01}, ReadCase{"[0.5]", 0, 0, 0.01, 0.01}));

TEST(NormalizedRect, NonFiniteValuesClampToTheirDefaults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The JSON reader refuses 1e400 outright; a value built in memory can still be infinite.
    const Json far{{"x", inf}, {"y", -inf}, {"width", inf}, {"height", 0.5}};
    // An infinite width is treated as missing, so it ends at the minimum 0.01 and not at the full
    // 1.
    expectRect(NormalizedRect::fromJson(far), 0, 0, 0.01, 0.5);
    expectRect(NormalizedRect{nan, inf, inf, nan}.clamp(), 0, 0, 0.01, 0.01);
    // Finite values move to the nearest edge instead: y = 5 with height 0.3 becomes 1 - 0.3 = 0.7.
    expectRect(NormalizedRect{-5, 5, 0.2, 0.3}.clamp(), 0, 0.7, 0.2, 0.3);
}

TEST(NormalizedCrop, ReadsTheFullImageByDefaultAndClampsLikeARect) {
    const NormalizedCrop empty = NormalizedCrop::fromJson(Json::object());
    EXPECT_EQ(empty, (NormalizedCrop{0, 0, 1, 1}));
    const NormalizedCrop read = NormalizedCrop::fromJson(parseJson(R"({"x":0.9,"y":0.5,"width":0.5,"height":2})"));
    EXPECT_EQ(read, (NormalizedCrop{0.5, 0, 0.5, 1}));
    // The string "1" is not parsed; the width of 1 is the crop's default.
    EXPECT_EQ(NormalizedCrop::fromJson(parseJson(R"({"width":"1"})")), (NormalizedCrop{0, 0, 1, 1}));
}

TEST(NormalizedRect, WritesItsFourValuesInOrderAsTheyAre) {
    // Out of range on purpose: the writer does not clamp.
    EXPECT_EQ(tessarine_client::dumpJson(NormalizedRect{0.25, 1, 2, 0.5}.toJson()),
              R"({"x":0.25,"y":1.0,"width":2.0,"height":0.5})");
    EXPECT_EQ(tessarine_client::dumpJson(NormalizedCrop{}.toJson()), R"({"x":0.0,"y":0.0,"width":1.0,"height":1.0})");
    // Already in range, so the clamp on reading must return these values bit for bit; the
    // comparison is exact.
    const NormalizedRect r{0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(NormalizedRect::fromJson(r.toJson()), r);
}

TEST(NormalizedRect, MovesBetweenParentAndChildSpaces) {
    const NormalizedRect parent{0.1, 0.2, 0.4, 0.5};
    // Offsets scale by the parent's size and then shift: x = 0.1 + 0.5 * 0.4 = 0.3, y = 0.2 + 0.5
    // * 0.5 = 0.45. Sizes only scale, to 0.2 and 0.25.
    const NormalizedRect inParent = NormalizedRect{0.5, 0.5, 0.5, 0.5}.toParent(parent);
    expectRect(inParent, 0.3, 0.45, 0.2, 0.25);
    expectRect(inParent.fromParent(parent), 0.5, 0.5, 0.5, 0.5);
    // Larger than the parent: cut to the parent's size and pulled inside.
    expectRect(NormalizedRect{0, 0, 1, 1}.fromParent(parent), 0, 0, 1, 1);
    // A degenerate parent is clamped first, so nothing divides by zero.
    const NormalizedRect inTiny = NormalizedRect{0.5, 0.5, 0.2, 0.2}.fromParent(NormalizedRect{0, 0, 0, 0});
    // Clamping again must change nothing, and a NaN in any field would fail, as it never equals
    // itself.
    EXPECT_EQ(inTiny, inTiny.clamp());
}

TEST(NormalizedRect, EqualsByValueAndNeverThroughANaN) {
    EXPECT_EQ((NormalizedRect{0.1, 0.2, 0.3, 0.4}), (NormalizedRect{0.1, 0.2, 0.3, 0.4}));
    EXPECT_NE((NormalizedRect{0.1, 0.2, 0.3, 0.4}), (NormalizedRect{0.1, 0.2, 0.3, 0.5}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE((NormalizedRect{nan, 0, 1, 1}), (NormalizedRect{nan, 0, 1, 1}));
    // Keeps the two types from being compared with each other by accident, although both hold the
    // same four fields.
    static_assert(!std::equality_comparable_with<NormalizedRect, NormalizedCrop>);
}

TEST(FixedLayoutReaders, TakeOnlyFiniteNumbers) {
    using fixed_layout_readers::number;
    EXPECT_EQ(number(Json(3)), 3.0);
    // The second argument is the fallback, chosen as 7 so that it cannot be mistaken for a
    // converted "3" or for false read as 0.
    EXPECT_EQ(number(Json(2.5), 7), 2.5);
    EXPECT_EQ(number(Json("3"), 7), 7);
    EXPECT_EQ(number(Json(nullptr), 7), 7);
    EXPECT_EQ(number(Json(false), 7), 7);
    EXPECT_EQ(number(Json(std::numeric_limits<double>::infinity()), 7), 7);
    EXPECT_EQ(number(Json(std::numeric_limits<double>::quiet_NaN()), 7), 7);
}

}  // namespace
}  // namespace tessarine_studio
