/*
 * Checks the panels that ComicPanelTemplates builds, first as a table of templates and reading
 * directions, then over the whole list of templates. The table run pins the top left corner of
 * each panel in reading order, so a mirrored order fails as surely as a shifted frame. The later
 * tests look at the bare frames, which take no direction, and at the ids, which have to differ
 * between calls.
 */
#include "features/comics/comic_panel_templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessarine_studio {
namespace {

using Corners = std::vector<std::pair<double, double>>;

// Keeps the order of the panels and drops their sizes, so a comparison of two results fails on a
// wrong position and also on right positions in the wrong order.
Corners corners(const std::vector<ComicPanelData>& panels) {
    Corners out;
    for (const auto& p : panels) out.emplace_back(p.frame.x, p.frame.y);
    return out;
}

struct TemplateCase {
    const char* name;
    ComicPanelTemplate which;
    ReadingDirection direction;
    Corners expected;
};

class PanelTemplates : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(PanelTemplates, ReadInTheBooksDirection) {
    const TemplateCase& c = GetParam();
    const auto panels = ComicPanelTemplates::create(c.which, c.direction);
    // The pairs compare their doubles exactly, with no tolerance. A literal such as 0.353
    // therefore has to be the very value the template gives, not a near one like 0.3533.
    EXPECT_EQ(corners(panels), c.expected);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        EXPECT_EQ(panels[i].sortOrder, static_cast<std::int64_t>(i));
        EXPECT_EQ(panels[i].readingOrder, static_cast<std::int64_t>(i));
        EXPECT_EQ(panels[i].style, ComicPanelStyle{});
        EXPECT_TRUE(panels[i].elements.empty());
        EXPECT_EQ(panels[i].rotationDegrees, 0);
    }
}

constexpr auto L = ReadingDirection::leftToRight;
constexpr auto R = ReadingDirection::rightToLeft;

// The last argument turns a case's name into the end of its test name. googletest accepts letters,
// digits and underscores there and refuses duplicates, so new cases need plain, distinct names.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelTemplates,
    ::testing::Values(
        TemplateCase{"FourGridRightToLeft", ComicPanelTemplate::fourGrid, R,
                     {{0.515, 0.03}, {0.03, 0.03}, {0.515, 0.515}, {0.03, 0.515}}},
        TemplateCase{"FourGridLeftToRight", ComicPanelTemplate::fourGrid, L,
                     {{0.03, 0.03}, {0.515, 0.03}, {0.03, 0.515}, {0.515, 0.515}}},
        TemplateCase{"VerticalThirdsLeftToRight", ComicPanelTemplate::verticalThirds, L,
                     {{0.03, 0.03}, {0.353, 0.03}, {0.677, 0.03}}},
        TemplateCase{"VerticalThirdsRightToLeft", ComicPanelTemplate::verticalThirds, R,
                     {{0.677, 0.03}, {0.353, 0.03}, {0.03, 0.03}}},
        TemplateCase{"Single", ComicPanelTemplate::single, R, {{0.03, 0.03}}},
        TemplateCase{"HorizontalThirdsTopDown", ComicPanelTemplate::horizontalThirds, R,
                     {{0.03, 0.03}, {0.03, 0.353}, {0.03, 0.677}}},
        TemplateCase{"SplashInsetsRightToLeft", ComicPanelTemplate::splashInsets, R,
                     {{0.03, 0.03}, {0.08, 0.08}, {0.56, 0.67}}},
        TemplateCase{"SixGridRightToLeft", ComicPanelTemplate::sixGrid, R,
                     {{0.515, 0.03}, {0.03, 0.03}, {0.515, 0.353}, {0.03, 0.353}, {0.515, 0.677}, {0.03, 0.677}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelTemplates, EveryGridAddsUpToThePage) {
    for (ComicPanelTemplate which : ComicPanelTemplates::all()) {
        for (const NormalizedRect& f : ComicPanelTemplates::frames(which)) {
            // A frame equal to its own clamped copy already lies in the range that clamp() keeps,
            // so clamping a template's frame later moves nothing.
            EXPECT_EQ(f, f.clamp()) << ComicPanelTemplates::name(which);
            // Inside the page's 0.03 margin.
            EXPECT_GE(f.x, 0.03 - 1e-12);
            EXPECT_GE(f.y, 0.03 - 1e-12);
            EXPECT_LE(f.x + f.width, 0.97 + 1e-12);
            EXPECT_LE(f.y + f.height, 0.97 + 1e-12);
        }
    }
    // The rightmost and lowest panels of the grids end 0.03 from the edge.
    const auto six = ComicPanelTemplates::frames(ComicPanelTemplate::sixGrid);
    // The last frame without a direction is the right one of the bottom row, so both of its far
    // edges can be checked at once.
    EXPECT_NEAR(six.back().x + six.back().width, 0.97, 1e-12);
    EXPECT_NEAR(six.back().y + six.back().height, 0.97, 1e-12);
    EXPECT_EQ(ComicPanelTemplates::all().size(), 8u);
    EXPECT_EQ(ComicPanelTemplates::name(ComicPanelTemplate::horizontalHalves), "horizontalHalves");
}

TEST(PanelTemplates, EachCallMakesNewIds) {
    std::set<std::string> seen;
    for (int call = 0; call < 2; ++call)
        for (const auto& p : ComicPanelTemplates::create(ComicPanelTemplate::sixGrid, L)) {
            EXPECT_EQ(p.id.size(), 36u);
            seen.insert(p.id);
        }
    // Two calls of six panels give 12 ids. A repeated id would fall together with its twin in the
    // set and leave fewer.
    EXPECT_EQ(seen.size(), 12u);
}

}  // namespace
}  // namespace tessarine_studio
