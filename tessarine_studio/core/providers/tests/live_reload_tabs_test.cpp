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
        }
    }
    // A fresh container for one case of a table: the scene's tab and its chapter's tab open.
    LiveReloadNotifier& startCase(const std::set<QString>& dirty, const std::set<QString>& current = {}) {
        data = std::make_shared<Data>();
        data->current = projectWithScene(kProjectA);
        workspace = std::make_shared<FakeWorkspace>();
        workspace->open = {tabOf("scene", kScene), tabOf("chapter", kChapter)};
        for (const auto& t : dirty) workspace->dirty.insert(t);
        for (const auto& t : current) workspace->current.insert(t);
        events.clear();
        start();
        return startNotifier();
    }
    void endCase() {
        subscription.close();
        container.reset();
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
        {"seaChart", {}},  // a feature's kind: nothing here unless registered
        {"bestiary", {}},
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

// A throw-away kind's list, standing for what a feature's providers hold.
const FutureProvider<int> sketchesProvider{"sketchesProvider", [](Ref) -> QCoro::Task<int> { co_return 0; }};

// A throw-away kind, registered as a feature registers one: a change elsewhere drops its list,
// waits for the fresh one and reloads its open tab, named by the kind's label.
TEST_F(LiveReloadTabsTest, ARegisteredKindFollowsChangesMadeElsewhere) {
    struct Seen {
        std::vector<UuidValue> invalidated;
        std::optional<UuidValue> project;
        int listBuilds = 0;
    };
    auto seen = std::make_shared<Seen>();
    KindSpec sketch;
    sketch.storedName = "sketch"_q;
    sketch.label = "Sketch"_q;
    sketch.live.invalidate = [seen](ProviderContainer& c, const UuidValue& id) {
        seen->invalidated.push_back(id);
        c.invalidate(sketchesProvider);
    };
    sketch.live.awaitFresh = [seen](ProviderContainer& c, UuidValue, std::optional<UuidValue> projectId) -> QCoro::Task<void> {
        seen->project = projectId;
        co_await c.read(sketchesProvider.future());
    };
    registries->addKind(std::move(sketch), "sketches"_q);

    data->current = projectWithScene(kProjectA);
    workspace->open = {tabOf("sketch", kOther)};
    start({sketchesProvider.overrideWith([seen](Ref) -> QCoro::Task<int> { co_return ++seen->listBuilds; })});
    startNotifier();
    container->read(sketchesProvider);
    settle();
    ASSERT_EQ(seen->listBuilds, 1);
    push("sketch", kOther);
    push("memo", kOther);  // a kind nobody registered: nothing follows it

    EXPECT_THAT(seen->invalidated, ElementsAre(kOther));
    EXPECT_EQ(seen->listBuilds, 2);
    EXPECT_EQ(seen->project, kProjectA);
    EXPECT_THAT(workspace->bumps, ElementsAre(tabOf("sketch", kOther)));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (LiveReloadEvent{tabOf("sketch", kOther), "Sketch"_q, false}));
}

// A part of a kind may be followed by several features; each runs, in the order they were added.
TEST_F(LiveReloadTabsTest, EveryFollowerOfAStoredNameRuns) {
    auto order = std::make_shared<std::vector<std::string>>();
    auto follower = [order](std::string name) {
        return KindLive{{}, [order, name](ProviderContainer&, const UuidValue&) { order->push_back(name); }, {}};
    };
    registries->addLive("sketchPage"_q, "sketches"_q, follower("sketches"));
    registries->addLive("sketchPage"_q, "rail"_q, follower("rail"));
    data->current = projectWithScene(kProjectA);
    start();
    startNotifier();
    push("sketchPage", kOther);
    EXPECT_THAT(*order, ElementsAre("sketches", "rail"));
    EXPECT_THAT(events, IsEmpty());  // no tab shows a page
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
        {"sketchBook", tabOf("sketchBook", kOther), "Item"_q},  // followed by nobody
        {"sketch", tabOf("sketch", kOther), "Sketch"_q},
        {"ledger", tabOf("sketch", kOther), std::nullopt},
        {"sketch", tabOf("sketch", kScene), std::nullopt},  // another sketch
    };
    registries->addLive("sketch"_q, "sketches"_q,
                        KindLive{"Sketch"_q, [](ProviderContainer&, const UuidValue&) {}, {}});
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
        {"sketch", "Sketch"_q},           // the kind's label
        {"sketchPage", "Sketch page"_q},  // a follower's own label
        {"sketchFrame", "Item"_q},        // followed, but named by nobody
        {"seaChart", "Item"_q},           // not registered here
        {"", "Item"_q},
    };
    Registries r;
    KindSpec sketch;
    sketch.storedName = "sketch"_q;
    sketch.label = "Sketch"_q;
    r.addKind(sketch, "sketches"_q);
    const KindLive::Invalidate none = [](ProviderContainer&, const UuidValue&) {};
    r.addLive("sketchPage"_q, "sketches"_q, KindLive{"Sketch page"_q, none, {}});
    r.addLive("sketchFrame"_q, "sketches"_q, KindLive{{}, none, {}});
    for (const auto& [type, label] : cases) EXPECT_EQ(liveReloadLabelFor(r, type), label) << type;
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
        auto& notifier = startCase(c.dirty);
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
        endCase();
    }
}

// A tab whose editor shows the fresh data already (it read it while it loaded, or it is this
// client's own text) is neither reloaded nor named, dirty or not; the others are handled as ever.
TEST_F(LiveReloadTabsTest, ATabThatShowsTheFreshDataAlreadyIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::set<QString> current;
        std::set<QString> dirty;
        QStringList bumps;
        std::vector<LiveReloadEvent> events;
    };
    const QString scene = tabOf("scene", kScene), chapter = tabOf("chapter", kChapter);
    const std::vector<Case> cases{
        {"neither", {}, {}, {scene, chapter}, {{scene, "Scene"_q, false}, {chapter, "Scene"_q, false}}},
        {"the scene tab", {scene}, {}, {chapter}, {{chapter, "Scene"_q, false}}},
        {"the scene tab, with edits", {scene}, {scene}, {chapter}, {{chapter, "Scene"_q, false}}},
        {"the chapter tab, the scene tab with edits", {chapter}, {scene}, {}, {{scene, "Scene"_q, true}}},
        {"both", {scene, chapter}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& notifier = startCase(c.dirty, c.current);
        push("scene", kScene);
        EXPECT_EQ(workspace->bumps, c.bumps);
        EXPECT_EQ(events, c.events);

        // The reload of a saved scene's other tabs passes them over too.
        workspace->bumps.clear();
        events.clear();
        launch("test"_q, notifier.reloadSiblingScene(kScene, QString()));
        settle();
        std::vector<LiveReloadEvent> asked;
        for (const LiveReloadEvent& e : c.events)
            if (e.needsConfirm) asked.push_back(e);
        EXPECT_EQ(workspace->bumps, c.bumps);
        EXPECT_EQ(events, asked);
        endCase();
    }
}

// A creation's echo can arrive before the answer that names the record; the writer marks it on
// the answer, while the echo still waits for fresh data. That tab is not reloaded.
TEST_F(LiveReloadTabsTest, AnEntityMarkedWhileItsFreshDataLoadsReloadsNoTab) {
    LiveReloadNotifier* notifier = nullptr;
    auto waits = std::make_shared<int>(0);
    KindLive live;
    live.label = "Sketch"_q;
    live.awaitFresh = [&notifier, waits](ProviderContainer&, UuidValue id, std::optional<UuidValue>) -> QCoro::Task<void> {
        ++*waits;
        if (notifier) notifier->markSelfSaved(id);
        co_return;
    };
    registries->addLive("sketch"_q, "sketches"_q, live);
    data->current = projectWithScene(kProjectA);
    workspace->open = {tabOf("sketch", kOther), tabOf("sketch", kScene)};
    start();
    notifier = &startNotifier();
    push("sketch", kOther);
    notifier = nullptr;
    push("sketch", kScene);  // not marked: reloaded as a change from elsewhere

    EXPECT_EQ(*waits, 2);  // the fresh data was still waited for
    EXPECT_THAT(workspace->bumps, ElementsAre(tabOf("sketch", kScene)));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (LiveReloadEvent{tabOf("sketch", kScene), "Sketch"_q, false}));
}

TEST_F(LiveReloadTabsTest, ReloadTabBumpsTheTab) {
    start();
    startNotifier().reloadTab(tabOf("memo", kOther));
    EXPECT_THAT(workspace->bumps, ElementsAre(tabOf("memo", kOther)));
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
