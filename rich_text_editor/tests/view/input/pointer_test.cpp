/*
 * Drives the editor with synthetic mouse and key events and checks the selection, context menu,
 * clipboard, cursor shape and opened links that result. pointAt turns a text offset into a
 * viewport point, and click, move and rightClick send events there, so the tests speak in offsets
 * of their text instead of pixels. Time is controlled through gestureClock where click spacing
 * matters, and waitUntil runs the event loop where a timer, a menu or another process has to act
 * first.
 */
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace rich_text_editor;
using namespace rich_text_editor::testing;
using tessarine_testing::waitUntil;

namespace {

// The expected ranges depend on these offsets: "quick" is 4 to 9, "brown" 10 to 15, and the final
// newline is at 61.
const std::string kSentence = R"([{"insert":"The quick brown fox jumps over the lazy dog and runs far away\n"}])";

// The viewport point of the caret at an offset, a pixel inside its line.
QPoint pointAt(RichEditor& editor, int offset) {
    // The extra pixel keeps the rounding to whole pixels from landing left of the caret, and the
    // vertical centre keeps the point within the caret's line.
    const QRectF caret = editor.upToDateRenderEditor().getLocalRectForCaret({offset});
    return QPointF(caret.left() + 1, caret.center().y()).toPoint();
}

void click(RichEditor& editor, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, mods, at);
}

// The caller states which buttons are held: LeftButton makes the move part of a drag, NoButton a
// hover. The event carries no keyboard modifiers, and sendEvent delivers it before returning.
void move(RichEditor& editor, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(QEvent::MouseMove, at, editor.viewport()->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &event);
}

// The menu request is a separate event, sent by hand while the button is still down.
void rightClick(RichEditor& editor, QPoint at) {
    QTest::mousePress(editor.viewport(), Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, editor.viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor.viewport(), &menu);
    QTest::mouseRelease(editor.viewport(), Qt::RightButton, Qt::NoModifier, at);
}

// The ampersands that mark mnemonics are removed. A separator has an empty text, so it would show
// up as an empty entry in the joined string.
QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text().remove(QLatin1Char('&'));
    return texts;
}

}  // namespace

TEST(EditorPointer, ShiftClickExtendsFromTheOrigin) {
    EditorFixture f(kSentence, TextSelection::collapsed(10));
    // Clicks far apart in time: none of them is a double click.
    qint64 now = 0;
    f.editor->gestureClock = [&] { return now += 1000; };
    click(*f.editor, pointAt(*f.editor, 20), Qt::ShiftModifier);
    EXPECT_EQ(f.selection(), TextSelection::range(10, 20));

    // A selection made otherwise is the origin: a Shift-click inside it changes nothing.
    f.controller->updateSelection(TextSelection::collapsed(0));
    // The selection already was 10 to 20, so it went to 0 first to make this a real change and not
    // a repeat of the same value.
    f.controller->updateSelection(TextSelection::range(10, 20));
    f.settle();
    EXPECT_EQ(f.editor->renderEditor().extendOrigin(), TextSelection::range(10, 20));
    click(*f.editor, pointAt(*f.editor, 15), Qt::ShiftModifier);
    EXPECT_EQ(f.selection(), TextSelection::range(10, 20));
    click(*f.editor, pointAt(*f.editor, 5), Qt::ShiftModifier);
    EXPECT_EQ(f.selection(), TextSelection::range(5, 20));
    // The new range joins the click to the origin of 10 to 20, not to the current 5 to 20;
    // otherwise this would give 5 to 25.
    click(*f.editor, pointAt(*f.editor, 25), Qt::ShiftModifier);
    EXPECT_EQ(f.selection(), TextSelection::range(10, 25)) << "the origin stayed while Shift was held";
    click(*f.editor, pointAt(*f.editor, 3));
    EXPECT_EQ(f.selection(), TextSelection::collapsed(3));
}

// The rows bracket both limits: the time limit lies between 250 and 350 ms, the distance limit
// between 50 and 120 px. When either is exceeded, the second click just places the caret at 7.
TEST(EditorPointer, DoubleClickWindowAndDistance) {
    struct Case {
        const char* name;
        qint64 gap;
        int dx;
        TextSelection expected;
    };
    // "quick" spans 4..9; the second click lands in it.
    const Case cases[] = {
        {"250 ms and 50 px apart: the word", 250, 50, TextSelection::range(4, 9)},
        {"350 ms apart: two single clicks", 350, 50, TextSelection::collapsed(7)},
        {"120 px apart: two single clicks", 250, 120, TextSelection::collapsed(7)},
    };
    for (const Case& c : cases) {
        EditorFixture f(kSentence);
        qint64 now = 1000;
        f.editor->gestureClock = [&] { return now; };
        const QPoint second = pointAt(*f.editor, 7);
        click(*f.editor, second - QPoint(c.dx, 0));
        // The clock moves only here, so the gap is exact however slowly the test runs.
        now += c.gap;
        click(*f.editor, second);
        EXPECT_EQ(f.selection(), c.expected) << c.name;
    }
}

TEST(EditorPointer, DragBackwardsIsThrottledAndFlushedOnRelease) {
    EditorFixture f(kSentence);
    QTest::mousePress(f.editor->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(*f.editor, 30));
    // The moves are sent one after another without returning to the event loop, so no throttle
    // timer can fire between them.
    move(*f.editor, pointAt(*f.editor, 25), Qt::LeftButton);
    move(*f.editor, pointAt(*f.editor, 18), Qt::LeftButton);
    move(*f.editor, pointAt(*f.editor, 12), Qt::LeftButton);
    EXPECT_EQ(f.selection(), TextSelection::collapsed(30)) << "updates wait for the throttle";
    QTest::mouseRelease(f.editor->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(*f.editor, 12));
    EXPECT_EQ(f.selection(), TextSelection::range(12, 30)) << "the newest point, delivered at release";
    EXPECT_FALSE(f.editor->renderEditor().selectionDragActive);

    // While the button stays down the throttle delivers on its own.
    QTest::mousePress(f.editor->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(*f.editor, 5));
    move(*f.editor, pointAt(*f.editor, 9), Qt::LeftButton);
    // The button is still down, so this update has to come from the throttle while waitUntil runs
    // the event loop.
    EXPECT_TRUE(waitUntil([&] { return f.selection() == TextSelection::range(5, 9); }));
    QTest::mouseRelease(f.editor->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(*f.editor, 9));
}

TEST(EditorPointer, RightClickAndTheContextMenu) {
    EditorFixture f(kSentence, TextSelection::collapsed(2));
    rightClick(*f.editor, pointAt(*f.editor, 20));
    EXPECT_EQ(f.selection(), TextSelection::collapsed(20)) << "a caret moves to the click";
    ASSERT_TRUE(f.editor->contextMenu());
    EXPECT_TRUE(waitUntil([&] { return f.editor->contextMenu()->isVisible(); }));
    EXPECT_EQ(menuTexts(f.editor->contextMenu()).join(QLatin1Char('|')), QStringLiteral("Cut|Copy|Paste|Select All"));
    EXPECT_FALSE(f.editor->showToolbar()) << "already showing";
    f.editor->hideToolbar();
    EXPECT_TRUE(waitUntil([&] { return !f.editor->contextMenu(); }));

    f.controller->updateSelection(TextSelection::range(3, 9));
    f.settle();
    rightClick(*f.editor, pointAt(*f.editor, 30));
    EXPECT_EQ(f.selection(), TextSelection::range(3, 9)) << "a range stays";
    ASSERT_TRUE(f.editor->contextMenu());
    QAction* copy = f.editor->contextMenu()->actions().at(1);
    ASSERT_EQ(copy->text().remove(QLatin1Char('&')), QStringLiteral("Copy"));
    copy->trigger();
    EXPECT_EQ(f.selection(), TextSelection::collapsed(9)) << "copy from the menu leaves a caret at the end";
    EXPECT_TRUE(waitUntil([&] { return !f.editor->contextMenu(); }));
    // Offsets 3 to 9 include the blank before the word, hence the leading space.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(" quick"));

    // What another program reads from the X clipboard.
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    // xclip is an X client, so this part runs only on the xcb platform with the tool installed;
    // elsewhere it is skipped.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !xclip.isEmpty()) {
        QProcess reader;
        reader.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
        // The event loop runs meanwhile: this program serves the clipboard.
        ASSERT_TRUE(waitUntil([&] { return reader.state() == QProcess::NotRunning; }));
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()), QStringLiteral(" quick"));
    }

    // Ctrl+C keeps the selection.
    f.controller->updateSelection(TextSelection::range(10, 15));
    f.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.selection(), TextSelection::range(10, 15));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("brown"));
}

TEST(EditorPointer, ReadOnlyMenuAndKeyboardOnlyMenu) {
    EditorFixture f(kSentence, TextSelection::range(0, 3), true);
    f.key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(f.editor->contextMenu());
    EXPECT_EQ(menuTexts(f.editor->contextMenu()).join(QLatin1Char('|')), QStringLiteral("Copy|Select All"));
    // Through the menu with keys alone: its mnemonic picks "Select All".
    QMenu* menu = f.editor->contextMenu();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    // The pick closes the menu, which deletes itself: the release goes only to a menu still there.
    const QPointer<QMenu> open(menu);
    QTest::keyPress(menu, Qt::Key_A);
    if (open) QTest::keyRelease(open, Qt::Key_A);
    // The final newline stays out of the selection: the length is 62, so the range ends at 61.
    EXPECT_EQ(f.selection(), TextSelection::range(0, f.controller->document().length() - 1));
    EXPECT_TRUE(waitUntil([&] { return !f.editor->contextMenu(); }));
}

TEST(EditorPointer, LinksOpenWithCtrlOrWhenReadOnly) {
    // The middle piece uses the j delimiter because its address has a parenthesis followed by a
    // quote, which would end a plain raw string. The links cover offsets 4 to 8, 13 to 16 and 21
    // to 25, so clicks at 6, 14 and 22 land inside them.
    const std::string json =
        R"([{"insert":"see "},{"insert":"site","attributes":{"link":"  example.org/path "}},{"insert":" and "},)"
        R"j({"insert":"bad","attributes":{"link":"javascript:alert(1)"}},{"insert":" and "},)j"
        R"({"insert":"mail","attributes":{"link":" mailto:a@example.org"}},{"insert":"\n"}])";
    EditorFixture f(json, TextSelection::collapsed(0));
    std::vector<QUrl> opened;
    f.editor->urlHandler = [&](const QUrl& url) { opened.push_back(url); };
    const QPoint site = pointAt(*f.editor, 6);

    click(*f.editor, site);
    EXPECT_TRUE(opened.empty()) << "a plain click in an editable editor places the caret";
    EXPECT_EQ(f.selection(), TextSelection::collapsed(6));

    QTest::keyPress(f.editor.get(), Qt::Key_Control);
    move(*f.editor, site, Qt::NoButton);
    // The move carried no modifiers, so the hand cursor depends on the Ctrl key press before it.
    EXPECT_EQ(f.editor->viewport()->cursor().shape(), Qt::PointingHandCursor);
    click(*f.editor, site, Qt::ControlModifier);
    click(*f.editor, pointAt(*f.editor, 14), Qt::ControlModifier);
    click(*f.editor, pointAt(*f.editor, 22), Qt::ControlModifier);
    QTest::keyRelease(f.editor.get(), Qt::Key_Control);
    move(*f.editor, site, Qt::NoButton);
    EXPECT_EQ(f.editor->viewport()->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(f.selection(), TextSelection::collapsed(6)) << "opening a link leaves the caret";
    // At least two, because the test leaves open whether the javascript link reaches the handler;
    // if it does, it must not keep that scheme.
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://example.org/path")));
    EXPECT_EQ(opened.back(), QUrl(QStringLiteral("mailto:a@example.org")));
    for (const QUrl& url : opened) EXPECT_NE(url.scheme(), QStringLiteral("javascript"));

    EditorFixture readOnly(json, TextSelection::collapsed(0), true);
    std::vector<QUrl> readOnlyOpened;
    readOnly.editor->urlHandler = [&](const QUrl& url) { readOnlyOpened.push_back(url); };
    click(*readOnly.editor, pointAt(*readOnly.editor, 6));
    ASSERT_EQ(readOnlyOpened.size(), 1u);
    EXPECT_EQ(readOnlyOpened.front(), QUrl(QStringLiteral("https://example.org/path")));
}
