/*
 * Checks the shadow painters by reading single pixels back from the images they return, with no
 * stored pictures to compare against. The inner-shadow tests measure alpha, since that image holds
 * nothing but the shadow, and average it along each edge to tell which side is shaded most. The
 * recessed panel is filled with its background, so its square-cornered test compares lightness
 * instead. The blur is tested by itself on a small alpha mask.
 */
#include "ui/components/shadow_painting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessarine_studio {
namespace {

int alphaAt(const QImage& image, int x, int y) { return image.pixelColor(x, y).alpha(); }

// Mean alpha of a one-pixel-deep strip along each edge, away from the corners.
struct EdgeAlpha {
    double left, right, top, bottom;
};
// Averages the middle half of each edge, so rounded or doubly shaded corners don't count. For an
// 80 by 80 image, rows 20 to 59 are read: 40 samples, the same as the divisor h / 2. Sides
// divisible by 4 keep the two exactly equal.
EdgeAlpha edges(const QImage& img) {
    const int w = img.width();
    const int h = img.height();
    EdgeAlpha e{0, 0, 0, 0};
    for (int y = h / 4; y < 3 * h / 4; ++y) {
        e.left += alphaAt(img, 0, y);
        e.right += alphaAt(img, w - 1, y);
    }
    for (int x = w / 4; x < 3 * w / 4; ++x) {
        e.top += alphaAt(img, x, 0);
        e.bottom += alphaAt(img, x, h - 1);
    }
    const double rows = h / 2.0, cols = w / 2.0;
    return {e.left / rows, e.right / rows, e.top / cols, e.bottom / cols};
}

TEST(InnerShadowPainting, TransparentColourPaintsNothing) {
    const QImage img = paintInnerShadow(QSize(40, 30), CornerRadii::all(6), QColor(0, 0, 0, 0), 4, QPointF(2, 2));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ASSERT_EQ(alphaAt(img, x, y), 0) << x << "," << y;
}

TEST(InnerShadowPainting, NoOffsetIsEvenOnAllEdgesAndFadesInwards) {
    const QImage img = paintInnerShadow(QSize(80, 80), CornerRadii{}, QColor(0, 0, 0, 200), 4, QPointF(0, 0));
    const EdgeAlpha e = edges(img);
    EXPECT_GT(e.left, 60);
    EXPECT_NEAR(e.left, e.right, 1.0);
    EXPECT_NEAR(e.left, e.top, 1.0);
    EXPECT_NEAR(e.left, e.bottom, 1.0);
    EXPECT_GT(alphaAt(img, 0, 40), alphaAt(img, 4, 40));
    EXPECT_GT(alphaAt(img, 4, 40), alphaAt(img, 10, 40));
    EXPECT_EQ(alphaAt(img, 40, 40), 0);  // the middle is untouched
}

TEST(InnerShadowPainting, OffsetMakesTheEdgeItLeavesStrongest) {
    // The shadow moves with the offset and bares the edge it moves away from: {4, 0} shifts it
    // right, so the left edge is strongest. Image y grows downwards, so {0, 4} darkens the top.
    struct Case {
        QPointF offset;
        const char* strongest;
    } cases[] = {{{4, 0}, "left"}, {{-4, 0}, "right"}, {{0, 4}, "top"}, {{0, -4}, "bottom"}};
    for (const auto& c : cases) {
        const QImage img = paintInnerShadow(QSize(60, 60), CornerRadii{}, QColor(0, 0, 0, 255), 3, c.offset);
        const EdgeAlpha e = edges(img);
        const std::pair<const char*, double> all[] = {
            {"left", e.left}, {"right", e.right}, {"top", e.top}, {"bottom", e.bottom}};
        const auto best =
            std::max_element(std::begin(all), std::end(all), [](auto& a, auto& b) { return a.second < b.second; });
        EXPECT_STREQ(best->first, c.strongest);
    }
    // max_element returns the first of equal values and "left" heads the list, so an even shadow
    // would also pass the left case above. The margin of 50 rules that out.
    const QImage left = paintInnerShadow(QSize(60, 60), CornerRadii{}, QColor(0, 0, 0, 255), 3, {4, 0});
    EXPECT_GT(edges(left).left, edges(left).right + 50);
}

TEST(InnerShadowPainting, StaysInsideRoundedCorners) {
    const QImage img =
        paintInnerShadow(QSize(50, 50), CornerRadii{12, 0, 0, 0}, QColor(0, 0, 0, 255), 2, QPointF(0, 0));
    EXPECT_EQ(alphaAt(img, 0, 0), 0);     // outside the rounded top-left corner
    EXPECT_GT(alphaAt(img, 49, 0), 100);  // the square top-right corner is shaded
}

TEST(GaussianBlur, SpreadsAnImpulseKeepingItsMass) {
    QImage mask(31, 31, QImage::Format_Alpha8);
    mask.fill(0);
    // One full pixel in the exact centre, 15 pixels from every side, leaves the blur room to
    // spread without losing mass over the border.
    mask.scanLine(15)[15] = 255;
    QImage untouched = mask;
    // A radius of 0 has to leave the mask as it was. The copy gets its own pixels once written to,
    // so mask stays a valid reference.
    gaussianBlurMask(untouched, 0);
    EXPECT_EQ(untouched, mask);

    gaussianBlurMask(mask, 2.0);
    long total = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x) total += mask.constScanLine(y)[x];
    EXPECT_NEAR(total, 255, 40);  // rounding of many small values
    EXPECT_LT(mask.constScanLine(15)[15], 255);
    // Columns 13 and 17 both lie two pixels from the centre, as do rows 13 and 17 below, so a
    // kernel shifted to one side would show here.
    EXPECT_EQ(mask.constScanLine(15)[13], mask.constScanLine(15)[17]);
    EXPECT_EQ(mask.constScanLine(13)[15], mask.constScanLine(17)[15]);
    EXPECT_GT(mask.constScanLine(15)[15], mask.constScanLine(15)[18]);
}

TEST(RecessedPanelPainting, RailShadowLiesAlongRightAndTopEdges) {
    const QColor background = QColor::fromRgba(0xFF13141F);
    const QImage img =
        paintRecessedPanel(QSize(80, 300), 0, background, QColor::fromRgba(0x77000000), 8, 2, QPointF(-6, 2));
    EXPECT_EQ(img.pixelColor(40, 150), background);  // the middle shows the plain background
    // The panel is opaque everywhere: compare darkness.
    auto lightness = [&](int x, int y) { return img.pixelColor(x, y).lightness(); };
    // The offset of (-6, 2) moves the shadow left and down, which bares the right and top edges.
    EXPECT_LT(lightness(79, 150), lightness(0, 150));  // right darker than left
    EXPECT_LT(lightness(40, 0), lightness(40, 299));   // top darker than bottom
    EXPECT_LT(lightness(79, 150), background.lightness());
    for (int y : {0, 150, 299})
        for (int x : {0, 40, 79}) EXPECT_EQ(img.pixelColor(x, y).alpha(), 255) << x << "," << y;
}

TEST(RecessedPanelPainting, RoundedPanelLeavesCornersClear) {
    const QImage img =
        paintRecessedPanel(QSize(60, 60), 14, QColor(Qt::white), QColor(0, 0, 0, 120), 3, 2, QPointF(2, 2));
    // With a radius of 14 the corner pixel lies outside the arc, so neither background nor shadow
    // may reach it.
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(img.pixelColor(30, 30), QColor(Qt::white));
}

}  // namespace
}  // namespace tessarine_studio
