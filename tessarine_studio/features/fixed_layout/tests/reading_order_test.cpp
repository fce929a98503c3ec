#include "features/fixed_layout/reading_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

std::vector<std::string> ids(const std::vector<ReadingOrderItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.id);
    return out;
}

using Ids = std::vector<std::string>;

struct OrderCase {
    const char* name;
    std::vector<ReadingOrderItem> items;
    Ids leftToRight;
    Ids rightToLeft;
};

class ReadingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ReadingOrder, FollowsRowsAndDirection) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(ids(sortReadingOrder(c.items, ReadingDirection::leftToRight)), c.leftToRight);
    EXPECT_EQ(ids(sortReadingOrder(c.items, ReadingDirection::rightToLeft)), c.rightToLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingOrder,
    ::testing::Values(
        OrderCase{"OneRowWithinTheTolerance", {{"a", 0.1, 0.50}, {"b", 0.6, 0.515}}, {"a", "b"}, {"b", "a"}},
        OrderCase{"RowsApartReadByTop", {{"b", 0.1, 0.13}, {"a", 0.6, 0.10}}, {"a", "b"}, {"a", "b"}},
        OrderCase{"ExactlyPointZeroTwoIsOneRow", {{"a", 0.1, 0.0}, {"b", 0.6, 0.02}}, {"a", "b"}, {"b", "a"}},
        OrderCase{"SamePlaceReadsById", {{"b", 0.3, 0.3}, {"a", 0.3, 0.3}}, {"a", "b"}, {"a", "b"}},
        OrderCase{"Grid",
                  {{"d", 0.515, 0.515}, {"c", 0.03, 0.515}, {"b", 0.515, 0.03}, {"a", 0.03, 0.03}},
                  {"a", "b", "c", "d"},
                  {"b", "a", "d", "c"}},
        OrderCase{"Empty", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadingOrder, DirectionComesFromTheStoredText) {
    EXPECT_EQ(readingDirectionFromText("rightToLeft"), ReadingDirection::rightToLeft);
    EXPECT_EQ(readingDirectionFromText("leftToRight"), ReadingDirection::leftToRight);
    EXPECT_EQ(readingDirectionFromText("RightToLeft"), ReadingDirection::leftToRight);
    EXPECT_EQ(readingDirectionFromText(""), ReadingDirection::leftToRight);
}

// Tops stepping down 0.015 each: neighbours count as one row, items two steps apart do not, so
// the rule is not transitive. The sort stays defined: a permutation in which no item reads
// before the one in front of it, and the same answer each time.
TEST(ReadingOrder, StaysDefinedWhenTheRuleIsNotTransitive) {
    for (auto direction : {ReadingDirection::leftToRight, ReadingDirection::rightToLeft}) {
        std::vector<ReadingOrderItem> items;
        for (int i = 0; i < 40; ++i)
            items.push_back({"item" + std::to_string(i), (i % 7) / 10.0, 0.015 * ((i * 13) % 40)});
        const auto sorted = sortReadingOrder(items, direction);
        ASSERT_EQ(sorted.size(), items.size());
        auto a = ids(items);
        auto b = ids(sorted);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
        for (std::size_t i = 1; i < sorted.size(); ++i)
            EXPECT_FALSE(readsBefore(sorted[i], sorted[i - 1], direction)) << i;
        EXPECT_EQ(ids(sortReadingOrder(items, direction)), ids(sorted));
    }
    // Three in a staircase, right-most highest: the pairwise rule gives a stable, stated order.
    const std::vector<ReadingOrderItem> stairs{{"low", 0.0, 0.03}, {"mid", 0.5, 0.015}, {"top", 0.9, 0.0}};
    EXPECT_EQ(ids(sortReadingOrder(stairs, ReadingDirection::leftToRight)), (Ids{"top", "low", "mid"}));
}

}  // namespace
}  // namespace tessarine_studio
