#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

using namespace rich_text_editor;
using namespace rich_text_editor::testing;
using tessarine_testing::waitUntil;

namespace {

// Records what assistive technology is told.
std::vector<QAccessible::Event> gEvents;
void recordEvent(QAccessibleEvent* event) { gEvents.push_back(event->type()); }

}  // namespace

TEST(EditorAccessibility, RoleTextAndCaretFollowTyping) {
    EditorFixture f(R"([{"insert":"ab\n"}])", TextSelection::collapsed(2));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.editor.get());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().editable);
    EXPECT_TRUE(iface->state().multiLine);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_TRUE(text);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("ab"));
    EXPECT_EQ(text->cursorPosition(), 2);

    // Change events are made only while assistive technology listens (never on a bare Xvfb).
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordEvent);
    f.editor->controller().updateSelection(TextSelection::collapsed(2));
    gEvents.clear();
    f.type(QStringLiteral("cd"));
    f.settle();
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("abcd"));
    EXPECT_EQ(text->cursorPosition(), 4);
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->text(1, 3), QStringLiteral("bc"));
    const QRect b = text->characterRect(1);
    const QRect c = text->characterRect(2);
    EXPECT_GT(b.width(), 0);
    EXPECT_LT(b.left(), c.left());
    f.key(Qt::Key_Left, Qt::ShiftModifier);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(text->selectionCount(), 1);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 4);
    f.settle();
    QAccessible::installUpdateHandler(previous);
    if (QAccessible::isActive()) {
        EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), QAccessible::TextUpdated), gEvents.end());
        EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), QAccessible::TextCaretMoved), gEvents.end());
        EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), QAccessible::TextSelectionChanged), gEvents.end());
    }
    // Through the editable interface.
    auto* editable =
        static_cast<QAccessibleEditableTextInterface*>(iface->interface_cast(QAccessible::EditableTextInterface));
    ASSERT_TRUE(editable);
    editable->insertText(0, QStringLiteral("x"));
    EXPECT_EQ(f.controller->document().toPlainText(), QStringLiteral("xabcd\n"));

    EditorFixture readOnly(R"([{"insert":"ab\n"}])", TextSelection::collapsed(0), true);
    QAccessibleInterface* readOnlyIface = QAccessible::queryAccessibleInterface(readOnly.editor.get());
    EXPECT_TRUE(readOnlyIface->state().readOnly);
    EXPECT_FALSE(readOnlyIface->state().editable);
}

TEST(EditorAccessibility, KeyboardOnlyWalkThroughTheEditorAndItsMenu) {
    // The controller outlives the window, whose editor reads it as it goes.
    RichController controller(docOf(R"([{"insert":"hello world\n"}])"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* editor = new RichEditor(controller, {}, &window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(editor);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    before->setFocus();
    ASSERT_TRUE(waitUntil([&] { return before->hasFocus(); }));
    // Tab into the editor, type, open its menu from the keyboard and pick an item, then leave.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("!"));
    QTest::keyClick(editor, Qt::Key_Menu);
    QMenu* menu = editor->contextMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    // Down to the last item (Select All) and Return.
    QTest::keyClick(menu, Qt::Key_Up);
    // Return closes the menu, which deletes itself: the release goes only to a menu still there.
    const QPointer<QMenu> open(menu);
    QTest::keyPress(menu, Qt::Key_Return);
    if (open) QTest::keyRelease(open, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !editor->contextMenu(); }));
    EXPECT_EQ(controller.selection(), TextSelection::range(0, 12));
    EXPECT_EQ(controller.document().toPlainText(), QStringLiteral("hello world!\n"));
    // A bare X server without a window manager may leave the window inactive after the popup.
    window.activateWindow();
    editor->setFocus();
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return after->hasFocus(); }));
}
