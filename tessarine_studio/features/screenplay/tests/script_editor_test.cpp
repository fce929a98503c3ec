// The script editor, its inspector, outline and title page dialog, driven as the author drives
// them: the keyboard map, the delete confirmation, find and check, the narrow toolbar, the live
// field over the focused element, the inspector's trimming and the outline's moves.

#include "features/screenplay/screenplay_title_page_dialog.h"
#include "features/screenplay/script_editor.h"
#include "features/screenplay/script_element_panel.h"
#include "features/screenplay/script_page_view.h"

#include "core/state/guarded.h"
#include "screenplay/screenplay_paginator.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "test_task.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollBar>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace tessarine_studio {
namespace {

using namespace tessarine_export;
using T = ScriptElementType;
using namespace Qt::Literals::StringLiterals;

// Searches the whole tree below root, not root itself, and keeps what dynamic_cast accepts. Qt's
// own typed findChildren needs W to carry the Q_OBJECT macro; this goes by the C++ type instead.
// Results come in the order of the object tree, which the title page test relies on when it
// compares field names.
template <typename W>
QList<W*> childrenOfType(QObject* root) {
    QList<W*> found;
    for (QObject* o : root->findChildren<QObject*>())
        if (auto* w = dynamic_cast<W*>(o)) found.append(w);
    return found;
}

// Delivers the key straight to the widget and returns once it is handled, so a test can check the
// outcome on the next line. It bypasses Qt's shortcut map, so a QShortcut would not fire from it.
// The text argument matters for keys that insert something, as a real key press carries its
// character with it.
void press(QWidget* widget, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(widget, &event);
}

// Sends a press and a release at the centre, because a Qt button reports its click on the release.
// The widget must not be null, so a label that buttonLabelled can't find ends the test run here
// rather than in an expectation.
void click(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    // The button that changed is still the left one, but the set of buttons held down is now
    // empty.
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

// The same pair of events at a point in the widget's own coordinates. It serves the suggestion
// chips, which the page offers as rectangles in its viewport and not as widgets that click() could
// take.
void clickAt(QWidget* widget, QPoint at) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

// The match is exact and tries the text, the accessible name and the tooltip in turn, so buttons
// that show an icon alone are found too. The first match in tree order wins; without a match the
// result is null.
QAbstractButton* buttonLabelled(QWidget* root, const QString& text) {
    for (auto* b : childrenOfType<QAbstractButton>(root))
        if (b->text() == text || b->accessibleName() == text || b->toolTip() == text) return b;
    return nullptr;
}

// Numbers the blocks by position, so the third element of the list has the id b2. The tests below
// use these ids to focus elements and to check their order.
ScriptDocument script(std::initializer_list<std::pair<T, const char*>> elements,
                      ScriptFormatProfile profile = ScriptFormatProfile::screen) {
    ScriptBlocks blocks;
    int n = 0;
    for (const auto& [type, text] : elements)
        blocks.append(ScriptBlock(QStringLiteral("b%1").arg(n++), type, QString::fromUtf8(text)));
    return ScriptDocument(profile, blocks);
}

// Holds one controller and one editor in a shown window, and counts what the editor reports to its
// host. The editor works on the controller by reference, so the tests change the document through
// either of them and read the result from the controller.
class ScriptEditorTest : public ::testing::Test {
protected:
    // May be called again within a test to start over with another document. Ids for new elements
    // then begin at new0 again, but the changes and saves counters run on, so a test that opens
    // twice must add up both parts.
    void open(ScriptDocument document) {
        int next = 0;
        controller = std::make_unique<ScriptEditorController>(
            std::move(document), [next]() mutable { return QStringLiteral("new%1").arg(next++); });
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        // The window owns the editor; the raw pointer is valid until the next open() or the end of
        // the test.
        editor = new ScriptEditor(*controller, window.get());
        editor->resize(900, 700);
        editor->onChanged = [this] { ++changes; };
        editor->onSave = [this] { ++saves; };
        window->show();
        // Showing and resizing post events, and these have to be handled before a test asks for
        // positions or visibility.
        tessarine_testing::drainEvents();
    }
    QTextEdit* field() const { return editor->page()->field(); }
    std::vector<T> types() const {
        std::vector<T> out;
        for (const auto& b : controller->document().blocks()) out.push_back(b.type());
        return out;
    }
    std::vector<QString> ids() const {
        std::vector<QString> out;
        for (const auto& b : controller->document().blocks()) out.push_back(b.id());
        return out;
    }
    // Gives the first dialog in the window, or null when there is none. A dialog that has closed
    // but is not yet deleted is still found, which is why some waits below ask isClosed() as well.
    TessarineDialog* openDialog() { return childrenOfType<TessarineDialog>(window.get()).value(0); }
    // Closes dialogs until none is left in the window. A test calls it before it opens a second
    // dialog, since openDialog() could otherwise return the old one.
    void closeDialogs() {
        while (TessarineDialog* d = openDialog()) {
            d->closeWith(std::nullopt);
            tessarine_testing::drainEvents();
            // A deferred deletion is only a posted event. Sending it here takes the dialog out of
            // the window's children, and without that the loop would keep finding the same dialog.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Members are destroyed in reverse order, so at the end of a test the window and its editor go
    // before the controller they refer to. Keep the controller declared first.
    std::unique_ptr<ScriptEditorController> controller;
    std::unique_ptr<QWidget> window;
    ScriptEditor* editor = nullptr;
    int changes = 0;
    int saves = 0;
};

TEST_F(ScriptEditorTest, TabAndShiftTabCycleTheFocusedElementsType) {
    open(script({{T::action, "Rain."}}));
    editor->focusElement(QStringLiteral("b0"));
    const T before = types()[0];
    press(field(), Qt::Key_Tab);
    const T forward = types()[0];
    EXPECT_NE(forward, before);
    EXPECT_EQ(forward, controller->rules().nextElement(before));
    // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still set.
    press(field(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(types()[0], before);
    // One report for each of the two keys; focusing the element did not count as a change.
    EXPECT_EQ(changes, 2);

    // An empty document changes nothing but the host still hears of it.
    open(ScriptDocument());
    // With no element there is no focused field to type into, so the keys go to the editor itself.
    press(editor, Qt::Key_Tab);
    press(editor, Qt::Key_Up);
    EXPECT_TRUE(controller->document().blocks().isEmpty());
    // The two changes from the first document plus one for each key here, since open() does not
    // reset the counter.
    EXPECT_EQ(changes, 4);
}

TEST_F(ScriptEditorTest, CtrlEnterAfterACueInsertsDialogueAndPlainEnterBreaksTheLine) {
    open(script({{T::character, "ana"}}));
    editor->focusElement(QStringLiteral("b0"));
    press(field(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(types(), (std::vector<T>{T::character, T::dialogue}));
    // The first id the controller's generator hands out. Focus has moved from the cue to the new
    // dialogue, so field() now edits that element.
    EXPECT_EQ(controller->focusedBlockId(), QStringLiteral("new0"));

    // Plain Enter reaches the field: a line break inside the element.
    field()->setPlainText(QStringLiteral("Hello"));
    // setPlainText leaves the cursor at the start, where Return would put the break before the
    // text. textCursor() returns a copy, so the moved cursor has to be set back on the field.
    QTextCursor end = field()->textCursor();
    end.movePosition(QTextCursor::End);
    field()->setTextCursor(end);
    press(field(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(controller->document().blocks().size(), 2);
    // Either form of line break is accepted, as the test is about the break staying inside one
    // element and not about how it is encoded.
    EXPECT_TRUE(controller->document().blocks()[1].text().contains(QChar(u'\n')) ||
                controller->document().blocks()[1].text().contains(QChar::ParagraphSeparator));
}

TEST_F(ScriptEditorTest, TypingStoresWhatTheAuthorTypedAndShowsCuesUpperCase) {
    open(script({{T::character, ""}}));
    editor->focusElement(QStringLiteral("b0"));
    field()->setFocus();
    field()->insertPlainText(QStringLiteral("ana"));
    // Upper case is a matter of the font alone: the document and the field both hold "ana", while
    // the field's capitalization draws it as ANA. Changing the stored text instead would lose what
    // was typed.
    EXPECT_EQ(controller->document().blocks()[0].text(), QStringLiteral("ana"));
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("ana"));
    EXPECT_EQ(field()->font().capitalization(), QFont::AllUppercase);
    // A lower bound, because the test does not fix how many reports one insertion makes.
    EXPECT_GE(changes, 1);
    // A type without a layout in the profile (action in a stage play) shows plain at the margin.
    const ScriptElementLayout plain =
        ScriptPageView::layoutOf(ScriptProfileRules::forProfile(ScriptFormatProfile::stage), T::action);
    EXPECT_EQ(plain, ScriptElementLayout{});
}

TEST_F(ScriptEditorTest, AltArrowsMoveTheElementAndPlainArrowsMoveTheFocus) {
    open(script({{T::action, "A"}, {T::action, "B"}, {T::action, "C"}}));
    editor->focusElement(QStringLiteral("b1"));
    press(field(), Qt::Key_Up, Qt::AltModifier);
    // The moved element keeps its focus, so the next keys act on b1 again. From b1 b0 b2, the
    // first Down gives b0 b1 b2 and the second gives b0 b2 b1.
    EXPECT_EQ(ids(), (std::vector<QString>{u"b1"_s, u"b0"_s, u"b2"_s}));
    press(field(), Qt::Key_Down, Qt::AltModifier);
    press(field(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(ids(), (std::vector<QString>{u"b0"_s, u"b2"_s, u"b1"_s}));
    const int before = changes;
    press(field(), Qt::Key_Down, Qt::AltModifier);  // already last: nothing moves, the host hears
    EXPECT_EQ(ids(), (std::vector<QString>{u"b0"_s, u"b2"_s, u"b1"_s}));
    EXPECT_EQ(changes, before + 1);
    press(field(), Qt::Key_Down);  // wraps to the first
    EXPECT_EQ(controller->focusedBlockId(), QStringLiteral("b0"));
    // Wraps the other way, from the first element to the last. That is b1 now, because the moves
    // above left it at the end.
    press(field(), Qt::Key_Up);
    EXPECT_EQ(controller->focusedBlockId(), QStringLiteral("b1"));
}

TEST_F(ScriptEditorTest, CtrlBackspaceDeletesOnlyAfterConfirmation) {
    open(script({{T::action, "Keep"}, {T::action, "Go"}}));
    editor->focusElement(QStringLiteral("b1"));
    // Nothing is deleted yet: the key only opens the question, and the document changes after its
    // answer.
    press(field(), Qt::Key_Backspace, Qt::ControlModifier);
    TessarineDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Delete screenplay element?"));
    click(buttonLabelled(dialog, QStringLiteral("Cancel")));
    // Either state will do, a dialog already deleted or one closed but still in the tree.
    // closeDialogs() then clears it away, so that the next openDialog() can find only the new
    // question.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return openDialog() == nullptr || openDialog()->isClosed(); }));
    closeDialogs();
    EXPECT_EQ(controller->document().blocks().size(), 2);

    press(field(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return openDialog() != nullptr && !openDialog()->isClosed(); }));
    click(buttonLabelled(openDialog(), QStringLiteral("Delete")));
    // The deletion follows once the dialog's answer has come back, so the test waits for the block
    // count and not for the dialog.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return controller->document().blocks().size() == 1; }));
    EXPECT_EQ(ids(), std::vector<QString>{u"b0"_s});
    closeDialogs();

    // Plain Backspace edits text only.
    editor->focusElement(QStringLiteral("b0"));
    // Without Ctrl the key belongs to the text field. Draining the events first gives a wrongly
    // opened dialog the time to appear before the test looks for one.
    press(field(), Qt::Key_Backspace);
    tessarine_testing::drainEvents();
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(controller->document().blocks().size(), 1);
}

TEST_F(ScriptEditorTest, FindMatchesStoredTextWhateverTheQueryCaseAndFocusesTheChoice) {
    open(script({{T::sceneHeading, "int. hall - day"}, {T::action, "Rain falls."}, {T::character, "ana"}}));
    // The task waits for the author's choice, so it is launched and left running while the test
    // works the dialog. The dialog must already exist when launch() returns, as nothing is drained
    // before the check.
    launch(QStringLiteral("test"), editor->findInScript());
    TessarineDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Find in script"));
    auto* query = dialog->findChild<QLineEdit*>(QStringLiteral("script-find-query"));
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_TRUE(query && list);
    EXPECT_EQ(list->count(), 3);  // an empty query lists everything
    // Spaces around the query are dropped and case is ignored, so "  ANA " finds the stored "ana".
    query->setText(QStringLiteral("  ANA "));
    ASSERT_EQ(list->count(), 1);
    // Each row shows the stored text, not its upper-case look, with the type's label on a second
    // line.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("ana\nCharacter"));
    query->setText(QStringLiteral("nothing like it"));
    // The list is hidden when nothing matches. isHidden() asks for the widget's own flag and does
    // not depend on its parents being visible.
    EXPECT_TRUE(list->isHidden());
    query->setText(QStringLiteral("HALL"));
    // Raises the list's signal directly in place of a mouse click. Only the heading contains
    // "hall", so row 0 stands for b0 even though the query is in capitals.
    Q_EMIT list->itemClicked(list->item(0));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return controller->focusedBlockId() == QStringLiteral("b0"); }));
    closeDialogs();
}

TEST_F(ScriptEditorTest, CheckTurnsTheIconAmberAndListsFindings) {
    open(script({{T::sceneHeading, "INT. HALL"}, {T::action, "Rain."}}));
    // The starting script has a heading before its action, so it gives no finding and the icon is
    // not amber.
    EXPECT_NE(editor->checkIconColor(), ScriptEditor::kFindingsColor);
    editor->insertElement(T::dialogue);  // after nothing focused: at the top, with no cue
    EXPECT_EQ(editor->checkIconColor(), ScriptEditor::kFindingsColor);

    launch(QStringLiteral("test"), editor->checkScript());
    TessarineDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The title is checked by its ending, for one finding or several, so the number of findings is
    // left open. The expected one has to be the first row.
    EXPECT_TRUE(dialog->title().endsWith(QStringLiteral("script finding")) ||
                dialog->title().endsWith(QStringLiteral("script findings")));
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("dialogue_without_character")));
    closeDialogs();

    // This goes past the editor, straight to the controller. refresh() is needed to bring the icon
    // and the page count up to date.
    controller->removeBlock(QStringLiteral("new0"));
    editor->refresh();
    EXPECT_NE(editor->checkIconColor(), ScriptEditor::kFindingsColor);
    EXPECT_EQ(editor->pageCountLabel()->text(), QStringLiteral("1 page"));
}

TEST_F(ScriptEditorTest, CommandMenuListsEveryCommandAndTheNarrowToolbarKeepsTwo) {
    open(script({{T::action, "A"}}));
    QStringList texts;
    for (QAction* a : editor->commandMenu()->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Find in script  ⌘/Ctrl F"), QStringLiteral("Check script"),
                                  QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("Duplicate element"),
                                  QStringLiteral("Move element up  Alt/Option ↑"),
                                  QStringLiteral("Move element down  Alt/Option ↓"),
                                  QStringLiteral("Delete element  Ctrl Backspace")}));
    // One entry for each element type, so a new type must turn up in this menu as well.
    EXPECT_EQ(editor->addMenu()->actions().size(), kScriptElementTypeCount);
    // With nothing to act on, the element commands are listed but disabled.
    open(ScriptDocument());
    std::vector<bool> enabled;
    for (QAction* a : editor->commandMenu()->actions()) enabled.push_back(a->isEnabled());
    // The flags follow the order of the texts above. Find and check stay available; undo and redo
    // are off because the controller is new, and the last four because there is no element.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, false, false, false, false, false}));

    editor->resize(400, 600);
    tessarine_testing::drainEvents();
    EXPECT_TRUE(editor->toolbarIsNarrow());
    int visible = 0;
    // isVisible() is true only for a button that is really on screen, so those the narrow toolbar
    // has hidden do not count.
    for (auto* b : childrenOfType<QToolButton>(editor->toolbar()))
        if (b->isVisible()) ++visible;
    EXPECT_EQ(visible, 2);
    EXPECT_TRUE(buttonLabelled(editor->toolbar(), QStringLiteral("Script commands"))->isVisible());
    EXPECT_TRUE(buttonLabelled(editor->toolbar(), QStringLiteral("Add script element"))->isVisible());
}

TEST_F(ScriptEditorTest, CtrlSSavesAndCtrlZUndoesThroughTheController) {
    open(script({{T::action, "A"}}));
    editor->focusElement(QStringLiteral("b0"));
    press(field(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    // Ctrl+D duplicates the focused element, which gives undo something to take back: 1 block
    // becomes 2, undo returns to 1, and redo with Shift makes it 2 again.
    press(field(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(controller->document().blocks().size(), 2);
    press(field(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(controller->document().blocks().size(), 1);
    press(field(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller->document().blocks().size(), 2);
}

// ---- inspector and outline ----

TEST(ScriptInspectorTest, StoresTrimmedValuesKeepsOtherKeysAndTheFieldKeepsItsSpaces) {
    // The fdxStyle entry stands for metadata the author does not edit here. It must come back
    // unchanged with each edit, or changing the synopsis would wipe it.
    nlohmann::ordered_json metadata = {{"fdxStyle", "Odd"}, {"timing", "2m"}};
    ScriptBlock block(QStringLiteral("e1"), T::action, QStringLiteral("Rain."), makeScriptMetadata(metadata));
    ScriptInspector inspector;
    nlohmann::ordered_json last;
    // Plays the host: it stores the reported metadata and hands the block back while the edit is
    // still being handled. The stored "A storm" must then not overwrite the "  A storm  " in the
    // field, or spaces would vanish while the author types.
    inspector.onChanged = [&](const nlohmann::ordered_json& m) {
        last = m;
        block = block.copyWith({.metadata = makeScriptMetadata(m)});
        inspector.setBlock(block);  // the host shows the stored value again
    };
    inspector.setBlock(block);
    EXPECT_EQ(inspector.typeLabel()->text(), QStringLiteral("Action"));
    EXPECT_EQ(inspector.field(QStringLiteral("timing"))->editor()->toPlainText(), QStringLiteral("2m"));

    QPlainTextEdit* synopsis = inspector.field(QStringLiteral("synopsis"))->editor();
    synopsis->setPlainText(QStringLiteral("  A storm  "));
    EXPECT_EQ(last["synopsis"], "A storm");
    EXPECT_EQ(last["fdxStyle"], "Odd");
    EXPECT_EQ(last["timing"], "2m");
    EXPECT_EQ(synopsis->toPlainText(), QStringLiteral("  A storm  "));

    // A value that is blank once trimmed removes its key; it is not stored as an empty string.
    synopsis->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(last.contains("synopsis"));
    EXPECT_EQ(block.metadata(), last);

    // Another element: fresh fields, nothing carried over, and the panel asks for no more room
    // than one element's fields (the old ones leave its layout at once).
    const int oneElement = inspector.minimumSizeHint().height();
    inspector.setBlock(ScriptBlock(QStringLiteral("e2"), T::sceneHeading, QStringLiteral("INT.")));
    EXPECT_EQ(inspector.minimumSizeHint().height(), oneElement);
    tessarine_testing::drainEvents();
    // The new block has no metadata, so the "2m" of the element before must not show here.
    EXPECT_EQ(inspector.field(QStringLiteral("timing"))->editor()->toPlainText(), QString());
    EXPECT_EQ(inspector.minimumSizeHint().height(), oneElement);
}

TEST(ScriptOutlineTest, NumbersSceneOpenersAndMovesThem) {
    // The outline only reports what the author wants. It does not reorder its rows, so the clicks
    // below all meet the order given to setDocument.
    ScriptOutline outline;
    std::vector<std::pair<QString, int>> moves;
    QString selected;
    outline.onMoveScene = [&](const QString& id, int at) { moves.emplace_back(id, at); };
    outline.onSelect = [&](const QString& id) { selected = id; };
    const ScriptDocument document(
        ScriptFormatProfile::stage,
        {ScriptBlock(u"a"_s, T::act, u"ACT ONE"_s), ScriptBlock(u"x"_s, T::stageDirection, u"Dark."_s),
         ScriptBlock(u"s"_s, T::scene, u""_s), ScriptBlock(u"h"_s, T::sceneHeading, u"INT. HALL"_s)});
    outline.setDocument(document, QStringLiteral("s"));
    // Four blocks give three rows: the act, the scene and the scene heading each open one, and the
    // stage direction does not.
    ASSERT_EQ(outline.rowCount(), 3);
    // Looks the button up in the row anew on each call, so the same helpers serve the second
    // document further down, whose rows are different.
    const auto up = [&](int row) { return buttonLabelled(outline.row(row), QStringLiteral("Move scene up")); };
    const auto down = [&](int row) { return buttonLabelled(outline.row(row), QStringLiteral("Move scene down")); };
    // The first row has nowhere to go up and the last nowhere to go down.
    EXPECT_FALSE(up(0)->isEnabled());
    EXPECT_TRUE(down(0)->isEnabled());
    EXPECT_FALSE(down(2)->isEnabled());
    EXPECT_NE(outline.row(1)
                  ->findChild<QLabel*>(QStringLiteral("outline-title"))
                  ->text()
                  .indexOf(QStringLiteral("(untitled)")),
              -1);
    EXPECT_TRUE(outline.row(1)->autoFillBackground());  // the selected row
    EXPECT_FALSE(outline.row(0)->autoFillBackground());
    click(up(2));
    click(down(0));
    // The number is the wanted place among the scenes, not among the blocks. Moving h up from row
    // 2 reports 1, although h is the fourth block; moving a down from row 0 reports 1 as well.
    EXPECT_EQ(moves, (std::vector<std::pair<QString, int>>{{u"h"_s, 1}, {u"a"_s, 1}}));
    click(outline.row(2));
    EXPECT_EQ(selected, QStringLiteral("h"));

    outline.setDocument(ScriptDocument(ScriptFormatProfile::screen, {ScriptBlock(u"h"_s, T::sceneHeading, u"X"_s)}),
                        std::nullopt);
    // A single scene is first and last at once, so neither button is enabled.
    ASSERT_EQ(outline.rowCount(), 1);
    EXPECT_FALSE(up(0)->isEnabled());
    EXPECT_FALSE(down(0)->isEnabled());
}

// ---- title page ----

TEST(ScreenplayTitlePageDialogTest, FieldsCarryTheirKeysAndSaveTrimsIntoTheStoredText) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    ScreenplayTitlePageData page;
    page.title = QStringLiteral("Pilot");
    // The task is kept and awaited after the click, as its result is what the dialog was closed
    // with.
    auto task = ScreenplayTitlePageDialog::show(&window, page);
    TessarineDialog* dialog = childrenOfType<TessarineDialog>(&window).value(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Title page"));
    QStringList keys;
    for (auto* edit : childrenOfType<QLineEdit>(dialog)) keys << edit->objectName();
    // Checks the object names and their order together. The names are also how the lines below
    // reach the single fields, so renaming one breaks more than this list.
    EXPECT_EQ(keys, (QStringList{u"title-page-title"_s, u"title-page-credit"_s, u"title-page-contact"_s,
                                 u"title-page-date"_s, u"title-page-revision"_s}));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("title-page-title"))->text(), QStringLiteral("Pilot"));
    dialog->findChild<QLineEdit*>(QStringLiteral("title-page-title"))->setText(QStringLiteral("   "));
    dialog->findChild<QLineEdit*>(QStringLiteral("title-page-revision"))->setText(QStringLiteral("  Blue draft "));
    click(buttonLabelled(dialog, QStringLiteral("Save")));
    const auto saved = tessarine_testing::waitForTask(task);
    ASSERT_TRUE(saved);
    // The title was replaced by spaces and trims to nothing, so its key is left out entirely, and
    // only the trimmed revision remains. Comparing the whole text also shows that no other empty
    // field is written.
    EXPECT_EQ(saved->toJson().dump(), R"({"revisionLabel":"Blue draft"})");
    EXPECT_EQ(saved->toStoredText(), QStringLiteral(R"({"revisionLabel":"Blue draft"})"));

    auto cancelled = ScreenplayTitlePageDialog::show(&window, page);
    // The first dialog has to be gone before the second is looked up, because value(0) takes the
    // first one in the tree.
    tessarine_testing::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TessarineDialog* second = childrenOfType<TessarineDialog>(&window).value(0);
    ASSERT_NE(second, nullptr);
    click(buttonLabelled(second, QStringLiteral("Cancel")));
    // Cancel yields an empty optional, which sets it apart from saving a page with nothing filled
    // in.
    EXPECT_FALSE(tessarine_testing::waitForTask(cancelled));
}

TEST(ScriptSuggestionsTest, OfferNamesThatBeginWithTheTypedText) {
    // The mixed case and the spaces after Jo are deliberate input for the cases below. "jo" equals
    // "Jo  " once both are trimmed and case is ignored, so it counts as typed in full.
    const QStringList characters{u"Mara"_s, u"MARK"_s, u"Jo  "_s, u"Maralyn"_s};
    const QStringList locations{u"INT. LIGHTHOUSE - NIGHT"_s, u"EXT. HARBOUR"_s};
    // Each case has a name that is printed when it fails. For "MARA", the entry Mara is equal and
    // drops out, MARK does not begin with it, and Maralyn is left.
    struct Case {
        const char* name;
        T type;
        QString text;
        QStringList offered;
    } cases[] = {
        {"any case, in list order", T::character, u"ma"_s, {u"Mara"_s, u"MARK"_s, u"Maralyn"_s}},
        {"the text is trimmed", T::character, u"  mAr "_s, {u"Mara"_s, u"MARK"_s, u"Maralyn"_s}},
        {"a name typed in full is not offered", T::character, u"MARA"_s, {u"Maralyn"_s}},
        {"nor one that differs only by its spaces", T::character, u"jo"_s, {}},
        {"blank text offers nothing", T::character, u"   "_s, {}},
        {"no name begins so", T::character, u"x"_s, {}},
        {"scene headings offer locations", T::sceneHeading, u"int. l"_s, {u"INT. LIGHTHOUSE - NIGHT"_s}},
        {"only the whole text's beginning counts", T::sceneHeading, u"harbour"_s, {}},
        {"other types offer nothing", T::dialogue, u"ma"_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptPageView::suggestionsFor(c.type, c.text, characters, locations), c.offered) << c.name;
    EXPECT_TRUE(ScriptPageView::suggestionsFor(T::character, u"ma"_s, {}, locations).isEmpty());
}

TEST_F(ScriptEditorTest, ChipsUnderCuesAndHeadingsReplaceTheTextWhenPressed) {
    open(script({{T::sceneHeading, "int. li"}, {T::character, "ma"}, {T::dialogue, "ma"}}));
    editor->setCharacterNames({u"Mara"_s, u"Jo"_s});
    editor->setLocationNames({u"INT. LIGHTHOUSE - NIGHT"_s});
    ScriptPageView* page = editor->page();
    EXPECT_EQ(page->chipsOf(0), QStringList{u"INT. LIGHTHOUSE - NIGHT"_s});
    EXPECT_EQ(page->chipsOf(1), QStringList{u"Mara"_s}) << "shown while the element is not focused";
    // The dialogue holds the same "ma" as the cue above it, so it is the type that decides here.
    EXPECT_TRUE(page->chipsOf(2).isEmpty());
    // The first number is the element, the second the chip within it.
    const QRect chip = page->chipRect(1, 0);
    ASSERT_FALSE(chip.isEmpty());
    EXPECT_TRUE(page->elementRect(1).contains(chip)) << "the chips stand inside their element, under its text";
    EXPECT_FALSE(page->elementRect(2).intersects(chip));
    // The chip has room for the whole name beside its padding: it is not cut short.
    QFont chipFont = page->font();
    chipFont.setPointSizeF(9.5);
    EXPECT_GE(page->chipRect(0, 0).width() - 20,
              QFontMetrics(chipFont).horizontalAdvance(u"INT. LIGHTHOUSE - NIGHT"_s));
    EXPECT_EQ(QFontMetrics(chipFont).elidedText(u"Mara"_s, Qt::ElideRight, chip.width() - 20), u"Mara"_s);

    const int before = changes;
    // Element 1 is pressed without being focused first. The chip replaces "ma" as a whole; it does
    // not add to it.
    clickAt(page->viewport(), chip.center());
    EXPECT_EQ(controller->document().blocks()[1].text(), u"Mara"_s);
    EXPECT_TRUE(page->chipsOf(1).isEmpty()) << "the whole name is there now";
    EXPECT_GT(changes, before);

    // Typing into the focused heading follows the chips at once.
    editor->focusElement(u"b0"_s);
    // The insertion belongs at the end of the heading: "int. li" becomes "int. lix", which no
    // location begins with, and removing the x brings the chip back.
    QTextCursor end = field()->textCursor();
    end.movePosition(QTextCursor::End);
    field()->setTextCursor(end);
    field()->insertPlainText(u"x"_s);
    EXPECT_TRUE(page->chipsOf(0).isEmpty());
    // The cursor is a copy, but it edits the field's own document, so it need not be set back.
    field()->textCursor().deletePreviousChar();
    EXPECT_EQ(page->chipsOf(0), QStringList{u"INT. LIGHTHOUSE - NIGHT"_s});
    // The rectangle is asked for again, because focusing the element may have moved its chips.
    clickAt(page->viewport(), page->chipRect(0, 0).center());
    EXPECT_EQ(controller->document().blocks()[0].text(), u"INT. LIGHTHOUSE - NIGHT"_s);
    // Here the pressed element is the focused one, so the field has to follow the document too.
    EXPECT_EQ(field()->toPlainText(), u"INT. LIGHTHOUSE - NIGHT"_s);
}

TEST_F(ScriptEditorTest, OnlyTheFocusedElementShowsItsTypeLabelAndMenu) {
    open(script({{T::action, "Rain."}, {T::character, "MARA"}}));
    ScriptPageView* page = editor->page();
    // Leaves open whether opening a script focuses an element; it only ties the label to there
    // being one.
    EXPECT_EQ(page->typeLabel()->isVisible(), controller->focusedBlockId().has_value());
    editor->focusElement(u"b1"_s);
    ASSERT_TRUE(page->typeLabel()->isVisible());
    EXPECT_EQ(page->typeLabel()->text(), u"Character"_s);
    EXPECT_EQ(page->typeButton()->toolTip(), u"Change element type"_s);
    // The label sits in a small row widget of its own, so it is that parent's geometry which
    // compares with the element's rectangle.
    EXPECT_TRUE(page->elementRect(1).contains(page->typeLabel()->parentWidget()->geometry().topLeft()));
    EXPECT_GE(page->field()->geometry().top(), page->typeLabel()->parentWidget()->geometry().bottom())
        << "the label stands above the text";

    QMenu* menu = page->typeButton()->menu();
    ASSERT_TRUE(menu);
    QStringList labels;
    for (QAction* a : menu->actions()) labels << a->text();
    EXPECT_EQ(labels, (QStringList{u"Scene heading"_s, u"Action"_s, u"Character"_s, u"Dialogue"_s, u"Parenthetical"_s,
                                   u"Transition"_s, u"Shot"_s, u"Centered text"_s, u"Act"_s, u"Scene"_s,
                                   u"Stage direction"_s, u"Song lyric"_s}));
    const int before = changes;
    // Index 3 is Dialogue in the list above. Reordering the menu changes what this line triggers.
    menu->actions()[3]->trigger();
    EXPECT_EQ(types()[1], T::dialogue);
    EXPECT_EQ(page->typeLabel()->text(), u"Dialogue"_s);
    EXPECT_GT(changes, before);

    const int withLabel = page->elementRect(1).height();
    editor->setShowElementLabels(false);
    EXPECT_FALSE(page->typeLabel()->isVisible());
    // Hiding the label also gives back the room it stood in, exactly one label row.
    EXPECT_EQ(page->elementRect(1).height(), withLabel - ScriptPageView::kLabelRowHeight);
    // The setting must outlast a change of focus, which would otherwise bring a label up on the
    // newly focused element.
    editor->focusElement(u"b0"_s);
    EXPECT_FALSE(page->typeLabel()->isVisible());
}

// Typing lays out only the element typed into, yet the page count and the check icon follow.
TEST_F(ScriptEditorTest, TypingKeepsThePageCountAndTheCheckCurrent) {
    ScriptBlocks blocks;
    blocks.append(ScriptBlock(u"b0"_s, T::action, QString()));
    blocks.append(ScriptBlock(u"b1"_s, T::sceneHeading, u"INT. ROOM - DAY"_s));
    // Forty short actions after the heading, so the long paragraph typed later has elements both
    // before and after it that must be counted along with it.
    for (int i = 0; i < 40; ++i)
        blocks.append(ScriptBlock(QStringLiteral("a%1").arg(i), T::action, u"Rain on the glass."_s));
    open(ScriptDocument(ScriptFormatProfile::screen, blocks));
    // Paginates the whole document afresh on each call, as the yardstick for the count the editor
    // keeps while typing.
    const auto expectedPages = [&] {
        const int n = static_cast<int>(ScreenplayPaginator::paginate(controller->document()).size());
        return n == 1 ? u"1 page"_s : QStringLiteral("%1 pages").arg(n);
    };
    const QColor clean = editor->checkIconColor();
    EXPECT_NE(clean, ScriptEditor::kFindingsColor);

    // An action before the first heading becomes a finding once it holds text, and not before.
    editor->focusElement(u"b0"_s);
    field()->insertPlainText(u" "_s);
    EXPECT_EQ(editor->checkIconColor(), clean) << "blank still";
    field()->insertPlainText(u"x"_s);
    EXPECT_EQ(editor->checkIconColor(), ScriptEditor::kFindingsColor);
    // selectAll() changes the field's own cursor, so the copy taken on the next line carries the
    // selection and removes the text.
    field()->selectAll();
    field()->textCursor().removeSelectedText();
    EXPECT_EQ(editor->checkIconColor(), clean);

    // A long paragraph typed word by word: the count always matches a full pagination.
    editor->focusElement(u"a20"_s);
    for (int word = 0; word < 400; ++word) {
        field()->insertPlainText(u" storm"_s);
        // Compares at words 0, 50 and so on up to 350; the check after the loop covers the last
        // word.
        if (word % 50 == 0) {
            EXPECT_EQ(editor->pageCountLabel()->text(), expectedPages()) << word;
        }
    }
    EXPECT_EQ(editor->pageCountLabel()->text(), expectedPages());
    // Shows that the typing pushed the script past one page. Had the count stayed at one, the
    // comparisons above would say little.
    EXPECT_NE(editor->pageCountLabel()->text(), u"1 page"_s);
}

}  // namespace
}  // namespace tessarine_studio

namespace tessarine_studio {
namespace {

// Moving to an element far down glides there (the first frame is still on the way) and ends with
// the element a quarter of the way down the page.
TEST_F(ScriptEditorTest, FocusingAFarElementGlidesUntilItSitsAQuarterDown) {
    ScriptBlocks blocks;
    for (int i = 0; i < 120; ++i)
        blocks.append(
            ScriptBlock(QStringLiteral("b%1").arg(i), T::action, QStringLiteral("Line %1 of the long night.").arg(i)));
    open(ScriptDocument(ScriptFormatProfile::screen, blocks));
    QScrollBar* bar = editor->page()->verticalScrollBar();
    // The script has to be taller than the view, or there would be nothing to scroll and the
    // checks below would hold for no reason.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    editor->focusElement(QStringLiteral("b80"));
    // The page tells where the glide will end, so the test need not work out the layout itself.
    const int target = editor->page()->scrollTargetFor(80);
    ASSERT_GT(target, 0);
    // Checked before any event is drained, so it catches a page that sets the final position at
    // once.
    EXPECT_LT(bar->value(), target);  // not a jump
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return bar->value() == target; }, std::chrono::seconds(5)));
    const QRect box = editor->page()->elementRect(80);
    const int viewHeight = editor->page()->viewport()->height();
    // The top edge is compared within two pixels to allow for rounding: in a view 600 pixels high
    // it should lie between 148 and 152.
    EXPECT_NEAR(box.top(), viewHeight * 0.25, 2.0);
}

// A page given its script before it is shown lays it out at the width it is shown with: the
// same as a page shown first, and its field holds the focused element's text all along.
TEST_F(ScriptEditorTest, AHiddenPageLaysOutAtTheWidthItIsShownWith) {
    ScriptBlocks blocks;
    for (int i = 0; i < 30; ++i)
        blocks.append(
            ScriptBlock(QStringLiteral("b%1").arg(i), i % 3 == 0 ? T::character : T::dialogue,
                        QStringLiteral("Words enough to wrap a narrow column more than once, line %1.").arg(i)));
    const ScriptDocument document(ScriptFormatProfile::screen, blocks);

    ScriptPageView late;
    // This page gets its document while it has neither its size nor been shown; the second page
    // below goes the other way round, and the two must agree.
    late.setDocument(document, QStringLiteral("b4"));
    // Checked before the page is shown: filling the field must not wait for the layout. Block 4
    // has the id b4, as ids follow positions here.
    EXPECT_EQ(late.field()->toPlainText(), blocks[4].text());
    late.resize(900, 700);
    late.show();
    ScriptPageView early;
    early.resize(900, 700);
    early.show();
    early.setDocument(document, QStringLiteral("b4"));
    tessarine_testing::drainEvents();

    EXPECT_EQ(late.contentHeight(), early.contentHeight());
    // The first element, the focused one and the last. An error in any height above would shift
    // the last rectangle.
    for (int i : {0, 4, 29}) EXPECT_EQ(late.elementRect(i), early.elementRect(i)) << i;
    EXPECT_EQ(late.field()->geometry(), early.field()->geometry());
    // Finding an element by a point must undo elementRect(): the centre of element 7 leads back to
    // 7.
    EXPECT_EQ(late.elementAt(late.elementRect(7).center()), 7);
}

}  // namespace
}  // namespace tessarine_studio
