/*
 * Drives a WorkspaceController over a real preference file in a temporary directory and checks the
 * dock layout, the active tab, the stored text and the editors after each action. The fixture
 * plugs in hooks that count content builds, hand out fake editors and record invalidated scenes.
 * Most tests follow a project first, let its restore finish, then open tabs and compare the layout
 * as a short text. Leaving a project and coming back goes through WorkspaceLayoutStore, so those
 * tests cover saving and restoring together. The last two tests work without the fixture: one on
 * the store's text format, one on the command other screens use.
 */
#include "features/workspace/workspace_controller.h"
#include "features/workspace/tests/test_tab_kinds.h"

#include "core/preferences/preference_store.h"
#include "core/registry/workspace_commands.h"
#include "features/workspace/register_workspace.h"
#include "features/workspace/tests/workspace_fakes.h"
#include "features/workspace/workspace_providers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <test_wait.h>

using namespace tessarine_studio;
using workspace_testing::FakeEditor;

namespace {

// The tab's id is built from kind and target, so sceneTab("a") is found as "scene:a" in the layout
// and in every lookup.
WorkspaceTab sceneTab(const char* id, const char* title = "Scene") {
    return WorkspaceTab(QStringLiteral("scene"), QString::fromLatin1(id), QString::fromLatin1(title));
}
WorkspaceTab chapterTab(const char* id) { return WorkspaceTab(QStringLiteral("chapter"), QString::fromLatin1(id), {}); }
WorkspaceTab memoTab(const char* id) { return WorkspaceTab(QStringLiteral("memo"), QString::fromLatin1(id), {}); }

// Writes a dock tree as text, children first: a row of two groups becomes "R(T[scene:a] T[scene:b
// scene:c])" and a missing root "-". Sizes and the selected index are left out, so tests that care
// about the selection check it separately.
QString controllerShape(const DockNode* n) {
    if (!n) return QStringLiteral("-");
    QStringList parts;
    for (auto& c : n->children) parts << controllerShape(c.get());
    switch (n->type) {
        case DockAreaType::item:
            return n->id;
        case DockAreaType::group:
            return QStringLiteral("T[") + parts.join(u' ') + u']';
        case DockAreaType::row:
            return QStringLiteral("R(") + parts.join(u' ') + u')';
        case DockAreaType::column:
            return QStringLiteral("C(") + parts.join(u' ') + u')';
    }
    // Reached only if the type is none of the four cases above.
    return {};
}

// Holds the controller together with what its hooks record. The hooks capture the fixture, so they
// write straight into built, editors and invalidated.
class WorkspaceControllerTest : public ::testing::Test {
protected:
    WorkspaceControllerTest()
        : prefs(dir.filePath(QStringLiteral("prefs.ini"))),
          controller(WorkspaceLayoutStore(&prefs, workspace_testing::testTabKinds())) {
        // Stands in for the real tab builder: no widget, only an editor. A second build for the
        // same id raises its count and replaces the entry in editors, which is how tests tell a
        // rebuild from a reused tab.
        controller.setContentFactory([this](const WorkspaceTab& tab) {
            ++built[tab.id()];
            auto editor = std::make_shared<FakeEditor>(dirtyOnBuild);
            editors[tab.id()] = editor;
            return TabContent{nullptr, editor};
        });
        // Only "c1" has scenes; any other chapter gives an empty list, so closing it would
        // invalidate nothing.
        controller.setChapterScenes([](const QString& chapterId) {
            if (chapterId == QStringLiteral("c1"))
                return std::vector<QString>{QStringLiteral("s1"), QStringLiteral("s2")};
            return std::vector<QString>{};
        });
        controller.setInvalidateScene([this](const QString& sceneId) { invalidated.push_back(sceneId); });
    }
    QString shape() const { return controllerShape(controller.layout().root()); }
    // A missing key and an empty value both give an empty string; use prefs.contains where the
    // difference matters.
    QString stored(const char* project) const {
        return prefs.getString(WorkspaceLayoutStore::keyFor(QString::fromLatin1(project))).value_or(QString());
    }
    // Runs the event loop after the change, so the project's layout is restored before the test
    // goes on. Tests about overlapping changes call followProject directly instead.
    void follow(const char* project) {
        controller.followProject(QString::fromLatin1(project));
        tessarine_testing::drainEvents();
    }

    QTemporaryDir dir;
    PreferenceStore prefs;
    // Must stay below prefs: the store inside it keeps a pointer to prefs, so the controller has
    // to be created later and destroyed earlier.
    WorkspaceController controller;
    std::map<QString, int> built;
    std::map<QString, std::shared_ptr<FakeEditor>> editors;
    std::vector<QString> invalidated;
    bool dirtyOnBuild = false;
};

}  // namespace

TEST_F(WorkspaceControllerTest, OpeningPlacesTabsNextToTheActiveOne) {
    follow("p1");
    controller.openTab(sceneTab("a"));
    EXPECT_EQ(shape(), QStringLiteral("scene:a"));
    controller.openTab(sceneTab("b"));
    EXPECT_EQ(shape(), QStringLiteral("T[scene:a scene:b]"));
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:b"));
    // An index into the group's children, so 1 is scene:b.
    EXPECT_EQ(controller.layout().root()->selected, 1);

    // Two groups side by side, the active tab in the right one: the new tab joins it.
    ASSERT_TRUE(controller.moveToEdge(QStringLiteral("scene:b"), controller.layout().root(), DockEdge::right));
    // Moving a tab into a group of its own does not change which tab is active.
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:b"));
    controller.openTab(sceneTab("c"));
    EXPECT_EQ(shape(), QStringLiteral("R(T[scene:a] T[scene:b scene:c])"));
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:c"));
}

TEST_F(WorkspaceControllerTest, OpeningAnOpenTabSelectsItWithoutSavingOrRenaming) {
    follow("p1");
    controller.openTab(sceneTab("a", "First"));
    controller.openTab(sceneTab("b"));
    // With the key gone, any save made by the next call would bring it back, so an empty value at
    // the end proves that nothing was written.
    prefs.remove(WorkspaceLayoutStore::keyFor(QStringLiteral("p1")));
    controller.openTab(sceneTab("a", "Other title"));
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:a"));
    EXPECT_EQ(controller.layout().root()->selected, 0);
    // The id decides that the tab is already open; the title passed with the second call is
    // dropped.
    EXPECT_EQ(controller.tab(QStringLiteral("scene:a"))->title(), QStringLiteral("First"));
    EXPECT_EQ(controller.tabs().size(), 2u);
    EXPECT_TRUE(stored("p1").isEmpty());
}

TEST_F(WorkspaceControllerTest, AMissingActiveItemSendsTheNewTabToTheFirstGroup) {
    follow("p1");
    controller.openTab(sceneTab("a"));
    controller.openTab(sceneTab("b"));
    controller.moveToEdge(QStringLiteral("scene:b"), controller.layout().root(), DockEdge::right);
    // The active item vanished before its close handler ran.
    DockLayout& layout = const_cast<DockLayout&>(controller.layout());
    // Goes past the controller, which therefore still holds scene:b as its active id although the
    // layout no longer has it.
    layout.removeItem(QStringLiteral("scene:b"));
    controller.openTab(sceneTab("c"));
    // The right group disappeared with its only item and the row with it, so a single group is
    // left to take the new tab.
    EXPECT_EQ(shape(), QStringLiteral("T[scene:a scene:c]"));
}

TEST_F(WorkspaceControllerTest, ClosingMakesTheLastItemActiveAndTheLastCloseRemovesTheKey) {
    follow("p1");
    for (const char* id : {"a", "b", "c"}) controller.openTab(sceneTab(id));
    // Makes scene:a active, so that closing it forces a new choice: of the remaining b and c, the
    // last is c, not the neighbour b.
    controller.jumpTo(0);
    controller.closeTab(QStringLiteral("scene:a"));
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:c"));
    controller.closeTab(QStringLiteral("scene:b"));  // not active: the active stays
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:c"));
    EXPECT_FALSE(stored("p1").isEmpty());
    controller.closeTab(QStringLiteral("scene:c"));
    EXPECT_TRUE(controller.activeTabId().isEmpty());
    EXPECT_TRUE(controller.layout().isEmpty());
    // An empty workspace is stored as no key at all rather than as an empty layout.
    EXPECT_FALSE(prefs.contains(WorkspaceLayoutStore::keyFor(QStringLiteral("p1"))));
    controller.closeTab(QStringLiteral("scene:zz"));  // unknown: ignored
}

TEST_F(WorkspaceControllerTest, CycleAndJumpTo) {
    follow("p1");
    for (const char* id : {"a", "b", "c"}) controller.openTab(sceneTab(id));
    // For "cycle" the value is a signed step, for "jump" a zero-based position; active is the id
    // expected afterwards.
    struct Step {
        const char* action;
        int value;
        const char* active;
    };
    // The steps run in sequence on one controller, each starting where the one before ended, so a
    // new step changes what the later ones expect. The first starts from scene:c, the tab opened
    // last.
    const Step steps[] = {
        {"cycle", 1, "scene:a"},                           // from the last forward wraps to the first
        {"cycle", -1, "scene:c"},                          // and back
        {"jump", 1, "scene:b"},   {"jump", 8, "scene:b"},  // beyond the last tab: nothing
        {"jump", -1, "scene:b"},  {"cycle", 1, "scene:c"}, {"jump", 0, "scene:a"}, {"cycle", -1, "scene:c"},
    };
    for (const Step& s : steps) {
        if (QByteArray(s.action) == "cycle") controller.cycle(s.value);
        else controller.jumpTo(s.value);
        EXPECT_EQ(controller.activeTabId(), QString::fromLatin1(s.active)) << s.action << " " << s.value;
    }
    // The last step went back from position 0 and wrapped to 2; the group's own selection has to
    // follow the active id.
    EXPECT_EQ(controller.layout().root()->selected, 2);
}

TEST_F(WorkspaceControllerTest, CyclingWithNoActiveTabStartsFromTheFirst) {
    follow("p1");
    for (const char* id : {"a", "b", "c"}) controller.openTab(sceneTab(id));
    controller.onItemSelection(QString());  // ignored
    // Leaves a and b in the layout while the active id still names c.
    const_cast<DockLayout&>(controller.layout()).removeItem(QStringLiteral("scene:c"));
    controller.cycle(1);  // the active id matches no item: position 0 plus 1
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:b"));
}

// Each kind takes its own path on closing: a memo touches no scenes, a chapter asks the chapter
// hook for its list, and a scene passes its own target id.
TEST_F(WorkspaceControllerTest, ClosingDropsTheCachedScenesOfSceneAndChapterTabsOnly) {
    follow("p1");
    controller.openTab(sceneTab("s9"));
    controller.openTab(chapterTab("c1"));
    controller.openTab(memoTab("n1"));
    controller.closeTab(QStringLiteral("memo:n1"));
    EXPECT_TRUE(invalidated.empty());
    controller.closeTab(QStringLiteral("chapter:c1"));
    EXPECT_EQ(invalidated, (std::vector<QString>{QStringLiteral("s1"), QStringLiteral("s2")}));
    invalidated.clear();
    // A close that comes in through onItemClose has to do the same work as closeTab: drop the
    // cached scene and take the item out of the layout.
    controller.onItemClose(QStringLiteral("scene:s9"));
    EXPECT_EQ(invalidated, std::vector<QString>{QStringLiteral("s9")});
    EXPECT_TRUE(controller.layout().isEmpty());
}

// Unregistering passes the editor's address, and the entry goes only if it is still that editor.
// When a tab is rebuilt, the new editor can register before the old one signs off, and the late
// sign-off must not remove the new one.
TEST_F(WorkspaceControllerTest, UnregisteringLeavesANewerEditorInPlace) {
    auto old = std::make_shared<FakeEditor>();
    auto newer = std::make_shared<FakeEditor>();
    const QString id = QStringLiteral("scene:a");
    controller.registerEditor(id, old);
    controller.registerEditor(id, newer);
    controller.unregisterEditor(id, old.get());
    EXPECT_EQ(controller.editorFor(id), newer.get());
    controller.unregisterEditor(id, newer.get());
    EXPECT_EQ(controller.editorFor(id), nullptr);

    // The same rule for handles registered only as dirty-aware, which have their own register and
    // lookup calls.
    controller.registerDirtyAware(id, newer);
    controller.unregisterDirtyAware(id, old.get());
    EXPECT_EQ(controller.dirtyAwareFor(id), newer.get());
    // An id without an entry is ignored, even with a handle that is registered elsewhere.
    controller.unregisterDirtyAware(QStringLiteral("scene:zz"), newer.get());
    controller.unregisterDirtyAware(id, newer.get());
    EXPECT_EQ(controller.dirtyAwareFor(id), nullptr);
}

TEST_F(WorkspaceControllerTest, AClosedTabsEditorLivesUntilItsFlushEnds) {
    follow("p1");
    controller.openTab(sceneTab("a"));
    const QString id = QStringLiteral("scene:a");
    // The held gate stops the flush halfway, so the state during a running save can be looked at.
    auto editor = std::make_shared<FakeEditor>(/*dirty=*/true, /*holdFlush=*/true);
    controller.registerEditor(id, editor);
    std::weak_ptr<FakeEditor> watch = editor;
    // The test gives up its own reference, so from here on the weak pointer tells whether the
    // controller still keeps the editor alive.
    editor.reset();

    controller.closeTab(id);
    // The tab is closed and its id finds no editor any more, yet the editor must stay: its flush
    // is suspended and still uses its members.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->flushes, 1);
    EXPECT_EQ(controller.pendingFlushes(), 1);
    EXPECT_EQ(controller.editorFor(id), nullptr);

    // The gate resumes the flush inside this call, so no event loop run is needed before the
    // checks. The temporary from lock() holds the editor until the statement ends; the finished
    // flush releases the controller's reference while open() is still running.
    watch.lock()->gate().open();
    EXPECT_EQ(controller.pendingFlushes(), 0);
    EXPECT_TRUE(watch.expired());
}

// Both ways of registering are covered: a full editor and a dirty-aware handle are each flushed
// when the project changes and counted as pending until their gate opens.
TEST_F(WorkspaceControllerTest, AProjectChangeFlushesTheEditorsItForgets) {
    follow("p1");
    controller.openTab(sceneTab("a"));
    auto editor = std::make_shared<FakeEditor>(true, true);
    controller.registerEditor(QStringLiteral("scene:a"), editor);
    auto other = std::make_shared<FakeEditor>(true, true);
    // No tab with this id is open, so the flush has to go by the registrations, not by the open
    // tabs.
    controller.registerDirtyAware(QStringLiteral("sketch:m"), other);
    follow("p2");
    EXPECT_EQ(editor->flushes, 1);
    EXPECT_EQ(other->flushes, 1);
    EXPECT_EQ(controller.editorFor(QStringLiteral("scene:a")), nullptr);
    EXPECT_EQ(controller.pendingFlushes(), 2);
    editor->gate().open();
    other->gate().open();
    EXPECT_EQ(controller.pendingFlushes(), 0);
    // Counted only after the gate, so 1 shows that the flush ran to its end and did not merely
    // start.
    EXPECT_EQ(editor->saved, 1);
}

TEST_F(WorkspaceControllerTest, EachProjectKeepsItsOwnLayoutAndTheFirstItemIsActiveAfterARestore) {
    follow("p1");
    // The title holds brackets, semicolons, colons and commas, the very signs that separate fields
    // in the layout text; it must come back whole.
    for (const char* id : {"a", "b", "c"}) controller.openTab(sceneTab(id, "Title: (x;y),z"));
    controller.moveToEdge(QStringLiteral("scene:b"), controller.layout().root(), DockEdge::right);
    // Kept as found rather than spelled out, since only its return after two project changes
    // matters.
    const QString p1Shape = shape();
    follow("p2");
    EXPECT_TRUE(controller.layout().isEmpty());
    EXPECT_TRUE(controller.activeTabId().isEmpty());
    // Gives p2 a layout of its own, so a mix-up between the two projects would show in either
    // direction.
    controller.openTab(memoTab("n"));
    follow("p1");
    EXPECT_EQ(shape(), p1Shape);
    // Which tab was active is not brought back: p1 was left with another tab in front, and the
    // first item takes over.
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:a"));
    EXPECT_EQ(controller.tab(QStringLiteral("scene:c"))->title(), QStringLiteral("Title: (x;y),z"));
    EXPECT_EQ(controller.tabs().size(), 3u);
    follow("p1");  // the same id again restores nothing
    follow("p2");
    EXPECT_EQ(shape(), QStringLiteral("memo:n"));
    controller.followProject(std::nullopt);  // no project selected: the tabs stay
    tessarine_testing::drainEvents();
    EXPECT_EQ(shape(), QStringLiteral("memo:n"));
}

// No events run between the two calls of each pair, so the second arrives before the first restore
// has finished. An outdated restore that still applied its result would show the wrong project's
// tabs.
TEST_F(WorkspaceControllerTest, TheLaterOfTwoQuickProjectChangesWins) {
    follow("p1");
    controller.openTab(sceneTab("a"));
    follow("p2");
    controller.openTab(memoTab("n"));
    controller.followProject(QStringLiteral("p1"));
    controller.followProject(QStringLiteral("p2"));
    tessarine_testing::drainEvents();
    EXPECT_EQ(controller.projectId(), QStringLiteral("p2"));
    EXPECT_EQ(shape(), QStringLiteral("memo:n"));
    // Starts from p2 as the current project, so the first call changes nothing and the second
    // still has to win.
    controller.followProject(QStringLiteral("p2"));
    controller.followProject(QStringLiteral("p1"));
    tessarine_testing::drainEvents();
    EXPECT_EQ(shape(), QStringLiteral("scene:a"));
}

// One group with three items meets three outcomes: scene:abc finds its stored tab although the
// target is written "ABC", because ids are lower case; ledger:x has no stored tab and gets one
// made from its id; "weird" has no kind part and gets none.
TEST_F(WorkspaceControllerTest, RestoreResolvesItemsAgainstTheStoredTabs) {
    prefs.setString(
        WorkspaceLayoutStore::keyFor(QStringLiteral("p1")),
        QStringLiteral(R"j({"layout":"V1:4:1(T;0;;;F;2,3,4),2(I;9;scene:abc;;F),3(I;8;ledger:x;;F),4(I;5;weird;;F)",)j"
                       R"j("tabs":[{"kind":"scene","targetId":"ABC","title":"Kept"}]})j"));
    follow("p1");
    EXPECT_EQ(controller.tab(QStringLiteral("scene:abc"))->title(), QStringLiteral("Kept"));
    // The made-up title is the kind's stored name, not its label "Ledger".
    EXPECT_EQ(controller.tab(QStringLiteral("ledger:x"))->title(), QStringLiteral("ledger"));
    EXPECT_EQ(controller.tab(QStringLiteral("weird")), nullptr);
    // The item without a tab stays in the layout, so there may be more items than tabs.
    EXPECT_EQ(controller.layout().items().size(), 3u);
    EXPECT_EQ(controller.activeTabId(), QStringLiteral("scene:abc"));
    // A restore writes nothing, and builds no content until a tab is shown.
    EXPECT_TRUE(stored("p1").contains(QStringLiteral("Kept")));
    EXPECT_TRUE(built.empty());
    // The first request for a tab's content is what calls the factory.
    controller.contentFor(QStringLiteral("scene:abc"));
    EXPECT_EQ(built[QStringLiteral("scene:abc")], 1);
}

// One unreadable part rejects the whole value: no readable half is restored, and the text is
// copied unchanged to the damaged key.
TEST_F(WorkspaceControllerTest, AnUnreadableValueOpensEmptyAndIsKeptAside) {
    struct Case {
        const char* name;
        QString value;
    };
    // Each value fails at a different point: parsing the JSON, looking up the kind, a required tab
    // field, the layout text, and the type of the layout field. The broken layout differs from a
    // readable one in its second number, 2 instead of 1, with one item following.
    const Case cases[] = {
        {"not json", QStringLiteral("{oops")},
        {"unknown kind",
         QStringLiteral(R"j({"layout":"V1:1:1(I;3;x:1;;F)","tabs":[{"kind":"x","targetId":"1","title":"t"}]})j")},
        {"tab without title",
         QStringLiteral(R"j({"layout":"V1:1:1(I;7;scene:1;;F)","tabs":[{"kind":"scene","targetId":"1"}]})j")},
        {"broken layout",
         QStringLiteral(
             R"j({"layout":"V1:2:1(I;7;scene:1;;F)","tabs":[{"kind":"scene","targetId":"1","title":"t"}]})j")},
        {"layout not text", QStringLiteral(R"j({"layout":5,"tabs":[]})j")},
    };
    int round = 0;
    for (const Case& c : cases) {
        // A project per case, q0 to q4: following the same id again restores nothing, and a copy
        // left by an earlier case could pass for the expected one.
        const QString project = QStringLiteral("q%1").arg(round++);
        prefs.setString(WorkspaceLayoutStore::keyFor(project), c.value);
        controller.followProject(project);
        tessarine_testing::drainEvents();
        EXPECT_TRUE(controller.layout().isEmpty()) << c.name;
        EXPECT_TRUE(controller.tabs().empty()) << c.name;
        EXPECT_EQ(prefs.getString(WorkspaceLayoutStore::damagedKeyFor(project)), c.value) << c.name;
        // A later save replaces the value but not the copy.
        controller.openTab(sceneTab("new"));
        EXPECT_EQ(prefs.getString(WorkspaceLayoutStore::damagedKeyFor(project)), c.value) << c.name;
    }
}

TEST_F(WorkspaceControllerTest, ReloadRebuildsOnlyThatTabAndReloadAllSkipsDirtyTabs) {
    follow("p1");
    controller.openTab(sceneTab("a"));
    controller.openTab(sceneTab("b"));
    // Both tabs need built content first, since their editors come from the factory and the
    // unsaved state is asked of those.
    controller.contentFor(QStringLiteral("scene:a"));
    controller.contentFor(QStringLiteral("scene:b"));
    EXPECT_FALSE(controller.hasUnsavedChanges(QStringLiteral("scene:a")));
    // Changes only the fake's flag; the controller has to ask the editor each time instead of
    // remembering an answer.
    editors[QStringLiteral("scene:b")]->setDirty(true);
    EXPECT_TRUE(controller.hasUnsavedChanges(QStringLiteral("scene:b")));
    EXPECT_TRUE(controller.isTabOpen(QStringLiteral("scene:a")));
    EXPECT_FALSE(controller.isTabOpen(QStringLiteral("scene:zz")));

    std::vector<QString> reset;
    QObject::connect(&controller, &WorkspaceController::contentReset, [&](const QString& id) { reset.push_back(id); });
    controller.reloadCleanTabs();
    // The signal names each tab that was reset, and the dirty scene:b must not be among them.
    EXPECT_EQ(reset, std::vector<QString>{QStringLiteral("scene:a")});
    // The key is the tab's id and the number of its resets, so a reset tab moves from "#0" to "#1"
    // while the skipped one stays.
    EXPECT_EQ(controller.contentKey(QStringLiteral("scene:a")), QStringLiteral("scene:a#1"));
    EXPECT_EQ(controller.contentKey(QStringLiteral("scene:b")), QStringLiteral("scene:b#0"));
    controller.contentFor(QStringLiteral("scene:a"));
    // The reset alone builds nothing; the second build comes with the next request for the
    // content.
    EXPECT_EQ(built[QStringLiteral("scene:a")], 2);
    EXPECT_EQ(built[QStringLiteral("scene:b")], 1);
    // The new editor is the registered one; the old one's unregistration leaves it.
    EXPECT_EQ(controller.editorFor(QStringLiteral("scene:a")), editors[QStringLiteral("scene:a")].get());

    // A closed and reopened tab keeps counting.
    controller.closeTab(QStringLiteral("scene:a"));
    controller.openTab(sceneTab("a"));
    // The count outlives the tab: it stays at 1 and does not fall back to 0 on reopening.
    EXPECT_EQ(controller.contentKey(QStringLiteral("scene:a")), QStringLiteral("scene:a#1"));
}

TEST_F(WorkspaceControllerTest, TitleChangesAreStoredAndUnknownTabsIgnored) {
    follow("p1");
    controller.openTab(sceneTab("a", "Old"));
    controller.updateTabTitle(QStringLiteral("scene:a"), QStringLiteral("New"));
    controller.updateTabTitle(QStringLiteral("scene:zz"), QStringLiteral("x"));
    EXPECT_EQ(controller.tab(QStringLiteral("scene:a"))->title(), QStringLiteral("New"));
    // The quotes belong to the search, so the title must be stored as the complete JSON string and
    // not just as part of a longer one.
    EXPECT_TRUE(stored("p1").contains(QStringLiteral("\"New\"")));
}

// A selection belongs to a record id and is created on first request; later calls return the same
// object, so a view may keep its connection to it across project changes.
TEST_F(WorkspaceControllerTest, PartSelectionsAreOnePerRecordAndOutliveProjectChanges) {
    follow("p1");
    PartSelection* selection = controller.partSelectionFor(QStringLiteral("pb"));
    EXPECT_EQ(controller.partSelectionFor(QStringLiteral("pb")), selection);
    EXPECT_NE(controller.partSelectionFor(QStringLiteral("other")), selection);
    EXPECT_TRUE(selection->partId().isEmpty());
    QStringList seen;
    QObject::connect(selection, &PartSelection::changed, [&](const QString& id) { seen << id; });
    controller.selectPart(QStringLiteral("pb"), QStringLiteral("page-2"));
    follow("p2");
    EXPECT_EQ(controller.partSelectionFor(QStringLiteral("pb"))->partId(), QStringLiteral("page-2"));
    // One entry only: the project change neither clears the selection nor signals it again.
    EXPECT_EQ(seen, QStringList{QStringLiteral("page-2")});
}

TEST(WorkspaceLayoutStoreTest, EncodesLayoutFirstAndRoundTrips) {
    WorkspaceLayoutSnapshot snapshot;
    snapshot.layout = QStringLiteral("V1:1:1(I;7;scene:a;;F)");
    // The quotes in the title have to be escaped in the JSON and come back unchanged.
    snapshot.tabs.push_back(WorkspaceTab(QStringLiteral("scene"), QStringLiteral("a"), QStringLiteral("A \"quoted\"")));
    snapshot.tabs.push_back(
        WorkspaceTab(QStringLiteral("bestiary"), QStringLiteral("w"), QStringLiteral("W"), QStringLiteral("kraken")));
    const QString text = WorkspaceLayoutStore::encode(snapshot);
    // The order of the two keys is part of the stored format, so the beginning is compared as
    // text; a check after parsing would not notice a swap.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"layout\":\"V1:1:1(I;7;scene:a;;F)\",\"tabs\":[")));
    const auto kinds = workspace_testing::testTabKinds();
    const auto back = WorkspaceLayoutStore::decode(text, *kinds);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layout, snapshot.layout);
    EXPECT_EQ(back->tabs, snapshot.tabs);
    EXPECT_EQ(WorkspaceLayoutStore::keyFor(QStringLiteral("p")), QStringLiteral("workspace_layout_p"));
    // Three further shapes that decode refuses with an empty result: a tab that is not an object,
    // a top level that is an array, and a value without a layout.
    EXPECT_FALSE(WorkspaceLayoutStore::decode(QStringLiteral(R"j({"layout":"x","tabs":[1]})j"), *kinds));
    EXPECT_FALSE(WorkspaceLayoutStore::decode(QStringLiteral(R"j([])j"), *kinds));
    EXPECT_FALSE(WorkspaceLayoutStore::decode(QStringLiteral(R"j({"tabs":[]})j"), *kinds));
}

// Another screen opens a record of one of its kind's types by the kind's name; the workspace
// keeps a type the kind knows and drops one it does not, and opens nothing of an unknown kind.
TEST(WorkspaceOpenCommands, ATypedOpenKeepsOnlyATypeTheKindKnows) {
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
    auto controller = std::make_shared<WorkspaceController>(WorkspaceLayoutStore(&prefs, workspace_testing::testTabKinds()));
    controller->setContentFactory([](const WorkspaceTab&) {
        return TabContent{nullptr, std::make_shared<FakeEditor>(false)};
    });
    // Holds only what registerWorkspace adds, the command among it; the kinds and their types come
    // from the registry given to the controller's store.
    Registries table;
    registerWorkspace(table);
    // The override makes the command reach the controller created here, so its effect can be read
    // from that object.
    ProviderContainer container({workspaceControllerProvider.overrideWithValue(controller)});
    const auto* open = table.command(commands::openTypedWorkspaceTab);
    ASSERT_TRUE(open);
    (*open)(container, QStringLiteral("bestiary"), QStringLiteral("A1"), QStringLiteral("Ann"), QStringLiteral("griffin"));
    (*open)(container, QStringLiteral("bestiary"), QStringLiteral("b2"), QStringLiteral("Bo"), QStringLiteral("unicorn"));
    (*open)(container, QStringLiteral("memo"), QStringLiteral("m3"), QStringLiteral("Memo"), QStringLiteral("griffin"));
    (*open)(container, QStringLiteral("nobody"), QStringLiteral("n4"), QStringLiteral("N"), QStringLiteral("griffin"));
    // The command was given "A1", but the tab's id is in lower case.
    ASSERT_TRUE(controller->tab(QStringLiteral("bestiary:a1")));
    EXPECT_EQ(controller->tab(QStringLiteral("bestiary:a1"))->type(), QStringLiteral("griffin"));
    EXPECT_EQ(controller->tab(QStringLiteral("bestiary:a1"))->title(), QStringLiteral("Ann"));
    ASSERT_TRUE(controller->tab(QStringLiteral("bestiary:b2")));
    // An unknown type costs the tab only its type; the record still opens.
    EXPECT_EQ(controller->tab(QStringLiteral("bestiary:b2"))->type(), std::nullopt);
    ASSERT_TRUE(controller->tab(QStringLiteral("memo:m3")));
    // "griffin" is a type of the bestiary only. A memo has no typeIcon, so it knows no types and
    // drops any it is given.
    EXPECT_EQ(controller->tab(QStringLiteral("memo:m3"))->type(), std::nullopt);
    EXPECT_FALSE(controller->tab(QStringLiteral("nobody:n4")));
    // The refused fourth open also leaves the active tab alone.
    EXPECT_EQ(controller->activeTabId(), QStringLiteral("memo:m3"));
}
