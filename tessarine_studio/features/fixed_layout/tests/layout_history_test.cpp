#include "features/fixed_layout/layout_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tessarine_studio {
namespace {

// A document held through a pointer, the way an editor that changes its live value in place holds
// it: the copy function must not hand out the stored object.
using Doc = std::shared_ptr<std::vector<int>>;
Doc deepCopy(const Doc& d) { return std::make_shared<std::vector<int>>(*d); }
Doc doc(std::vector<int> v) { return std::make_shared<std::vector<int>>(std::move(v)); }

TEST(LayoutHistory, StartsEmptyAndUndoOfNothingChangesNothing) {
    LayoutHistory<Doc> history(deepCopy);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.undo(doc({1})).has_value());
    EXPECT_FALSE(history.redo(doc({1})).has_value());
    EXPECT_FALSE(history.canRedo());
}

TEST(LayoutHistory, KeepsFiftyStepsAndDropsTheOldest) {
    LayoutHistory<int> history([](const int& v) { return v; });
    for (int i = 0; i <= 50; ++i) history.checkpoint(i);  // 51 checkpoints
    int current = 51;
    std::vector<int> seen;
    while (auto back = history.undo(current)) {
        seen.push_back(*back);
        current = *back;
    }
    ASSERT_EQ(seen.size(), 50u);
    EXPECT_EQ(seen.front(), 50);
    EXPECT_EQ(seen.back(), 1);  // the state of the first checkpoint is gone
    EXPECT_TRUE(history.canRedo());
    EXPECT_EQ(history.redoDepth(), 50u);
}

TEST(LayoutHistory, OnlyANewCheckpointEmptiesRedo) {
    LayoutHistory<int> history([](const int& v) { return v; });
    history.checkpoint(1);
    history.checkpoint(2);
    ASSERT_EQ(history.undo(3), 2);
    EXPECT_TRUE(history.canRedo());
    // An undo with an empty stack, after emptying it, leaves the redo stack alone.
    ASSERT_EQ(history.undo(2), 1);
    EXPECT_FALSE(history.undo(1).has_value());
    EXPECT_EQ(history.redoDepth(), 2u);
    EXPECT_EQ(history.redo(1), 2);
    EXPECT_EQ(history.redo(2), 3);
    EXPECT_FALSE(history.redo(3).has_value());
    ASSERT_EQ(history.undo(3), 2);
    history.checkpoint(2);
    EXPECT_FALSE(history.canRedo());
    history.clear();
    EXPECT_FALSE(history.canUndo());
}

TEST(LayoutHistory, SharesNoStateWithTheLiveValue) {
    LayoutHistory<Doc> history(deepCopy);
    Doc live = doc({1, 2, 3});
    history.checkpoint(live);
    live->push_back(4);  // changed in place after the checkpoint
    Doc restored = *history.undo(live);
    EXPECT_EQ(*restored, (std::vector<int>{1, 2, 3}));
    restored->push_back(99);  // changing what undo returned ...
    Doc again = *history.redo(restored);
    EXPECT_EQ(*again, (std::vector<int>{1, 2, 3, 4}));
    Doc back = *history.undo(again);
    EXPECT_EQ(*back, (std::vector<int>{1, 2, 3, 99}));  // ... reached no stored snapshot before it was stored
    again->clear();
    EXPECT_EQ(**history.redo(back), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tessarine_studio
