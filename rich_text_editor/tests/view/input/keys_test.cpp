/*
 * Drives the editor with simulated keys and checks the document and selection they leave. Most
 * behaviours are rows of one table, each with a starting document, a script of keys and the
 * expected end, run in an editor of its own. The tests after it cover what a row can't express:
 * state carried from one key to the next, moves between rows, scrolling, how often lines are laid
 * out, the host's key hook, focus leaving the editor and the shortcut table itself. Offsets count
 * UTF-16 units, and the final line break is counted in a document's length though no caret goes
 * past it.
 */
#include "editor_fixture.h"

#include "editor/keyboard_shortcuts.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>
#include <vector>

using namespace rich_text_editor;
using namespace rich_text_editor::testing;
using tessarine_testing::waitUntil;

namespace {

constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
// Joining two flags gives a flag set, the type the key pairs hold; the single flags above convert
// to it.
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

using Script = std::function<void(EditorFixture&)>;

// The script runs after this function has returned, so it holds its own copy of the presses.
// Nothing is drained between them: a later key meets the editor as the earlier one left it, with
// any relayout still queued.
Script keys(std::vector<std::pair<int, Qt::KeyboardModifiers>> presses) {
    return [presses](EditorFixture& f) {
        for (const auto& [key, mods] : presses) f.key(key, mods);
    };
}

// Keeps the pointer, not a copy of the text, so pass a string literal or something else that
// outlives the script.
Script typing(const char* text) {
    return [text](EditorFixture& f) { f.type(QString::fromUtf8(text)); };
}

// Runs a, then b, in the same editor without settling in between, as in typing "c" and then
// pressing undo.
Script then(Script a, Script b) {
    return [a, b](EditorFixture& f) {
        a(f);
        b(f);
    };
}

// One row of the table. The two documents are delta JSON, and a row that should change nothing
// gives the same text for both.
struct Case {
    const char* name;
    std::string before;
    TextSelection selection;
    Script script;
    std::string after;
    // Moves to a line's or the document's end expect an upstream caret, so those rows spell out
    // the affinity instead of using collapsed.
    TextSelection expected;
};

// Line formats such as lists sit on the line break, not on the text. "one" fills 0 to 3 and the
// bullet's break is at 3.
const std::string kBullet = R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}}])";
// "foo" fills 0 to 3, "bar" 4 to 7 and "baz" 8 to 11, with the final break at 11; the word and
// line rows count on these offsets.
const std::string kWords = R"([{"insert":"foo bar baz\n"}])";

}  // namespace

// A behaviour that one script and one end state can describe belongs here as a row. Only the end
// is compared, so a row with several keys says nothing direct about the steps between; where a
// step matters, as in turning a word extension back at its base, a shorter row ends there.
TEST(EditorKeys, ScriptedCases) {
    // Ctrl+Right stops at word ends and Ctrl+Left at word starts: from 0 in kWords the moves go to
    // 3, 7 and back to 4. With Shift the base stays put, so from 4 the extent goes to 7, back to 4
    // and only then to 0. An emoji takes two units: in "a", emoji, "b", Backspace at 3 removes 1
    // to 3, and a selection from 0 to 2, which ends between its halves, is widened to 3 before it
    // is deleted.
    const std::vector<Case> cases = {
        {"typing", R"([{"insert":"ab\n"}])", TextSelection::collapsed(1), typing("xy"), R"([{"insert":"axyb\n"}])",
         TextSelection::collapsed(3)},
        {"typing replaces the selection", R"([{"insert":"abcd\n"}])", TextSelection::range(1, 3), typing("Z"),
         R"([{"insert":"aZd\n"}])", TextSelection::collapsed(2)},
        {"Enter in a list continues it", kBullet, TextSelection::collapsed(3), keys({{Qt::Key_Return, {}}}),
         R"([{"insert":"one"},{"insert":"\n\n","attributes":{"list":"bullet"}}])", TextSelection::collapsed(4)},
        {"Backspace keeps the deleted bold and drops the italic before it",
         R"([{"insert":"a","attributes":{"italic":true}},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}])",
         TextSelection::collapsed(2), then(keys({{Qt::Key_Backspace, {}}}), typing("c")),
         R"([{"insert":"a","attributes":{"italic":true}},{"insert":"c","attributes":{"bold":true}},{"insert":"\n"}])",
         TextSelection::collapsed(2)},
        {"Backspace at 0 on an empty bullet line makes it a paragraph",
         R"([{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"x\n"}])", TextSelection::collapsed(0),
         keys({{Qt::Key_Backspace, {}}}), R"([{"insert":"\nx\n"}])", TextSelection::collapsed(0)},
        {"Backspace at 0 of a text line changes nothing", R"([{"insert":"ab\n"}])", TextSelection::collapsed(0),
         keys({{Qt::Key_Backspace, {}}}), R"([{"insert":"ab\n"}])", TextSelection::collapsed(0)},
        {"Backspace deletes a whole emoji", "[{\"insert\":\"a\\ud83d\\udc4db\\n\"}]", TextSelection::collapsed(3),
         keys({{Qt::Key_Backspace, {}}}), R"([{"insert":"ab\n"}])", TextSelection::collapsed(1)},
        {"Delete deletes a whole emoji", "[{\"insert\":\"a\\ud83d\\udc4db\\n\"}]", TextSelection::collapsed(1),
         keys({{Qt::Key_Delete, {}}}), R"([{"insert":"ab\n"}])", TextSelection::collapsed(1)},
        {"Backspace deletes a letter with its combining mark", "[{\"insert\":\"ae\\u0301b\\n\"}]",
         TextSelection::collapsed(3), keys({{Qt::Key_Backspace, {}}}), R"([{"insert":"ab\n"}])",
         TextSelection::collapsed(1)},
        {"a selection ending inside an emoji deletes all of it", "[{\"insert\":\"a\\ud83d\\udc4db\\n\"}]",
         TextSelection::range(0, 2), keys({{Qt::Key_Backspace, {}}}), R"([{"insert":"b\n"}])",
         TextSelection::collapsed(0)},
        {"Ctrl+Backspace deletes the word before", kWords, TextSelection::collapsed(7),
         keys({{Qt::Key_Backspace, Ctrl}}), R"([{"insert":"foo  baz\n"}])", TextSelection::collapsed(4)},
        {"word moves", kWords, TextSelection::collapsed(0),
         keys({{Qt::Key_Right, Ctrl}, {Qt::Key_Right, Ctrl}, {Qt::Key_Left, Ctrl}}), kWords,
         TextSelection::collapsed(4)},
        {"a character move collapses a selection at its end", kWords, TextSelection::range(2, 5),
         keys({{Qt::Key_Right, {}}}), kWords, TextSelection::collapsed(5)},
        {"a character move back collapses it at its start", kWords, TextSelection::range(5, 2),
         keys({{Qt::Key_Left, {}}}), kWords, TextSelection::collapsed(2)},
        {"Shift+arrows extend by characters", kWords, TextSelection::collapsed(1),
         keys({{Qt::Key_Right, Shift}, {Qt::Key_Right, Shift}}), kWords, TextSelection::range(1, 3)},
        {"word extension stops at its base when it turns back", kWords, TextSelection::collapsed(4),
         keys({{Qt::Key_Right, CtrlShift}, {Qt::Key_Left, CtrlShift}}), kWords, TextSelection::collapsed(4)},
        {"word extension goes on past the base afterwards", kWords, TextSelection::collapsed(4),
         keys({{Qt::Key_Right, CtrlShift}, {Qt::Key_Left, CtrlShift}, {Qt::Key_Left, CtrlShift}}), kWords,
         TextSelection::range(4, 0)},
        {"End and Home", kWords, TextSelection::collapsed(5), keys({{Qt::Key_End, {}}}), kWords,
         TextSelection{11, 11, TextAffinity::Upstream}},
        {"Home", kWords, TextSelection::collapsed(5), keys({{Qt::Key_Home, {}}}), kWords, TextSelection::collapsed(0)},
        {"a line extension collapses at its base when it turns back", kWords, TextSelection::collapsed(4),
         keys({{Qt::Key_End, Shift}, {Qt::Key_Home, Shift}}), kWords, TextSelection::collapsed(4)},
        {"document moves", R"([{"insert":"ab\ncd\n"}])", TextSelection::collapsed(1), keys({{Qt::Key_End, Ctrl}}),
         R"([{"insert":"ab\ncd\n"}])", TextSelection{5, 5, TextAffinity::Upstream}},
        {"document start", R"([{"insert":"ab\ncd\n"}])", TextSelection::collapsed(4), keys({{Qt::Key_Home, Ctrl}}),
         R"([{"insert":"ab\ncd\n"}])", TextSelection::collapsed(0)},
        {"select all and Backspace leave the final line break", R"([{"insert":"ab\ncd\n"}])",
         TextSelection::collapsed(1), keys({{Qt::Key_A, Ctrl}, {Qt::Key_Backspace, {}}}), R"([{"insert":"\n"}])",
         TextSelection::collapsed(0)},
        {"undo and redo", R"([{"insert":"ab\n"}])", TextSelection::collapsed(2),
         then(typing("c"), keys({{Qt::Key_Z, Ctrl}, {Qt::Key_Y, Ctrl}})), R"([{"insert":"abc\n"}])",
         TextSelection::collapsed(3)},
        {"undo", R"([{"insert":"ab\n"}])", TextSelection::collapsed(2), then(typing("c"), keys({{Qt::Key_Z, Ctrl}})),
         R"([{"insert":"ab\n"}])", TextSelection::collapsed(2)},
        // Tab and Space.
        {"Tab inside a list item's text types a tab", kBullet, TextSelection::collapsed(2), keys({{Qt::Key_Tab, {}}}),
         R"([{"insert":"on\te"},{"insert":"\n","attributes":{"list":"bullet"}}])", TextSelection::collapsed(3)},
        {"Tab at a list item's start indents it", kBullet, TextSelection::collapsed(0), keys({{Qt::Key_Tab, {}}}),
         R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet","indent":1}}])",
         TextSelection::collapsed(0)},
        {"Shift+Tab at its start outdents it",
         R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet","indent":1}}])", TextSelection::collapsed(0),
         keys({{Qt::Key_Backtab, Shift}}), kBullet, TextSelection::collapsed(0)},
        {"Tab in an empty list item indents it", R"([{"insert":"\n","attributes":{"list":"bullet"}}])",
         TextSelection::collapsed(0), keys({{Qt::Key_Tab, {}}}),
         R"([{"insert":"\n","attributes":{"list":"bullet","indent":1}}])", TextSelection::collapsed(0)},
        {"Tab in a code block types a tab", R"([{"insert":"ab"},{"insert":"\n","attributes":{"code-block":true}}])",
         TextSelection::collapsed(0), keys({{Qt::Key_Tab, {}}}),
         R"([{"insert":"\tab"},{"insert":"\n","attributes":{"code-block":true}}])", TextSelection::collapsed(1)},
        {"Tab in a paragraph types a tab", R"([{"insert":"ab\n"}])", TextSelection::collapsed(1),
         keys({{Qt::Key_Tab, {}}}), R"([{"insert":"a\tb\n"}])", TextSelection::collapsed(2)},
        {"Tab over a selection outside lists changes nothing", R"([{"insert":"ab\n"}])", TextSelection::range(0, 2),
         keys({{Qt::Key_Tab, {}}}), R"([{"insert":"ab\n"}])", TextSelection::range(0, 2)},
        {"Space in a list is typed", kBullet, TextSelection::collapsed(3), keys({{Qt::Key_Space, {}}}),
         R"([{"insert":"one "},{"insert":"\n","attributes":{"list":"bullet"}}])", TextSelection::collapsed(4)},
        // The shortcut table.
        {"Ctrl+B", kWords, TextSelection::range(0, 3), keys({{Qt::Key_B, Ctrl}}),
         R"([{"insert":"foo","attributes":{"bold":true}},{"insert":" bar baz\n"}])", TextSelection::range(0, 3)},
        {"Ctrl+B twice", kWords, TextSelection::range(0, 3), keys({{Qt::Key_B, Ctrl}, {Qt::Key_B, Ctrl}}), kWords,
         TextSelection::range(0, 3)},
        {"Ctrl+U", kWords, TextSelection::range(0, 3), keys({{Qt::Key_U, Ctrl}}),
         R"([{"insert":"foo","attributes":{"underline":true}},{"insert":" bar baz\n"}])", TextSelection::range(0, 3)},
        {"Ctrl+I", kWords, TextSelection::range(0, 3), keys({{Qt::Key_I, Ctrl}}),
         R"([{"insert":"foo","attributes":{"italic":true}},{"insert":" bar baz\n"}])", TextSelection::range(0, 3)},
        {"Ctrl+Shift+S", kWords, TextSelection::range(0, 3), keys({{Qt::Key_S, CtrlShift}}),
         R"([{"insert":"foo","attributes":{"strike":true}},{"insert":" bar baz\n"}])", TextSelection::range(0, 3)},
        {"Ctrl+`", kWords, TextSelection::range(0, 3), keys({{Qt::Key_QuoteLeft, Ctrl}}),
         R"([{"insert":"foo","attributes":{"code":true}},{"insert":" bar baz\n"}])", TextSelection::range(0, 3)},
        {"Ctrl+Shift+~", kWords, TextSelection::collapsed(1), keys({{Qt::Key_AsciiTilde, CtrlShift}}),
         R"([{"insert":"foo bar baz"},{"insert":"\n","attributes":{"code-block":true}}])", TextSelection::collapsed(1)},
        {"Ctrl+Shift+B", kWords, TextSelection::collapsed(1), keys({{Qt::Key_B, CtrlShift}}),
         R"([{"insert":"foo bar baz"},{"insert":"\n","attributes":{"blockquote":true}}])", TextSelection::collapsed(1)},
        {"Ctrl+Shift+L", kWords, TextSelection::collapsed(1), keys({{Qt::Key_L, CtrlShift}}),
         R"([{"insert":"foo bar baz"},{"insert":"\n","attributes":{"list":"bullet"}}])", TextSelection::collapsed(1)},
        {"Ctrl+Shift+L on a bullet list removes it", kBullet, TextSelection::collapsed(1),
         keys({{Qt::Key_L, CtrlShift}}), R"([{"insert":"one\n"}])", TextSelection::collapsed(1)},
        {"Ctrl+Shift+L on a numbered list makes bullets",
         R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}}])", TextSelection::collapsed(1),
         keys({{Qt::Key_L, CtrlShift}}), kBullet, TextSelection::collapsed(1)},
        {"Ctrl+Shift+O", kBullet, TextSelection::collapsed(1), keys({{Qt::Key_O, CtrlShift}}),
         R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}}])", TextSelection::collapsed(1)},
        {"Ctrl+Shift+C on a bullet", kBullet, TextSelection::collapsed(1), keys({{Qt::Key_C, CtrlShift}}),
         R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"unchecked"}}])", TextSelection::collapsed(1)},
        {"Ctrl+Shift+C on a checked item", R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"checked"}}])",
         TextSelection::collapsed(1), keys({{Qt::Key_C, CtrlShift}}), R"([{"insert":"one\n"}])",
         TextSelection::collapsed(1)},
        {"Ctrl+M and Ctrl+Shift+M", kWords, TextSelection::collapsed(1),
         keys({{Qt::Key_M, Ctrl}, {Qt::Key_M, Ctrl}, {Qt::Key_M, CtrlShift}}),
         R"([{"insert":"foo bar baz"},{"insert":"\n","attributes":{"indent":1}}])", TextSelection::collapsed(1)},
        {"Ctrl+1 sets a header", kWords, TextSelection::collapsed(1), keys({{Qt::Key_1, Ctrl}}),
         R"([{"insert":"foo bar baz"},{"insert":"\n","attributes":{"header":1}}])", TextSelection::collapsed(1)},
        {"Ctrl+1 twice clears it", kWords, TextSelection::collapsed(1), keys({{Qt::Key_1, Ctrl}, {Qt::Key_1, Ctrl}}),
         kWords, TextSelection::collapsed(1)},
        {"Ctrl+3 then Ctrl+6", kWords, TextSelection::collapsed(1), keys({{Qt::Key_3, Ctrl}, {Qt::Key_6, Ctrl}}),
         R"([{"insert":"foo bar baz"},{"insert":"\n","attributes":{"header":6}}])", TextSelection::collapsed(1)},
        {"Ctrl+0 clears any header", R"([{"insert":"ab"},{"insert":"\n","attributes":{"header":4}}])",
         TextSelection::collapsed(1), keys({{Qt::Key_0, Ctrl}}), R"([{"insert":"ab\n"}])", TextSelection::collapsed(1)},
        {"Ctrl+G does nothing", kWords, TextSelection::collapsed(1), keys({{Qt::Key_G, Ctrl}}), kWords,
         TextSelection::collapsed(1)},
        // Arrows move the way they point: in right-to-left text the next character is to the left.
        {"Left in Arabic text moves on", R"([{"insert":"سلام\n"}])", TextSelection::collapsed(1),
         keys({{Qt::Key_Left, {}}}), R"([{"insert":"سلام\n"}])", TextSelection::collapsed(2)},
        {"Right in Arabic text moves back", R"([{"insert":"سلام\n"}])", TextSelection::collapsed(2),
         keys({{Qt::Key_Right, {}}}), R"([{"insert":"سلام\n"}])", TextSelection::collapsed(1)},
        {"Left in a right-to-left line of Latin text moves on",
         R"([{"insert":"abc"},{"insert":"\n","attributes":{"direction":"rtl"}}])", TextSelection::collapsed(1),
         keys({{Qt::Key_Left, {}}}), R"([{"insert":"abc"},{"insert":"\n","attributes":{"direction":"rtl"}}])",
         TextSelection::collapsed(2)},
        {"Left in Latin text moves back", kWords, TextSelection::collapsed(2), keys({{Qt::Key_Left, {}}}), kWords,
         TextSelection::collapsed(1)},
        {"Escape does nothing to the text", kWords, TextSelection::range(0, 3), keys({{Qt::Key_Escape, {}}}), kWords,
         TextSelection::range(0, 3)},
    };
    for (const Case& c : cases) {
        // Names the row in failures raised while the script runs, not just in the two comparisons
        // below.
        SCOPED_TRACE(c.name);
        // A new editor for each row, so no undo history, toggled style or selection leaks into the
        // next.
        EditorFixture f(c.before, c.selection);
        c.script(f);
        f.settle();
        // Both sides are compared as parsed deltas, so spacing in the JSON doesn't matter.
        EXPECT_EQ(f.delta(), deltaOf(c.after)) << c.name;
        EXPECT_EQ(f.selection(), c.expected) << c.name;
    }
}

// A tap on a checkbox leaves a mark that the next checklist key uses once. Three steps show it:
// the tap sets it, the first Ctrl+Shift+C uses it up, and the second works without it.
TEST(EditorKeys, CtrlShiftCAfterACheckboxTapJudgesByTheTappedItem) {
    EditorFixture f(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"unchecked"}}])",
                    TextSelection::collapsed(1));
    f.editor->handleCheckboxTap(0, true);
    f.settle();
    // Stops here if the tap failed, since the key presses below would then start from another
    // state.
    ASSERT_EQ(f.delta(), deltaOf(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"checked"}}])"));
    // The tap left "checked" for the next checklist key: the list goes.
    f.key(Qt::Key_C, CtrlShift);
    EXPECT_EQ(f.delta(), deltaOf(R"([{"insert":"one\n"}])"));
    // Then it is forgotten: the next one judges by the selection's style again.
    f.key(Qt::Key_C, CtrlShift);
    // The line is plain by now, so the key starts a checklist with an unchecked item.
    EXPECT_EQ(f.delta(), deltaOf(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"unchecked"}}])"));
}

// The first line fills 0 to 10, the short one 11 to 13 and the last 14 to 24, each followed by its
// break. The letters are all the same, so equal columns lie at equal widths and the landing
// offsets don't depend on the font.
TEST(EditorKeys, VerticalRunsKeepOnlyTheCurrentPosition) {
    // Long line, short line, long line: down from the middle of the first lands at the short
    // line's end, and the next down starts from there, not from the first column.
    EditorFixture f(R"([{"insert":"aaaaaaaaaa\naa\naaaaaaaaaa\n"}])", TextSelection::collapsed(8));
    f.key(Qt::Key_Down);
    // Column 8 lies beyond "aa", so the caret stops at the short line's end, 11 + 2.
    EXPECT_EQ(f.selection().extentOffset, 13);
    f.key(Qt::Key_Down);
    // The caret goes on from column 2, so it lands at 14 + 2; had column 8 been remembered it
    // would be 22.
    EXPECT_EQ(f.selection().extentOffset, 16);
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.selection().extentOffset, 13);
    f.key(Qt::Key_Up);
    // The first of these two ups lands at 2 in the top line; the second has no line above it and
    // goes to the start.
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.selection().extentOffset, 0);
    // The extent goes from 0 to 11, then 14, then 24, while the base stays at 0.
    f.key(Qt::Key_Down, Shift);
    f.key(Qt::Key_Down, Shift);
    f.key(Qt::Key_Down, Shift);
    EXPECT_EQ(f.selection(), TextSelection::range(0, 24)) << "down from the last line ends before the final break";
}

// Needs a document much taller than the window, or a page move would run into the document's end
// and there would be nothing to scroll.
TEST(EditorKeys, PageMovesAndCtrlDownScrolling) {
    std::string json = R"([{"insert":")";
    // The doubled backslash leaves a JSON escape in the string; a raw line break inside a JSON
    // string would not be valid.
    for (int i = 0; i < 200; ++i) json += "line " + std::to_string(i) + "\\n";
    json += R"("}])";
    EditorFixture f(json, TextSelection::collapsed(0), false, QSize(400, 300));
    const RenderEditor& render = f.editor->renderEditor();
    f.key(Qt::Key_PageDown);
    // Both carets are measured after the move, so any scrolling shifts them alike and drops out of
    // the difference.
    const double caretY = render.offsetForCaret({f.selection().extentOffset}).y() - render.offsetForCaret({0}).y();
    const double lineHeight = render.getLocalRectForCaret({0}).height();
    EXPECT_GT(f.selection().extentOffset, 0);
    // A page is four fifths of the viewport, so 300 pixels would give 240. The caret can only land
    // on a whole line, hence the tolerance of one and a half line heights.
    EXPECT_NEAR(caretY, 0.8 * f.editor->viewport()->height(), lineHeight * 1.5);
    f.key(Qt::Key_PageUp);
    EXPECT_EQ(f.selection().extentOffset, 0);

    // Ctrl+Down scrolls 50 pixels and leaves the caret where it is (once the caret is back in view).
    tessarine_testing::drainEvents();
    // The scroll bar must be back at 0 first, or the 50 below would not measure this one key
    // press.
    ASSERT_TRUE(waitUntil([&] { return f.editor->verticalScrollBar()->value() == 0; }));
    f.key(Qt::Key_Down, Ctrl);
    // Polled, because the bar need not reach its new value before the key event returns.
    EXPECT_TRUE(waitUntil([&] { return f.editor->verticalScrollBar()->value() == 50; }));
    EXPECT_EQ(f.selection(), TextSelection::collapsed(0));
}

// Sends 50 presses without returning to the event loop and checks that the text takes them all
// while layout waits for the next turn. Laying out in the key handler would make a held key slower
// with every line it touches.
TEST(EditorKeys, KeyRepeatStormRelaysOutOncePerTurn) {
    EditorFixture f(R"([{"insert":"ab\n"}])", TextSelection::collapsed(2));
    int layouts = 0;
    QObject::connect(f.editor.get(), &RichEditor::laidOut, [&] { ++layouts; });
    // The count is a running total that belongs to the class, not to this editor, so only the
    // difference means anything.
    const quint64 lineLayoutsBefore = TextLineBody::layoutCount();
    for (int i = 0; i < 50; ++i) {
        // The last argument marks the press as an auto-repeat, as from a key held down.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), true);
        // Delivered directly and not posted, so no queued work can run between two presses.
        QApplication::sendEvent(f.editor.get(), &press);
    }
    EXPECT_EQ(layouts, 0) << "nothing is laid out while the keys arrive";
    f.settle();
    // The line is laid out again a few times at most (change, caret reveal), not once per key.
    EXPECT_LE(TextLineBody::layoutCount() - lineLayoutsBefore, 3u);
    // Merging the layouts must not lose input: each of the 50 presses has left its letter.
    EXPECT_EQ(f.controller->document().toPlainText(),
              QStringLiteral("ab") + QString(50, QLatin1Char('x')) + QStringLiteral("\n"));
}

// Builds its own editor because the fixture has no way to pass a config. The hook decides on each
// press: Handled ends it there, and an empty result lets the editor go on with its own handling.
TEST(EditorKeys, HostHookSeesKeysFirst) {
    auto controller = std::make_unique<RichController>(docOf(R"([{"insert":"ab\n"}])"));
    int seen = 0;
    RichEditorConfig config;
    config.onKeyPressed = [&](const QKeyEvent& event, const Node*) -> std::optional<KeyEventResult> {
        // The modifier keys' own presses come through too.
        if (event.key() != Qt::Key_Control) ++seen;
        if (event.key() == Qt::Key_Tab) return KeyEventResult::Handled;
        return std::nullopt;
    };
    RichEditor editor(*controller, config);
    editor.resize(300, 200);
    editor.show();
    // Without the hook this Tab would be typed, as the table's paragraph row shows.
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(controller->document().toPlainText(), QStringLiteral("ab\n")) << "the hook took the Tab";
    QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
    // One for the Tab and one for the B; the press of Control itself is left out by the hook.
    EXPECT_EQ(seen, 2);
    // Searches the dumped JSON, so a bold attribute anywhere in the document would be found.
    EXPECT_TRUE(controller->document().toDelta().toJson().dump().find("bold") == std::string::npos)
        << "no selection: nothing to bold";
}

// Editing keys must leave a read-only document as it is, while keys that only move the caret keep
// their effect.
TEST(EditorKeys, ReadOnlyTabAndTypingPassOn) {
    EditorFixture f(R"([{"insert":"ab\n"}])", TextSelection::collapsed(1), true);
    // QTest gives this press the text "x", so an editable editor would insert it.
    f.key(Qt::Key_X);
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.delta(), deltaOf(R"([{"insert":"ab\n"}])"));
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.selection(), TextSelection::collapsed(2)) << "moves still work";
}

// Tab belongs to the text here, so leaving the editor by keyboard takes Ctrl+Tab forwards and
// Ctrl+Shift+Tab backwards. A line edit on either side catches the focus.
TEST(EditorKeys, CtrlTabLeavesTheEditorAndTabStays) {
    // The controller outlives the window, whose editor reads it as it goes.
    RichController controller(docOf(R"([{"insert":"ab\n"}])"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Tab order follows the order of creation, so the editor must be made between the two line
    // edits.
    auto* before = new QLineEdit(&window);
    auto* editor = new RichEditor(controller, {}, &window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(editor);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    // A widget reports focus only in an active window, so the checks below depend on this wait.
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    editor->setFocus();
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_TRUE(editor->hasFocus());
    // The caret starts at 0, so the Tab goes in before "ab".
    EXPECT_EQ(controller.document().toPlainText(), QStringLiteral("\tab\n"));
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return after->hasFocus(); }));
    editor->setFocus();
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    // Qt reports Shift+Tab as its own key, Backtab, with Shift still set.
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return before->hasFocus(); }));
    // Same text as after the first Tab: neither way of leaving typed anything.
    EXPECT_EQ(controller.document().toPlainText(), QStringLiteral("\tab\n"));
}

// Queries the table without an editor. The count catches an entry that was added or dropped by
// accident; change it together with the table.
TEST(EditorKeys, TheShortcutTableHas29Entries) {
    const auto table = defaultSinlgeActivatorIntents();
    EXPECT_EQ(table.size(), 29u);
    // Exact modifiers: Ctrl+Shift+K is not Ctrl+K; the keypad flag is ignored.
    QKeyEvent ctrlShiftK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // No entry matches, so the result is empty and tests as false.
    EXPECT_FALSE(shortcutIntentFor(ctrlShiftK));
    QKeyEvent keypadCtrl1(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    // Must hold before the next line reads through the result.
    ASSERT_TRUE(shortcutIntentFor(keypadCtrl1));
    EXPECT_EQ(shortcutIntentFor(keypadCtrl1)->type, IntentType::RichEditorApplyHeader);
    // Ctrl+K is the link dialog, never X11's delete-to-line-end.
    QKeyEvent ctrlK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(shortcutIntentFor(ctrlK)->type, IntentType::RichEditorApplyLink);
}

// An edit in one line moves the start of each line after it. The render lines keep their own
// copies of offset and length, so these must follow, or the caret and later edits would work from
// old places.
TEST(EditorKeys, TypingInOneLineKeepsTheOtherLinesInPlace) {
    // Two quoted lines, then a paragraph: typing in the first moves the others' offsets.
    EditorFixture f(R"([{"insert":"ab"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"cd"},)"
                    R"({"insert":"\n","attributes":{"blockquote":true}},{"insert":"ef\n"}])",
                    TextSelection::collapsed(2));
    f.type(QStringLiteral("xyz"));
    // Puts the caret between "y" and "z", so the "!" makes "abxy!z" and the second edit falls
    // inside the line, not at its end.
    f.key(Qt::Key_Left);
    f.type(QStringLiteral("!"));
    f.settle();
    const QString plain = f.controller->document().toPlainText();
    ASSERT_EQ(plain, QStringLiteral("abxy!z\ncd\nef\n"));
    RenderEditor& render = f.editor->renderEditor();
    // The first line is now 6 letters and a break, so the next starts at 7, and "cd" with its
    // break puts the last at 10. Before the typing they started at 3 and 6.
    for (int offset : {0, 7, 10}) {
        RenderEditableTextLine* line = render.lineHolding(offset);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->syncedOffset, offset);
        // The offset kept for rendering and the one computed from the document must agree.
        EXPECT_EQ(line->line()->documentOffset(), offset);
        line->layout(line->size.width(), -1e9, 1e9);
        // The body leaves out the line break while the synced length counts it, so one is added:
        // at 7 with length 3 both sides are "cd" and a break.
        EXPECT_EQ(line->body()->text() + QLatin1Char('\n'), plain.mid(offset, line->syncedLength));
    }
    // Moving down still lands on the next line.
    f.key(Qt::Key_Down);
    // Offsets 7 to 9 are the places in "cd", its end included. The column depends on glyph widths,
    // so any of them passes; a move based on the old offsets would end before 7.
    EXPECT_GE(f.selection().extentOffset, 7);
    EXPECT_LE(f.selection().extentOffset, 9);
}
