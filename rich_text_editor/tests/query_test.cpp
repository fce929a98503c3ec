// Style, plain-text and search queries.
#include "delta_literals.h"
#include "document/document.h"

#include <gmock/gmock.h>

using namespace rich_text_editor;
using namespace rich_text_editor::test_support;

namespace {

// An empty style becomes JSON null, so a case that expects no style compares with the text "null"
// rather than with "{}".
std::string styleJson(const Style& s) { return dumpJson(s.toJson()); }

// The document is "ab", its newline, then an empty line that carries a heading. An empty line has
// no characters to take a style from, so the bold must come from the text above it. The line's own
// header must stay out of the result.
TEST(Queries, LineStyleOfAnEmptyLineComesFromTheLineBefore) {
    auto document = load(
        R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n"},{"insert":"\n","attributes":{"header":1}}])");
    // The cast is unchecked, so the document has to end in a line that sits directly under the
    // root. The offsets given to collectStyle on a line count from that line's start, hence 0 and
    // 0.
    const auto* empty = static_cast<const Line*>(document->root().last());
    EXPECT_EQ(styleJson(empty->collectStyle(0, 0)), R"({"bold":true})");
}

TEST(Queries, CollectStyleOfRangesAndCarets) {
    auto document = load(R"([
        {"insert":"ab","attributes":{"bold":true}},{"insert":"cd","attributes":{"bold":true,"italic":true}},{"insert":"\n"},
        {"insert":"\n"},
        {"insert":"ef","attributes":{"bold":true}},{"insert":"\n"},
        {"insert":"abc","attributes":{"link":"https://a.example"}},{"insert":"x\n"},
        {"insert":"\n","attributes":{"header":2}},
        {"insert":"li"},{"insert":"\n","attributes":{"list":"bullet","header":3}}
    ])");
    // A range yields only what all its text shares: 0+4 covers bold and bold italic, so italic
    // drops out. The empty line inside 0+9 has no text and does not clear the bold. A caret
    // (length 0) takes the character before it, except at a line start, where the first character
    // of the line decides.
    struct Case {
        int index, length;
        const char* expected;
    } cases[] = {
        {0, 4, R"({"bold":true})"},                  // bold and bold italic
        {0, 9, R"({"bold":true})"},                  // bold line, empty line, bold line
        {2, 0, R"({"bold":true})"},                  // caret after "ab"
        {3, 0, R"({"bold":true,"italic":true})"},    // caret inside "cd"
        {11, 0, R"({"link":"https://a.example"})"},  // caret inside the link
        {12, 0, R"(null)"},                          // caret right after the link
        {6, 0, R"({"bold":true})"},                  // line start: its first character
        {14, 0, R"(null)"},                          // empty heading line after plain "x"
        {5, 0, R"({"bold":true,"italic":true})"},    // empty line after bold italic text
        {15, 0, R"({"list":"bullet"})"},             // line start of a list item: no header
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "+" + std::to_string(c.length));
        EXPECT_EQ(styleJson(document->collectStyle(c.index, c.length)), c.expected);
    }
}

// The text is "ab", a list newline, then "c" and its newline. Each line's runs come first,
// followed by the style of the line itself. The list style is expected twice for the one list
// line.
TEST(Queries, CollectAllStyles) {
    auto document = load(
        R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"c\n"}])");
    std::vector<std::string> styles;
    for (const auto& s : document->collectAllStyles(0, 4)) styles.push_back(styleJson(s));
    EXPECT_THAT(styles, ::testing::ElementsAre("null", R"({"bold":true})", R"({"list":"ordered"})",
                                               R"({"list":"ordered"})", "null", "null"));
    // These offsets count from the document start, not from the range: "b" is reported at 1
    // although the range begins there.
    const auto withOffsets = document->collectAllStylesWithOffset(1, 3);
    ASSERT_EQ(withOffsets.size(), 5u);
    EXPECT_EQ(withOffsets[0].offset, 1);
    EXPECT_EQ(withOffsets[0].length, 1);
    EXPECT_EQ(withOffsets[3].offset, 3);  // "c" on the next line
    EXPECT_EQ(withOffsets[4].offset, 3);  // the next line itself
    // The line is reported whole: its length 2 covers "c" and the newline at 4, although the range
    // 1+3 stops before that newline.
    EXPECT_EQ(withOffsets[4].length, 2);
}

// The text is "ab", bold "c", newline 3, "x" 4, the image 5, italic "y" 6 and the heading's
// newline 7. The range 1+6 covers offsets 1 to 6. Plain "b" and "x" get no entry, so four values
// remain.
TEST(Queries, IndividualStylesAreRelativeToTheRange) {
    auto document = load(
        R"([{"insert":"ab"},{"insert":"c","attributes":{"bold":true}},{"insert":"\n"},{"insert":"x"},{"insert":{"image":"i"}},{"insert":"y","attributes":{"italic":true}},{"insert":"\n","attributes":{"header":1}}])");
    const auto values = document->collectAllIndividualStyleAndEmbed(1, 6);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].offset, 1);  // "c" bold
    // An entry holds either a style or an embed, so the kind is asserted before the content is
    // read.
    ASSERT_TRUE(values[0].style());
    EXPECT_EQ(values[1].offset, 4);  // the image, counted from the start of the range
    ASSERT_TRUE(values[1].embed());
    EXPECT_EQ(values[1].embed()->type(), "image");
    EXPECT_EQ(values[2].offset, 5);  // "y" italic
    // A line's own style follows the entries of its text, so offsets do not rise steadily through
    // the list. This line starts at 4 in the document, which is 3 from the range start, and the
    // range holds three of its characters: "x", the image and "y".
    EXPECT_EQ(values[3].offset, 3);  // the header line's style
    EXPECT_EQ(values[3].length, 3);
}

// An embed appears as the single character U+FFFC, which keeps positions in the text equal to
// document offsets. The text here is six long, so the length 99 asked for from index 3 is cut at
// the end, and index 5 yields the final newline.
TEST(Queries, PlainText) {
    auto document = load(R"([{"insert":"a"},{"insert":{"image":"x"}},{"insert":"\nbc\n"}])");
    EXPECT_EQ(document->toPlainText(), u"a\uFFFC\nbc\n"_qs);
    struct Case {
        int index, length;
        QString expected;
    } cases[] = {
        {0, 2, u"a\uFFFC"_qs}, {1, 3, u"\uFFFC\nb"_qs}, {2, 1, u"\n"_qs}, {3, 99, u"bc\n"_qs}, {5, 1, u"\n"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(document->getPlainText(c.index, c.length), c.expected);
    }
}

// "aaa" starts at 0, "The" at 4, "a.b" at 8, "axb" at 16 and the list item "Aaa" at 20. Matches
// may overlap, so "aa" is found at both 0 and 1. The dot is literal: "a.b" must not hit 16. A
// whole-word "aa" finds nothing, since it only occurs inside longer words.
TEST(Queries, Search) {
    auto document = load(
        R"([{"insert":"aaa\nThe a.b and axb\n"},{"insert":"Aaa"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    struct Case {
        QString text;
        bool caseSensitive, wholeWord;
        std::vector<int> expected;
    } cases[] = {
        {u"aa"_qs, true, false, {0, 1, 21}}, {u"aa"_qs, false, false, {0, 1, 20, 21}},
        {u"aa"_qs, true, true, {}},          {u"aaa"_qs, false, true, {0, 20}},
        {u"a.b"_qs, true, false, {8}},       {u"the"_qs, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(document->search(c.text, c.caseSensitive, c.wholeWord), c.expected);
    }
}

TEST(Queries, SegmentLeafNode) {
    auto document = load(R"([{"insert":"ab"},{"insert":"c","attributes":{"bold":true}},{"insert":"\nd\n"}])");
    // Offset 2 is the boundary between "ab" and the bold "c". The leaf that starts there is
    // returned, unlike a caret's style, which looks to the left.
    SegmentLeafNode at = document->querySegmentLeafNode(2);
    ASSERT_TRUE(at.line && at.leaf);
    EXPECT_TRUE(at.leaf->style().containsKey("bold"));
    // A newline belongs to its line but to no leaf, so callers must expect a line without a leaf.
    SegmentLeafNode newline = document->querySegmentLeafNode(3);
    EXPECT_TRUE(newline.line);
    EXPECT_FALSE(newline.leaf);
    // The offset one past the last character still resolves to the last line instead of to
    // nothing. That line, "d" and its newline, starts at 4, and 6 - 4 gives 2.
    ChildQuery end = document->queryChild(document->length());
    ASSERT_TRUE(end.node);
    EXPECT_EQ(end.offset, 2);
}

}  // namespace
