// The world-node editor: only edits count (a caret move in the notes is none), a change during a
// save keeps the node unsaved and is saved after the delay, another node's id saves the old
// node's edits first, a folder saves without its sections, and the guard's save of a closed
// editor fails nothing.
#include "core/providers/tests/studio_test_support.h"

#include "core/providers/live_reload_tabs.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "features/workspace/workspace_providers.h"
#include "features/world/tag_editor.h"
#include "features/world/tests/world_editor_support.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_node_editor.h"
#include "features/world/world_node_editor_state.h"
#include "features/world/world_queue.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/markdown/markdown_note.h"

#include "protocol/definitions/project_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using namespace world_test_support;
using tessarine_client::Project;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeTemplate;
using tessarine_client::WorldNodeTemplateField;
using tessarine_client::WorldNodeType;

namespace world_node_editor_test {

// The fixed ids differ in their first group for project, nodes and template, so an id in a failure
// message shows which sort of record it belongs to.
const UuidValue kProject = UuidValue::parse("cc000000-0000-4000-8000-0000000000b1");
const UuidValue kMara = UuidValue::parse("ee000000-0000-4000-8000-0000000000b1");
const UuidValue kOlm = UuidValue::parse("ee000000-0000-4000-8000-0000000000b2");
const UuidValue kCast = UuidValue::parse("ee000000-0000-4000-8000-0000000000b3");
const UuidValue kHero = UuidValue::parse("ff000000-0000-4000-8000-0000000000b1");

// Sets no notes, tags, template or extra fields. A test that needs them sets them on the returned
// node, and a check that they are missing can rely on this start.
WorldNode node(const UuidValue& id, std::string name, WorldNodeType type = WorldNodeType::character) {
    WorldNode n;
    n.id = id;
    n.projectId = kProject;
    n.name = std::move(name);
    n.type = type;
    return n;
}

// The fields cover three types the editor draws in their own way, and "colour", which it does not
// know. The template is for characters, so Mara and Olm can use it but the folder cannot.
WorldNodeTemplate heroTemplate() {
    WorldNodeTemplate t;
    t.id = kHero;
    t.projectId = kProject;
    t.name = "Hero";
    t.type = WorldNodeType::character;
    WorldNodeTemplateField eye;
    eye.name = "eye_color";
    eye.label = "Eye Color";
    eye.fieldType = "text";
    WorldNodeTemplateField brave;
    brave.name = "brave";
    brave.label = "Brave";
    brave.fieldType = "checkbox";
    WorldNodeTemplateField odd;
    odd.name = "odd";
    odd.label = "Odd";
    odd.fieldType = "colour";
    WorldNodeTemplateField story;
    story.name = "story";
    story.label = "Backstory";
    story.fieldType = "multiline";
    t.fields = tessarine_client::RecordList<WorldNodeTemplateField>{eye, brave, odd, story};
    return t;
}

// Puts an editor state between a fake server, which answers the loads, and a save callback that
// records nodes in memory. The delay before a save is a timer fired by hand, so no test waits for
// real time.
class WorldNodeEditorTest : public StudioFixture {
protected:
    void SetUp() override {
        StudioFixture::SetUp();
        Project project;
        project.id = kProject;
        project.name = "World";
        WorldNode mara = node(kMara, "Mara");
        mara.notes = "not delta at all";
        // This text is no JSON, so loading has to take it as plain text. "old_field" below is in
        // no template, and "story" matches the Hero template's multi-line field.
        mara.extraFields = tessarine_client::StringMap{{"old_field", "kept"}, {"story", "**Raised** at sea"}};
        mara.templateId = UuidValue::random();  // a template that no longer exists
        WorldNode cast = node(kCast, "Cast", WorldNodeType::folder);
        // The folder gets notes and a tag on purpose: if it had none, the test that a folder's
        // save leaves them out would pass without proving anything.
        cast.notes = R"([{"insert":"folder notes\n"}])";
        cast.tags = std::vector<std::string>{"t"};
        start(true, true,
              {initialLoadProvider.overrideWithValue(std::optional<Project>(project)),
               workspaceControllerProvider.overrideWithValue(nullptr),
               // Live reload stays out: the tab's test plays its part.
               worldSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {})});
        server.onJson("world.getAllNodes", jsonList(std::vector<WorldNode>{mara, node(kOlm, "Olm"), cast}));
        server.onJson("world.getTemplates", jsonList(std::vector<WorldNodeTemplate>{heroTemplate()}));
        server.onJson("worldNodeMention.getMentionedScenes", Json::array());
        // The listener does nothing, but the subscription is held by the fixture, so the guard
        // stays listened to for the whole test, even after an editor is destroyed.
        guardSub = container().listen(worldBuildingGuardProvider, [](const bool*, const bool&) {});
    }
    // Returns a state that has finished loading. Its save callback uses this fixture's members, so
    // the state must not outlive the fixture.
    std::unique_ptr<WorldNodeEditorState> makeState(const UuidValue& id) {
        auto state = std::make_unique<WorldNodeEditorState>(
            container(), id, QStringLiteral("worldNode:") + QString::fromStdString(id.toString()),
            [this](WorldNode n) -> QCoro::Task<WorldNode> {
                // While saves.hold is set, a save stops here until it is released. The node is
                // recorded only after that, so the saved list holds completed saves and not
                // started ones.
                co_await saves.pass();
                saved.push_back(n);
                co_return n;
            },
            std::make_unique<ManualTimer>(timer));
        const auto loaded = finishVoid(state->load());
        EXPECT_FALSE(loaded.error) << loaded.message();
        // The templates can arrive after load() has finished. A folder has none, so for a folder
        // the wait has to end on its type instead. Draining the events afterwards lets late
        // reactions to loading run before the test makes its first edit.
        tessarine_testing::waitUntil([&] { return !state->templates().empty() || state->isFolder(); });
        tessarine_testing::drainEvents();
        return state;
    }
    bool guardSet() { return container().read(worldBuildingGuardProvider); }

    // Shared with the timer that the state owns, so a test can look at it and fire it from
    // outside.
    std::shared_ptr<ManualTimer::Shared> timer = std::make_shared<ManualTimer::Shared>();
    HeldSaves saves;
    std::vector<WorldNode> saved;
    ProviderSubscription guardSub;
};

TEST_F(WorldNodeEditorTest, OnlyEditsCountAndNotesThatAreNoDeltaOpenAsText) {
    auto state = makeState(kMara);
    // The editor's text ends with a newline that the stored notes do not have. Adding it is not an
    // edit, as the next check shows.
    EXPECT_EQ(plain(state->notes()), QStringLiteral("not delta at all\n"));
    EXPECT_FALSE(state->isDirty());
    ASSERT_TRUE(state->selectedTemplate());
    EXPECT_EQ(state->selectedTemplate()->name, "Hero") << "a lost template falls back to the first of the type";

    // Puts the caret between "not " and "delta" without changing the text. The events are drained
    // before the checks so that a delayed reaction would be caught too.
    state->notes().updateSelection(rich_text_editor::TextSelection::collapsed(4));
    tessarine_testing::drainEvents();
    EXPECT_FALSE(state->isDirty()) << "moving the caret is no edit";
    EXPECT_FALSE(guardSet());
    EXPECT_FALSE(timer->active);

    // The text lands before the closing newline and not at the caret set above, as the saved notes
    // below show.
    type(state->notes(), " more");
    tessarine_testing::drainEvents();
    EXPECT_TRUE(state->isDirty());
    EXPECT_TRUE(guardSet());
    ASSERT_TRUE(fire(*timer));
    // Firing the timer only starts the save, which finishes through the event loop, so the result
    // has to be waited for.
    tessarine_testing::waitUntil([&] { return !state->hasUnsavedChanges(); });
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].notes, R"([{"insert":"not delta at all more\n"}])") << "saved as Delta";
    // A value that the chosen template has no field for must survive a save, or switching
    // templates would lose the author's text.
    EXPECT_EQ(saved[0].extraFields->at("old_field"), "kept");
    // The save stores the template the editor fell back to in place of the lost id, although
    // falling back did not by itself make the node dirty.
    EXPECT_EQ(saved[0].templateId, kHero);
    EXPECT_FALSE(guardSet());
}

TEST_F(WorldNodeEditorTest, AChangeDuringASaveIsSavedAfterTheDelay) {
    auto state = makeState(kMara);
    state->setName(QStringLiteral("Mara Vell"));
    // Must be set before the save starts, because the callback checks it on its way through.
    saves.hold = true;
    // The call runs up to the held callback at once, so isSaving() is already true on the next
    // line. The task is kept and finished later.
    auto running = state->saveNode();
    EXPECT_TRUE(state->isSaving());
    state->setFieldValue("eye_color", "green");
    // The hold is lifted before the release, so only the first save is let go by hand and the
    // second one, started by the timer, passes straight through.
    saves.hold = false;
    saves.releaseOne();
    EXPECT_FALSE(finishVoid(std::move(running)).error);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Mara Vell");
    EXPECT_EQ(saved[0].extraFields->count("eye_color"), 0u) << "the save kept the content it started with";
    // The finished save held the new name but not the eye colour. Clearing the dirty mark or the
    // guard now would lose "green".
    EXPECT_TRUE(state->isDirty());
    EXPECT_TRUE(guardSet());
    ASSERT_TRUE(timer->active) << "restarted when the save ended";
    ASSERT_TRUE(fire(*timer));
    tessarine_testing::waitUntil([&] { return !state->hasUnsavedChanges(); });
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].extraFields->at("eye_color"), "green");
    EXPECT_FALSE(guardSet());
}

TEST_F(WorldNodeEditorTest, AnotherNodeIdSavesTheOldNodesEditsFirst) {
    auto state = makeState(kMara);
    // The timer is never fired in this test, so the save that follows can only come from the
    // change of node.
    state->setTags({"brave", "tall"});
    const auto switched = finishVoid(state->setNodeId(kOlm));
    EXPECT_FALSE(switched.error) << switched.message();
    // The switch may finish before the old node's save does, so the save is waited for separately.
    tessarine_testing::waitUntil([&] { return !saved.empty(); });
    // The edits must go out under the old id. Taking the id after the switch would write Mara's
    // tags to Olm.
    EXPECT_EQ(saved[0].id, kMara);
    EXPECT_EQ(saved[0].tags, (std::vector<std::string>{"brave", "tall"}));
    ASSERT_TRUE(state->node());
    EXPECT_EQ(state->node()->id, kOlm);
    EXPECT_EQ(state->name(), QStringLiteral("Olm"));
    // Mara's edit must not make the newly loaded node count as changed.
    EXPECT_FALSE(state->isDirty());
}

TEST_F(WorldNodeEditorTest, AFolderSavesWithoutItsSections) {
    auto state = makeState(kCast);
    EXPECT_TRUE(state->isFolder());
    EXPECT_TRUE(state->templates().empty());
    state->setName(QStringLiteral("Main Cast"));
    EXPECT_FALSE(finishVoid(state->saveNode()).error);
    ASSERT_EQ(saved.size(), 1u);
    // These fields must be absent, not merely empty: an optional that held an empty list would
    // fail the check.
    EXPECT_FALSE(saved[0].notes);
    EXPECT_FALSE(saved[0].tags);
    EXPECT_FALSE(saved[0].templateId);
    EXPECT_FALSE(saved[0].extraFields);
}

// A live update of the node that comes after the own-write mark has run out (a busy machine) must
// not rebuild the tab: the tab tells its own writes from a change made elsewhere.
TEST_F(WorldNodeEditorTest, TheTabTellsItsOwnWritesFromAChangeElsewhere) {
    // The tab builds its own state, so its saves go to the server's update call and not to the
    // fixture's callback.
    server.onJson("world.updateNode", node(kMara, "Mara").toJson());
    const QString tabId = QStringLiteral("worldNode:") + QString::fromStdString(kMara.toString());
    TabContent tab = buildWorldNodeTab(
        container(), TabContentRequest{tabId, QStringLiteral("worldNode"), QString::fromStdString(kMara.toString()), {}});
    // Declared after the tab, so the widget is destroyed first and the tab's editor object after
    // it. The references taken from the widget below are valid only while this pointer holds it.
    std::unique_ptr<QWidget> host(tab.widget);
    auto* editor = dynamic_cast<WorldNodeEditor*>(tab.widget);
    ASSERT_TRUE(editor);
    WorldNodeEditorState& state = editor->state();
    // The tab loads by itself, so nothing can be awaited directly. Both the node and its templates
    // have to be there before the first comparison.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return state.node() && !state.templates().empty(); }));
    tessarine_testing::drainEvents();
    const auto* aware = dynamic_cast<const LiveReloadAware*>(tab.editor.get());
    ASSERT_TRUE(aware) << "the world-node tab cannot tell its own writes";
    // The server's copy carries its own times and order, which the editor does not show.
    const auto listHolds = [&](const WorldNode& stored) {
        // Works on a copy so that the caller's node keeps its own time and order. Only those two
        // values differ, and neither may make the tab treat the node as changed elsewhere.
        WorldNode copy(stored);
        copy.updatedAt = tessarine_client::DateTime::now();
        copy.sortOrder = 7;
        server.onJson("world.getAllNodes", jsonList(std::vector<WorldNode>{copy, node(kOlm, "Olm")}));
        // Dropping the cached list and waiting for the next read puts the new copy in place before
        // the tab is asked about it.
        container().invalidate(worldNodesProvider);
        (void)tessarine_testing::waitForTask(container().read(worldNodesProvider(kProject).future()));
    };
    const auto ownCopy = [&] { return aware->showsFreshData("worldNode", kMara); };
    // A copy, because later saves change what node() shows.
    const WorldNode opened(*state.node());
    listHolds(opened);
    EXPECT_TRUE(ownCopy()) << "the node the tab opened with";
    // Olm is in the list too, but this tab does not show it. The next check uses the right id with
    // another kind, so kind and id both have to match.
    EXPECT_FALSE(aware->showsFreshData("worldNode", kOlm));
    EXPECT_FALSE(aware->showsFreshData("note", kMara));

    // Two saves; both copies count as its own, also while the author has gone on editing.
    state.setName(QStringLiteral("Mara Vell"));
    ASSERT_FALSE(finishVoid(state.saveNode()).error);
    // Holds the new name but neither the tag nor the eye colour. The second copy, taken after the
    // next save, has all three.
    const WorldNode first(*state.node());
    state.setTags({"brave"});
    state.setFieldValue("eye_color", "green");
    ASSERT_FALSE(finishVoid(state.saveNode()).error);
    const WorldNode second(*state.node());
    // Leaves an unsaved edit, so the editor's content now matches neither stored copy. Comparing
    // with the current content alone would reject both of them.
    type(state.notes(), " more");
    tessarine_testing::drainEvents();
    ASSERT_TRUE(state.hasUnsavedChanges());
    for (const WorldNode* stored : {&first, &second}) {
        listHolds(*stored);
        EXPECT_TRUE(ownCopy()) << stored->name;
    }

    // A change from elsewhere is not its own.
    ASSERT_FALSE(finishVoid(state.saveNode()).error);
    // With everything saved, the added tag below is the only difference that can make the answer
    // false.
    ASSERT_FALSE(state.hasUnsavedChanges());
    WorldNode elsewhere(*state.node());
    elsewhere.tags = std::vector<std::string>{"brave", "scarred"};
    listHolds(elsewhere);
    EXPECT_FALSE(ownCopy());
}

TEST_F(WorldNodeEditorTest, TheGuardsSaveOfAClosedEditorFailsNothing) {
    auto state = makeState(kMara);
    state->setName(QStringLiteral("Edited"));
    // The save is held so that the editor can be destroyed while it is still under way.
    saves.hold = true;
    auto flushed = state->flushPendingSaves();  // the workspace closes the tab
    state.reset();
    // The edit has not been stored yet, so the guard must stay set although its editor is gone.
    EXPECT_TRUE(guardSet());
    // Started before the release, so the guard is saving for a destroyed editor while that
    // editor's own save is still waiting.
    auto cleared = container().read(worldBuildingGuardProvider.notifier()).saveAndClear();
    saves.hold = false;
    saves.releaseOne();
    EXPECT_FALSE(finishVoid(std::move(flushed)).error);
    const auto done = finishVoid(std::move(cleared));
    EXPECT_FALSE(done.error) << done.message();
    EXPECT_FALSE(guardSet());
    // One record shows that the edit was neither lost nor written a second time by the guard.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Edited");
}

TEST_F(WorldNodeEditorTest, TheViewShowsTheTemplatesFieldsAndTags) {
    // The state is already loaded when the editor takes it over, so the widgets can be checked
    // after one round of events.
    WorldNodeEditor editor(container(), kMara, QStringLiteral("worldNode:x"), makeState(kMara));
    tessarine_testing::drainEvents();
    EXPECT_EQ(editor.nameField()->text(), QStringLiteral("Mara"));
    ASSERT_EQ(editor.templateChoice()->count(), 2);
    EXPECT_EQ(editor.templateChoice()->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(editor.templateChoice()->currentText(), QStringLiteral("Hero"));
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    // A field's widget is found by its object name: the node id, an underscore and the field's
    // name, not its label.
    auto* eye = editor.findChild<QLineEdit*>(QString::fromStdString(kMara.toString() + "_eye_color"));
    auto* odd = editor.findChild<QLineEdit*>(QString::fromStdString(kMara.toString() + "_odd"));
    ASSERT_TRUE(eye);
    EXPECT_TRUE(odd) << "an unknown field type is a one-line field";
    // Found by type alone, which works because the template has a single checkbox field. It starts
    // unchecked because Mara has no stored value for it.
    auto* brave = editor.findChild<QCheckBox*>();
    ASSERT_TRUE(brave);
    EXPECT_FALSE(brave->isChecked());
    // Extra fields are strings, so the tick is stored as the text "true".
    brave->setChecked(true);
    EXPECT_EQ(editor.state().extraFields().at("brave"), "true");
    EXPECT_TRUE(editor.saveButton()->isEnabled());

    // A multi-line field shows its Markdown rendered, and edits it as text once clicked.
    auto* story = editor.findChild<MarkdownTextField*>(QString::fromStdString(kMara.toString() + "_story"));
    ASSERT_TRUE(story);
    EXPECT_FALSE(story->isEditing());
    EXPECT_EQ(story->text(), QStringLiteral("**Raised** at sea"));
    EXPECT_EQ(story->body()->rendered()->toPlainText().trimmed(), QStringLiteral("Raised at sea"));
    // The hint is made from the field's label in lower case: "Backstory" gives "backstory".
    EXPECT_EQ(story->body()->placeholder()->text(), QStringLiteral("Click to add backstory…"));
    story->startEditing();
    EXPECT_TRUE(story->isEditing());
    EXPECT_EQ(story->body()->editor()->toPlainText(), QStringLiteral("**Raised** at sea"));
    // Without this the text would go in wherever the caret happened to be. The state must receive
    // the Markdown source, not the rendered text.
    story->body()->editor()->moveCursor(QTextCursor::End);
    story->body()->editor()->insertPlainText(QStringLiteral("\n- [ ] find the map"));
    EXPECT_EQ(editor.state().extraFields().at("story"), "**Raised** at sea\n- [ ] find the map");

    editor.tagEditor()->input()->setText(QStringLiteral("  cunning  "));
    // Setting the text does not press Return, so the signal is raised by its name. The spaces
    // around the tag are trimmed before it is added.
    QMetaObject::invokeMethod(editor.tagEditor()->input(), "returnPressed");
    EXPECT_EQ(editor.state().tags(), std::vector<std::string>{"cunning"});

    // Changing the index from code does not emit activated(), which Qt keeps for a choice by the
    // user. The signal is therefore sent by hand after the index is set.
    editor.templateChoice()->setCurrentIndex(0);
    Q_EMIT editor.templateChoice()->activated(0);
    tessarine_testing::drainEvents();
    EXPECT_FALSE(editor.state().selectedTemplate());
    EXPECT_TRUE(editor.fieldsSection()->isHidden());
    EXPECT_EQ(editor.state().extraFields().at("brave"), "true") << "values stay when the template goes";
}

}  // namespace world_node_editor_test
