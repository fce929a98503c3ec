/*
 * Drives DocumentEditorState against a scripted set of services instead of a server, a queue and a
 * disk. The fixture opens a state over a made-up chapter. A test then types through the scenes'
 * controllers and checks what reached the fake's stored texts, save calls, queue and journal,
 * along with the status the state reports. Loads, saves and disk writes can be held back by timers
 * that the test starts, so an order of events is set by the test and not by timing. Gates and
 * stored texts have to be in place before the state is opened, since opening starts the loads.
 * AutosaveSchedule and the status texts are checked directly, without a fixture.
 */
#include "features/manuscript/document_editor_state.h"

#include "controller/rich_controller.h"
#include "document/document.h"

#include "test_task.h"
#include "test_wait.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;

using tessarine_testing::drainEvents;
using tessarine_testing::waitForTask;
using tessarine_testing::waitUntil;
using namespace std::chrono_literals;

// The arguments of one save or queue request, kept so that a test can compare text and counts with
// what was typed.
struct SaveCall {
    SceneId id;
    QString json;
    int words;
    int diff;
    int characters;
};

// A server and queue the test steers: saves answer at once, fail, or hang until released.
struct FakeStudio {
    // The server's side: loads read it and a successful save writes it. A queued save leaves it as
    // it was, so text that went to the queue is not found here.
    std::map<SceneId, QString> stored;
    std::map<SceneId, std::shared_ptr<QTimer>> loadGates;  // a scene whose load waits for its gate
    std::vector<SaveCall> saves;
    std::vector<SaveCall> queued;
    // Looked at after the save gate opens, so a test can set or clear it while a save is still
    // hanging.
    std::optional<QString> failWith;
    // Left empty, a save succeeds without a server time, and the state falls back on the fake
    // clock in `now`.
    std::optional<QDateTime> savedAt;
    std::shared_ptr<QTimer> saveGate;  // when set, saves wait for it
    std::shared_ptr<QTimer> diskGate;  // when set, queued saves reach the disk when it fires
    std::map<SceneId, QString> journal;  // what the journal on disk holds
    // What the state reported, in order, so a test can check the sequence as well as the last
    // value.
    std::vector<bool> unsavedReports;
    // Read through a lambda at the time of asking. With 0 an edit saves by itself almost at once;
    // 60 keeps the autosave out of the way, so that the save calls counted are those the test
    // caused.
    int delaySeconds = 0;
    // A fixed clock, which makes the time of the last save predictable: it shows as 09:05:00.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 0));
    // A save still hanging when the test ends must not touch the gone fake.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // The coroutines hold their own copy of the pointer, so the flag can still be read after the
    // fake is gone and tells them to return without touching a member.
    ~FakeStudio() { *alive = false; }

    // The lambdas capture `this`, so the fake has to outlive the state that uses them. The fixture
    // sees to that: the fake is a member, while the states are locals of a test or members of a
    // derived fixture, and both are destroyed earlier.
    ManuscriptServices services() {
        ManuscriptServices s;
        s.loadSceneContent = [this](SceneId id, bool) -> QCoro::Task<std::optional<QString>> {
            // Copied into the coroutine before the wait; reading the member afterwards would
            // already touch the fake that may be gone.
            const auto living = alive;
            // Looking up a scene without a gate adds an empty entry, which counts as no gate, and
            // the load carries on without waiting.
            if (auto gate = loadGates[id]) co_await qCoro(gate.get(), &QTimer::timeout);
            // The flag is tested first, so `stored` is not reached once the fake is gone. A scene
            // with no stored text loads as nothing, not as an empty text.
            if (!*living || !stored.count(id)) co_return std::nullopt;
            co_return stored[id];
        };
        s.saveSceneContent = [this](SceneId id, QString json, int words, int diff,
                                    int chars) -> QCoro::Task<std::optional<QDateTime>> {
            // Recorded before the gate, so the size of `saves` tells how many requests went out,
            // not how many were answered. Tests use this to know that a save is under way.
            saves.push_back({id, json, words, diff, chars});
            const auto living = alive;
            if (auto gate = saveGate) co_await qCoro(gate.get(), &QTimer::timeout);
            if (!*living) co_return std::nullopt;
            // Thrown before the text is stored: a failed save leaves the server's copy unchanged,
            // and the message travels to whoever awaits the task.
            if (failWith) throw std::runtime_error(failWith->toStdString());
            stored[id] = json;
            co_return savedAt;
        };
        s.queueSceneContent = [this](SceneId id, QString json, int words, int diff, int chars) {
            // Nothing replays this list. A test plays the replay by clearing it.
            queued.push_back({id, json, words, diff, chars});
        };
        // The scene is ignored: one queued entry makes the answer true for each scene asked about.
        // Tests that look at a queued status therefore keep to a single scene.
        s.hasQueuedSave = [this](SceneId) { return !queued.empty(); };
        s.queuedWritesOnDisk = [this]() -> QCoro::Task<void> {
            // Needs no check of the flag, because nothing of the fake is touched after the wait.
            if (auto gate = diskGate) co_await qCoro(gate.get(), &QTimer::timeout);
        };
        s.writeJournal = [this](SceneId id, std::function<std::string()> make) {
            // Calls `make` on the spot, so a test sees the journal as soon as the state writes it.
            journal[id] = QString::fromStdString(make());
        };
        s.clearJournal = [this](SceneId id) { journal.erase(id); };
        s.readJournal = [this](SceneId id) -> std::optional<QString> {
            if (!journal.count(id)) return std::nullopt;
            return journal[id];
        };
        s.reportUnsaved = [this](bool unsaved) { unsavedReports.push_back(unsaved); };
        s.autosaveDelaySeconds = [this] { return delaySeconds; };
        s.now = [this] { return now; };
        // Finds no misspelt words, which keeps spelling out of these tests.
        s.spellCheck = [](QString) -> QCoro::Task<std::vector<SpellRange>> { co_return {}; };
        return s;
    }
};

// Ids are random but titles count from one, so index and title differ by one: scene(0) is "Scene
// 1" and scene(2) is "Scene 3".
ChapterOutline chapterOf(int scenes) {
    ChapterOutline chapter;
    chapter.id = SceneId::random();
    chapter.number = 3;
    chapter.title = QStringLiteral("The Crossing");
    for (int i = 0; i < scenes; ++i)
        chapter.scenes.push_back({SceneId::random(), QStringLiteral("Scene %1").arg(i + 1)});
    return chapter;
}

// Builds the stored form of a one-paragraph text: "old" becomes [{"insert":"old\n"}]. The text
// goes in unescaped, so it must hold no quotes or backslashes. Saved texts are compared with this
// string exactly, so its spacing has to match what the editor writes.
QString deltaOf(const QString& text) { return QStringLiteral(R"([{"insert":"%1\n"}])").arg(text); }

void type(rich_text_editor::RichController& c, const QString& text) {
    // A document ends in a newline, and typing goes in front of it: "Scene 1 text\n" has length
    // 13, so the text lands at offset 12.
    c.replaceText(c.document().length() - 1, 0, text, std::nullopt);
}

class DocumentEditorStateTest : public ::testing::Test {
protected:
    FakeStudio studio;
    ChapterOutline chapter = chapterOf(3);

    // Starts the loads but does not wait for them. Stored texts, gates and journals must be set
    // before the call, and the caller waits for isLoaded before it types.
    std::unique_ptr<DocumentEditorState> open(DocumentEditorConfig config) {
        auto state = std::make_unique<DocumentEditorState>(std::move(config), studio.services());
        state->loadRenderedScenes();
        return state;
    }
    // Each scene gets a text of three words, such as "Scene 1 text", which the word counts in the
    // tests below start from. Returns once the scenes are loaded, so a test can type straight
    // away.
    std::unique_ptr<DocumentEditorState> openChapter() {
        for (const auto& s : chapter.scenes) studio.stored[s.id] = deltaOf(s.title + QStringLiteral(" text"));
        auto state = open({std::nullopt, chapter, QStringLiteral("chapter:x"), false, false});
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& s : chapter.scenes)
                if (!state->isLoaded(s.id)) return false;
            return true;
        }));
        return state;
    }
    // Reads the current chapter, so a test that replaces `chapter` must do so before it stores
    // texts under these ids.
    SceneId scene(int i) const { return chapter.scenes[i].id; }
};

TEST_F(DocumentEditorStateTest, ChapterScenesLoadInOrderAndTheFirstTakesFocusWhateverLoadsFirst) {
    for (const auto& s : chapter.scenes) {
        // The titles serve as texts, so a scene filled with another scene's content would show.
        studio.stored[s.id] = deltaOf(s.title);
        studio.loadGates[s.id] = std::make_shared<QTimer>();
        studio.loadGates[s.id]->setSingleShot(true);
    }
    auto state = open({std::nullopt, chapter, std::nullopt, false, false});
    ASSERT_EQ(state->renderedScenes().size(), 3u);
    EXPECT_EQ(state->renderedScenes()[1].id, scene(1));

    // Before its content arrives a scene takes no typing: it would be replaced and lost.
    auto* second = state->existingController(scene(1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->readOnly());
    // The focused scene is the first one, whose gate is still shut.
    EXPECT_TRUE(state->focusedStatus().loading);

    studio.loadGates[scene(1)]->start(0);
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(1)); }));
    EXPECT_FALSE(second->readOnly());
    EXPECT_EQ(second->document().toPlainText(), QStringLiteral("Scene 2\n"));
    studio.loadGates[scene(0)]->start(0);
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(0)); }));
    // The second scene was installed earlier, yet focus is on the first: it follows page order,
    // not the order of arrival.
    EXPECT_EQ(state->focusedSceneId(), scene(0));
}

// While installs are held for the first frame, a scene goes in at once only if the scenes above
// it are in and short; the others stay loading and read-only until released, then go in one per
// turn in page order.
TEST_F(DocumentEditorStateTest, HeldInstallsLetOnlyTheFirstScreenInUntilReleased) {
    const QString longText = QStringLiteral("word ").repeated(1600);  // 8,000 characters
    const QString shortText = QStringLiteral("A short scene.");
    struct Case {
        const char* name;
        std::vector<QString> texts;
        // Whether each scene is in before the release. A scene's own length does not hold it back,
        // only what stands above it: in the second case the long third scene goes in at once, in
        // the third case the long second scene does and keeps the third out.
        std::vector<bool> inAtOnce;
    };
    const std::vector<Case> cases{
        {"a long first scene keeps the rest back", {longText, shortText, shortText}, {true, false, false}},
        {"short scenes above let the next one in", {shortText, shortText, longText}, {true, true, true}},
        {"a long second scene keeps the third back", {shortText, longText, shortText}, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) studio.stored[scene(i)] = deltaOf(c.texts[std::size_t(i)]);
        // Built by hand instead of through open(), because the hold has to be set before the loads
        // start.
        auto state = std::make_unique<DocumentEditorState>(
            DocumentEditorConfig{std::nullopt, chapter, std::nullopt, false, false}, studio.services());
        std::vector<SceneId> installed;
        QObject::connect(state.get(), &DocumentEditorState::sceneInstalled, state.get(),
                         [&](const SceneId& id) { installed.push_back(id); });
        state->holdInstallsBelowFirstScreen();
        state->loadRenderedScenes();
        // No load is gated here, so after this the contents have arrived, and a scene that still
        // shows as loading is held back rather than waiting for its text.
        drainEvents();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(state->isLoaded(scene(i)), c.inAtOnce[std::size_t(i)]) << "scene " << i;
            EXPECT_EQ(state->statusOf(scene(i)).loading, !c.inAtOnce[std::size_t(i)]) << "scene " << i;
            EXPECT_EQ(state->existingController(scene(i))->readOnly(), !c.inAtOnce[std::size_t(i)]) << "scene " << i;
        }
        state->releaseHeldInstalls();
        ASSERT_TRUE(waitUntil(
            [&] { return state->isLoaded(scene(0)) && state->isLoaded(scene(1)) && state->isLoaded(scene(2)); }));
        // The list covers the installs before and after the release, so it checks page order
        // across both, and that no scene is installed twice.
        EXPECT_EQ(installed, (std::vector<SceneId>{scene(0), scene(1), scene(2)}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(state->existingController(scene(i))->document().toPlainText(), c.texts[std::size_t(i)] + u"\n"_s);
            EXPECT_FALSE(state->existingController(scene(i))->readOnly());
        }
        // 1600 words for the long text and 3 for the short one, so the count is there without an
        // edit having been made.
        EXPECT_EQ(state->statusOf(scene(0)).words, c.texts[0].split(u' ', Qt::SkipEmptyParts).size());
    }
}

// Held content is clean: a new target or closing drops it, and the scene is read afresh.
TEST_F(DocumentEditorStateTest, HeldContentGivesWayToANewTargetAndToClosing) {
    // A long first scene, so the two below it are held.
    auto heldPage = [&] {
        const QString longText = QStringLiteral("word ").repeated(1600);
        for (int i = 0; i < 3; ++i)
            studio.stored[scene(i)] = deltaOf(i == 0 ? longText : QStringLiteral("old %1").arg(i));
        auto page = std::make_unique<DocumentEditorState>(
            DocumentEditorConfig{std::nullopt, chapter, std::nullopt, false, false}, studio.services());
        page->holdInstallsBelowFirstScreen();
        page->loadRenderedScenes();
        drainEvents();
        return page;
    };
    auto state = heldPage();
    ASSERT_FALSE(state->isLoaded(scene(2)));

    // The stored scene changed meanwhile; the new target reads it again and shows the new text.
    studio.stored[scene(2)] = deltaOf(QStringLiteral("new 2"));
    // The held copy reads "old 2" and the stored one "new 2", so the text shown tells which of
    // them was installed.
    state->setTarget(scene(2), chapter);
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(2)); }));
    EXPECT_EQ(state->existingController(scene(2))->document().toPlainText(), QStringLiteral("new 2\n"));

    // heldPage() writes the old texts back first, so this page starts from the same state as the
    // first one.
    auto closing = heldPage();
    EXPECT_TRUE(closing->isLoaded(scene(0)));
    EXPECT_FALSE(closing->isLoaded(scene(1)));
    // Released scenes go in on later turns of the event loop. Closing in the same turn comes
    // before them, and the drain that follows would show an install that slipped through.
    closing->releaseHeldInstalls();
    closing->close();
    drainEvents();
    EXPECT_FALSE(closing->isLoaded(scene(1)));
    EXPECT_FALSE(closing->hasUnsavedChanges());
    // Held content was not typed by the author, so closing has nothing to save and puts nothing in
    // the queue.
    EXPECT_TRUE(studio.queued.empty());
}

TEST_F(DocumentEditorStateTest, AnEditSavesAfterThePauseWithItsCountsAndTheBarSaysSaved) {
    studio.delaySeconds = 0;
    auto state = openChapter();
    auto* c = state->existingController(scene(1));
    type(*c, QStringLiteral(" and two more"));
    ASSERT_TRUE(waitUntil([&] { return state->statusOf(scene(1)).dirty; }));
    EXPECT_EQ(DocumentEditorState::statusText(state->statusOf(scene(1))), QStringLiteral("Unsaved changes (+3)"));
    ASSERT_TRUE(waitUntil([&] { return !state->hasUnsavedChanges(); }));

    ASSERT_EQ(studio.saves.size(), 1u);
    const SaveCall& call = studio.saves[0];
    EXPECT_EQ(call.id, scene(1));
    EXPECT_EQ(call.json, QStringLiteral(R"([{"insert":"Scene 2 text and two more\n"}])"));
    // "Scene 2 text" has three words and the typing adds three, which gives 6 words and a
    // difference of 3.
    EXPECT_EQ(call.words, 6);
    EXPECT_EQ(call.diff, 3);
    // Blanks and the closing newline are not counted: 5 + 1 + 4 + 3 + 3 + 4 = 20.
    EXPECT_EQ(call.characters, 20);
    const SceneStatus status = state->statusOf(scene(1));
    EXPECT_EQ(DocumentEditorState::statusText(status), QStringLiteral("All changes saved"));
    EXPECT_EQ(status.lastSaved, QStringLiteral("09:05:00"));  // no time from the server: the clock's
    // The words just sent are the new base, so the difference starts again from zero.
    EXPECT_EQ(status.wordDiff, 0);
}

// The gate holds the first save open while more is typed. Its answer may settle only the text it
// carried, otherwise the second word would pass for saved and be lost.
TEST_F(DocumentEditorStateTest, TypingDuringTheSaveKeepsTheSceneDirtyAndTheNextSaveCarriesIt) {
    studio.delaySeconds = 60;
    auto state = openChapter();
    auto* c = state->existingController(scene(0));
    studio.saveGate = std::make_shared<QTimer>();
    studio.saveGate->setSingleShot(true);
    type(*c, QStringLiteral(" one"));
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    auto first = state->saveScene(scene(0));
    ASSERT_TRUE(waitUntil([&] { return studio.saves.size() == 1; }));
    EXPECT_TRUE(state->statusOf(scene(0)).saving);

    type(*c, QStringLiteral(" two"));
    // Both words count while the save is out, since the base moves only when the save succeeds: 5
    // words against the stored 3.
    ASSERT_TRUE(waitUntil([&] { return state->statusOf(scene(0)).wordDiff == 2; }));
    // A second request while the first is out is dropped, not queued.
    waitForTask(state->saveScene(scene(0)));
    EXPECT_EQ(studio.saves.size(), 1u);

    studio.saveGate->start(0);
    waitForTask(first);
    EXPECT_TRUE(state->statusOf(scene(0)).dirty);
    // The first save sent 4 words and the scene now has 5.
    EXPECT_EQ(state->statusOf(scene(0)).wordDiff, 1);  // against the words the first save sent

    // Without a gate the next save is answered at once.
    studio.saveGate.reset();
    waitForTask(state->saveScene(scene(0)));
    ASSERT_EQ(studio.saves.size(), 2u);
    EXPECT_TRUE(studio.saves[1].json.contains(QStringLiteral("one two")));
    EXPECT_FALSE(state->hasUnsavedChanges());
}

TEST_F(DocumentEditorStateTest, AFailedSaveShowsNotSavedWithTheErrorAndRetriesItself) {
    studio.delaySeconds = 0;
    auto state = openChapter();
    studio.failWith = QStringLiteral("Server said no");
    type(*state->existingController(scene(2)), QStringLiteral(" more"));
    ASSERT_TRUE(waitUntil([&] { return state->statusOf(scene(2)).lastError.has_value(); }));
    const SceneStatus failed = state->statusOf(scene(2));
    EXPECT_TRUE(failed.dirty);
    EXPECT_EQ(DocumentEditorState::statusText(failed), QStringLiteral("Not saved"));
    EXPECT_EQ(failed.lastError, QStringLiteral("Server said no"));
    // A failure leaves the base where it was, so the retry reports the same difference.
    EXPECT_EQ(failed.wordDiff, 1);  // still owed to the server

    studio.failWith.reset();
    ASSERT_TRUE(waitUntil([&] { return !state->hasUnsavedChanges(); }));
    // At least two, not exactly two: further retries may have failed before the error was cleared.
    ASSERT_GE(studio.saves.size(), 2u);
    EXPECT_EQ(studio.saves.back().diff, 1);
    EXPECT_EQ(DocumentEditorState::statusText(state->statusOf(scene(2))), QStringLiteral("All changes saved"));
}

TEST_F(DocumentEditorStateTest, ASaveWithoutAnswerGoesToTheQueueAndLaterSavesFollowIt) {
    studio.delaySeconds = 60;
    auto state = openChapter();
    // Short enough that the test does not wait long for a server that does not answer.
    state->setSaveAnswerTimeout(50ms);
    studio.saveGate = std::make_shared<QTimer>();  // never released: the server hangs
    auto* c = state->existingController(scene(0));
    type(*c, QStringLiteral(" lost?"));
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    // The task ends although the save itself still hangs: once the time is up, the text goes to
    // the queue and the scene counts as saved.
    waitForTask(state->saveScene(scene(0)));
    ASSERT_EQ(studio.queued.size(), 1u);
    EXPECT_TRUE(studio.queued[0].json.contains(QStringLiteral("lost?")));
    EXPECT_FALSE(state->hasUnsavedChanges());

    type(*c, QStringLiteral(" no"));
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    waitForTask(state->saveScene(scene(0)));
    // The fake now reports a queued save, so the state hands the new text to the queue without
    // trying the server. Sent directly, it could be overwritten later by the replay of the older
    // entry.
    EXPECT_EQ(studio.saves.size(), 1u);  // not sent past the queued one
    ASSERT_EQ(studio.queued.size(), 2u);
    EXPECT_TRUE(studio.queued[1].json.contains(QStringLiteral("lost? no")));
}

TEST_F(DocumentEditorStateTest, FlushWaitsForEverySaveAndQueuesWhatTheServerDidNotTake) {
    studio.delaySeconds = 60;
    auto state = openChapter();
    type(*state->existingController(scene(0)), QStringLiteral(" first"));
    type(*state->existingController(scene(1)), QStringLiteral(" second"));
    ASSERT_TRUE(waitUntil([&] { return state->statusOf(scene(1)).dirty && state->statusOf(scene(0)).dirty; }));
    // One call saves both scenes, and the task is finished only when both are answered.
    waitForTask(state->flushDirtyScenes());
    EXPECT_EQ(studio.saves.size(), 2u);
    EXPECT_TRUE(studio.queued.empty());
    EXPECT_FALSE(state->hasUnsavedChanges());

    studio.saveGate = std::make_shared<QTimer>();  // the server stops answering
    type(*state->existingController(scene(2)), QStringLiteral(" third"));
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    // The limit bounds the whole wait. When it runs out, the unanswered text goes to the queue, so
    // a flush on closing can end without losing it.
    waitForTask(state->flushDirtyScenes(100ms));
    ASSERT_EQ(studio.queued.size(), 1u);
    EXPECT_EQ(studio.queued[0].id, scene(2));
    EXPECT_TRUE(studio.queued[0].json.contains(QStringLiteral("third")));
    EXPECT_FALSE(state->hasUnsavedChanges());
}

// Both chapters hold the same scenes, so the new target shows the edited scene again. While its
// save is out the stored text is still "Scene 1 text"; installing that would wipe out the typed
// word.
TEST_F(DocumentEditorStateTest, ANewTargetNeverReinstallsAnEditedSceneFromAnOlderCopy) {
    studio.delaySeconds = 60;
    auto state = openChapter();
    studio.saveGate = std::make_shared<QTimer>();
    studio.saveGate->setSingleShot(true);
    auto* c = state->existingController(scene(0));
    type(*c, QStringLiteral(" kept"));
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    ChapterOutline other = chapter;
    other.id = SceneId::random();
    // The held copy still has the old text while the save is out.
    state->setTarget(std::nullopt, other);
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(1)) && state->isLoaded(scene(2)); }));
    drainEvents();
    EXPECT_EQ(c->document().toPlainText(), QStringLiteral("Scene 1 text kept\n"));
    // The test asks for no save and the autosave is a minute away, so this one was started by the
    // change of target.
    ASSERT_TRUE(waitUntil([&] { return studio.saves.size() == 1; }));  // the save is out
    studio.saveGate->start(0);
    ASSERT_TRUE(waitUntil([&] { return !state->hasUnsavedChanges(); }));
    EXPECT_EQ(studio.stored[scene(0)], QStringLiteral(R"([{"insert":"Scene 1 text kept\n"}])"));
}

// A stored copy the page shows already: the one a scene installed or last saved (edits made since
// are the author's own) and the text of its save under way; a scene still being read takes the
// newest copy. A copy it never had is news, and so is the installed one once a save replaced it.
TEST_F(DocumentEditorStateTest, AStoredCopyIsShownWhenTheSceneInstalledOrSavedItOrIsStillToReadIt) {
    studio.delaySeconds = 60;
    for (const auto& s : chapter.scenes) studio.stored[s.id] = deltaOf(s.title);
    studio.loadGates[scene(2)] = std::make_shared<QTimer>();
    studio.loadGates[scene(2)]->setSingleShot(true);
    auto state = open({std::nullopt, chapter, QStringLiteral("chapter:x"), false, false});
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(0)) && state->isLoaded(scene(1)); }));
    const QString installed = deltaOf(QStringLiteral("Scene 1"));
    EXPECT_TRUE(state->showsStoredContent(scene(0), installed));
    EXPECT_FALSE(state->showsStoredContent(scene(0), deltaOf(QStringLiteral("Written elsewhere"))));
    // The comparison is made per scene: a text that the first scene shows is news to the second.
    EXPECT_FALSE(state->showsStoredContent(scene(1), installed));
    // Its load is still gated, so any copy counts as shown, even one that differs from what is
    // stored now.
    EXPECT_TRUE(state->showsStoredContent(scene(2), deltaOf(QStringLiteral("Written elsewhere"))));
    EXPECT_FALSE(state->showsStoredContent(SceneId::random(), installed));  // not on this page

    type(*state->existingController(scene(0)), QStringLiteral(" at dawn"));
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    EXPECT_TRUE(state->showsStoredContent(scene(0), installed));
    studio.saveGate = std::make_shared<QTimer>();
    studio.saveGate->setSingleShot(true);
    auto saving = state->saveScene(scene(0));
    ASSERT_TRUE(waitUntil([&] { return studio.saves.size() == 1; }));
    const QString sent = studio.saves[0].json;
    EXPECT_TRUE(state->showsStoredContent(scene(0), sent));
    // Until the answer comes, the server may hold either text, so both are known to the page.
    EXPECT_TRUE(state->showsStoredContent(scene(0), installed));
    studio.saveGate->start(0);
    waitForTask(saving);
    EXPECT_TRUE(state->showsStoredContent(scene(0), sent));
    // The save replaced the installed copy. If that text turns up again, someone else wrote it.
    EXPECT_FALSE(state->showsStoredContent(scene(0), installed));

    studio.loadGates[scene(2)]->start(0);
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(2)); }));
    EXPECT_TRUE(state->showsStoredContent(scene(2), deltaOf(QStringLiteral("Scene 3"))));
    // The same copy was accepted at line start of the load's wait; now that the scene has its
    // text, it is news.
    EXPECT_FALSE(state->showsStoredContent(scene(2), deltaOf(QStringLiteral("Written elsewhere"))));
    state->close();
    EXPECT_FALSE(state->showsStoredContent(scene(0), sent));
}

TEST_F(DocumentEditorStateTest, DeletingWordsShowsANegativeDifferenceWithoutPlus) {
    studio.delaySeconds = 60;
    chapter = chapterOf(1);
    studio.stored[scene(0)] = deltaOf(QStringLiteral("a b c d e f g h i j k l m"));
    auto state = open({scene(0), chapter, std::nullopt, false, false});
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(0)); }));
    auto* c = state->existingController(scene(0));
    // The text is 13 letters with 12 blanks between them. Removing 24 units from offset 1 leaves
    // "a", so the count falls from 13 words to 1.
    c->replaceText(1, 24, QString(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    EXPECT_EQ(DocumentEditorState::statusText(state->focusedStatus()), QStringLiteral("Unsaved changes (-12)"));
    // A blank adds neither a word nor a character: "a " still counts as 1 of each.
    c->replaceText(1, 0, QStringLiteral(" "), std::nullopt);
    ASSERT_TRUE(
        waitUntil([&] { return state->focusedStatus().wordDiff == -12 && state->focusedStatus().characters == 1; }));
}

// The cases fix which state wins when several hold. An error shows as "Not saved" only while no
// new attempt runs, and "waiting for the server" shows only when nothing has been typed since.
TEST(DocumentEditorStatusText, TimesAndTexts) {
    EXPECT_EQ(DocumentEditorState::formatDateTime(std::nullopt), QString());
    EXPECT_EQ(DocumentEditorState::formatDateTime(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 0))),
              QStringLiteral("09:05:00"));
    struct Case {
        SceneStatus status;
        QString text;
    };
    SceneStatus clean;
    SceneStatus dirty;
    dirty.dirty = true;
    // Large enough for the locale's digit grouping, so the expected text is built with QLocale and
    // not written out.
    dirty.wordDiff = 1234;
    SceneStatus zero;
    zero.dirty = true;
    SceneStatus failed = zero;
    failed.lastError = QStringLiteral("timeout");
    SceneStatus retrying = failed;
    retrying.saving = true;
    SceneStatus queued = clean;
    queued.queued = true;
    SceneStatus queuedAndTyped = zero;
    queuedAndTyped.queued = true;
    for (const Case& c :
         std::vector<Case>{{clean, u"All changes saved"_s},
                           {dirty, QStringLiteral("Unsaved changes (+%1)").arg(QLocale().toString(1234))},
                           {zero, u"Unsaved changes (+0)"_s},
                           {failed, u"Not saved"_s},
                           {retrying, u"Unsaved changes (+0)"_s},
                           {queued, u"Saved on this computer — waiting for the server"_s},
                           {queuedAndTyped, u"Unsaved changes (+0)"_s}})
        EXPECT_EQ(DocumentEditorState::statusText(c.status), c.text);
}

// Opens one editable scene whose double blanks make offsets easy to tell apart: "The" is at 0 to
// 3, "word" at 5 to 9, "here" at 11 to 15, and the closing newline at 15.
class PublicOperationsTest : public DocumentEditorStateTest {
protected:
    std::unique_ptr<DocumentEditorState> state;
    rich_text_editor::RichController* c = nullptr;
    void SetUp() override {
        studio.delaySeconds = 60;
        chapter = chapterOf(1);
        studio.stored[scene(0)] = deltaOf(QStringLiteral("The  word  here"));  // length 16 with newline
        state = open({scene(0), chapter, std::nullopt, false, false});
        ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(0)); }));
        // Reached only if the scene loaded. A fatal failure above ends SetUp, and the test body is
        // then skipped, so `c` is not used while null.
        c = state->existingController(scene(0));
    }
};

TEST_F(PublicOperationsTest, CurrentSelectionClampsAndTrims) {
    struct Case {
        int base;
        int extent;
        SelectionInfo expected;
    };
    // Only the text is trimmed; start and length keep the blanks. The range 3 to 9 covers two
    // blanks and "word", so it reports length 6 with a text of 4. An end at 99 is held at 15,
    // which gives 15 - 11 = 4.
    const std::vector<Case> cases = {
        {4, 4, {}},                                 // a caret
        {3, 9, {3, 6, QStringLiteral("word")}},     // six units, the word between blanks
        {9, 3, {3, 6, QStringLiteral("word")}},     // backwards
        {11, 99, {11, 4, QStringLiteral("here")}},  // past the end: held before the newline
    };
    for (const Case& k : cases) {
        c->updateSelection(rich_text_editor::TextSelection::range(k.base, k.extent));
        EXPECT_EQ(state->getCurrentSelection(), k.expected) << k.base << ".." << k.extent;
    }
}

TEST_F(PublicOperationsTest, SelectAndScrollToAnchorClampsToTheDocument) {
    struct Case {
        int offset;
        int length;
        int start;
        int end;
    };
    // The end is worked out from the offset as given and clamped afterwards: -5 with length 7 ends
    // at 2 and selects 0 to 2, not 0 to 7. An offset past the end gives a caret at 15, before the
    // newline, and a negative length gives a caret at the offset.
    for (const Case& k : std::vector<Case>{{4, 4, 4, 8}, {99, 3, 15, 15}, {-5, 7, 0, 2}, {10, -4, 10, 10}}) {
        state->selectAndScrollToAnchor(k.offset, k.length);
        EXPECT_EQ(c->selection().start(), k.start) << k.offset;
        EXPECT_EQ(c->selection().end(), k.end) << k.offset;
    }
}

TEST_F(PublicOperationsTest, InsertGeneratedTextPlacesTextAndCaret) {
    struct Case {
        std::optional<std::pair<int, int>> selection;  // none: no valid selection
        bool replace;
        QString expected;
        int caret;
    };
    // With no valid selection the text goes before the closing newline: 15 + 2 puts the caret at
    // 17. With a selection from 5 to 9, replacing puts the caret at 5 + 2 = 7, while inserting
    // goes in after the selection and puts it at 9 + 2 = 11.
    const std::vector<Case> cases = {
        {std::nullopt, false, u"The  word  hereXY\n"_s, 17},
        {std::make_pair(5, 9), true, u"The  XY  here\n"_s, 7},
        {std::make_pair(5, 9), false, u"The  wordXY  here\n"_s, 11},
        {std::make_pair(2, 2), false, u"ThXYe  word  here\n"_s, 4},
    };
    for (const Case& k : cases) {
        // Each case changes the document, so each starts from a fresh copy and the offsets stay
        // valid.
        c->setDocument(std::shared_ptr<rich_text_editor::Document>(rich_text_editor::Document::fromDelta(
            rich_text_editor::Delta().insert(QStringLiteral("The  word  here\n")))));
        if (k.selection)
            c->updateSelection(rich_text_editor::TextSelection::range(k.selection->first, k.selection->second));
        else c->updateSelection(rich_text_editor::TextSelection::range(-1, -1));
        ASSERT_TRUE(state->insertGeneratedText(QStringLiteral("XY"), k.replace));
        EXPECT_EQ(c->document().toPlainText(), k.expected);
        EXPECT_EQ(c->selection().baseOffset, k.caret);
        EXPECT_TRUE(c->selection().isCollapsed());
    }
}

TEST_F(DocumentEditorStateTest, ReadOnlyEditorRefusesInsertAndRestore) {
    chapter = chapterOf(1);
    studio.stored[scene(0)] = deltaOf(QStringLiteral("Kept"));
    // The fourth value makes the editor read-only.
    auto state = open({scene(0), chapter, std::nullopt, true, false});
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(0)); }));
    EXPECT_FALSE(state->insertGeneratedText(QStringLiteral("x"), false));
    state->restoreSceneContent(deltaOf(QStringLiteral("Other")));
    // Gives a replacement or a save that was merely put off the chance to happen before the text
    // is checked.
    drainEvents();
    EXPECT_EQ(*state->getPlainText(), QStringLiteral("Kept\n"));
    EXPECT_FALSE(state->hasUnsavedChanges());
    // A read-only scene gets no spelling checker, so callers have to expect null.
    EXPECT_EQ(state->spellCheckerFor(scene(0)), nullptr);
}

TEST_F(DocumentEditorStateTest, RestoreMarksDirtyAndSavesTheRestoredText) {
    studio.delaySeconds = 0;
    chapter = chapterOf(1);
    studio.stored[scene(0)] = deltaOf(QStringLiteral("new words here"));
    auto state = open({scene(0), chapter, std::nullopt, false, false});
    ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(0)); }));
    state->restoreSceneContent(deltaOf(QStringLiteral("old")));
    // Checked without waiting: restoring marks the scene dirty within the call, unlike typing,
    // which is noticed a turn later.
    EXPECT_TRUE(state->hasUnsavedChanges());
    // From three words to one, measured against the stored text.
    EXPECT_EQ(state->focusedStatus().wordDiff, -2);
    ASSERT_TRUE(waitUntil([&] { return !state->hasUnsavedChanges(); }));
    EXPECT_EQ(studio.stored[scene(0)], deltaOf(QStringLiteral("old")));
}

// An unknown target does not fall back to the chapter's first scene. With no scene on the page,
// reading gives nothing, inserting is refused and the selection is the default one.
TEST_F(DocumentEditorStateTest, ATargetMissingFromTheChapterGivesAnEmptyPage) {
    chapter = chapterOf(2);
    auto state = open({SceneId::random(), chapter, std::nullopt, false, false});
    EXPECT_TRUE(state->renderedScenes().empty());
    EXPECT_FALSE(state->getPlainText());
    EXPECT_FALSE(state->insertGeneratedText(QStringLiteral("x"), false));
    EXPECT_EQ(state->getCurrentSelection(), SelectionInfo{});
}

}  // namespace
}  // namespace tessarine_studio

namespace tessarine_studio {
namespace {

TEST(AutosaveScheduleTest, DueTheDelayAfterTheFirstChangeNoSaveCarried) {
    AutosaveSchedule schedule;
    // The result is an optional: empty means that no wait is running, while 0 means that a save is
    // due now. An optional holding 0 would be true and fail this check.
    EXPECT_FALSE(schedule.remaining(0, 2000));
    struct Step {
        qint64 at;
        qint64 due;  // what a change at `at` waits
    };
    // Steady typing: every keystroke shortens the wait instead of restarting it.
    for (const Step& step : {Step{1000, 2000}, Step{1400, 1600}, Step{2999, 1}, Step{3000, 0}, Step{9000, 0}})
        EXPECT_EQ(schedule.onChange(step.at, 2000), step.due) << step.at;
    EXPECT_EQ(schedule.remaining(9000, 2000), 0);
    // A save took them all: the next change starts a new wait.
    schedule.onSaveStarted();
    // Starting the save ends the wait, even though the clock is far past the old due time.
    EXPECT_FALSE(schedule.remaining(9100, 2000));
    EXPECT_EQ(schedule.onChange(9100, 2000), 2000);
    EXPECT_EQ(schedule.remaining(10100, 2000), 1000);
}

TEST_F(DocumentEditorStateTest, SteadyTypingIsSavedWhileTheAuthorKeepsTyping) {
    studio.delaySeconds = 1;
    auto state = openChapter();
    auto* c = state->existingController(scene(0));
    // A keystroke every 50 ms, far less than the delay: a pause never comes.
    QTimer typist;
    int keys = 0;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        type(*c, QStringLiteral("x"));
        ++keys;
    });
    typist.start(50);
    ASSERT_TRUE(waitUntil([&] { return !studio.saves.empty(); }, 20s)) << "no save while typing";
    // The save came while keys were still arriving, not because the typing had stopped.
    EXPECT_TRUE(typist.isActive());
    EXPECT_TRUE(studio.saves[0].json.contains(QStringLiteral("textx")));
    // And again, while the typing goes on.
    ASSERT_TRUE(waitUntil([&] { return studio.saves.size() >= 2; }, 20s));
    typist.stop();
    EXPECT_GT(keys, 0);
    // The last key reaches the unsaved-changes tracking a turn after it is typed: wait for its save.
    const QString expected = deltaOf(QStringLiteral("Scene 1 text") + QString(keys, QLatin1Char('x')));
    // Having no unsaved changes is not enough by itself: right after the last key it can still be
    // true from the save before. Comparing the stored text as well makes sure that last key was
    // carried.
    ASSERT_TRUE(waitUntil([&] { return !state->hasUnsavedChanges() && studio.stored[scene(0)] == expected; }, 20s));
    EXPECT_EQ(studio.stored[scene(0)], expected);
}

TEST_F(DocumentEditorStateTest, TheJournalHoldsWhatIsTypedUntilASaveCarriesIt) {
    studio.delaySeconds = 60;
    auto state = openChapter();
    type(*state->existingController(scene(1)), QStringLiteral(" typed"));
    ASSERT_TRUE(waitUntil([&] { return studio.journal.count(scene(1)) > 0; }));
    EXPECT_EQ(studio.journal[scene(1)], QStringLiteral(R"([{"insert":"Scene 2 text typed\n"}])"));
    // The first report comes before any typing and says that nothing is unsaved; the edit then
    // adds one more report, and not one for each change.
    EXPECT_EQ(studio.unsavedReports, std::vector<bool>({false, true}));
    waitForTask(state->saveScene(scene(1)));
    // The server has the text now. A journal left behind would be compared with the stored text at
    // the next opening.
    EXPECT_FALSE(studio.journal.count(scene(1)));
    EXPECT_EQ(studio.unsavedReports.back(), false);
}

TEST_F(DocumentEditorStateTest, AJournalThatDiffersFromTheStoredTextIsOfferedBack) {
    studio.delaySeconds = 0;
    chapter = chapterOf(2);
    studio.stored[scene(0)] = deltaOf(QStringLiteral("saved"));
    studio.stored[scene(1)] = deltaOf(QStringLiteral("same"));
    studio.journal[scene(0)] = deltaOf(QStringLiteral("saved and typed"));
    studio.journal[scene(1)] = deltaOf(QStringLiteral("same"));
    // Both answers to the offer run on the same starting data, so the first pass has to put back
    // what it changed.
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore" : "discard");
        auto state = open({std::nullopt, chapter, QStringLiteral("chapter:x"), false, false});
        ASSERT_TRUE(waitUntil([&] { return state->isLoaded(scene(0)) && state->isLoaded(scene(1)); }));
        // The stored copy already holds the journal's text: nothing to offer, and it goes.
        EXPECT_FALSE(state->hasJournalOffer(scene(1)));
        EXPECT_FALSE(studio.journal.count(scene(1)));
        ASSERT_TRUE(state->hasJournalOffer(scene(0)));
        EXPECT_EQ(state->journalOfferScene(), scene(0));
        EXPECT_EQ(state->getPlainText(scene(0)), QStringLiteral("saved\n"));  // nothing replaced unasked
        if (restore) {
            state->restoreJournal(scene(0));
            EXPECT_EQ(state->getPlainText(scene(0)), QStringLiteral("saved and typed\n"));
            // No save is asked for: the restored text counts as an edit, and with a delay of 0 the
            // autosave sends it.
            ASSERT_TRUE(waitUntil([&] { return !state->hasUnsavedChanges(); }));
            EXPECT_EQ(studio.stored[scene(0)], deltaOf(QStringLiteral("saved and typed")));
            // Restoring saved the text and used up the journal. Without these two lines the second
            // pass would find nothing to offer.
            studio.stored[scene(0)] = deltaOf(QStringLiteral("saved"));
            studio.journal[scene(0)] = deltaOf(QStringLiteral("saved and typed"));
        } else {
            state->discardJournal(scene(0));
            EXPECT_FALSE(studio.journal.count(scene(0)));
            // Discarding drops the journal without touching the scene, so there is nothing to
            // save.
            EXPECT_FALSE(state->hasUnsavedChanges());
        }
        EXPECT_FALSE(state->journalOfferScene());
    }
}

TEST_F(DocumentEditorStateTest, AQueuedSaveIsSavedOnlyOnceTheQueueIsOnDiskAndWaitsForTheServerUntilReplayed) {
    studio.delaySeconds = 60;
    auto state = openChapter();
    state->setSaveAnswerTimeout(50ms);
    studio.saveGate = std::make_shared<QTimer>();  // the server hangs
    studio.diskGate = std::make_shared<QTimer>();
    studio.diskGate->setSingleShot(true);
    type(*state->existingController(scene(0)), QStringLiteral(" queued"));
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    auto save = state->saveScene(scene(0));
    ASSERT_TRUE(waitUntil([&] { return studio.queued.size() == 1; }));
    drainEvents();
    // The text is in the queue but only in memory. Calling it saved now would lose it if the
    // program ended before the write.
    EXPECT_TRUE(state->statusOf(scene(0)).dirty);
    EXPECT_NE(DocumentEditorState::statusText(state->statusOf(scene(0))), QStringLiteral("All changes saved"));
    studio.diskGate->start(0);
    waitForTask(std::move(save));
    // On this computer only: the status bar does not claim what the server has not got.
    EXPECT_FALSE(state->statusOf(scene(0)).dirty);
    EXPECT_EQ(DocumentEditorState::statusText(state->statusOf(scene(0))),
              QStringLiteral("Saved on this computer — waiting for the server"));
    // The queue is replayed: the status bar hears of it.
    int changes = 0;
    QObject::connect(state.get(), &DocumentEditorState::changed, [&] { ++changes; });
    // Stands for the replay. The state does not watch the list itself, so it has to be told by the
    // next call.
    studio.queued.clear();
    state->offlineQueueChanged();
    // One signal for one change of the queue. No edit or save takes place here, so without it the
    // status bar would go on showing the old text.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(DocumentEditorState::statusText(state->statusOf(scene(0))), QStringLiteral("All changes saved"));
}

}  // namespace
}  // namespace tessarine_studio
