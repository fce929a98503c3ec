/*
 * Drives a chapter editor inside a window and checks typing, saving, spelling, footnotes, the Tab
 * key, the distraction-free toggle and the last-saved time. An in-memory store takes the place of
 * the studio's services: the editor loads scene JSON from it and saves back into it, so a test can
 * read the result or make a save fail. The fixture owns the store, the chapter outline and the
 * window; openChapter fills the store, builds the editor and waits for the scenes. Two tests skip
 * the fixture and work on a bare controller. Results that arrive through the event loop are
 * awaited with waitUntil before they are checked.
 */
#include "features/manuscript/document_editor.h"
#include "features/manuscript/footnote_dialog.h"
#include "features/manuscript/rich_spell_checker.h"
#include "features/manuscript/scene_editor_config.h"
#include "features/manuscript/spellcheck_panel.h"
#include "features/manuscript/spell_checked_rich_editor.h"

#include "core/platform/method_channel.h"

#include "controller/rich_controller.h"
#include "delta/json.h"
#include "document/document.h"
#include "editor/rich_editor.h"
#include "editor/render_text_line.h"
#include "l10n/rich_localizations.h"

#include "test_task.h"
#include "test_wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;

using tessarine_testing::drainEvents;
using tessarine_testing::waitForTask;
using tessarine_testing::waitUntil;
namespace rte = rich_text_editor;

// The folder is created next to the directory that holds the test binary, not under the current
// working directory, so the result does not depend on where the tests are started.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString folder = QStringLiteral("screenshots/manuscript_ui");
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// Pending events run first so that the grab shows the latest layout. The old image is removed so
// that a failed save cannot leave a stale picture behind. A failed ASSERT returns from this helper
// only; the calling test goes on.
void saveScreenshot(QWidget& widget, const QString& name) {
    drainEvents();
    const QString path = screenshotPath(name);
    QFile::remove(path);
    ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
}

// Keys as the window delivers them.
void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    // sendEvent delivers synchronously and does not take ownership, so events on the stack are
    // enough. A key that the widget does not accept goes on to its parents, as with real input.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Qt's codes for letter keys equal the upper-case character, so "s" is sent as Key_S with the text
// "s". The text keeps the case; no Shift modifier is sent, even for a capital.
void keyClicks(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        keyClick(widget, c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode()), Qt::NoModifier,
                 QString(c));
}

// The text goes into the JSON unescaped, so it must hold no quotes, backslashes or real line
// breaks. The \n in the raw string stays a JSON escape and becomes the newline that ends the
// document.
QString deltaOf(const QString& text) { return QStringLiteral(R"([{"insert":"%1\n"}])").arg(text); }

// The service lambdas capture this, so the object must stay at one address and outlive every
// editor that was given its services.
struct FakeStudio {
    std::map<SceneId, QString> stored;
    std::optional<QString> failWith;
    std::map<QString, std::vector<SpellRange>> spelling;
    ManuscriptServices services() {
        ManuscriptServices s;
        s.loadSceneContent = [this](SceneId id, bool) -> QCoro::Task<std::optional<QString>> {
            // The count test comes before operator[], which would otherwise add an empty entry for
            // an unknown scene. Nothing here suspends, so the answer is ready as soon as the call
            // returns.
            if (!stored.count(id)) co_return std::nullopt;
            co_return stored[id];
        };
        s.saveSceneContent = [this](SceneId id, QString json, int, int, int) -> QCoro::Task<std::optional<QDateTime>> {
            // The throw comes before the store, so a failed save leaves the earlier text in place.
            // The exception reaches whoever awaits the task.
            if (failWith) throw std::runtime_error(failWith->toStdString());
            stored[id] = json;
            co_return QDateTime(QDate(2026, 3, 1), QTime(14, 30, 5));
        };
        s.queueSceneContent = [](SceneId, QString, int, int, int) {};
        // A very short delay could let a timed save get in before a test has seen the unsaved
        // state.
        s.autosaveDelaySeconds = [] { return 60; };
        // Finds the keys of spelling anywhere in the text, inside longer words too. The map yields
        // words alphabetically, not by position, hence the sort: for "cold" and "was" in "The lamp
        // was cold." the ranges are found at 13 and then 9, and returned as 9, 13.
        s.spellCheck = [this](QString text) -> QCoro::Task<std::vector<SpellRange>> {
            std::vector<SpellRange> out;
            for (const auto& [word, _] : spelling)
                for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
                    out.push_back({int(at), int(word.size())});
            std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.start < b.start; });
            co_return out;
        };
        return s;
    }
};

// Number and title are fixed because the header test expects "7. The Lighthouse". Scene titles
// count from 1, while the tests index scenes from 0.
ChapterOutline chapterOf(int n) {
    ChapterOutline chapter;
    chapter.id = SceneId::random();
    chapter.number = 7;
    chapter.title = QStringLiteral("The Lighthouse");
    for (int i = 0; i < n; ++i) chapter.scenes.push_back({SceneId::random(), QStringLiteral("Scene %1").arg(i + 1)});
    return chapter;
}

// The window the studio gives an editor: its toolbar finds the editor texts there.
struct HostWindow : QWidget {
    QHBoxLayout* row = new QHBoxLayout(this);
    HostWindow() {
        rte::installRichLocalizations(this, rte::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        // Without margins the widgets in the row get the full size that a test gives the window.
        row->setContentsMargins(0, 0, 0, 0);
    }
};

// Members are destroyed in reverse order, so the window, and the editor it owns as a child, goes
// before the studio whose lambdas the editor holds. Keep studio declared above window.
class DocumentEditorTest : public ::testing::Test {
protected:
    FakeStudio studio;
    ChapterOutline chapter = chapterOf(3);
    HostWindow window;
    DocumentEditor* editor = nullptr;

    // The scenes are stored before the editor is built because loading can start in its
    // constructor. Hooks are moved in, so the caller's object is spent afterwards.
    void openChapter(DocumentEditorHooks hooks = {}) {
        studio.stored[chapter.scenes[0].id] = deltaOf(QStringLiteral("The tide came in before dawn."));
        studio.stored[chapter.scenes[1].id] = deltaOf(QStringLiteral("She climbed the stairs."));
        studio.stored[chapter.scenes[2].id] = deltaOf(QStringLiteral("The lamp was cold."));
        editor = new DocumentEditor(DocumentEditorConfig{std::nullopt, chapter, QStringLiteral("chapter:x")},
                                    studio.services(), std::move(hooks), &window);
        window.row->addWidget(editor);
        window.resize(1000, 760);
        window.show();
        // Scenes below the first screen load later, and scene() needs a controller that already
        // exists, so the wait covers the whole chapter.
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& s : chapter.scenes)
                if (!editor->state().isLoaded(s.id)) return false;
            return true;
        }));
    }
    rte::RichEditor* sceneView(int i) { return editor->sceneEditor(chapter.scenes[i].id); }
    // Dereferences the controller without a check; call it only for a scene that has been loaded.
    rte::RichController& scene(int i) { return *editor->state().existingController(chapter.scenes[i].id); }
};

// A long first scene fills the first screen: the scenes below it come in after the page has
// painted, shown "Loading…" until then; a page that is never shown gets them all the same.
TEST_F(DocumentEditorTest, ScenesBelowTheFirstScreenComeInAfterThePagePaints) {
    // 30 characters repeated 300 times make a single paragraph of 9000 characters, far taller than
    // the 760-pixel window.
    const QString longText = QStringLiteral("The tide came in before dawn. ").repeated(300);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "never shown");
        studio.stored[chapter.scenes[0].id] = deltaOf(longText);
        studio.stored[chapter.scenes[1].id] = deltaOf(QStringLiteral("She climbed the stairs."));
        studio.stored[chapter.scenes[2].id] = deltaOf(QStringLiteral("The lamp was cold."));
        // A fresh host for each pass; it takes its page with it at the end of the loop body, so
        // the second pass starts with nothing loaded.
        HostWindow host;
        auto* page = new DocumentEditor(DocumentEditorConfig{std::nullopt, chapter, QStringLiteral("chapter:x")},
                                        studio.services(), {}, &host);
        host.row->addWidget(page);
        host.resize(1000, 760);
        // No event has been processed since the constructor, so the first scene must be loaded
        // within it, and the second must not be.
        EXPECT_TRUE(page->state().isLoaded(chapter.scenes[0].id));
        EXPECT_FALSE(page->state().isLoaded(chapter.scenes[1].id));
        // Counts with isHidden, not isVisible: in a window that was never shown, isVisible is
        // false for every child, and the count would be 0 in the second pass whatever the page
        // did.
        const auto loadingLabels = [&] {
            int visible = 0;
            for (auto* label : page->findChildren<QLabel*>(QStringLiteral("sceneLoading")))
                if (!label->isHidden()) ++visible;
            return visible;
        };
        EXPECT_EQ(loadingLabels(), 2);
        if (shown) host.show();
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& s : chapter.scenes)
                if (!page->state().isLoaded(s.id)) return false;
            return true;
        }));
        EXPECT_EQ(loadingLabels(), 0);
        EXPECT_EQ(page->state().existingController(chapter.scenes[2].id)->document().toPlainText(),
                  QStringLiteral("The lamp was cold.\n"));
        EXPECT_FALSE(page->state().existingController(chapter.scenes[2].id)->readOnly());
    }
}

TEST_F(DocumentEditorTest, ChapterPageTypingAndCtrlSAndTheStatusBar) {
    openChapter();
    auto* header = editor->findChild<QLabel*>(QStringLiteral("chapterHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("7. The Lighthouse"));
    EXPECT_EQ(editor->findChildren<QWidget*>(QStringLiteral("sceneBlock")).size(), 3);
    // Nothing has been focused yet, so the count is that of the first scene: "The tide came in
    // before dawn." has six words.
    EXPECT_EQ(editor->wordsLabel()->text(), QStringLiteral("Words: 6"));
    EXPECT_EQ(editor->statusLabel()->text(), QStringLiteral("All changes saved"));
    saveScreenshot(*editor, QStringLiteral("chapter_page.png"));

    rte::RichEditor* view = sceneView(1);
    // What the scene's focus handler reports; keys go straight to the view.
    editor->state().onSceneFocused(chapter.scenes[1].id);
    // The document ends in a newline, and the caret goes just before it. "She climbed the stairs."
    // has 23 characters and the length is 24, so the caret stands at 23.
    scene(1).updateSelection(rte::TextSelection::collapsed(scene(1).document().length() - 1));
    keyClicks(view, QStringLiteral(" Slowly"));
    // The scene was loaded with four words and now has five, hence +1. The total below has also
    // moved from the first scene to the focused one.
    ASSERT_TRUE(waitUntil([&] { return editor->statusLabel()->text() == QStringLiteral("Unsaved changes (+1)"); }));
    EXPECT_EQ(editor->wordsLabel()->text(), QStringLiteral("Words: 5"));
    saveScreenshot(*editor, QStringLiteral("status_dirty.png"));

    keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return editor->statusLabel()->text() == QStringLiteral("All changes saved"); }));
    // Compares the JSON character for character, so the saved form must match deltaOf: one insert,
    // no extra spaces or attributes.
    EXPECT_EQ(studio.stored[chapter.scenes[1].id], deltaOf(QStringLiteral("She climbed the stairs. Slowly")));
    // The time is the one the fake save returned, not the clock at the moment of saving.
    EXPECT_EQ(editor->lastSavedLabel()->text(),
              QStringLiteral("Last Saved: ") +
                  QDateTime(QDate(2026, 3, 1), QTime(14, 30, 5)).toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    saveScreenshot(*editor, QStringLiteral("status_saved.png"));

    // The save reads failWith at the time of the call, so setting it now affects the next save
    // only. The new character is needed to make the scene dirty again, and the exception's message
    // must end up in the tool tip.
    studio.failWith = QStringLiteral("Connection refused");
    keyClicks(view, QStringLiteral("!"));
    ASSERT_TRUE(waitUntil([&] { return editor->state().hasUnsavedChanges(); }));
    keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return editor->statusLabel()->text() == QStringLiteral("Not saved"); }));
    EXPECT_EQ(editor->statusLabel()->toolTip(), QStringLiteral("Connection refused"));
}

// A finished check draws again only the lines whose underlines came or went; every other line
// keeps its laid-out text (before, a finished check built the whole scene anew).
TEST(SpellUnderlineRefresh, OnlyTheLinesWhoseUnderlinesChangedAreBuiltAgain) {
    QString text;
    for (int i = 0; i < 400; ++i) text += QStringLiteral("Line %1 of the long scene with plain words.\n").arg(i);
    rte::RichController controller(std::shared_ptr<rte::Document>(rte::Document::fromDelta(rte::Delta().insert(text))));
    // Keyed by the whole text. A text without an entry gets an empty list, so after an edit the
    // check finds no errors.
    std::map<QString, std::vector<SpellRange>> answers;
    RichSpellChecker::CheckFn check = [&answers](QString t) -> QCoro::Task<std::vector<SpellRange>> {
        co_return answers[t];
    };
    // The controller, the answers and the checker are declared before the window, so they outlive
    // the editor that the window owns and that uses them.
    RichSpellChecker checker(controller, check);
    QWidget window;
    window.resize(600, 400);
    auto* editor = new SpellCheckedRichEditor(controller, {}, &checker, &window);
    editor->resize(600, 400);
    window.show();
    // Lays out the lines off screen as well. Otherwise their first layout would be counted later
    // as a rebuild.
    editor->layoutAll();
    drainEvents();
    auto& render = editor->renderEditor();
    const auto offsetOfLine = [&](const QString& t, int line) {
        return int(t.indexOf(QStringLiteral("Line %1 ").arg(line)));
    };
    // The body pointers serve as identities: the same pointer before and after means that the line
    // kept its layout object.
    const auto bodies = [&](const QString& t) {
        std::vector<const rte::TextLineBody*> out;
        for (int i = 0; i < 400; ++i) out.push_back(render.lineHolding(offsetOfLine(t, i))->body());
        return out;
    };
    const auto before = bodies(text);

    // Errors on line 3 (on screen) and line 390 (far below).
    const int onScreen = offsetOfLine(text, 3) + 5;
    const int below = offsetOfLine(text, 390) + 5;
    answers[text] = {{onScreen, 1}, {below, 3}};
    // The counter is shared by all line bodies, so only the difference between two readings means
    // anything.
    const quint64 layoutsBefore = rte::TextLineBody::layoutCount();
    checker.forceRecheck();
    ASSERT_TRUE(waitUntil([&] { return checker.errors().size() == 2; }));
    editor->layoutAll();
    drainEvents();
    EXPECT_EQ(rte::TextLineBody::layoutCount() - layoutsBefore, 2u) << "the two lines with underlines, no other";
    const auto after = bodies(text);
    for (int i = 0; i < 400; ++i)
        if (i != 3 && i != 390) {
            EXPECT_EQ(after[i], before[i]) << "line " << i << " keeps its layout";
        }
    EXPECT_TRUE(render.lineHolding(onScreen)->isLaidOut());
    EXPECT_TRUE(render.lineHolding(below)->isLaidOut()) << "off screen too, with its true height";

    // The first keystroke takes every underline away: their lines, where the edit moved them.
    const QString typed = QStringLiteral("New first words.\n");
    const quint64 layoutsBeforeTyping = rte::TextLineBody::layoutCount();
    controller.replaceText(0, 0, typed, std::nullopt);
    editor->layoutAll();
    drainEvents();
    // The new check has not answered yet, so the underlines went because of the edit itself.
    EXPECT_TRUE(checker.pending());
    const QString now = controller.document().toPlainText();
    // Lines are looked up in the new text by the number written in them, so index i still means
    // the same line although it has moved down by one.
    const auto typedBodies = bodies(now);
    for (int i = 0; i < 400; ++i)
        if (i != 3 && i != 390) {
            EXPECT_EQ(typedBodies[i], after[i]) << "line " << i << " keeps its layout";
        }
    // The new first line and the two that lost their underlines.
    EXPECT_EQ(rte::TextLineBody::layoutCount() - layoutsBeforeTyping, 3u);
}

// Calls the key handler directly with a table of cases. A selection is replaced by the four
// spaces: "abcd" with 1 to 3 selected becomes "a    d" with the caret at 1 + 4 = 5. In the refused
// cases the text must stay unchanged.
TEST(SceneTabKey, FourSpacesOnlyForAPlainTabInAnEditableScene) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool release;
        bool readOnly;
        std::pair<int, int> selection;
        bool handled;
        QString text;
        // Compared only when the key was handled.
        int caret;
    };
    const std::vector<Case> cases = {
        {"caret", Qt::Key_Tab, Qt::NoModifier, false, false, {2, 2}, true, u"ab    cd\n"_s, 6},
        {"selection", Qt::Key_Tab, Qt::NoModifier, false, false, {1, 3}, true, u"a    d\n"_s, 5},
        {"shift", Qt::Key_Tab, Qt::ShiftModifier, false, false, {2, 2}, false, u"abcd\n"_s, 2},
        {"control", Qt::Key_Tab, Qt::ControlModifier, false, false, {2, 2}, false, u"abcd\n"_s, 2},
        {"release", Qt::Key_Tab, Qt::NoModifier, true, false, {2, 2}, false, u"abcd\n"_s, 2},
        {"read-only", Qt::Key_Tab, Qt::NoModifier, false, true, {2, 2}, false, u"abcd\n"_s, 2},
        {"other key", Qt::Key_A, Qt::NoModifier, false, false, {2, 2}, false, u"abcd\n"_s, 2},
    };
    for (const Case& c : cases) {
        // A new document for each case, so that an edit in one cannot carry over into the next.
        rte::RichController controller(
            std::shared_ptr<rte::Document>(rte::Document::fromDelta(rte::Delta().insert(QStringLiteral("abcd\n")))));
        controller.updateSelection(rte::TextSelection::range(c.selection.first, c.selection.second));
        EXPECT_EQ(handleSceneTabKey(controller, c.key, c.modifiers, c.release, c.readOnly), c.handled) << c.name;
        EXPECT_EQ(controller.document().toPlainText(), c.text) << c.name;
        if (c.handled) {
            EXPECT_EQ(controller.selection().baseOffset, c.caret) << c.name;
        }
    }
}

// QWidget's own event handling tries Tab as a focus move before keyPressEvent. Sending the key to
// the real view shows that the scene gets it first.
TEST_F(DocumentEditorTest, TabKeyInTheSceneView) {
    openChapter();
    rte::RichEditor* view = sceneView(0);
    view->setFocus();
    scene(0).updateSelection(rte::TextSelection::collapsed(0));
    keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(scene(0).document().toPlainText(), QStringLiteral("    The tide came in before dawn.\n"));
    EXPECT_EQ(scene(0).selection().baseOffset, 4);
}

// Gives the document as compact JSON, so that a note can be checked together with the exact text
// it is attached to.
std::string footnoteOps(const rte::RichController& c) { return rte::dumpJson(c.document().toDelta().toJson()); }

TEST_F(DocumentEditorTest, FootnoteButtonSetsEditsAndRemovesNotes) {
    std::vector<QString> initials;
    std::optional<QString> answer;
    DocumentEditorHooks hooks;
    // Replaces the dialog: it records the text offered for editing and returns whatever answer
    // holds at that moment. It refers to locals of this test, so it must not be called after the
    // test body ends.
    hooks.promptFootnote = [&](QWidget*, const QString& initial) {
        initials.push_back(initial);
        return answer;
    };
    openChapter(std::move(hooks));
    editor->state().onSceneFocused(chapter.scenes[2].id);
    rte::RichController& c = scene(2);

    answer = QStringLiteral("  Built in 1871.  ");
    c.updateSelection(rte::TextSelection::collapsed(8));  // after "The lamp"
    // With only a caret there is no text to carry the note, so a "*" is inserted at offset 8 to
    // hold it. The spaces around the answer are trimmed.
    editor->insertFootnote();
    EXPECT_EQ(
        footnoteOps(c),
        R"([{"insert":"The lamp"},{"insert":"*","attributes":{"footnote":"Built in 1871."}},{"insert":" was cold.\n"}])");

    answer = std::nullopt;  // "Cancel"
    // The range covers just the "*", so the prompt must be offered its existing note. No answer
    // leaves that note as it was, unlike a blank answer, which removes it.
    c.updateSelection(rte::TextSelection::range(8, 9));
    editor->insertFootnote();
    EXPECT_EQ(initials.back(), QStringLiteral("Built in 1871."));
    EXPECT_TRUE(footnoteOps(c).find("1871") != std::string::npos);

    answer = QStringLiteral("Lit again.");
    // "cold" began at 13; the inserted "*" moved it to 14. A selection carries the note itself,
    // without a marker, and the prompt starts empty because this word has none.
    c.updateSelection(rte::TextSelection::range(14, 18));  // "cold"
    editor->insertFootnote();
    EXPECT_EQ(initials.back(), QString());
    EXPECT_TRUE(footnoteOps(c).find(R"({"insert":"cold","attributes":{"footnote":"Lit again."}})") !=
                std::string::npos);

    answer = QStringLiteral("   ");  // empty removes
    c.updateSelection(rte::TextSelection::range(14, 18));
    editor->insertFootnote();
    EXPECT_TRUE(footnoteOps(c).find("Lit again") == std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return editor->state().hasUnsavedChanges(); }));

    // The dialog is shown on its own here because the hook took its place in the steps above.
    FootnoteDialog dialog(QStringLiteral("Built in 1871."));
    dialog.resize(420, 200);
    dialog.show();
    saveScreenshot(dialog, QStringLiteral("footnote_dialog.png"));
    EXPECT_EQ(dialog.field()->placeholderText(), QStringLiteral("Footnote text (leave empty to remove)"));
}

// Builds the editor by hand instead of through openChapter, because the real spelling service must
// be in place before the editor is created.
TEST_F(DocumentEditorTest, MisspeltWordsAreUnderlinedListedAndLearnClearsThem) {
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("words.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Holds the words of the three scenes in lower case, so "dawwn" is the single error and "The"
    // and "She" must pass despite their capitals.
    list.write("the\ntide\ncame\nin\nbefore\ndawn\nshe\nclimbed\nstairs\nlamp\nwas\ncold\n");
    // Closing writes out the buffered words; the dictionary made next is given only the path.
    list.close();
    DictionarySpellChecker dictionary(dir.filePath(QStringLiteral("words.txt")), [] { return nullptr; });
    MethodChannelRegistry noChannel;  // no handler: the dictionary answers
    SpellCheckService service(noChannel, dictionary);
    // Loading and saving still go to the studio; only the spelling check is replaced.
    ManuscriptServices services = studio.services();
    services.spellCheck = [&service](QString text) { return service.check(std::move(text)); };
    studio.stored[chapter.scenes[0].id] = deltaOf(QStringLiteral("The tide came in before dawwn."));
    studio.stored[chapter.scenes[1].id] = deltaOf(QStringLiteral("She climbed the stairs."));
    studio.stored[chapter.scenes[2].id] = deltaOf(QStringLiteral("The lamp was cold."));
    editor = new DocumentEditor(DocumentEditorConfig{std::nullopt, chapter, QStringLiteral("chapter:x")}, services, {},
                                &window);

    // The panel and the editor share one service, so a word learned in the panel is known to the
    // scene's next check.
    SpellPanelServices panelServices;
    panelServices.suggestions = [&service](QString w) { return service.suggestions(std::move(w)); };
    panelServices.learnWord = [&service](QString w) { return service.learnWord(std::move(w)); };
    panelServices.ignoreWord = [&service](QString w) { return service.ignoreWord(std::move(w)); };
    window.row->addWidget(editor);
    auto* panel = new SpellcheckPanel(panelServices, &window);
    panel->setFixedWidth(280);
    window.row->addWidget(panel);
    window.resize(1280, 760);
    window.show();
    panel->attach(&editor->state());
    ASSERT_TRUE(waitUntil([&] { return editor->state().activeSpellChecker() != nullptr; }));
    RichSpellChecker* checker = editor->state().activeSpellChecker();
    // The check ends, the error appears and the panel adds its card, not necessarily at the same
    // moment, so the wait asks for all three together.
    ASSERT_TRUE(
        waitUntil([&] { return !checker->pending() && checker->errors().size() == 1 && panel->cardCount() == 1; }));
    EXPECT_EQ(checker->wordFor(checker->errors()[0]), QStringLiteral("dawwn"));
    auto* word = panel->findChild<QLabel*>(QStringLiteral("spellWord"));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->text(), QStringLiteral("dawwn"));
    ASSERT_TRUE(waitUntil([&] { return panel->findChild<QPushButton*>(QStringLiteral("suggestion")) != nullptr; }));
    EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("suggestion"))->text(), QStringLiteral("dawn"));
    saveScreenshot(window, QStringLiteral("spell_underlines_and_panel.png"));

    auto* learn = panel->findChild<QPushButton*>(QStringLiteral("learn"));
    ASSERT_NE(learn, nullptr);
    // The text is not edited, so the error can go only because learning the word leads to a new
    // result.
    learn->click();
    ASSERT_TRUE(waitUntil([&] { return checker->errors().empty() && panel->cardCount() == 0; }));
    auto* message = panel->findChild<QLabel*>(QStringLiteral("spellMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("No spelling errors found."));
    // The panel was given a pointer to the editor's state, so it is detached before the editor is
    // deleted.
    panel->attach(nullptr);
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each poll, since the panel may replace the label when its message
        // changes.
        auto* m = panel->findChild<QLabel*>(QStringLiteral("spellMessage"));
        return m && m->text() == QStringLiteral("Open a scene to check spelling.");
    }));
    delete editor;  // before the dictionary it checks with
    // The fixture's pointer would otherwise keep pointing at the deleted editor.
    editor = nullptr;
}

}  // namespace
}  // namespace tessarine_studio

namespace tessarine_studio {
namespace {

TEST_F(DocumentEditorTest, TheDistractionFreeToggleFlipsTheModeAndShowsIt) {
    bool on = false;
    DocumentEditorHooks hooks;
    // Flips the flag and returns the new value, which is the mode the button then has to show.
    hooks.toggleDistractionFree = [&on] { return on = !on; };
    openChapter(std::move(hooks));
    QToolButton* toggle = editor->distractionFreeButton();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Distraction-free mode"));
    toggle->click();
    EXPECT_TRUE(on);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Exit distraction-free"));
    // The mode also changes elsewhere (Escape, the workspace keys): the toggle follows.
    editor->setDistractionFree(false);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Distraction-free mode"));
    // A read-only editor keeps the toggle working.
    on = false;
    // The flag was put back to false by hand so that it agrees with the button again. click() does
    // nothing on a disabled button, so the flag turning true proves that the toggle still works.
    editor->state().setReadOnly(true);
    toggle->click();
    EXPECT_TRUE(on);
    EXPECT_TRUE(toggle->isEnabled());
}

// The stamp comes in UTC and is shown in local time: 09:05:00Z reads 11:05:00 in a zone two hours
// ahead. The expected text is converted the same way, so the test holds in any time zone.
TEST_F(DocumentEditorTest, TheServersStampOfTheSceneIsItsLastSavedTime) {
    openChapter();
    const SceneId id = chapter.scenes[0].id;
    const QDateTime stamp(QDate(2026, 3, 1), QTime(9, 5, 0), Qt::UTC);
    struct Case {
        std::optional<std::string> value;
        std::optional<QString> shown;
    };
    // The order matters. The cases use the same scene, so once the first has set a time, the
    // unreadable and the absent stamp must clear it and not merely leave it alone.
    const std::vector<Case> cases{
        {"2026-03-01T09:05:00.000Z", stamp.toLocalTime().toString(QStringLiteral("HH:mm:ss"))},
        {"not a time", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("none"));
        editor->state().showServerStamp(id, c.value);
        EXPECT_EQ(editor->state().statusOf(id).lastSaved, c.shown);
    }
}

}  // namespace
}  // namespace tessarine_studio
