// The canvas arithmetic: the widened spine, the scale, snapping to guides, the knob, nudges,
// resizing and frames that reach past their surface; and the spine count labels.

#include "features/covers/cover_canvas_geometry.h"
#include "features/covers/cover_pagination_status.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace cover_canvas;
namespace cover = tessarine_export::cover;

// The custom caliper makes spine widths easy to work out: 0.18 pt per page gives 18 pt for 100
// pages and 72 pt for 400. With the 432 by 648 pt trim used below, that is one spine under the
// widening limit and one over it.
cover::CoverComposition caliper018() {
    cover::CoverComposition c;
    c.paperPreset = cover::PrintCoverPaperPreset::custom;
    c.customCaliperPtPerPage = 0.18;
    c.bleedPt = 9;
    return c;
}

TEST(CoverCanvasGeometryTest, AThinSpineIsShownAtFifteenPercentOfTheTrim) {
    const auto real = PrintCoverGeometry::calculate(100, PrintCoverReadingDirection::leftToRight,
                                                    caliper018().wrapSettings(), 432, 648);
    // The limit is 15% of the 432 pt trim width, 64.8 pt, so the 18 pt spine grows by 46.8 pt.
    // Read left to right, the front starts at 9 + 432 + 64.8 = 505.8 and the whole wrap is 505.8 +
    // 432 + 9 = 946.8 wide. The back and its barcode lie left of the spine and must not move.
    const auto shown = visualGeometry(caliper018(), 100, PrintCoverReadingDirection::leftToRight, 432, 648);
    EXPECT_NEAR(real.spineWidthPt, 18, 1e-9);
    EXPECT_NEAR(shown.spineWidthPt, 64.8, 1e-9);
    EXPECT_NEAR(shown.spineRect.width, 64.8, 1e-9);
    EXPECT_NEAR(shown.frontRect.x, 505.8, 1e-9);
    EXPECT_NEAR(shown.totalWidthPt, 946.8, 1e-9);
    EXPECT_EQ(shown.backRect, real.backRect);
    EXPECT_EQ(shown.barcodeRect, real.barcodeRect);

    const auto rtlReal = PrintCoverGeometry::calculate(100, PrintCoverReadingDirection::rightToLeft,
                                                       caliper018().wrapSettings(), 432, 648);
    // Read right to left, the back lies beyond the spine, so the back and the barcode shift by the
    // added 46.8 pt while the front stays put.
    const auto rtl = visualGeometry(caliper018(), 100, PrintCoverReadingDirection::rightToLeft, 432, 648);
    EXPECT_NEAR(rtl.backRect.x - rtlReal.backRect.x, 46.8, 1e-9);
    EXPECT_NEAR(rtl.barcodeRect.x - rtlReal.barcodeRect.x, 46.8, 1e-9);
    EXPECT_EQ(rtl.frontRect, rtlReal.frontRect);

    // A spine already wide enough is shown as it is.
    const auto thick = visualGeometry(caliper018(), 400, PrintCoverReadingDirection::leftToRight, 432, 648);
    EXPECT_NEAR(thick.spineWidthPt, 72, 1e-9);
}

TEST(CoverCanvasGeometryTest, TheScaleNeverFallsBelowAHundredth) {
    const auto g = visualGeometry(caliper018(), 100, PrintCoverReadingDirection::leftToRight, 432, 648);
    // 2 / 946.8 is about 0.002, so the floor of 0.01 applies. In the next check the width fits
    // exactly and the height has room to spare, so the tighter ratio, 1, wins.
    EXPECT_DOUBLE_EQ(scaleFor(QSizeF(2, 2), g), 0.01);
    EXPECT_NEAR(scaleFor(QSizeF(946.8, 2000), g), 1.0, 1e-12);
}

// The frame's centre is at 0.41 + 0.1 = 0.51, which is 4.32 pt from the centre line; snapping
// moves the origin to 0.4. Vertically the bottom edge is already at 0.3 + 0.2 = 0.5, so y keeps
// its value.
TEST(CoverCanvasGeometryTest, ADragSnapsToTheNearestGuideUnlessAltIsHeld) {
    const cover::PrintCoverRect surface{0, 0, 432, 648};
    cover::CoverElement e;
    e.x = 0.41;
    e.y = 0.3;
    e.width = 0.2;
    e.height = 0.2;
    EXPECT_NEAR(dragged(e, 0, 0, surface, 18, 1, false).x, 0.4, 1e-12);  // centre on the centre line
    EXPECT_NEAR(dragged(e, 0, 0, surface, 18, 1, true).x, 0.41, 1e-12);
    EXPECT_NEAR(dragged(e, 0, 0, surface, 18, 1, false).y, 0.3, 1e-12);
    // Leading edge as far from the first guide as the centre from the second: the first wins.
    EXPECT_DOUBLE_EQ(snapOrigin({0.125, 0.625}, 0.25, 0.5, 0.2), 0.125);
    // With the guides swapped, 0.625 is tried first. The leading edge is 0.375 away, beyond the
    // 0.2 tolerance, but the centre at 0.5 is 0.125 away, which gives the origin 0.625 - 0.25 =
    // 0.375. The equally near 0.125 guide comes second and does not replace it. These fractions
    // are exact in binary, so the ties are real ones.
    EXPECT_DOUBLE_EQ(snapOrigin({0.625, 0.125}, 0.25, 0.5, 0.2), 0.375);
}

TEST(CoverCanvasGeometryTest, TheKnobTurnsAndSnapsToQuarters) {
    struct Case {
        double dx, dy;
        bool alt;
        double expected;
    };
    // The cases fit one degree per unit, with rightward and upward movement adding. Two degrees
    // off a quarter turn snaps (88 becomes 90, and 358 becomes 0 rather than 360), while four or
    // five degrees off does not. Alt keeps the 2.
    for (const Case& c : {Case{2, 0, false, 0}, Case{4, 0, false, 4}, Case{-5, 0, false, 355}, Case{2, 0, true, 2},
                          Case{0, -88, false, 90}, Case{-2, 0, false, 0}})
        EXPECT_DOUBLE_EQ(knobAngle(0, c.dx, c.dy, c.alt), c.expected) << c.dx << "," << c.dy;
}

TEST(CoverCanvasGeometryTest, NudgesMoveByPointsOfTheShownSurface) {
    cover::CoverElement e;
    e.x = 0.1;
    e.width = 0.2;
    // The large step is 10 pt and the small one 1 pt, turned into a fraction of the surface as
    // shown. On the widened 64.8 pt spine 10 pt is about 0.154 of the width, against 0.023 on the
    // front.
    EXPECT_NEAR(nudged(e, 1, 0, true, {0, 0, 432, 648}).x, 0.1 + 10.0 / 432, 1e-12);
    EXPECT_NEAR(nudged(e, 1, 0, true, {0, 0, 64.8, 648}).x, 0.1 + 10.0 / 64.8, 1e-12);
    EXPECT_NEAR(nudged(e, -1, 0, false, {0, 0, 432, 648}).x, 0.1 - 1.0 / 432, 1e-12);
}

// A frame 1.5 surfaces wide has no origin that keeps it inside, since 1 - 1.5 is negative. Drags
// and nudges along such an axis leave the position alone instead of forcing it to an edge.
TEST(CoverCanvasGeometryTest, FramesPastTheirSurfaceKeepTheirPlace) {
    cover::CoverElement wide;
    wide.x = 0.2;
    wide.width = 1.5;
    wide.y = 0.1;
    wide.height = 1.2;
    const cover::PrintCoverRect surface{0, 0, 432, 648};
    EXPECT_DOUBLE_EQ(dragged(wide, 40, 0, surface, 18, 1, false).x, 0.2);
    EXPECT_DOUBLE_EQ(nudged(wide, 0, 1, false, surface).y, 0.1);
}

TEST(CoverCanvasGeometryTest, TheWestHandlePastTheEastEdgeLeavesTheMinimumWidth) {
    cover::CoverElement e;
    e.x = 0.2;
    e.width = 0.3;
    e.y = 0.1;
    e.height = 0.2;
    // Only the west edge is pulled, 1000 pt to the right on a 432 pt surface. The east edge stays
    // at 0.2 + 0.3 = 0.5 and the width stops at 0.02, so x ends at 0.48.
    const auto out = resized(e, -1, 0, 1000, 0, {0, 0, 432, 648}, 1);
    EXPECT_NEAR(out.width, 0.02, 1e-12);
    EXPECT_NEAR(out.x + out.width, 0.5, 1e-12);
    EXPECT_EQ(out.height, 0.2);
}

TEST(CoverPaginationStatusTest, LabelsSayWhereTheCountCameFrom) {
    using K = CoverPaginationStatusKind;
    struct Case {
        std::optional<CoverPaginationStatus> status;
        std::optional<QString> label;
    };
    // The automatic count is shown for a manual one even when both are equal, and left out only
    // when it is not known. A mismatch reads the same as a manual count, so the label alone does
    // not tell the two apart.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {CoverPaginationStatus{K::calculating, 0, std::nullopt}, QStringLiteral("Calculating interior pages…")},
        {CoverPaginationStatus{K::cached, 176, std::nullopt}, QStringLiteral("176 pages · cached")},
        {CoverPaginationStatus{K::automatic, 176, std::nullopt}, QStringLiteral("176 pages · automatic")},
        {CoverPaginationStatus{K::manual, 176, 176}, QStringLiteral("176 pages · manual (automatic: 176)")},
        {CoverPaginationStatus{K::manual, 176, std::nullopt}, QStringLiteral("176 pages · manual")},
        {CoverPaginationStatus{K::mismatch, 180, 176}, QStringLiteral("180 pages · manual (automatic: 176)")},
    };
    for (const auto& c : cases) EXPECT_EQ(paginationLabel(c.status), c.label);
}

}  // namespace
}  // namespace tessarine_studio
