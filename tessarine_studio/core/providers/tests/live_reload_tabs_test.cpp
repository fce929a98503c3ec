// What a project update does: which providers it drops, which tabs it reloads and which it asks
// about, and the reload of a saved scene's other tabs.

#include "live_reload_fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace tessarine_studio::testing {
namespace {

using namespace tessarine_client;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LiveReloadTabsTest : public LiveReloadFixture {
protected:
    // Reads every project provider once, for the entity (E) and another id (O) where it is a family.
    void readAll() {
        const OptionalId e = kScene, o = kOther;
        container->read(initialLoadProvider);
        container->read(projectListProvider);
        container->read(projectFullListProvider);
        for (const OptionalId& id : {e, o}) {
            container->read(projectBooksProvider(id));
            container->read(bookDraftsProvider(id));
            container->read(draftChaptersAndScenesProvider(id));
            container->read(sceneContentProvider(id));
            container->read(sceneLastUpdatedProvider(id));
            container->read(mindMapsProvider(id));
        }
    }
    // The providers built again since the last snapshot.
    std::set<std::string> rebuiltSince(const std::map<std::string, int>& before) {
        std::set<std::string> out;
        for (const auto& [name, count] : data->builds) {
            const auto found = before.find(name);
            if (count > (found == before.end() ? 0 : found->second)) out.insert(name);
        }
        return out;
    }
};

TEST_F(LiveReloadTabsTest, InvalidatesTheProvidersOfTheChangedKind) {
    struct Case {
        std::string type;
        std::set<std::string> rebuilt;
    };
    const std::vector<Case> cases{
        {"project", {"initialLoad", "projectList", "projectFullList", "projectBooks:E", "projectBooks:O"}},
        {"book", {"initialLoad", "projectBooks:E", "projectBooks:O", "bookDrafts:E", "bookDrafts:O"}},
        {"draft", {"initialLoad", "bookDrafts:E", "bookDrafts:O", "draftChapters:E", "draftChapters:O"}},
        {"bookPart", {"initialLoad", "draftChapters:E", "draftChapters:O"}},
        {"chapter", {"initialLoad", "draftChapters:E", "draftChapters:O"}},
        {"scene", {"initialLoad", "draftChapters:E", "draftChapters:O", "sceneContent:E", "sceneLastUpdated:E"}},
        {"mindMap", {"mindMaps:E", "mindMaps:O"}},
        {"worldNode", {}},
        {"somethingNew", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        data = std::make_shared<Data>();
        data->current = projectWithScene(kProjectA);
        start();
        readAll();
        const auto before = data->builds;
        invalidateProvidersForProjectUpdate(*container, updateOf(c.type, kScene));
        readAll();
        EXPECT_EQ(rebuiltSince(before), c.rebuilt);
        container.reset();
    }
}

TEST_F(LiveReloadTabsTest, KindsOfOtherFeaturesGoThroughTheirRegisteredHandlers) {
    struct Seen {
        int invalidated = 0;
        std::optional<UuidValue> entity;
        std::optional<UuidValue> project;
        bool waited = false;
    };
    auto seen = std::make_shared<Seen>();
    ProjectUpdateHandler handler;
    handler.invalidate = [seen](ProviderContainer&, const UuidValue& id) {
        seen->invalidated++;
        seen->entity = id;
    };
    handler.awaitFresh = [seen](ProviderContainer&, UuidValue,
                                std::optional<UuidValue> projectId) -> QCoro::Task<void> {
        seen->project = projectId;
        seen->waited = true;
        co_return;
    };
    const int handle = registerProjectUpdateHandler("worldNode", handler);

    data->current = projectWithScene(kProjectA);
    workspace->open = {tabOf("worldNode", kOther)};
    start();
    startNotifier();
    push("worldNode", kOther);
    push("note", kOther);  // another kind: not this handler's
    unregisterProjectUpdateHandler(handle);

    EXPECT_EQ(seen->invalidated, 1);
    EXPECT_EQ(seen->entity, kOther);
    EXPECT_TRUE(seen->waited);
    EXPECT_EQ(seen->project, kProjectA);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (LiveReloadEvent{tabOf("worldNode", kOther), "World node"_q, false}));
}

TEST_F(LiveReloadTabsTest, SceneUpdateReloadsCleanTabsAndAsksAboutDirtyOnes) {
    struct Case {
        const char* name;
        std::set<QString> dirty;
        QStringList bumps;
        std::vector<bool> needsConfirm;  // scene tab first, then the chapter tab
    };
    const QString scene = tabOf("scene", kScene), chapter = tabOf("chapter", kChapter);
    const std::vector<Case> cases{
        {"both clean", {}, {scene, chapter}, {false, false}},
        {"chapter dirty", {chapter}, {scene}, {false, true}},
        {"both dirty", {scene, chapter}, {}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data = std::make_shared<Data>();
        data->current = projectWithScene(kProjectA);
        workspace = std::make_shared<FakeWorkspace>();
        workspace->open = {scene, chapter, tabOf("scene", kOther)};
        for (const auto& t : c.dirty) workspace->dirty.insert(t);
        events.clear();
        start();
        startNotifier();
        const int before = data->builds["initialLoad"];
        push("scene", kScene);
        EXPECT_EQ(workspace->bumps, c.bumps);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], (LiveReloadEvent{scene, "Scene"_q, c.needsConfirm[0]}));
        EXPECT_EQ(events[1], (LiveReloadEvent{chapter, "Scene"_q, c.needsConfirm[1]}));
        // The fresh data was loaded before the tabs were touched.
        EXPECT_GT(data->builds["initialLoad"], before);
        EXPECT_EQ(data->builds["sceneContent:E"], 1);
        subscription.close();
        container.reset();
    }
}

TEST_F(LiveReloadTabsTest, MatchesOnlyTheTabOfTheChangedEntity) {
    struct Case {
        std::string type;
        QString openTab;
        std::optional<QString> label;  // none: no tab reloaded
    };
    const std::vector<Case> cases{
        {"screenplayDocument", tabOf("screenplayDocument", kOther), "Item"_q},
        {"timeline", tabOf("timeline", kOther), "Timeline"_q},
        {"plot", tabOf("plot", kOther), "Plot"_q},
        {"task", tabOf("timeline", kOther), std::nullopt},
        {"note", tabOf("note", kScene), std::nullopt},  // another note
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        data = std::make_shared<Data>();
        data->current = projectWithScene(kProjectA);
        workspace = std::make_shared<FakeWorkspace>();
        workspace->open = {c.openTab};
        events.clear();
        start();
        startNotifier();
        push(c.type, kOther);
        if (c.label) {
            EXPECT_THAT(workspace->bumps, ElementsAre(c.openTab));
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], (LiveReloadEvent{c.openTab, *c.label, false}));
        } else {
            EXPECT_THAT(workspace->bumps, IsEmpty());
            EXPECT_THAT(events, IsEmpty());
        }
        subscription.close();
        container.reset();
    }
}

TEST_F(LiveReloadTabsTest, DraftUpdateReloadsTheProjectTreeButNoTab) {
    data->current = projectWithScene(kProjectA);
    workspace->open = {tabOf("scene", kScene), tabOf("chapter", kChapter)};
    start();
    startNotifier();
    const int before = data->builds["initialLoad"];
    push("draft", kOther);
    EXPECT_GT(data->builds["initialLoad"], before);
    EXPECT_THAT(workspace->bumps, IsEmpty());
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(LiveReloadTabsTest, LabelTable) {
    const std::vector<std::pair<std::string, QString>> cases{
        {"scene", "Scene"_q},
        {"project", "Project"_q},
        {"book", "Book"_q},
        {"draft", "Draft"_q},
        {"bookPart", "Part"_q},
        {"chapter", "Chapter"_q},
        {"worldNode", "World node"_q},
        {"planningFolder", "Planning folder"_q},
        {"mindMap", "Mind map"_q},
        {"timeline", "Timeline"_q},
        {"researchBoard", "Research board"_q},
        {"plot", "Plot"_q},
        {"note", "Note"_q},
        {"task", "Task"_q},
        {"plotThread", "Plot thread"_q},
        {"screenplayDocument", "Item"_q},
        {"", "Item"_q},
    };
    for (const auto& [type, label] : cases) EXPECT_EQ(liveReloadLabelFor(type), label) << type;
}

TEST_F(LiveReloadTabsTest, SiblingSceneReloadSkipsTheSavingTab) {
    struct Case {
        const char* name;
        QString ownTab;
        std::set<QString> dirty;
        QStringList bumps;
        std::vector<LiveReloadEvent> events;
    };
    const QString scene = tabOf("scene", kScene), chapter = tabOf("chapter", kChapter);
    const std::vector<Case> cases{
        {"saved in the scene tab", scene, {}, {chapter}, {}},
        {"saved in the chapter tab", chapter, {}, {scene}, {}},
        {"the other tab is dirty", scene, {chapter}, {}, {LiveReloadEvent{chapter, "Scene"_q, true}}},
        {"the saving tab is dirty too", scene, {scene}, {chapter}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data = std::make_shared<Data>();
        data->current = projectWithScene(kProjectA);
        workspace = std::make_shared<FakeWorkspace>();
        workspace->open = {scene, chapter};
        for (const auto& t : c.dirty) workspace->dirty.insert(t);
        events.clear();
        start();
        auto& notifier = startNotifier();
        container->read(sceneContentProvider(OptionalId(kScene)));
        const int before = data->builds["sceneContent:E"];
        bool done = false;
        launch("test"_q, [](LiveReloadNotifier& n, QString own, bool& flag) -> QCoro::Task<void> {
            co_await n.reloadSiblingScene(kScene, own);
            flag = true;
        }(notifier, c.ownTab, done));
        settle();
        EXPECT_TRUE(done);
        EXPECT_EQ(data->builds["sceneContent:E"], before + 1);
        EXPECT_EQ(workspace->bumps, c.bumps);
        EXPECT_EQ(events, c.events);
        subscription.close();
        container.reset();
    }
}

// A creation's echo can arrive before the answer that names the record; the writer marks it on
// the answer, while the echo still waits for fresh data. That tab is not reloaded.
TEST_F(LiveReloadTabsTest, AnEntityMarkedWhileItsFreshDataLoadsReloadsNoTab) {
    LiveReloadNotifier* notifier = nullptr;
    ProjectUpdateHandler handler;
    handler.awaitFresh = [&notifier](ProviderContainer&, UuidValue id, std::optional<UuidValue>) -> QCoro::Task<void> {
        if (notifier) notifier->markSelfSaved(id);
        co_return;
    };
    const int handle = registerProjectUpdateHandler("mindMap", handler);
    data->current = projectWithScene(kProjectA);
    workspace->open = {tabOf("mindMap", kOther), tabOf("mindMap", kScene)};
    start();
    notifier = &startNotifier();
    const std::string list = "mindMaps:" + kProjectA.toString();
    const int before = data->builds[list];
    push("mindMap", kOther);
    notifier = nullptr;
    push("mindMap", kScene);  // not marked: reloaded as a change from elsewhere
    unregisterProjectUpdateHandler(handle);

    EXPECT_GT(data->builds[list], before);  // the list was still read again
    EXPECT_THAT(workspace->bumps, ElementsAre(tabOf("mindMap", kScene)));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (LiveReloadEvent{tabOf("mindMap", kScene), "Mind map"_q, false}));
}

TEST_F(LiveReloadTabsTest, ReloadTabBumpsTheTab) {
    start();
    startNotifier().reloadTab(tabOf("note", kOther));
    EXPECT_THAT(workspace->bumps, ElementsAre(tabOf("note", kOther)));
}

TEST_F(LiveReloadTabsTest, WithoutWorkspaceUpdatesStillRefreshData) {
    data->current = projectWithScene(kProjectA);
    start({liveReloadWorkspaceProvider.overrideWithValue(nullptr)});
    auto& notifier = startNotifier();
    push("scene", kScene);
    notifier.reloadTab(tabOf("scene", kScene));
    EXPECT_EQ(data->builds["sceneContent:E"], 1);
    EXPECT_THAT(events, IsEmpty());
}

}  // namespace
}  // namespace tessarine_studio::testing
