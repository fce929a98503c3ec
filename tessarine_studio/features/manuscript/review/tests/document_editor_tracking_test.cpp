/*
 * Runs a DocumentEditorState over in-memory scene storage and checks how tracked edits and their
 * review change the document's JSON. The fixture's open() puts the starting text into a map, wires
 * the load and save callbacks to that map and returns once the scene has loaded. The tests then
 * edit through the scene's controller or call the state's review methods, and compare the
 * serialized document, the caret, the save counter and the stored text. The callbacks hold the
 * fixture's this, so a state must not outlive its test.
 */
#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/review/tracked_changes.h"

#include "controller/rich_controller.h"
#include "delta/json.h"
#include "document/document.h"

#include "test_wait.h"

#include <gtest/gtest.h>

#include <map>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;
namespace rte = rich_text_editor;

class TrackingEditorTest : public ::testing::Test {
protected:
    SceneId sceneId = SceneId::random();
    std::map<SceneId, QString> stored;
    int saves = 0;

    std::unique_ptr<DocumentEditorState> open(const char* content, bool trackChanges, bool readOnly = false) {
        // Overwrites what an earlier call left, so each row of a table test starts from its own
        // text under the same scene id.
        stored[sceneId] = QString::fromUtf8(content);
        ManuscriptServices s;
        s.loadSceneContent = [this](SceneId id, bool) -> QCoro::Task<std::optional<QString>> { co_return stored[id]; };
        s.saveSceneContent = [this](SceneId id, QString json, int, int, int) -> QCoro::Task<std::optional<QDateTime>> {
            ++saves;
            stored[id] = json;
            // An empty result still counts as a finished save: the review test waits for
            // hasUnsavedChanges() to turn false after it.
            co_return std::nullopt;
        };
        // Long enough that a save counted right after a review action comes from that action and
        // not from the autosave delay.
        s.autosaveDelaySeconds = [] { return 60; };
        s.spellCheck = [](QString) -> QCoro::Task<std::vector<SpellRange>> { co_return {}; };
        s.trackingAuthor = [] { return u"Pen"_s; };
        DocumentEditorConfig config;
        config.sceneId = sceneId;
        config.chapter = ChapterOutline{SceneId::random(), 1, u"One"_s, {{sceneId, u"Scene"_s}}};
        config.trackChanges = trackChanges;
        config.readOnly = readOnly;
        auto state = std::make_unique<DocumentEditorState>(config, s);
        state->loadRenderedScenes();
        EXPECT_TRUE(waitUntil([&] { return state->isLoaded(sceneId); }));
        drainEvents();
        return state;
    }
    // Needs a loaded scene, since the controller is dereferenced unchecked. The comparison is on
    // exact text, so a different split into runs fails too.
    static std::string content(DocumentEditorState& state, const SceneId& id) {
        return rte::dumpJson(state.existingController(id)->document().toDelta().toJson());
    }
};

TEST_F(TrackingEditorTest, EditsOfATrackingEditorBecomeMarks) {
    struct Case {
        const char* name;
        const char* content;
        std::function<void(rte::RichController&)> edit;
        const char* expected;
        // Where the caret must end up, which can differ from the selection passed to the edit.
        // Typing "k" over "abc" passes 1, but the deleted "abc" stays in the text, "k" lands at 3
        // and the caret belongs at 4.
        int caret;
    };
    const std::vector<Case> cases = {
        {"typing", R"([{"insert":"x\n"}])",
         [](rte::RichController& c) { c.replaceText(1, 0, u"abc"_s, rte::TextSelection::collapsed(4)); },
         R"([{"insert":"x"},{"insert":"abc","attributes":{"tracked-insert":"Pen"}},{"insert":"\n"}])", 4},
        {"backspace", R"([{"insert":"abc\n"}])",
         [](rte::RichController& c) { c.replaceText(2, 1, QString(), rte::TextSelection::collapsed(2)); },
         R"([{"insert":"ab"},{"insert":"c","attributes":{"tracked-delete":"Pen"}},{"insert":"\n"}])", 2},
        {"typing over a selection", R"([{"insert":"abcdefg\n"}])",
         [](rte::RichController& c) { c.replaceText(0, 3, u"k"_s, rte::TextSelection::collapsed(1)); },
         R"([{"insert":"abc","attributes":{"tracked-delete":"Pen"}},{"insert":"k","attributes":{"tracked-insert":"Pen"}},{"insert":"defg\n"}])",
         4},
        {"bold", R"([{"insert":"word\n"}])", [](rte::RichController& c) { c.formatText(0, 4, rte::Attribute::bold()); },
         R"([{"insert":"word","attributes":{"bold":true}},{"insert":"\n"}])", 0},
    };
    for (const Case& c : cases) {
        auto state = open(c.content, true);
        auto* controller = state->existingController(sceneId);
        // Read before the edit, so that the wait below has an older number to compare with. Bold
        // leaves no mark, yet it must raise the revision as well.
        const int revision = state->trackChangesRevision();
        c.edit(*controller);
        ASSERT_TRUE(waitUntil([&] { return state->trackChangesRevision() > revision; })) << c.name;
        drainEvents();
        EXPECT_EQ(content(*state, sceneId), c.expected) << c.name;
        EXPECT_EQ(controller->selection().baseOffset, c.caret) << c.name;
    }
}

// The two pairs are a writable tracking editor and a read-only one without tracking. Both still
// list the foreign mark, but accepting, rejecting and restoring must leave text, dirty state and
// save count as they were.
TEST_F(TrackingEditorTest, ATrackingOrReadOnlyEditorNeitherReviewsNorRestores) {
    const char* marked = R"([{"insert":"a"},{"insert":"b","attributes":{"tracked-insert":"Other"}},{"insert":"\n"}])";
    for (const auto& [tracking, readOnly] : std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}) {
        auto state = open(marked, tracking, readOnly);
        const auto changes = state->getTrackedChanges(sceneId);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_FALSE(state->canReviewChanges());
        state->acceptChange(sceneId, changes[0]);
        state->rejectAllChanges(sceneId);
        state->restoreSceneContent(uR"([{"insert":"other\n"}])"_s, sceneId);
        // Gives deferred work a chance to run; otherwise a late change or save could slip past the
        // checks.
        drainEvents();
        EXPECT_EQ(content(*state, sceneId), marked);
        EXPECT_FALSE(state->hasUnsavedChanges());
        EXPECT_EQ(saves, 0);
    }
}

TEST_F(TrackingEditorTest, ReviewActsOnlyOnTheListedRunAndSavesAtOnce) {
    auto state = open(
        R"([{"insert":"a"},{"insert":"new","attributes":{"tracked-insert":"B"}},{"insert":" "},{"insert":"old","attributes":{"tracked-delete":"B"}},{"insert":"\n"}])",
        false);
    const auto listed = state->getTrackedChanges(sceneId);
    ASSERT_EQ(listed.size(), 2u);
    // "a" takes offset 0, so the inserted "new" starts at 1 with length 3. The deleted "old"
    // starts at 5.
    EXPECT_EQ(listed[0], (TrackedChange{1, 3, true, u"B"_s, u"new"_s}));

    // The owner typed in front since the list was taken: the listed offsets are stale.
    auto* c = state->existingController(sceneId);
    // This editor does not track, so "xy" goes in as plain text and shifts "old" from 5 to 7.
    c->replaceText(0, 0, u"xy"_s, std::nullopt);
    drainEvents();
    // The stale entry still says 5, where other text now stands, so nothing may be rejected and
    // both changes stay listed.
    state->rejectChange(sceneId, listed[1]);
    drainEvents();
    EXPECT_EQ(state->getTrackedChanges(sceneId).size(), 2u);

    const auto fresh = state->getTrackedChanges(sceneId);
    state->rejectChange(sceneId, fresh[1]);
    // Rejecting a deletion keeps "old" and drops its mark. The save also carries the "xy" typed
    // earlier, which had not been saved until now.
    ASSERT_TRUE(waitUntil([&] { return saves == 1 && !state->hasUnsavedChanges(); }));
    EXPECT_EQ(stored[sceneId].toStdString(),
              R"([{"insert":"xya"},{"insert":"new","attributes":{"tracked-insert":"B"}},{"insert":" old\n"}])");
    state->acceptAllChanges(sceneId);
    ASSERT_TRUE(waitUntil([&] { return saves == 2 && !state->hasUnsavedChanges(); }));
    EXPECT_EQ(stored[sceneId].toStdString(), R"([{"insert":"xyanew old\n"}])");
}

}  // namespace
}  // namespace tessarine_studio
