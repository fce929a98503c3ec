/*
 * Checks where the editor's text boundaries fall: words, blank runs, single characters, visual
 * rows and the whole document. The character, blank and document boundaries need only a text
 * value, so their tables run without a window. The word and row checks take the render editor from
 * a fixture, since rows exist only once text is laid out at some width. Offsets count UTF-16
 * units, so one character on screen may span several of them.
 */
#include "editor_fixture.h"

#include "editor/text_boundaries.h"

#include <gtest/gtest.h>

using namespace rich_text_editor;
using namespace rich_text_editor::testing;

namespace {

// The boundaries get their offset with each query, so the callers here leave the caret at 0.
TextEditingValue valueOf(const QString& text, int caret = 0) { return {text, TextSelection::collapsed(caret)}; }

}  // namespace

TEST(TextBoundaries, ExpandedAndCollapsedBoundaries) {
    // "foo" fills 0 to 3, two blanks 3 to 5, "bar" 5 to 8, one blank 8 to 9 and "baz" 9 to 12.
    EditorFixture f(R"([{"insert":"foo  bar baz\n"}])");
    const RenderEditor& editor = f.editor->upToDateRenderEditor();
    const TextEditingValue value = f.controller->plainTextEditingValue();
    auto word = std::make_shared<RichEditorWordBoundary>(editor, value);
    auto whitespace = std::make_shared<RichEditorWhitespaceBoundary>(value);
    auto expanded = std::make_shared<RichEditorExpandedTextBoundary>(whitespace, word);
    // From 3 forwards: the blanks are skipped, then the word "bar" ends at 8.
    EXPECT_EQ(expanded->getTrailingTextBoundaryAt({3}).offset, 8);
    // From 5 backwards: the unit before 5 is the blank run, skipped back to "foo" at 0.
    RichEditorCollapsedSelectionBoundary backward(expanded, false);
    EXPECT_EQ(backward.getLeadingTextBoundaryAt({5}).offset, 0);
    EXPECT_EQ(backward.getLeadingTextBoundaryAt({0}).offset, 0) << "offsets below 1 become 0";
    RichEditorCollapsedSelectionBoundary forward(expanded, true);
    // Forwards from the end of "bar", the blank at 8 is skipped and "baz" ends at 12.
    EXPECT_EQ(forward.getTrailingTextBoundaryAt({8}).offset, 12);
}

TEST(TextBoundaries, CharacterWhitespaceAndDocumentTables) {
    // The literal is split before "b" because b is a hex digit and would be read as part of the
    // \x8D escape.
    const QString emoji = QString::fromUtf8(
        "a\xF0\x9F\x91\x8D"
        "b");  // a, thumbs up (2 units), b
    // The joined family takes units 1 to 8, so "y" stands at 9 and a query at 3, well inside it,
    // must give 1 to 9.
    const QString family = QString::fromUtf8(
        "x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
        "y");
    const QString combining = QStringLiteral("ae\u0301b");
    struct Case {
        const char* name;
        QString text;
        int at;
        TextRange character;
    };
    // A query inside a character gives that character's full range; at the text's end there is
    // none, so the range is empty.
    const Case cases[] = {
        {"inside a surrogate pair", emoji, 2, {1, 3}},
        {"at a surrogate pair's start", emoji, 1, {1, 3}},
        {"a joined family is one character", family, 3, {1, 9}},
        {"a letter with its combining mark", combining, 2, {1, 3}},
        {"a plain letter", combining, 0, {0, 1}},
        {"at the text's end", combining, 4, {4, 4}},
    };
    for (const Case& c : cases) {
        RichEditorCharacterBoundary boundary(valueOf(c.text));
        EXPECT_EQ(boundary.getTextBoundaryAt({c.at}), c.character) << c.name;
    }

    struct WhitespaceCase {
        QString text;
        int at;
        int leading;
        int trailing;
    };
    // Leading is the start of the nearest non-blank unit at or before the offset, trailing is one
    // past the nearest at or after it.
    const WhitespaceCase blanks[] = {
        {QStringLiteral("ab  cd"), 3, 1, 5},          // back to "b", on past "c"
        {QStringLiteral("ab  cd"), 0, 0, 1},          // at a word's start: one past its first unit
        {QStringLiteral("   "), 2, 0, 3},             // no word: 0 and the length
        {QStringLiteral("a\u00A0\u3000b"), 2, 0, 4},  // no-break and ideographic spaces are blanks
    };
    for (const WhitespaceCase& c : blanks) {
        RichEditorWhitespaceBoundary boundary(valueOf(c.text));
        EXPECT_EQ(boundary.getLeadingTextBoundaryAt({c.at}).offset, c.leading) << c.text.toStdString();
        EXPECT_EQ(boundary.getTrailingTextBoundaryAt({c.at}).offset, c.trailing) << c.text.toStdString();
    }

    RichEditorDocumentBoundary document(valueOf(QStringLiteral("ab\ncd\n")));
    EXPECT_EQ(document.getLeadingTextBoundaryAt({3}), TextPosition{0});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(document.getTrailingTextBoundaryAt({3}), (TextPosition{6, TextAffinity::Upstream}))
        << "counts the final break";
}

TEST(TextBoundaries, VisualLinesAndDocumentEnds) {
    // One paragraph that wraps into several rows, then a short one.
    std::string words;
    // 40 words of 5 units make 200, far more than one row of a 200 pixel wide editor holds.
    for (int i = 0; i < 40; ++i) words += "word ";
    EditorFixture f(R"([{"insert":")" + words + R"(\nend\n"}])", TextSelection::collapsed(0), false, QSize(200, 400));
    const RenderEditor& editor = f.editor->upToDateRenderEditor();
    const TextSelection firstRow = editor.getLineAtOffset({2});
    EXPECT_EQ(firstRow.baseOffset, 0);
    EXPECT_GT(firstRow.extentOffset, 5);
    EXPECT_LT(firstRow.extentOffset, 150) << "the row, not the paragraph";
    const TextSelection secondRow = editor.getLineAtOffset({firstRow.extentOffset});
    // Rows abut: the offset that ends the first row starts the second, and a query there answers
    // with the second.
    EXPECT_EQ(secondRow.baseOffset, firstRow.extentOffset);

    EXPECT_EQ(editor.getTextPositionAbove({2}).offset, 0) << "up from the first row";
    const int length = f.controller->document().length();
    // The length counts the final break, so length - 1 is the last place a caret can stand, just
    // after "end".
    EXPECT_EQ(editor.getTextPositionBelow({length - 2}).offset, length - 1) << "down from the last row";
    const TextPosition below = editor.getTextPositionBelow({2});
    // The exact column depends on glyph widths, so any offset of the second row passes, its end
    // included.
    EXPECT_GE(below.offset, firstRow.extentOffset);
    EXPECT_LT(below.offset, secondRow.extentOffset + 1);
}
