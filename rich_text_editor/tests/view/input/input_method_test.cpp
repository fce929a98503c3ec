/*
 * Sends input-method events straight to the editor and checks what reaches the document. Composing
 * text stays in the editor and shows in the caret's line, while the delta, the selection and the
 * listeners see nothing; a commit string then arrives as a single edit. Replacement ranges count
 * from the caret, and the answers to queries count from the start of the caret's line, so neither
 * uses document offsets.
 */
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QTextCharFormat>

using namespace rich_text_editor;
using namespace rich_text_editor::testing;

namespace {

// Each call sends the whole composing text, which replaces the one before: "ni" followed by "nih"
// leaves "nih", not "ninih".
void preedit(RichEditor& editor, const QString& text, int cursor) {
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    // The cursor attribute's length of 1 keeps the cursor visible; 0 would hide it.
    QList<QInputMethodEvent::Attribute> attributes{
        {QInputMethodEvent::TextFormat, 0, static_cast<int>(text.size()), underline},
        {QInputMethodEvent::Cursor, cursor, 1, QVariant()},
    };
    QInputMethodEvent event(text, attributes);
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
    QApplication::sendEvent(&editor, &event);
}

// replaceFrom is relative to the caret, so a negative value reaches back before it.
void commit(RichEditor& editor, const QString& text, int replaceFrom = 0, int replaceLength = 0) {
    QInputMethodEvent event;
    event.setCommitString(text, replaceFrom, replaceLength);
    QApplication::sendEvent(&editor, &event);
}

}  // namespace

TEST(InputMethod, PreeditLeavesTheDocumentAloneAndACommitIsOneUndoStep) {
    EditorFixture f(R"([{"insert":"ab\n"}])", TextSelection::collapsed(1));
    int changes = 0;
    // Added after the fixture has set its selection, so the count starts with the first composing
    // event.
    f.controller->addListener([&] { ++changes; });
    preedit(*f.editor, QStringLiteral("ni"), 2);
    preedit(*f.editor, QStringLiteral("nih"), 3);
    f.settle();
    EXPECT_EQ(f.delta(), deltaOf(R"([{"insert":"ab\n"}])"));
    EXPECT_EQ(f.selection(), TextSelection::collapsed(1));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(f.editor->preedit().text, QStringLiteral("nih"));
    // The composing text is laid out in the caret's line, not in the document.
    f.editor->viewport()->repaint();
    // The line starts at document offset 0, so the caret's offset 1 is also its position within
    // the line.
    EXPECT_EQ(f.editor->renderEditor().lineHolding(1)->body()->preeditPosition(), 1);

    // This event carries no composing text, so it ends the composition as well as committing.
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("你好"));
    QApplication::sendEvent(f.editor.get(), &done);
    f.settle();
    EXPECT_EQ(f.delta(), deltaOf(R"([{"insert":"a你好b\n"}])"));
    // The two committed characters take one unit each: 1 + 2 = 3.
    EXPECT_EQ(f.selection(), TextSelection::collapsed(3));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(f.editor->preedit().text.isEmpty());
    f.controller->undo();
    EXPECT_EQ(f.delta(), deltaOf(R"([{"insert":"ab\n"}])"));
    EXPECT_FALSE(f.controller->hasUndo()) << "one step";
}

TEST(InputMethod, UndoUnderAPreeditEndsTheComposition) {
    EditorFixture f(R"([{"insert":"ab\n"}])", TextSelection::collapsed(2));
    // Gives the undo something to take back; it must remove this "c" and the composing text
    // together.
    f.type(QStringLiteral("c"));
    preedit(*f.editor, QStringLiteral("ka"), 2);
    ASSERT_FALSE(f.editor->preedit().text.isEmpty());
    f.key(Qt::Key_Z, Qt::ControlModifier);
    f.settle();
    EXPECT_TRUE(f.editor->preedit().text.isEmpty());
    EXPECT_EQ(f.delta(), deltaOf(R"([{"insert":"ab\n"}])"));
}

TEST(InputMethod, ReplacementRangesAreClampedToTheText) {
    struct Case {
        const char* name;
        int caret;
        int from;
        int length;
        const char* after;
        int caretAfter;
    };
    // In "abcd" with the caret at 3, -2 starts at 1 and a length of 2 removes "bc". In the last
    // row the start is raised to 0 first and the length counted from there, so "a" goes; counting
    // from the unclamped start would remove nothing.
    const Case cases[] = {
        {"replaces the two letters before the caret", 3, -2, 2, R"([{"insert":"aXd\n"}])", 2},
        {"a range past the end stops at the final break", 2, 0, 99, R"([{"insert":"abX\n"}])", 3},
        {"a range before the start begins at 0", 1, -50, 1, R"([{"insert":"Xbcd\n"}])", 1},
    };
    for (const Case& c : cases) {
        EditorFixture f(R"([{"insert":"abcd\n"}])", TextSelection::collapsed(c.caret));
        commit(*f.editor, QStringLiteral("X"), c.from, c.length);
        f.settle();
        EXPECT_EQ(f.delta(), deltaOf(c.after)) << c.name;
        EXPECT_EQ(f.selection(), TextSelection::collapsed(c.caretAfter)) << c.name;
    }
}

TEST(InputMethod, QueriesAnswerForTheCaretsLineOnly) {
    // The second line starts at 6, so the selection 8 to 13 becomes anchor 2 and cursor 7 within
    // it, which spans "cond ".
    EditorFixture f(R"([{"insert":"first\nsecond line\nthird\n"}])", TextSelection::range(8, 13));
    EXPECT_TRUE(f.editor->inputMethodQuery(Qt::ImEnabled).toBool());
    // Masked, because other hints may be set as well.
    EXPECT_TRUE(f.editor->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhMultiLine);
    EXPECT_EQ(f.editor->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("second line"));
    EXPECT_EQ(f.editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), 7);
    EXPECT_EQ(f.editor->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 2);
    EXPECT_EQ(f.editor->inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("cond "));
    const QRect caret = f.editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(caret.height(), 0);
    EXPECT_GT(caret.top(), 0) << "below the first line";
    EXPECT_TRUE(f.editor->rect().contains(caret.center()));
    EXPECT_TRUE(f.editor->inputMethodQuery(Qt::ImFont).canConvert<QFont>());

    EditorFixture readOnly(R"([{"insert":"ab\n"}])", TextSelection::collapsed(1), true);
    EXPECT_FALSE(readOnly.editor->inputMethodQuery(Qt::ImEnabled).toBool());
    // A read-only editor must also drop a commit that is sent to it regardless.
    commit(*readOnly.editor, QStringLiteral("X"));
    EXPECT_EQ(readOnly.delta(), deltaOf(R"([{"insert":"ab\n"}])"));
}
