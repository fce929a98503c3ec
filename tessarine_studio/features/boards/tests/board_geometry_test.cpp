/*
 * Checks the board geometry functions against hand-worked numbers, from group frames and cycles to
 * snapping, placement and automatic arrangement. Two helpers build the elements, and a member
 * names its group by id. Some functions return their answer, while applyGroupBounds and
 * autoArrangeBoard change the vector they are given, so later checks read that same vector.
 */
#include "features/boards/board_geometry.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

CanvasElement note(const char* id, double x, double y, double w = 250, double h = 100, const char* group = nullptr) {
    return CanvasElement(QString::fromLatin1(id), ElementType::text, QPointF(x, y), QSizeF(w, h), {},
                         group ? std::optional<QString>(QString::fromLatin1(group)) : std::nullopt);
}

CanvasElement group(const char* id, const char* parent = nullptr, QPointF at = {7, 7}, QSizeF size = {123, 45}) {
    return CanvasElement(QString::fromLatin1(id), ElementType::group, at, size, {},
                         parent ? std::optional<QString>(QString::fromLatin1(parent)) : std::nullopt);
}

TEST(BoardGeometryTest, GroupBoundsCases) {
    struct Case {
        const char* name;
        std::vector<CanvasElement> elements;
        const char* groupId;
        std::optional<QRectF> frame;
    };
    // A frame adds 32 at the left, right and bottom of its members' union and 72 at the top: the
    // note at 500, 300 sized 250 by 100 gives 468, 228, 314, 204. A member 10 wide would give 74,
    // which is raised to 100 by growing to the right. The inner group's own 9000 by 9000 box adds
    // nothing; its notes count.
    const Case cases[] = {
        {"one note", {group("g"), note("n", 500, 300, 250, 100, "g")}, "g", QRectF(468, 228, 314, 204)},
        {"tiny member keeps left and top", {group("g"), note("n", 0, 0, 10, 10, "g")}, "g", QRectF(-32, -72, 100, 114)},
        {"no members", {group("g")}, "g", std::nullopt},
        {"only an empty group", {group("g"), group("inner", "g")}, "g", std::nullopt},
        {"nested members count for the outer group",
         {group("outer"), group("inner", "outer", {-5000, -5000}, {9000, 9000}), note("a", 0, 0, 100, 100, "inner"),
          note("b", 200, 0, 100, 100, "outer")},
         "outer",
         QRectF(-32, -72, 364, 204)},
        {"a loop ends",
         {group("a", "b"), group("b", "a"), note("n", 0, 0, 100, 100, "a")},
         "b",
         QRectF(-32, -72, 164, 204)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bounds = computeGroupBounds(c.elements);
        const QString id = QString::fromLatin1(c.groupId);
        if (c.frame) {
            ASSERT_TRUE(bounds.contains(id));
            EXPECT_EQ(bounds.value(id), *c.frame);
        } else {
            EXPECT_FALSE(bounds.contains(id));
        }
    }
}

TEST(BoardGeometryTest, CycleCases) {
    const std::vector<CanvasElement> els{group("outer"), group("inner", "outer"), group("deep", "inner"),
                                         group("other"), group("loopA", "loopB"), group("loopB", "loopA")};
    struct Case {
        int element, group;
        bool cycle;
    };
    // Element first, target group second. Outer into deep closes a loop through inner, and a group
    // into itself counts as one. Other into loopA is false, but the walk up from loopA comes round
    // to loopA again, so it must be able to stop.
    const Case cases[] = {{0, 2, true},  {0, 1, true},  {0, 3, false}, {0, 0, true},
                          {3, 2, false}, {2, 0, false}, {3, 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE((els[c.element].id + QStringLiteral(" into ") + els[c.group].id).toStdString());
        EXPECT_EQ(boardWouldCreateGroupCycle(els, els[c.element], els[c.group]), c.cycle);
    }
}

TEST(BoardGeometryTest, GuidesAtTheMovingEdgeWithinSix) {
    const QRectF neighbour(0, 0, 100, 50);
    // The moving left edge is exactly 6 from the neighbour's right edge at 100, and the guide sits
    // at 106, not at 100.
    const auto at6 = computeAlignmentGuides(QRectF(106, 500, 40, 40), {neighbour});
    ASSERT_EQ(at6.size(), 1u);
    EXPECT_EQ(at6[0], (AlignmentGuide{true, 106}));
    EXPECT_TRUE(computeAlignmentGuides(QRectF(106.01, 500, 40, 40), {neighbour}).empty());
    // Same box: left, centre and right on both axes.
    EXPECT_EQ(computeAlignmentGuides(neighbour, {neighbour}).size(), 6u);
}

TEST(BoardGeometryTest, SnapHalvesAwayFromZero) {
    // On a grid of 50, 125 is 2.5 steps and goes to 150; -25 is -0.5 steps and goes to -50, where
    // rounding half up would give 0.
    EXPECT_EQ(snapToBoardGrid(QPointF(74.9, 125)), QPointF(50, 150));
    EXPECT_EQ(snapToBoardGrid(QPointF(-25, 25)), QPointF(-50, 50));
}

TEST(BoardGeometryTest, PlacementStepsAsideAtMostFiftyTimes) {
    std::vector<CanvasElement> els{note("a", 0, 0, 200, 100)};
    // Each step moves 24 right and 24 down: at 96, 96 the boxes still overlap by 4, and the fifth
    // step clears the bottom edge at 100.
    EXPECT_EQ(placeNewElement(els, {0, 0}, {200, 100}), QPointF(120, 120));
    EXPECT_EQ(placeNewElement(els, {200, 0}, {200, 100}), QPointF(200, 0));  // a shared edge is no overlap
    els = {group("g", nullptr, {0, 0}, {5000, 5000})};
    EXPECT_EQ(placeNewElement(els, {0, 0}, {200, 100}), QPointF(0, 0));  // groups do not count
    els = {note("huge", 0, 0, 40000, 40000)};
    // Fifty steps of 24 end at 1200, 1200, which is returned although it still overlaps.
    EXPECT_EQ(placeNewElement(els, {0, 0}, {200, 100}), QPointF(1200, 1200));
}

TEST(BoardGeometryTest, AutoArrangeRows) {
    std::vector<CanvasElement> els;
    // x falls as the index rises, so the arranged order is the reverse of the vector order.
    // Columns end up 300 apart, the width of 250 plus 50.
    for (int i = 0; i < 5; ++i) els.push_back(note(std::to_string(i).c_str(), 1000 - i * 10, 0));
    auto three = std::vector<CanvasElement>(els.begin(), els.begin() + 3);
    autoArrangeBoard(three);
    EXPECT_EQ(three[2].position, QPointF(100, 100));
    EXPECT_EQ(three[1].position, QPointF(400, 100));
    EXPECT_EQ(three[0].position, QPointF(700, 100));
    autoArrangeBoard(els);
    EXPECT_EQ(els[0].position, QPointF(100, 250));  // fifth by x starts the second row
}

TEST(BoardGeometryTest, AutoArrangeCarriesNestedGroupsOnce) {
    std::vector<CanvasElement> els{group("outer"), group("inner", "outer"), note("a", 1000, 1000, 100, 100, "inner"),
                                   note("b", 1200, 1000, 100, 100, "outer"), note("free", 5000, 5000, 100, 100)};
    // The groups still hold the helper's default rectangle, so they are fitted to their members
    // before arranging.
    applyGroupBounds(els);
    const QPointF aToB = els[3].position - els[2].position;
    autoArrangeBoard(els);
    EXPECT_EQ(els[0].position, QPointF(100, 100));
    EXPECT_EQ(els[3].position - els[2].position, aToB);  // members keep their layout
    EXPECT_EQ(computeGroupBounds(els).value(QStringLiteral("outer")).topLeft(), QPointF(100, 100));
    // 100 plus the paddings of 32 and 72. Moving the note once for inner and again for outer would
    // miss this point.
    EXPECT_EQ(els[2].position, QPointF(132, 172));
}

}  // namespace
}  // namespace tessarine_studio
