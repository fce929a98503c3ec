// Plain-text diff and the caret shift between a meant and an applied change.
#include "delta_literals.h"
#include "common/diff.h"
#include "tree_invariants.h"

#include <gmock/gmock.h>

using namespace rich_text_editor;
using namespace rich_text_editor::test_support;

namespace {

// Drives getDiff and getPositionDelta from two tables, where each row becomes a test named after
// its first field. A row of the first table holds two texts and the caret in the newer one, and
// the range found is compared in its text form. A row of the second holds the change that was
// meant and the change that was applied, and checks how far the caret must move from the first to
// fit the second.
struct DiffCase {
    const char* name;
    const char* oldText;
    const char* newText;
    int caret;
    Diff expected;
};

// The test library finds this overload by argument type and prints the row's name in reports
// instead of its raw bytes.
void PrintTo(const DiffCase& c, std::ostream* out) { *out << c.name; }

class DiffCases : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffCases, FindTheChangedRange) {
    const DiffCase& c = GetParam();
    const Diff diff = getDiff(QString::fromUtf8(c.oldText), QString::fromUtf8(c.newText), c.caret);
    EXPECT_EQ(diff.toString(), c.expected.toString());
}

// The caret settles ties. In "aa" to "aaa" with the caret at 1, the new letter could stand at 0, 1
// or 2; it must end at the caret, so the start is 0. In the last row both texts share "one t", so
// the start is 5 and only "wo" gives way to "hree".
INSTANTIATE_TEST_SUITE_P(
    GetDiff, DiffCases,
    testing::Values(DiffCase{"OneLetterTyped", "abcdef", "abcXdef", 4, {3, {}, u"X"_qs}},
                    DiffCase{"ALetterTypedBeforeTheSameLetterIsFoundAtTheCaret", "aa", "aaa", 1, {0, {}, u"a"_qs}},
                    DiffCase{"Backspace", "abc", "ac", 1, {1, u"b"_qs, {}}},
                    DiffCase{"OneLetterReplaced", "abc", "aXc", 2, {1, u"b"_qs, u"X"_qs}},
                    DiffCase{"NoChangeStandsAtTheCaret", "abc", "abc", 2, {2, {}, {}}},
                    DiffCase{"AWordPastedOverAWord", "one two", "one three", 9, {5, u"wo"_qs, u"hree"_qs}}),
    [](const testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

TEST(GetDiff, PrintsItsTextForm) { EXPECT_EQ(Diff({3, u"a"_qs, u"bc"_qs}).toString(), u"Diff[3, \"a\", \"bc\"]"_qs); }

struct ShiftCase {
    const char* name;
    Delta user;
    Delta actual;
    int expected;
};

void PrintTo(const ShiftCase& c, std::ostream* out) { *out << c.name; }

class ShiftCases : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftCases, MoveTheCaret) {
    const ShiftCase& c = GetParam();
    EXPECT_EQ(getPositionDelta(c.user, c.actual), c.expected);
}

// Puts the whole parsed array into a single insert, as the data of one operation, whereas delta()
// turns each array entry into an operation of its own.
Delta pasted(int at, const char* content) {
    Delta user;
    user.retain(at);
    user.insertData(Json::parse(content));
    return user;
}

// The shift is where the applied change leaves the caret minus where the meant one does. For the
// video the meant change ends at 2 + 1 = 3 and the applied one at 2 + 1 + 1 + 1 = 5, which gives
// 2. An empty applied change gives 0 whatever was meant. In the pasted rows the meant insert adds
// nothing, so "ab" and "c\n" count in full as 4.
INSTANTIATE_TEST_SUITE_P(
    GetPositionDelta, ShiftCases,
    testing::Values(
        ShiftCase{"EqualChangesDoNotMoveIt", delta(R"([{"retain":2},{"insert":"x"}])"),
                  delta(R"([{"retain":2},{"insert":"x"}])"), 0},
        ShiftCase{"NoChangeDoesNotMoveIt", delta(R"([{"retain":2},{"insert":"x"}])"), Delta(), 0},
        ShiftCase{"AnEnterTurnedIntoAFormatStaysOnTheLine", delta(R"([{"retain":4},{"insert":"\n"}])"),
                  delta(R"([{"retain":4},{"retain":1,"attributes":{"list":null}}])"), -1},
        ShiftCase{
            "NewlinesAddedAroundAVideoAreStepped", delta(R"([{"retain":2},{"insert":{"video":"v"}}])"),
            delta(
                R"([{"retain":2},{"insert":"\n","attributes":{"header":1}},{"insert":{"video":"v"}},{"insert":"\n"}])"),
            2},
        ShiftCase{"KeptCharactersOfAMeantDeleteCount", delta(R"([{"retain":3},{"delete":1}])"),
                  delta(R"([{"retain":4}])"), 1},
        ShiftCase{"PastedTextCountsEveryCharacter", pasted(1, R"([{"insert":"ab"},{"insert":"c\n"}])"),
                  delta(R"([{"retain":1},{"insert":"ab","attributes":{"bold":true}},{"insert":"c\n"}])"), 4},
        ShiftCase{"PastedContentStartingWithAnEmbedCountsIt",
                  pasted(1, R"([{"insert":{"image":"p"}},{"insert":"ab"}])"),
                  delta(R"([{"retain":1},{"insert":{"image":"p"}},{"insert":"ab"}])"), 3}),
    [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

}  // namespace
