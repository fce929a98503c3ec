// The note editor: loading never counts as an edit; the status moves saved → unsaved → saving →
// saved (or back to unsaved) with the autosave driven by hand; a save falling due while one runs
// follows it with the newest text, also after the tab is gone; failures keep the changes.
#include "core/providers/tests/studio_test_support.h"

#include "core/providers/live_reload_tabs.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "features/world/note_editor.h"
#include "features/world/note_editor_state.h"
#include "features/world/note_provider.h"
#include "features/world/world_queue.h"
#include "features/world/tests/world_editor_support.h"

#include "protocol/definitions/project_record.h"
#include "protocol/json.h"

#include <QLabel>

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using namespace world_test_support;
using tessarine_client::Note;
using tessarine_client::UuidValue;

namespace note_editor_test {

// The save function, the autosave timer and the thumbnail service are replaced by versions the
// tests drive by hand, and what passes through them is recorded here. The functions given to the
// state capture this fixture, so a state must not outlive it; the tests keep theirs in local
// variables.
class NoteEditorTest : public StudioFixture {
protected:
    void SetUp() override {
        StudioFixture::SetUp();
        start(true, true);
    }
    std::unique_ptr<NoteEditorState> makeState(std::optional<std::string> content = std::nullopt) {
        Note note;
        note.projectId = UuidValue::random();
        note.name = "Ideas";
        note.content = std::move(content);
        auto state = std::make_unique<NoteEditorState>(
            container(), note,
            [this](Note n) -> QCoro::Task<Note> {
                // Recorded before the wait, so this list has a save as soon as it starts. The
                // finished lists below are filled only after pass() lets it through, which leaves
                // out a save that is still held or has failed.
                savedContents.push_back(n.content.value_or(""));
                co_await saves.pass();
                finishedContents.push_back(n.content.value_or(""));
                finishedThumbnails.push_back(n.thumbnailPath.value_or(""));
                co_return n;
            },
            std::make_unique<ManualTimer>(timer),
            [this](QString, QPointer<QWidget>, std::function<void(const QString&)> done, bool force) {
                // Nothing is uploaded and done is not called here. It is kept, so a test can
                // decide when, or whether, the picture arrives.
                captures.push_back(force);
                thumbnailsUploaded.push_back(std::move(done));
            });
        state->setThumbnailBoundary(&boundary);
        return state;
    }
    // Joins the inserted pieces of the last finished save's delta:
    // [{"insert":"ab"},{"insert":"c\n"}] gives "abc\n". Empty while no save has finished.
    std::string lastText() const {
        if (finishedContents.empty()) return {};
        const auto delta = tessarine_client::parseJson(finishedContents.back());
        std::string text;
        for (const auto& op : delta) text += op.value("insert", std::string());
        return text;
    }

    // Shared with the timer inside the state, so a test can see whether it runs and with what
    // delay, and set it off without waiting.
    std::shared_ptr<ManualTimer::Shared> timer = std::make_shared<ManualTimer::Shared>();
    QWidget boundary;
    // With hold set, a save stops until releaseOne() lets it go on; failures is the number of
    // coming saves that fail, and started counts the saves begun.
    HeldSaves saves;
    std::vector<std::string> savedContents;
    std::vector<std::string> finishedContents;
    std::vector<bool> captures;
    std::vector<std::string> finishedThumbnails;
    // The thumbnail service's completion steps, called by hand with the stored path.
    std::vector<std::function<void(const QString&)>> thumbnailsUploaded;
};

TEST_F(NoteEditorTest, LoadingCountsAsNoEditAndUnreadableContentOpensAsText) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
        QString text;
    };
    const std::string big(5 * 1024 * 1024, 'x');
    // The document ends with a line break even when the content is missing or empty, so "\n" is
    // the shortest text. "[1,2]" is valid JSON but no delta, and is therefore shown as typed text
    // instead of being lost.
    const std::vector<Case> cases{
        {"none", std::nullopt, QStringLiteral("\n")},
        {"empty", std::string(), QStringLiteral("\n")},
        {"delta", std::string(R"([{"insert":"Hello\n"}])"), QStringLiteral("Hello\n")},
        {"plain text", std::string("just words"), QStringLiteral("just words\n")},
        {"a list that is no delta", std::string("[1,2]"), QStringLiteral("[1,2]\n")},
        {"5 MB of plain text", big, QString::fromStdString(big) + QStringLiteral("\n")},
    };
    for (const auto& c : cases) {
        auto state = makeState(c.content);
        // Lets pending events run first, so a change notice from loading that arrives late would
        // still be caught by the checks below.
        tessarine_testing::drainEvents();
        EXPECT_EQ(plain(state->controller()), c.text) << c.name;
        EXPECT_EQ(state->status(), NoteSaveStatus::saved) << c.name;
        EXPECT_FALSE(state->hasUnsavedChanges()) << c.name;
        EXPECT_FALSE(timer->active) << c.name;
    }
}

TEST_F(NoteEditorTest, StatusFollowsEditsAndSavesWithTheClockDrivenByHand) {
    auto state = makeState(std::string("Plain"));
    // A caret move goes through the same controller as typing, so the state has to tell the two
    // apart.
    state->controller().updateSelection(rich_text_editor::TextSelection::collapsed(3));
    tessarine_testing::drainEvents();
    EXPECT_EQ(state->status(), NoteSaveStatus::saved) << "a caret move is no edit";

    type(state->controller(), " one");
    tessarine_testing::drainEvents();
    EXPECT_EQ(state->status(), NoteSaveStatus::unsaved);
    // The autosave is due two seconds after an edit; the test only reads the delay and fires the
    // timer itself.
    EXPECT_EQ(timer->delay, std::chrono::seconds(2));

    // Keeps the coming save open, so the test can look at the state and type while it runs.
    saves.hold = true;
    ASSERT_TRUE(fire(*timer));
    EXPECT_EQ(state->status(), NoteSaveStatus::saving);
    EXPECT_TRUE(state->hasUnsavedChanges()) << "true while a save runs";

    type(state->controller(), " two");  // typed during the save
    tessarine_testing::drainEvents();
    // The newer edit takes precedence over the running save: the status says unsaved although that
    // save has not ended.
    EXPECT_EQ(state->status(), NoteSaveStatus::unsaved);
    saves.releaseOne();
    tessarine_testing::drainEvents();
    EXPECT_EQ(state->status(), NoteSaveStatus::unsaved) << "the later change still waits";
    // The save carried the text as it stood when it began; " two" came later and is not part of
    // it.
    EXPECT_EQ(lastText(), "Plain one\n");

    saves.hold = false;
    ASSERT_TRUE(fire(*timer));
    tessarine_testing::waitUntil([&] { return state->status() == NoteSaveStatus::saved; });
    EXPECT_EQ(lastText(), "Plain one two\n");
    EXPECT_EQ(captures, (std::vector<bool>{false, false})) << "a thumbnail after each save, unforced";
}

// The save that records a new thumbnail sends the text as it stands: what the author typed since
// the last save goes with it, and the editor then says it is saved (or, when that save fails,
// keeps it as unsaved) instead of showing "Unsaved changes" for a text the server has.
TEST_F(NoteEditorTest, TheThumbnailsSaveIsASaveOfTheEditsItCarries) {
    struct Case {
        const char* name;
        const char* typedAfter;  // typed after the first save, before the thumbnail arrives
        int failures;            // of the thumbnail's save
        const char* sent;
        NoteSaveStatus status;
    };
    // In the failing case the last text to arrive is still that of the first save, "Plain one\n",
    // since the failed one never reaches the finished list.
    const std::vector<Case> cases{
        {"nothing new", "", 0, "Plain one\n", NoteSaveStatus::saved},
        {"typed since", " two", 0, "Plain one two\n", NoteSaveStatus::saved},
        {"typed since, the save fails", " two", 1, "Plain one\n", NoteSaveStatus::unsaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These lists belong to the fixture and would carry over from the round before; the count
        // of one upload and the use of element 0 below depend on a fresh start.
        finishedContents.clear();
        finishedThumbnails.clear();
        thumbnailsUploaded.clear();
        auto state = makeState(std::string("Plain"));
        type(state->controller(), " one");
        tessarine_testing::drainEvents();
        ASSERT_TRUE(fire(*timer));
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return state->status() == NoteSaveStatus::saved; }));
        ASSERT_EQ(thumbnailsUploaded.size(), 1u);

        if (*c.typedAfter) type(state->controller(), c.typedAfter);
        tessarine_testing::drainEvents();
        // The counter runs on over the rounds, so the thumbnail's save is recognised by the
        // difference.
        const int startedBefore = saves.started;
        // Set only now, after the first save is through, so that the failure hits the thumbnail's
        // save.
        saves.failures = c.failures;
        thumbnailsUploaded[0](QStringLiteral("thumbnails/note.png"));
        // Both conditions are needed: before the thumbnail's save starts, isSaving() is false too,
        // so that alone could end the wait early.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return saves.started == startedBefore + 1 && !state->isSaving(); }));
        tessarine_testing::drainEvents();

        EXPECT_EQ(lastText(), c.sent);
        if (c.failures == 0) {
            EXPECT_EQ(finishedThumbnails.back(), "thumbnails/note.png");
        }
        EXPECT_EQ(state->status(), c.status);
        EXPECT_EQ(state->isDirty(), c.status == NoteSaveStatus::unsaved);
        // Otherwise a picture would cause a save, that save a picture, and so on without end.
        EXPECT_EQ(thumbnailsUploaded.size(), 1u) << "the picture's own save asks for no new picture";
        if (c.failures > 0) {
            // The edits and the path go with the next save.
            const auto flushed = finishVoid(state->flushPendingSaves());
            EXPECT_FALSE(flushed.error);
            EXPECT_EQ(lastText(), "Plain one two\n");
            EXPECT_EQ(finishedThumbnails.back(), "thumbnails/note.png");
            EXPECT_EQ(state->status(), NoteSaveStatus::saved);
        }
    }
}

TEST_F(NoteEditorTest, ASaveFallingDueWhileOneRunsFollowsWithTheNewestText) {
    auto state = makeState();
    type(state->controller(), "a");
    tessarine_testing::drainEvents();
    saves.hold = true;
    // The first save starts with "a" and is held.
    ASSERT_TRUE(fire(*timer));
    type(state->controller(), "b");
    tessarine_testing::drainEvents();
    // Started without waiting for it, because it cannot end before the held save does.
    launch(QStringLiteral("test"), state->save());  // the timer again, while the first save runs
    type(state->controller(), "c");
    tessarine_testing::drainEvents();
    // A second request behind the same running save. It must join the waiting one, so the three
    // requests end as two saves: "a", then "abc".
    launch(QStringLiteral("test"), state->flushPendingSaves());
    EXPECT_EQ(saves.started, 1) << "the next save waits for the running one";
    // Hold is lifted before the release, so the follow-up save passes straight through and needs
    // no release of its own.
    saves.hold = false;
    saves.releaseOne();
    tessarine_testing::waitUntil([&] { return !state->hasUnsavedChanges(); });
    EXPECT_EQ(saves.started, 2) << "the waiting saves ran once, with the newest text";
    EXPECT_EQ(lastText(), "abc\n");
    EXPECT_EQ(state->status(), NoteSaveStatus::saved);
}

TEST_F(NoteEditorTest, AChainedSaveEndsAfterTheTabIsGone) {
    auto state = makeState();
    type(state->controller(), "first");
    tessarine_testing::drainEvents();
    saves.hold = true;
    ASSERT_TRUE(fire(*timer));
    type(state->controller(), " last");
    tessarine_testing::drainEvents();
    // The flush is called while the first save is still held, so its own save can only start after
    // the state has been destroyed in the next step.
    auto flushed = state->flushPendingSaves();  // the workspace closes the tab
    state.reset();
    saves.hold = false;
    saves.releaseOne();
    // For this to end well, the task must keep what the second save needs, its text and the save
    // function, without reaching into the destroyed state.
    const auto done = finishVoid(std::move(flushed));
    EXPECT_FALSE(done.error) << done.message();
    EXPECT_EQ(lastText(), "first last\n");
}

TEST_F(NoteEditorTest, AFailedSaveKeepsTheChangesForTheNextOne) {
    auto state = makeState();
    type(state->controller(), "kept");
    tessarine_testing::drainEvents();
    // One failure only: the timer's save fails and the flush further down succeeds.
    saves.failures = 1;
    ASSERT_TRUE(fire(*timer));
    tessarine_testing::waitUntil([&] { return !state->isSaving(); });
    EXPECT_EQ(state->status(), NoteSaveStatus::unsaved);
    EXPECT_TRUE(state->isDirty());
    // So nothing tries again by itself here; the text stays dirty until the flush below sends it.
    EXPECT_FALSE(timer->active) << "a failed save does not restart the timer";
    // A thumbnail is asked for only after a save that succeeded.
    EXPECT_TRUE(captures.empty());

    const auto flushed = finishVoid(state->flushPendingSaves());
    EXPECT_FALSE(flushed.error);
    EXPECT_EQ(lastText(), "kept\n");
    EXPECT_EQ(state->status(), NoteSaveStatus::saved);
    EXPECT_EQ(captures, std::vector<bool>{true}) << "a flush forces the thumbnail";
}

TEST_F(NoteEditorTest, AFlushWithNothingNewWaitsForTheSaveStillWaitingAndDropsNone) {
    auto state = makeState();
    type(state->controller(), "a");
    tessarine_testing::drainEvents();
    saves.hold = true;
    ASSERT_TRUE(fire(*timer));
    type(state->controller(), "b");
    tessarine_testing::drainEvents();
    // This request already covers "b", so at the time of the flush no edit is left without a save.
    launch(QStringLiteral("test"), state->save());  // waits behind the running save
    // Ending here at once, or taking the place of the waiting save, would report the note as
    // flushed while "b" was not yet stored.
    auto flushed = state->flushPendingSaves();      // nothing new: only waits
    saves.hold = false;
    saves.releaseOne();
    const auto done = finishVoid(std::move(flushed));
    EXPECT_FALSE(done.error) << done.message();
    // One save with "a" and one with "ab"; the flush added none.
    EXPECT_EQ(saves.started, 2);
    EXPECT_EQ(lastText(), "ab\n") << "the flush ended after the waiting save, which still ran";
}

TEST_F(NoteEditorTest, FlushWithoutChangesSavesNothing) {
    auto state = makeState(std::string(R"([{"insert":"Same\n"}])"));
    // The note was loaded as a readable delta and not touched, so the flush must end without an
    // error and without a save.
    const auto flushed = finishVoid(state->flushPendingSaves());
    EXPECT_FALSE(flushed.error);
    EXPECT_EQ(saves.started, 0);
}

TEST_F(NoteEditorTest, TheViewShowsTheNameAndTheStatus) {
    // The note passed to the view is empty, so the name "Ideas" checked next can only come from
    // the state's own note.
    NoteEditor editor(container(), Note{}, QStringLiteral("note:x"), makeState());
    EXPECT_EQ(editor.findChild<QLabel*>(QStringLiteral("noteName"))->text(), QStringLiteral("Ideas"));
    EXPECT_EQ(editor.statusText(), QStringLiteral("Saved"));
    type(editor.state().controller(), "x");
    tessarine_testing::drainEvents();
    EXPECT_EQ(editor.statusText(), QStringLiteral("Unsaved changes"));
    ASSERT_TRUE(fire(*timer));
    tessarine_testing::waitUntil([&] { return editor.statusText() == QStringLiteral("Saved"); });
    Note renamed = editor.state().note();
    renamed.name = "Renamed";
    // Replacing the note updates the name in the view but must not load the note's content over
    // the text in the editor.
    editor.state().setNote(renamed);
    EXPECT_EQ(editor.findChild<QLabel*>(QStringLiteral("noteName"))->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(plain(editor.state().controller()), QStringLiteral("x\n")) << "the text being edited stays";
}

// A live update of the note that comes after the own-write mark has run out (a busy machine) must
// not rebuild the tab: the tab tells its own writes from a change made elsewhere.
class NoteTabTest : public StudioFixture {
protected:
    void SetUp() override {
        StudioFixture::SetUp();
        tessarine_client::Project project;
        project.id = projectId;
        project.name = "World";
        // The list is read by project, so the note must carry the id that listHolds() asks for.
        stored.projectId = projectId;
        stored.name = "Ideas";
        stored.content = R"([{"insert":"Harbour\n"}])";
        server.onJson("note.getNotesForProject", jsonList(std::vector<Note>{stored}));
        // The answer is the original note whatever was sent, so the tests read the text saved from
        // the request, through lastSent().
        server.onJson("note.updateNote", stored.toJson());
        // Live reload stays out: the test plays its part.
        start(true, true,
              {initialLoadProvider.overrideWithValue(std::optional<tessarine_client::Project>(project)),
               worldSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {})});
    }
    // Plays a live reload: the server gets a new list, the cached one is dropped, and the wait
    // ends when the new one is loaded.
    void listHolds(const std::string& content) {
        Note copy = stored;
        // The copy keeps the stored id, so it counts as another version of the same note.
        copy.content = content;
        // Must come before the invalidation, or the provider could read the old list again.
        server.onJson("note.getNotesForProject", jsonList(std::vector<Note>{copy}));
        container().invalidate(notesProvider);
        (void)tessarine_testing::waitForTask(container().read(notesProvider(std::optional<UuidValue>(projectId)).future()));
    }
    // Takes the content out of the latest request's body; empty when no update has been sent.
    std::string lastSent() {
        const auto calls = server.calls("note.updateNote");
        return calls.empty() ? std::string()
                             : tessarine_client::parseJson(calls.back().body)["note"].value("content", std::string());
    }
    UuidValue projectId = UuidValue::random();
    Note stored;
};

TEST_F(NoteTabTest, TheTabTellsItsOwnWritesFromAChangeElsewhere) {
    const QString id = QString::fromStdString(stored.id.toString());
    TabContent tab = buildNoteTab(container(), TabContentRequest{QStringLiteral("note:") + id, QStringLiteral("note"), id, {}});
    // Takes ownership of the tab's widget, so it is deleted when the test ends, also when an
    // assertion leaves it early.
    std::unique_ptr<QWidget> host(tab.widget);
    NoteEditor* editor = nullptr;
    // The editor is not there at once but appears in the tab while events run, so the condition
    // both looks for it and keeps the pointer.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return (editor = host->findChild<NoteEditor*>()) != nullptr; }));
    const auto* aware = dynamic_cast<const LiveReloadAware*>(tab.editor.get());
    ASSERT_TRUE(aware) << "the note tab cannot tell its own writes";
    // A function, not a stored answer, because the result changes with the list and is asked for
    // again after each step.
    const auto ownCopy = [&] { return aware->showsFreshData("note", stored.id); };
    EXPECT_TRUE(ownCopy()) << "the text the tab opened with";
    // The kind and the id must both match; a different note, or this id under another kind, is not
    // what the tab shows.
    EXPECT_FALSE(aware->showsFreshData("note", UuidValue::random()));
    EXPECT_FALSE(aware->showsFreshData("worldNode", stored.id));

    // Two saves; both texts count as its own, also while the author has gone on editing.
    NoteEditorState& state = editor->state();
    type(state.controller(), " wall");
    tessarine_testing::drainEvents();
    tessarine_testing::waitForTask(state.save());
    const std::string first = lastSent();
    type(state.controller(), " at dawn");
    tessarine_testing::drainEvents();
    tessarine_testing::waitForTask(state.save());
    const std::string second = lastSent();
    // With equal texts the loop below would test the same one twice and say nothing about the
    // older save.
    ASSERT_NE(first, second);
    // Left unsaved on purpose: the text in the editor now matches neither save, so comparing the
    // list with the current text would not be enough.
    type(state.controller(), "!");
    tessarine_testing::drainEvents();
    ASSERT_TRUE(state.hasUnsavedChanges());
    // The older text comes first, like a late notice of the first save that arrives after the
    // second was sent.
    for (const std::string& text : {first, second}) {
        listHolds(text);
        EXPECT_TRUE(ownCopy()) << text;
    }

    // A change from elsewhere is not its own, also after the list has brought it to the editor.
    tessarine_testing::waitForTask(state.flushPendingSaves());
    // With no edits waiting, the editor is free to take over the text that comes in next.
    ASSERT_FALSE(state.hasUnsavedChanges());
    listHolds(R"([{"insert":"Rewritten elsewhere\n"}])");
    // Gives the editor time to take over the new text, so the check covers the state after that
    // and not only the moment of arrival.
    tessarine_testing::drainEvents();
    EXPECT_FALSE(ownCopy());
    // This text was the tab's own until the change from elsewhere. Seeing it again now means
    // someone put it back, so the earlier writes must be forgotten by then.
    listHolds(lastSent());
    EXPECT_FALSE(ownCopy()) << "what it wrote before the change from elsewhere";
}

}  // namespace note_editor_test
