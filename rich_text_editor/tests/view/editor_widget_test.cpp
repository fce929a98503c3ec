/*
 * Drives the editor widget, its toolbar and the demo program as a user would, with real windows,
 * key presses and clicks, and checks what is laid out, painted and stored. Most tests build a
 * controller from a JSON document, put an editor on it, change something through either of them,
 * and let the event loop run before looking. The cost of a change is measured by counters read
 * before and after it and by event filters that record paints. What is pending must be laid out
 * and drained before a measurement starts, or earlier work would be counted in it. The controller
 * has to outlive the editors that refer to it.
 */
#include "controller/rich_controller.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "test_wait.h"
#include "toolbar/simple_toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace rich_text_editor;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

namespace {

std::shared_ptr<Document> docOf(const std::string& json) { return Document::fromJson(Json::parse(json)); }

// Builds the JSON text of a document with numbered lines. The newline is written as a JSON escape,
// since a raw one is not allowed inside a JSON string; the parser turns it into the real
// character.
std::string manyLines(int count) {
    std::string json = R"([{"insert":")";
    for (int i = 0; i < count; ++i) json += "Line number " + std::to_string(i) + " of the test\\n";
    return json + R"("}])";
}

// Lays the line out at its present width before reading it, so the answer is current even when the
// test has edited the document and not called layoutAll since.
QString textOfLineAt(RichEditor& editor, int offset) {
    RenderEditableTextLine* line = editor.renderEditor().lineHolding(offset);
    line->layout(line->size.width(), -1e9, 1e9);
    return line->body()->text();
}

// The data directory is joined to the path as adjacent string literals, so the macro must expand
// to a quoted literal.
QString fixture(const char* name) { return QStringLiteral(TESSARINE_TEST_DATA "/view/") + QLatin1String(name); }

// Records what a widget paints.
class PaintRecorder : public QObject {
public:
    // Only events sent to the target itself are seen. For an editor the target must be the
    // viewport, because that is the widget a scroll area paints its content on.
    explicit PaintRecorder(QWidget* target) { target->installEventFilter(this); }
    QRegion painted;
    int paints = 0;
    void clear() {
        painted = QRegion();
        paints = 0;
    }

protected:
    // Adds up the regions of all paints since the last clear. Returning false passes the event on,
    // so the widget still paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

// Counts the events by which widgets relayout or repaint, on a widget and all inside it.
class RepaintCounter : public QObject {
public:
    // The children are collected once, here. A widget created inside the root later is not
    // counted, so the tree has to be complete before the counter is made.
    explicit RepaintCounter(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type t = event->type();
        // LayoutRequest and UpdateRequest count as well, so work that is merely scheduled shows up
        // even if no paint has followed yet.
        if (t == QEvent::Paint || t == QEvent::LayoutRequest || t == QEvent::UpdateRequest) ++count;
        return false;
    }
};

// The document offset where line `index` of manyLines() starts.
int offsetOfLine(int index) {
    int offset = 0;
    for (int i = 0; i < index; ++i)
        offset += static_cast<int>(("Line number " + std::to_string(i) + " of the test\n").size());
    return offset;
}

// A long document in a shown, focused editor scrolled so that line 500 sits inside the view,
// with the caret in that line and everything painted.
struct LongDocumentInView {
    // The editor holds on to the controller, so the controller is declared first: it is built
    // before the editor and destroyed after it.
    RichController controller{docOf(manyLines(1000))};
    RichEditor editor{controller};
    int line = offsetOfLine(500);

    // Call this once before using the rest, and stop the test if it returns false. The window must
    // be exposed and active before it can get the focus, and the layout complete before the line's
    // position is exact enough to scroll to.
    bool open() {
        editor.resize(600, 400);
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor)) return false;
        QApplication::setActiveWindow(&editor);
        editor.setFocus();
        editor.layoutAll();
        const QRectF rect = editor.renderEditor().lineRectHolding(line);
        // Leaves about 150 pixels above the line, so that both a repaint above it and one below it
        // would fall inside the viewport and be noticed.
        editor.verticalScrollBar()->setValue(static_cast<int>(rect.top()) - 150);
        // Four characters in, the caret stands between "Line" and the space after it.
        controller.updateSelection(TextSelection::collapsed(line + 4));
        if (!waitUntil([&] { return editor.hasFocus(); })) return false;
        // Paints caused by showing, scrolling and focusing are handled now, so a recorder
        // installed afterwards does not see them.
        drainEvents();
        return true;
    }
    // The line holding a document offset, in viewport coordinates.
    QRect lineInView(int offset) {
        // Line rectangles are in content coordinates, so the scroll position is taken off.
        // Rounding outwards keeps partly covered pixels inside the result.
        return editor.renderEditor()
            .lineRectHolding(offset)
            .translated(0, -editor.verticalScrollBar()->value())
            .toAlignedRect();
    }
};

}  // namespace

TEST(RichEditor, TypingInOneLineRelaysOutOnlyThatLine) {
    RichController controller(docOf(manyLines(1000)));
    RichEditor editor(controller);
    editor.resize(600, 400);
    editor.show();
    editor.layoutAll();
    ASSERT_TRUE(editor.renderEditor().isLaidOut());
    const int line500 = editor.renderEditor().lineHolding(0)->syncedLength * 0;  // lines differ in length
    (void)line500;
    int offset = 0;
    for (int i = 0; i < 500; ++i)
        offset += static_cast<int>(("Line number " + std::to_string(i) + " of the test\n").size());
    // The counter is shared by all text lines and keeps running, so only the difference means
    // anything. It is read after layoutAll, which leaves the edited line as the only one due.
    const quint64 before = TextLineBody::layoutCount();
    controller.replaceText(offset + 4, 0, QStringLiteral("x"), TextSelection::collapsed(offset + 5));
    editor.layoutAll();
    EXPECT_EQ(TextLineBody::layoutCount() - before, 1u);
    EXPECT_TRUE(textOfLineAt(editor, offset).startsWith(QStringLiteral("Linex number 500")));
}

// A keystroke, a caret move and a selection step repaint their line (and what moved below it),
// never the whole viewport; a regression to full repaints shows as a painted area this large.
TEST(RichEditor, EditsRepaintOnlyWhatChanged) {
    LongDocumentInView view;
    ASSERT_TRUE(view.open());
    // Taken once and used for all cases. Nothing above the line changes, so its top stays valid
    // even after it wraps.
    const QRect line = view.lineInView(view.line);
    ASSERT_TRUE(view.editor.viewport()->rect().contains(line));
    const int viewportHeight = view.editor.viewport()->height();
    PaintRecorder recorder(view.editor.viewport());

    // The cases run in order on one editor, each starting from the state the last one left. The
    // caret goes from 4 to 5 and back with the typed character and the backspace, then right to 5;
    // the selection covers 5 to 6 and collapses to 5 again, where the burst is typed.
    struct Case {
        const char* what;
        std::function<void(RichEditor&)> act;
        bool lineGrows;   // a wrapped row: everything below the line moves
        quint64 layouts;  // at most this many text layouts: the changed line's, no other
    } cases[] = {
        {"typed character", [](RichEditor& e) { QTest::keyClick(&e, Qt::Key_X); }, false, 1},
        {"backspace", [](RichEditor& e) { QTest::keyClick(&e, Qt::Key_Backspace); }, false, 1},
        {"caret right", [](RichEditor& e) { QTest::keyClick(&e, Qt::Key_Right); }, false, 0},
        {"selection step", [](RichEditor& e) { QTest::keyClick(&e, Qt::Key_Right, Qt::ShiftModifier); }, false, 0},
        {"selection gone", [](RichEditor& e) { QTest::keyClick(&e, Qt::Key_Left); }, false, 0},
        // A burst of keys in one turn of the event loop: at most one relayout a key.
        {"line wraps", [](RichEditor& e) { QTest::keyClicks(&e, QString(40, QLatin1Char('w'))); }, true, 40},
    };
    for (const Case& c : cases) {
        // Whatever the previous case left pending must be painted before the recorder is cleared,
        // or it would count against this case.
        drainEvents();
        recorder.clear();
        const quint64 layoutsBefore = TextLineBody::layoutCount();
        c.act(view.editor);
        // The first paint may need a while to arrive; the drain after it collects the others that
        // belong to the same action.
        ASSERT_TRUE(waitUntil([&] { return recorder.paints > 0; })) << c.what;
        drainEvents();
        const quint64 layouts = TextLineBody::layoutCount() - layoutsBefore;
        EXPECT_LE(layouts, c.layouts) << c.what;
        // The bound above would accept zero for an edit. This one demands at least one layout
        // where text changed and none where only the caret or the selection did.
        EXPECT_EQ(layouts > 0, c.layouts > 0) << c.what;
        const QRect painted = recorder.painted.boundingRect();
        // Three pixels of slack allow for a caret or rounding that reaches slightly over the
        // line's edge.
        EXPECT_GE(painted.top(), line.top() - 3) << c.what << ": nothing above the line";
        if (c.lineGrows) {
            // When the line grows, the lines below shift, so the paint has to reach the last pixel
            // row; QRect::bottom() is the top plus the height minus 1.
            EXPECT_EQ(painted.bottom(), viewportHeight - 1) << c.what << ": the rows below moved";
        } else {
            EXPECT_LE(painted.bottom(), line.bottom() + 3) << c.what << ": nothing below the line";
            EXPECT_LT(painted.height(), viewportHeight / 4) << c.what;
        }
        EXPECT_TRUE(recorder.painted.intersects(line)) << c.what;
    }
    // The burst went in at offset 5, after "Line " and before "number", which also confirms that
    // the earlier cases left text and caret as described.
    EXPECT_TRUE(textOfLineAt(view.editor, view.line)
                    .startsWith(QStringLiteral("Line ") + QString(40, QLatin1Char('w')) + QLatin1Char('n')));
}

// The caret's blink repaints the caret alone.
TEST(RichEditor, CaretBlinkRepaintsOnlyTheCaret) {
    LongDocumentInView view;
    ASSERT_TRUE(view.open());
    PaintRecorder recorder(view.editor.viewport());
    // No input is sent after the recorder is installed, so these paints come from the blinking.
    // Waiting for two covers more than a single change of the caret.
    ASSERT_TRUE(waitUntil([&] { return recorder.paints >= 2; })) << "the caret blinks while focused";
    const QRect painted = recorder.painted.boundingRect();
    // The bounding rectangle covers both paints together, so one wide or tall repaint among them
    // is enough to fail.
    EXPECT_LE(painted.width(), 12);
    EXPECT_LE(painted.height(), view.lineInView(view.line).height() + 6);
}

// What the partial repaints leave on screen is what a full repaint draws: no stale pixels
// from an old caret, selection or line.
TEST(RichEditor, PartialRepaintsLeaveTheSameImageAsAFullOne) {
    RichController controller(docOf(manyLines(40)));
    RichEditor editor(controller);
    editor.resize(500, 400);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QApplication::setActiveWindow(&editor);
    editor.setFocus();
    ASSERT_TRUE(waitUntil([&] { return editor.hasFocus(); }));
    editor.layoutAll();
    controller.updateSelection(TextSelection::collapsed(offsetOfLine(3) + 4));
    drainEvents();
    // From here on the steps mix the kinds of partial repaint: text typed, a selection grown
    // backwards and over a line boundary and back, a long run typed over it, a line split and
    // joined, and a selection dropped by moving the caret.
    QTest::keyClicks(&editor, QStringLiteral("abc"));
    // The caret stood at 4 and moved to 7 with "abc", so six steps select offsets 1 to 7 of the
    // line.
    for (int i = 0; i < 6; ++i) QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClicks(&editor, QString(60, QLatin1Char('w')));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Right);
    QTest::keyClick(&editor, Qt::Key_Down);
    drainEvents();
    // The caret was painted along the way; hidden now, so both images agree whatever the blink.
    editor.cursorCont().stopCursorTimer();
    // Stopping the timer can itself ask for a repaint, which must reach the screen before it is
    // read.
    drainEvents();
    QWidget* viewport = editor.viewport();
    // Reads the pixels now on the screen, which the partial repaints produced. The viewport's
    // position is given relative to the editor, whose window is being grabbed.
    const QImage onScreen =
        editor.screen()
            ->grabWindow(editor.winId(), viewport->x(), viewport->y(), viewport->width(), viewport->height())
            .toImage();
    // Grabbing the widget makes it draw itself anew and in full, which is the reference.
    const QImage full = viewport->grab().toImage();
    ASSERT_EQ(onScreen.size(), full.size());
    // Both go to one pixel format first, because images in different formats do not compare equal
    // whatever they show.
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32), full.convertToFormat(QImage::Format_RGB32));
}

// The toolbar follows the style under the caret; plain typing changes nothing it shows, so none
// of its buttons is laid out or painted again, and it reads the style once per change.
TEST(RichSimpleToolbar, PlainTypingRepaintsNoButton) {
    RichController controller(docOf(manyLines(50)));
    QWidget window;
    installRichLocalizations(&window, RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* column = new QVBoxLayout(&window);
    auto* toolbar = new RichSimpleToolbar(controller, RichSimpleToolbarConfig{}, &window);
    column->addWidget(toolbar);
    auto* editor = new RichEditor(controller, {}, &window);
    column->addWidget(editor, 1);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    controller.updateSelection(TextSelection::collapsed(4));
    QTest::keyClick(editor, Qt::Key_X);  // the first change enables undo
    drainEvents();
    // Made only after the first key has been handled, since enabling undo does change a button and
    // would be counted.
    RepaintCounter counter(toolbar);
    const int readsBefore = toolbar->styleSource().reads();
    QTest::keyClicks(editor, QStringLiteral("plain"));
    drainEvents();
    EXPECT_EQ(counter.count, 0);
    // Five letters are five changes with one read each. More would mean that a change is handled
    // twice, fewer that some were missed.
    EXPECT_EQ(toolbar->styleSource().reads() - readsBefore, 5);
    // A change it shows still reaches it.
    controller.formatText(0, 4, Attribute::bold());
    controller.updateSelection(TextSelection::range(0, 4));
    // Guards the zero above: it shows that the counter does notice a toolbar that has something to
    // update.
    EXPECT_TRUE(waitUntil([&] { return counter.count > 0; }));
}

TEST(RichEditor, DeletedAndReinsertedLineShowsItsNewText) {
    RichController controller(docOf(R"([{"insert":"aaa\nbbb\nccc\n"}])"));
    RichEditor editor(controller);
    editor.resize(400, 300);
    editor.show();
    editor.layoutAll();
    ASSERT_EQ(textOfLineAt(editor, 4), QStringLiteral("bbb"));
    // "bbb" and its newline are offsets 4 to 7. The new line has the same start and the same
    // length, so a layout kept by position alone would still show the old text.
    controller.replaceText(4, 4, QString(), std::nullopt);
    controller.replaceText(4, 0, QStringLiteral("xyz\n"), std::nullopt);
    editor.layoutAll();
    EXPECT_EQ(textOfLineAt(editor, 4), QStringLiteral("xyz"));
    // The line after it is back at offset 8 and has to be intact.
    EXPECT_EQ(textOfLineAt(editor, 8), QStringLiteral("ccc"));
    // A change of equal length in place: never the old layout.
    controller.replaceText(0, 3, QStringLiteral("zzz"), std::nullopt);
    // There is no layoutAll before this check; textOfLineAt brings the one line up to date.
    EXPECT_EQ(textOfLineAt(editor, 0), QStringLiteral("zzz"));
}

TEST(RichEditor, PlaceholderDocuments) {
    // The placeholder holds quotes and a backslash, which must appear unchanged. An empty document
    // keeps its line style while the placeholder shows, and in a code block the text gets a
    // comment prefix. A null lineKey stands for a plain line with no attribute to look for.
    struct Case {
        std::string json;
        QString shown;
        const char* lineKey;
    } cases[] = {
        {R"([{"insert":"\n","attributes":{"header":2}}])", QStringLiteral("Say \"hi\" \\ here"), "header"},
        {R"([{"insert":"\n","attributes":{"code-block":true}}])", QStringLiteral("// Say \"hi\" \\ here"),
         "code-block"},
        {R"([{"insert":"\n"}])", QStringLiteral("Say \"hi\" \\ here"), nullptr},
    };
    for (const auto& c : cases) {
        RichController controller(docOf(c.json));
        RichEditorConfig config;
        config.placeholder = QStringLiteral("Say \"hi\" \\ here");
        RichEditor editor(controller, config);
        editor.resize(400, 200);
        editor.layoutAll();
        ASSERT_TRUE(editor.isPlaceholderShown());
        RenderEditableTextLine* line = editor.renderEditor().lineHolding(0);
        EXPECT_EQ(line->body()->text(), c.shown) << c.json;
        if (c.lineKey) {
            EXPECT_TRUE(line->line()->style().containsKey(c.lineKey)) << c.json;
        }
        // The leaf carries a marker attribute, which sets the hint apart from typed text.
        EXPECT_TRUE(line->line()->firstLeaf()->style().containsKey("placeholder"));
        EXPECT_EQ(controller.document().toPlainText(), QStringLiteral("\n"))
            << "the controller's document is untouched";
    }
    // Without a configured placeholder, the same empty document shows just its one line.
    RichController plain(docOf(R"([{"insert":"\n"}])"));
    RichEditor editor(plain);
    editor.layoutAll();
    EXPECT_FALSE(editor.isPlaceholderShown());
    EXPECT_EQ(editor.renderEditor().children().size(), 1u);
}

TEST(RichEditor, CheckboxTapAndSaveThroughTheKeyHook) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    RichController controller(
        docOf(R"([{"insert":"Buy milk"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"x\n"}])"));
    RichEditorConfig config;
    // The hook gives no answer for other keys, by returning nullopt, and reports Handled only once
    // the file is really written.
    config.onKeyPressed = [&](const QKeyEvent& event, const Node*) -> std::optional<KeyEventResult> {
        if (!event.matches(QKeySequence::Save)) return std::nullopt;
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save
        // leaves no half-written file at the path.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return KeyEventResult::Ignored;
        file.write(QByteArray::fromStdString(dumpJson(controller.document().toDelta().toJson())));
        return file.commit() ? KeyEventResult::Handled : KeyEventResult::Ignored;
    };
    RichEditor editor(controller, config);
    editor.resize(400, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.layoutAll();
    // "Buy milk" and its newline take offsets 0 to 8, so 9 is the start of the second line. A tap
    // treated as an ordinary click would move the caret away from there.
    controller.updateSelection(TextSelection::collapsed(9));
    RenderEditableTextLine* line = editor.renderEditor().lineHolding(0);
    QPointF origin;
    editor.renderEditor().lineHolding(0, &origin);
    // The checkbox rectangle is relative to its line, so the line's origin is added. Nothing has
    // been scrolled, and the result serves directly as a viewport position. Dereferencing it
    // relies on the line having a checkbox.
    const QRectF box = line->checkboxRect()->translated(origin);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, box.center().toPoint());
    ASSERT_TRUE(waitUntil([&] {
        return controller.document().root().first()->style().attribute("list") &&
               controller.document().root().first()->style().attribute("list")->value() == "checked";
    }));
    // The flag must be down again before the test goes on to the selection and the keyboard.
    EXPECT_TRUE(waitUntil([&] { return !controller.ignoreFocusOnChange; }));
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(9)) << "the tap keeps the selection";
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    // The key click is delivered synchronously, so the hook has finished and the file can be read
    // without waiting.
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("\"checked\""));
}

TEST(RichEditor, PressOutsideClearsFocusAndTheFilterGoesWithTheView) {
    // The controller outlives the window, whose editor reads it as it goes.
    RichController controller(docOf(R"([{"insert":"hello\n"}])"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* editor = new RichEditor(controller, {}, &window);
    layout->addWidget(editor);
    layout->addWidget(other);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without a window manager nothing activates the window on its own.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    editor->setFocus();
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    // Press and release are sent apart, so that the focus is seen to go on the press already.
    QTest::mousePress(other, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !editor->hasFocus(); }));
    QTest::mouseRelease(other, Qt::LeftButton);
    delete editor;
    // No listener of the gone view is left on the controller or the application.
    controller.updateSelection(TextSelection::collapsed(1));
    // The selection change and this click run whatever is still registered on the controller and
    // the application. Getting through both without a crash is the result being tested.
    QTest::mouseClick(other, Qt::LeftButton);
    SUCCEED();
}

TEST(RichEditor, IdleLayoutOfSeveralEditorsTakesOneSliceATurn) {
    // Three long documents side by side, as the scenes of a chapter page: their idle layout goes
    // through one queue, so no turn of the event loop runs more than one editor's slice.
    std::vector<std::unique_ptr<RichController>> controllers;
    std::vector<RichEditor*> editors;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    for (int i = 0; i < 3; ++i) {
        // Long enough for many slices each, short enough for a debug build under load.
        controllers.push_back(std::make_unique<RichController>(docOf(manyLines(1200))));
        editors.push_back(new RichEditor(*controllers.back(), {}, &window));
        row->addWidget(editors.back());
    }
    window.resize(1200, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Counts the lines laid out so far, which is how progress is seen from outside the editors.
    const auto laidOutLines = [](RichEditor* editor) {
        int count = 0;
        for (const auto& child : editor->renderEditor().children()) count += child->isLaidOut() ? 1 : 0;
        return count;
    };
    std::vector<int> before;
    for (RichEditor* editor : editors) {
        before.push_back(laidOutLines(editor));
        // The test needs work left over after the window is shown; an editor already finished here
        // would prove nothing about taking turns.
        EXPECT_FALSE(editor->renderEditor().isLaidOut());
    }
    int worstTurn = 0;
    int turn = 0;
    // -1 means not yet; otherwise the number of the first turn in which the editor moved on, or
    // was complete.
    std::vector<int> firstAdvance(editors.size(), -1);
    std::vector<int> finished(editors.size(), -1);
    bool done = false;
    // Bounds the loop, so a layout that stalls ends in a failure at ASSERT_TRUE(done) and not in a
    // hang.
    const QDeadlineTimer deadline(120000);
    while (!done && !deadline.hasExpired()) {
        // One call is one turn. The counts are compared right after it, so two editors that
        // advanced in the same call are both seen.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        int advanced = 0;
        done = true;
        for (std::size_t i = 0; i < editors.size(); ++i) {
            const int now = laidOutLines(editors[i]);
            if (now != before[i]) {
                ++advanced;
                if (firstAdvance[i] < 0) firstAdvance[i] = turn;
            }
            before[i] = now;
            const bool complete = editors[i]->renderEditor().isLaidOut();
            if (complete && finished[i] < 0) finished[i] = turn;
            done = done && complete;
        }
        worstTurn = std::max(worstTurn, advanced);
        ++turn;
    }
    ASSERT_TRUE(done);
    // Exactly 1, not at most 1: no turn served two editors, and progress was observed at all.
    EXPECT_EQ(worstTurn, 1);
    // The editors take turns: each had begun before the first one was done.
    EXPECT_LT(*std::max_element(firstAdvance.begin(), firstAdvance.end()),
              *std::min_element(finished.begin(), finished.end()));
}

TEST(RichEditor, HostileDocumentsNeitherCrashNorFreeze) {
    // A single word of 1,048,576 letters, with no space at which the line could break.
    const std::string bigWord = R"([{"insert":")" + std::string(1 << 20, 'w') + R"(\n"}])";
    std::string words;
    while (words.size() < (1u << 20)) words += "lorem ipsum dolor ";
    const std::string bigLine = R"([{"insert":")" + words + R"(\n"}])";
    std::string list = "[";
    // Every item ends with a comma, so the closing text after the loop has to add one more
    // operation to keep the JSON valid.
    for (int i = 0; i < 5000; ++i) list += R"({"insert":"item"},{"insert":"\n","attributes":{"list":"ordered"}},)";
    list += R"({"insert":"end\n"}])";
    // Mixes right-to-left and left-to-right scripts with digits in one line, and adds a header of
    // level 0.
    const std::string mixed =
        R"([{"insert":"abc مرحبا def שלום 123"},{"insert":"\n","attributes":{"direction":"rtl"}},{"insert":"x"},{"insert":"\n","attributes":{"header":0}}])";
    // Pointers spare copying the strings, some of them over a megabyte, into the list.
    for (const std::string* json : std::initializer_list<const std::string*>{&bigWord, &bigLine, &list, &mixed}) {
        RichController controller(docOf(*json));
        RichEditor editor(controller);
        editor.resize(500, 400);
        editor.layoutAll();
        EXPECT_TRUE(editor.renderEditor().isLaidOut());
        EXPECT_GT(editor.renderEditor().size.height(), 0);
        // Grabbing paints the editor although it was never shown, so the painting code is
        // exercised as well.
        const QImage image = editor.grab().toImage();
        EXPECT_FALSE(image.isNull());
    }
}

TEST(RichEditorConfig, CopyWithReplacesOnlyWhatItNames) {
    RichEditorConfig config;
    config.placeholder = QStringLiteral("Write");
    config.padding = EdgeInsets::all(4);
    // The lambda edits the copy, so the fields it leaves alone must arrive with the values of the
    // original.
    const RichEditorConfig copy = config.copyWith([](RichEditorConfig& c) { c.scrollable = false; });
    EXPECT_FALSE(copy.scrollable);
    EXPECT_EQ(copy.placeholder, QStringLiteral("Write"));
    EXPECT_EQ(copy.padding, EdgeInsets::all(4));
    RichController controller(docOf(R"([{"insert":"a\n"}])"));
    RichEditor editor(controller, copy);
    // Compares addresses: the controller must point at the configuration held by the editor, not
    // at the local copy passed in.
    EXPECT_EQ(controller.editorConfig(), &editor.config()) << "the view attaches its configuration";
}

TEST(RichEditor, SpanBuilderPiecesMustJoinToTheRun) {
    RichController controller(docOf(R"([{"insert":"one two\n"}])"));
    RichEditorConfig config;
    config.textSpanBuilder = [](const TextSpanRequest& r) {
        std::vector<TextSpan> spans;
        for (const QString& word : r.text.split(QLatin1Char(' '))) {
            // Splitting drops the spaces, so they are put back as spans of their own; without them
            // the pieces would not add up to the text of the run.
            if (!spans.empty()) spans.push_back({QStringLiteral(" "), *r.style, false});
            TextSpan span{word, *r.style, false};
            span.style.decoration = DecorationUnderline;
            spans.push_back(span);
        }
        return spans;
    };
    RichEditor editor(controller, config);
    editor.resize(400, 100);
    editor.layoutAll();
    // "one two" gives "one", a space and "two". The space is not underlined, so it stays a
    // separate run and the count is 3.
    EXPECT_EQ(editor.renderEditor().lineHolding(0)->body()->runs().size(), 3u);
}

// Opens the fixtures in the demo under a real X server and keeps the screenshots in the build
// tree for people to look at.
TEST(RichTextDemo, ScreenshotsAndErrors) {
    QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    for (const char* name : {"showcase", "checklist", "placeholder_header", "empty"}) {
        const QString png = QStringLiteral(TESSARINE_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
        // A picture left from an earlier run would let the check below pass even if the demo wrote
        // nothing.
        QFile::remove(png);
        QProcess demo;
        demo.start(QStringLiteral(TESSARINE_DEMO_BINARY),
                   {fixture(name).append(QStringLiteral(".json")), QStringLiteral("--screenshot"), png});
        // Also false when the program could not be started, so a missing binary stops the test
        // here.
        ASSERT_TRUE(demo.waitForFinished(60000)) << name;
        EXPECT_EQ(demo.exitCode(), 0) << name << demo.readAllStandardError().toStdString();
        EXPECT_FALSE(QImage(png).isNull()) << name;
    }
    QProcess bad;
    bad.start(QStringLiteral(TESSARINE_DEMO_BINARY), {fixture("malformed.json")});
    ASSERT_TRUE(bad.waitForFinished(60000));
    // A document that cannot be parsed has to end the demo with an error code and a message on
    // standard error.
    EXPECT_NE(bad.exitCode(), 0);
    EXPECT_TRUE(bad.readAllStandardError().contains("Cannot read"));
}
