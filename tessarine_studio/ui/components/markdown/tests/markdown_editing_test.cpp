/*
 * Checks the Markdown text edits as plain functions from string to string, without a widget or an
 * event loop. Most tests walk a table of cases and print the case's name on failure. Line indexes
 * and caret positions count from 0.
 */
#include "ui/components/markdown/markdown_editing.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;

// The function returns nothing but text, so a refused line shows as output equal to the input.
// That covers a plus bullet, a missing space, empty brackets and a line ending in a carriage
// return. The list has two lines, so index 2 is the first one out of range.
TEST(MarkdownEditing, ToggleChecklistLine) {
    struct Case {
        const char* name;
        QString text;
        int line;
        QString expected;
    };
    const QString list = u"- [ ] one\n- [x] two"_s;
    const std::vector<Case> cases = {
        {"untick the second", list, 1, u"- [ ] one\n- [ ] two"_s},
        {"tick the first lower case", list, 0, u"- [x] one\n- [x] two"_s},
        {"capital X unticks", u"* [X] done"_s, 0, u"* [ ] done"_s},
        {"indented item", u"text\n    - [ ] sub"_s, 1, u"text\n    - [x] sub"_s},
        {"plus bullet", u"+ [ ] no"_s, 0, u"+ [ ] no"_s},
        {"no space after the bullet", u"-[ ] no"_s, 0, u"-[ ] no"_s},
        {"empty brackets", u"- [] no"_s, 0, u"- [] no"_s},
        {"carriage return at the end", u"- [ ] no\r\nnext"_s, 0, u"- [ ] no\r\nnext"_s},
        {"not a task line", u"plain"_s, 0, u"plain"_s},
        {"index below range", list, -1, list},
        {"index past the end", list, 2, list},
    };
    for (const Case& c : cases) EXPECT_EQ(toggleChecklistLine(c.text, c.line), c.expected) << c.name;
}

TEST(MarkdownEditing, FencedTaskLinesStillCount) {
    // The renderer draws no box inside a code fence, but the line matches: the k-th drawn box
    // toggles the k-th matching line.
    const QString text = u"```\n- [ ] code\n```\n- [ ] real"_s;
    // checklistLines pays no heed to fences and gives both lines, 1 and 3; its first entry is
    // therefore the line of code, and toggling it changes the code.
    EXPECT_EQ(checklistLines(text), (QList<int>{1, 3}));
    EXPECT_EQ(toggleChecklistLine(text, checklistLines(text)[0]), u"```\n- [x] code\n```\n- [ ] real"_s);
}

TEST(MarkdownEditing, DrawnChecklistLinesSkipFencedCode) {
    struct Case {
        const char* name;
        QString text;
        QList<int> expected;
    };
    const std::vector<Case> cases = {
        {"backtick fence", u"```\n- [ ] code\n```\n- [ ] real"_s, {3}},
        {"tilde fence with a longer close", u"~~~\n- [x] a\n~~~~\n* [ ] b"_s, {3}},
        {"a shorter run does not close", u"````\n```\n- [ ] in\n````\n- [ ] out"_s, {4}},
        {"other marker does not close", u"```\n~~~\n- [ ] in"_s, {}},
        {"no fences", u"- [ ] one\ntext\n- [x] two"_s, {0, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawnChecklistLines(c.text), c.expected) << c.name;
}

// With nothing selected the caret lands between the markers: 2 + 2 = 4 inside "word", and 3 + 2 =
// 5 at the end of "abc". With a selection it lands behind the closing marker: 2 + 1 + 4 + 1 = 8.
TEST(MarkdownEditing, WrapSelection) {
    struct Case {
        const char* name;
        QString text;
        int start, end;
        QString before, after;
        MarkdownEdit expected;
    };
    const std::vector<Case> cases = {
        {"bold at a caret inside a word", u"word"_s, 2, 2, u"**"_s, u"**"_s, {u"wo****rd"_s, 4}},
        {"italic on a selected word", u"a word here"_s, 2, 6, u"_"_s, u"_"_s, {u"a _word_ here"_s, 8}},
        {"no selection inserts at the end", u"abc"_s, -1, -1, u"**"_s, u"**"_s, {u"abc****"_s, 5}},
        {"empty note", QString(), 0, 0, u"_"_s, u"_"_s, {u"__"_s, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapSelection(c.text, c.start, c.end, c.before, c.after), c.expected) << c.name;
}

// The caret keeps its place in the words by moving on by the prefix's length: 7 + 3 = 10 for the
// heading. A caret of -1 stands for the end of the text, so 3 + 2 = 5. A prefix already there is
// neither detected nor removed.
TEST(MarkdownEditing, PrefixLine) {
    struct Case {
        const char* name;
        QString text;
        int caret;
        QString prefix;
        MarkdownEdit expected;
    };
    const std::vector<Case> cases = {
        {"heading on the second line", u"one\ntwo words"_s, 7, u"## "_s, {u"one\n## two words"_s, 10}},
        {"checklist on an empty note", QString(), 0, u"- [ ] "_s, {u"- [ ] "_s, 6}},
        {"caret at the very start", u"first\nsecond"_s, 0, u"- "_s, {u"- first\nsecond"_s, 2}},
        {"twice gives it twice", u"- item"_s, 2, u"- "_s, {u"- - item"_s, 4}},
        {"no selection: the last line", u"a\nb"_s, -1, u"- "_s, {u"a\n- b"_s, 5}},
        {"caret just after a newline", u"a\nb"_s, 2, u"## "_s, {u"a\n## b"_s, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(prefixLine(c.text, c.caret, c.prefix), c.expected) << c.name;
}

}  // namespace
}  // namespace tessarine_studio
