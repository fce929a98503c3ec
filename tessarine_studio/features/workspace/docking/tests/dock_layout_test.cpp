/*
 * Drives DockLayout through additions, moves, removals, maximising, selection and splitter sizes,
 * and checks the tree each edit leaves behind. Expected trees are written as short strings from
 * layoutShape, in which T is a group, R a row and C a column. Several tests start from the layout
 * that layoutTwoGroups builds, so a change to that helper shifts their expectations too.
 * shapeError returns an empty string for a well-formed tree and is asked after edits that collapse
 * or merge areas.
 */
#include "features/workspace/docking/dock_layout.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace {

// The arrangement as the V1 string without the weights' noise: types and ids, nested.
QString layoutShape(const DockNode* n) {
    // An empty layout has a null root and prints as "-", so a comparison against it fails with
    // readable text and not a crash.
    if (!n) return QStringLiteral("-");
    switch (n->type) {
        case DockAreaType::item:
            return n->id + (n->maximized ? QStringLiteral("!") : QString());
        case DockAreaType::group: {
            QStringList ids;
            for (auto& c : n->children) ids << layoutShape(c.get());
            return QStringLiteral("T[") + ids.join(u' ') + u']' + (n->maximized ? QStringLiteral("!") : QString());
        }
        // Rows and columns share this branch. Neither prints a "!" or its weight, so a test that
        // cares about weights must check them separately.
        default: {
            QStringList parts;
            for (auto& c : n->children) parts << layoutShape(c.get());
            return (n->type == DockAreaType::row ? QStringLiteral("R(") : QStringLiteral("C(")) + parts.join(u' ') +
                   u')';
        }
    }
}

QString layoutShape(const DockLayout& layout) { return layoutShape(layout.root()); }

// Two groups side by side: [a b] | [c].
DockLayout layoutTwoGroups() {
    // The steps pass through T[a b], R(T[a] T[b]), R(T[a] T[b c]) and R(T[a] T[c]) before b
    // rejoins a. The detour is needed because moveToEdge only moves an item already in the layout:
    // b makes the second group, c joins it, then b leaves.
    DockLayout layout;
    DockNode* a = layout.addRootItem(QStringLiteral("a"));
    layout.addOntoLone(a, QStringLiteral("b"));
    layout.addOntoLone(layout.findItem(QStringLiteral("a")), QStringLiteral("x"));  // not lone: refused
    layout.moveToEdge(QStringLiteral("b"), layout.root(), DockEdge::right);
    layout.addToGroup(DockLayout::groupOf(layout.findItem(QStringLiteral("b"))), QStringLiteral("c"));
    layout.removeItem(QStringLiteral("b"));
    layout.addToGroup(DockLayout::groupOf(layout.findItem(QStringLiteral("a"))), QStringLiteral("b"));
    return layout;
}

}  // namespace

TEST(DockLayoutTest, FirstItemIsTheRootAndASecondFormsAGroup) {
    DockLayout layout;
    DockNode* a = layout.addRootItem(QStringLiteral("a"));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("a"));
    DockNode* b = layout.addOntoLone(a, QStringLiteral("b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(layoutShape(layout), QStringLiteral("T[a b]"));
    EXPECT_EQ(DockLayout::groupOf(b), layout.root());
    // Once a sits in a group it no longer stands alone, so adding onto it is refused with a null
    // result; new items must then go through addToGroup.
    EXPECT_EQ(layout.addOntoLone(layout.findItem(QStringLiteral("a")), QStringLiteral("x")), nullptr);
}

TEST(DockLayoutTest, DropOnAnEdgeSplitsAndRemovingMendsTheShape) {
    DockLayout layout = layoutTwoGroups();
    EXPECT_EQ(layoutShape(layout), QStringLiteral("R(T[a b] T[c])"));
    ASSERT_EQ(DockLayout::shapeError(layout.root()), QString());
    // c below a's group: a column takes the group's place in the row.
    ASSERT_TRUE(layout.moveToEdge(QStringLiteral("c"), DockLayout::groupOf(layout.findItem(QStringLiteral("a"))),
                                  DockEdge::bottom));
    // The column first stands inside the row as R(C(T[a b] T[c])), because c's old group emptied
    // and vanished. A row needs two children, so the column moves up to be the root.
    EXPECT_EQ(layoutShape(layout), QStringLiteral("C(T[a b] T[c])"));  // the row of one collapsed
    // The root is a column here, so a drop on its left edge wraps it in a new row, and b leaves
    // its group to form one of its own.
    ASSERT_TRUE(layout.moveToEdge(QStringLiteral("b"), layout.root(), DockEdge::left));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("R(T[b] C(T[a] T[c]))"));
    ASSERT_EQ(DockLayout::shapeError(layout.root()), QString());
    // Removing c collapses the column; a's group joins the row directly.
    ASSERT_TRUE(layout.removeItem(QStringLiteral("c")));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("R(T[b] T[a])"));
    ASSERT_TRUE(layout.removeItem(QStringLiteral("b")));
    // A group of one item is kept as T[a] and does not turn back into a lone item, unlike a row or
    // column of one.
    EXPECT_EQ(layoutShape(layout), QStringLiteral("T[a]"));
    // A weight is a share among siblings. The root has none, so the share the group held in the
    // row must be dropped when it moves up.
    EXPECT_FALSE(layout.root()->weight);
    ASSERT_TRUE(layout.removeItem(QStringLiteral("a")));
    EXPECT_TRUE(layout.isEmpty());
    EXPECT_FALSE(layout.removeItem(QStringLiteral("a")));
}

TEST(DockLayoutTest, ARowLandingInARowGivesItsChildrenWithTheirShares) {
    // R(T[a] C(R(T[b] T[c]) T[d])): removing d leaves R(T[b] T[c]) inside the outer row.
    DockLayout layout;
    layout.addRootItem(QStringLiteral("a"));
    layout.addOntoLone(layout.root(), QStringLiteral("b"));
    layout.moveToEdge(QStringLiteral("b"), layout.root(), DockEdge::right);
    DockNode* bGroup = DockLayout::groupOf(layout.findItem(QStringLiteral("b")));
    // d joins b's group only so that it can be split off below it in the next step, which gives
    // R(T[a] C(T[b] T[d])).
    layout.addToGroup(bGroup, QStringLiteral("d"));
    layout.moveToEdge(QStringLiteral("d"), bGroup, DockEdge::bottom);
    layout.addToGroup(DockLayout::groupOf(layout.findItem(QStringLiteral("b"))), QStringLiteral("c"));
    layout.moveToEdge(QStringLiteral("c"), DockLayout::groupOf(layout.findItem(QStringLiteral("b"))), DockEdge::right);
    ASSERT_EQ(layoutShape(layout), QStringLiteral("R(T[a] C(R(T[b] T[c]) T[d]))"));
    // Two repairs follow one removal: the column is left with one child and collapses, and the
    // inner row would then sit directly in the outer row, which the shape rules forbid, so its
    // children are spliced in.
    ASSERT_TRUE(layout.removeItem(QStringLiteral("d")));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("R(T[a] T[b] T[c])"));
    double total = 0;
    // value_or(0) lets a child that lost its weight pull the total below 1, so a missing share
    // fails the check as surely as a wrong one. The tolerance allows for rounding when shares are
    // multiplied.
    for (auto& c : layout.root()->children) total += c->weight.value_or(0);
    EXPECT_NEAR(total, 1.0, 1e-9);
    EXPECT_EQ(DockLayout::shapeError(layout.root()), QString());
}

TEST(DockLayoutTest, MovesBetweenGroupsAndWithinOne) {
    DockLayout layout = layoutTwoGroups();
    DockNode* right = DockLayout::groupOf(layout.findItem(QStringLiteral("c")));
    ASSERT_TRUE(layout.moveToGroup(QStringLiteral("a"), right, 0));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("R(T[b] T[a c])"));
    EXPECT_EQ(DockLayout::groupOf(layout.findItem(QStringLiteral("a")))->selected, 0);
    right = DockLayout::groupOf(layout.findItem(QStringLiteral("c")));
    // The index counts positions after the item has been taken out: [a c] without a is [c], and
    // inserting at 1 gives [c a]. Counted before the removal, 1 would put a back in front of c.
    ASSERT_TRUE(layout.moveToGroup(QStringLiteral("a"), right, 1));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("R(T[b] T[c a])"));
    // Moving the last item of a group away removes the group and its row.
    ASSERT_TRUE(layout.moveToGroup(QStringLiteral("b"), right));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("T[c a b]"));
    // Both refusals report false: an item cannot be dropped on its own edge, and an id that is not
    // in the layout cannot be moved.
    EXPECT_FALSE(layout.moveToEdge(QStringLiteral("b"), layout.findItem(QStringLiteral("b")), DockEdge::left));
    EXPECT_FALSE(layout.moveToGroup(QStringLiteral("zz"), layout.root()));
}

TEST(DockLayoutTest, DragOntoTheRightEdgeAndBackRestoresTheGroup) {
    DockLayout layout;
    layout.addRootItem(QStringLiteral("a"));
    layout.addOntoLone(layout.root(), QStringLiteral("b"));
    layout.addToGroup(layout.root(), QStringLiteral("c"));
    ASSERT_TRUE(layout.moveToEdge(QStringLiteral("c"), layout.root(), DockEdge::right));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("R(T[a b] T[c])"));
    // The dropped item and the old root each take half. The weight is optional, so an unset one
    // would not compare equal to 0.5 either.
    EXPECT_EQ(layout.root()->children[0]->weight, 0.5);
    // c's own group empties and disappears, the row of one collapses, and the remaining group
    // becomes the root again without a weight.
    ASSERT_TRUE(layout.moveToGroup(QStringLiteral("c"), layout.root()->children[0].get()));
    EXPECT_EQ(layoutShape(layout), QStringLiteral("T[a b c]"));
    EXPECT_FALSE(layout.root()->weight);
}

TEST(DockLayoutTest, OneMaximisedAreaAtATime) {
    DockLayout layout = layoutTwoGroups();
    DockNode* left = DockLayout::groupOf(layout.findItem(QStringLiteral("a")));
    layout.setMaximized(left);
    EXPECT_EQ(layout.maximizedArea(), left);
    layout.setMaximized(layout.findItem(QStringLiteral("c")));
    EXPECT_EQ(layout.maximizedArea(), layout.findItem(QStringLiteral("c")));
    EXPECT_FALSE(left->maximized);
    // The request also clears the previous maximised item, so the result is no maximised area at
    // all and not c still maximised.
    layout.setMaximized(layout.root());  // a row cannot be maximised
    EXPECT_EQ(layout.maximizedArea(), nullptr);
    EXPECT_EQ(DockLayout::shapeError(layout.root()), QString());
}

TEST(DockLayoutTest, WeightsFromSplitterSizes) {
    DockLayout layout = layoutTwoGroups();
    // Sizes become shares of their sum: 300 / 400 is 0.75 and 100 / 400 is 0.25. Both are exact in
    // binary, so plain equality is enough.
    layout.setWeightsFromSizes(layout.root(), {300, 100});
    EXPECT_EQ(layout.root()->children[0]->weight, 0.75);
    EXPECT_EQ(layout.root()->children[1]->weight, 0.25);
    layout.setWeightsFromSizes(layout.root(), {1});  // wrong count: ignored
    EXPECT_EQ(layout.root()->children[0]->weight, 0.75);
}

TEST(DockLayoutTest, ItemsInScreenOrderAndSelectionFollowsRemoval) {
    DockLayout layout = layoutTwoGroups();
    std::vector<QString> ids;
    for (DockNode* n : layout.items()) ids.push_back(n->id);
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    DockNode* left = DockLayout::groupOf(layout.findItem(QStringLiteral("b")));
    layout.select(layout.findItem(QStringLiteral("b")));
    EXPECT_EQ(left->selected, 1);
    // The selected index was 1 and the group now holds only a, so an unchanged index would point
    // past the end. The group itself survives because a is still in it, which keeps the left
    // pointer usable.
    layout.removeItem(QStringLiteral("b"));
    EXPECT_EQ(left->selected, 0);
}
