// The editor's saves in the studio: through the project actions, so the scene is marked as this
// client's own save and a queued save carries the scene's baseline; a save that got no answer is
// queued once; the top bar hears of every save; open editors are flushed together.
#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/studio_manuscript_services.h"
#include "features/structure/project_actions.h"

#include "registered_operation_types.h"
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/preferences/display_preferences.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/open_editors.h"
#include "core/providers/save_report_provider.h"
#include "core/state/signal_wait.h"
#include "core/providers/tests/live_reload_fakes.h"
#include "core/providers/tests/studio_test_support.h"
#include "core/providers/write_queue_provider.h"

#include "controller/rich_controller.h"
#include "document/document.h"

#include "test_task.h"
#include "test_wait.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessarine_studio::testing {
namespace {

using tessarine_testing::waitForTask;
using tessarine_testing::waitUntil;

// The one server time in these tests: the remembered baseline in the offline test and the server's
// answer to a save in the others, so an equal value shows it was passed through unchanged.
const std::string kStamp = "2026-03-01T10:00:00.000Z";

void typeInto(rich_text_editor::RichController& c, const QString& text) { c.replaceText(0, 0, text, std::nullopt); }

// The wall clock stands still while the microsecond counter grows by one on each call, so no two
// reads are equal. The counter sits behind a shared pointer, so copies of the services go on
// counting together instead of each starting again.
WriteQueueServices fixedServices() {
    auto micros = std::make_shared<std::int64_t>(1'700'000'000'000'000);
    WriteQueueServices s;
    s.authorId = [] { return std::optional<tessarine_client::UuidValue>(); };
    s.now = [] { return tessarine_client::DateTime::utc(2026, 1, 1); };
    s.nowMicroseconds = [micros] { return ++*micros; };
    return s;
}

// The scene's tab is open in a workspace that follows the project's live updates.
class EditorSaveLiveTest : public LiveReloadFixture {
protected:
    QTemporaryDir dir;
    std::shared_ptr<CacheStore> cache = std::make_shared<CacheStore>(dir.path());
    PreferenceStore prefs{dir.path() + QStringLiteral("/prefs.ini")};

    // The connectivity stream is overridden to report false, so saves made after this take the
    // queue's path. It is read and the events are settled before a test goes on, so no save starts
    // while the state is still unknown.
    void startOffline() {
        data->current = projectWithScene(kProjectA);
        workspace->open = {tabOf("scene", kScene)};
        start({cacheStoreProvider.overrideWithValue(cache), preferenceStoreProvider.overrideWithValue(&prefs),
               connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(false); }),
               writeQueueServicesProvider.overrideWithValue(fixedServices())});
        container->read(connectivityProvider);
        startNotifier();
        settle();
    }
    // Opens the editor state on a chapter of one scene with the container's real services, and
    // returns only after the scene has loaded, so callers can use its controller at once. The load
    // is checked with EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<DocumentEditorState> openScene() {
        ChapterOutline chapter;
        chapter.id = kChapter;
        chapter.scenes.push_back({kScene, QStringLiteral("Scene")});
        DocumentEditorConfig config;
        config.sceneId = kScene;
        config.chapter = chapter;
        config.tabId = tabOf("scene", kScene);
        ManuscriptServices services = studioManuscriptServices(*container);
        // Spell checking answers at once with no ranges, so these tests need no dictionary.
        services.spellCheck = [](QString) -> QCoro::Task<std::vector<SpellRange>> { co_return {}; };
        auto state = std::make_unique<DocumentEditorState>(config, std::move(services));
        state->loadRenderedScenes();
        EXPECT_TRUE(waitUntil([&] { return state->isLoaded(kScene); }));
        return state;
    }
};

TEST_F(EditorSaveLiveTest, ASaveMarksTheSceneAsOwnAndItsQueuedCopyCarriesTheBaseline) {
    startOffline();
    // The stamp has to be remembered before the save, as the queued entry is expected to carry it
    // as its baseline.
    container->read(sceneStampsProvider.notifier()).remember(kScene, kStamp);
    auto state = openScene();
    typeInto(*state->existingController(kScene), QStringLiteral("The tide came in."));
    ASSERT_TRUE(waitUntil([&] { return state->hasUnsavedChanges(); }));
    waitForTask(state->saveScene(kScene));
    // Offline, the text in the queue counts as saved: the editor is no longer dirty although no
    // server has answered.
    EXPECT_FALSE(state->hasUnsavedChanges());

    // A new queue object over the same cache reads what was really stored, not what the running
    // provider holds in memory.
    const auto entries = OperationQueue(cache, shippedOperationTypes()).load();
    ASSERT_EQ(entries.size(), 1u) << "online " << isOnline(*container) << " pending "
                                  << container->read(writeQueueProvider).pending.size() << " error "
                                  << state->statusOf(kScene).lastError.value_or(QString()).toStdString();
    EXPECT_EQ(entries[0].payload.value("baseline", std::string()), kStamp);
    EXPECT_NE(entries[0].payload.value("content", std::string()).find("The tide came in."), std::string::npos);
    // "The tide came in." has four words; a missing key would give the default 0 and fail here.
    EXPECT_EQ(entries[0].payload.value("wordCount", 0), 4);

    // The server's echo of this save does not reload the tab; another client's later one does.
    push("scene", kScene);
    EXPECT_TRUE(workspace->bumps.empty());
    // The first push came with the clock unmoved, inside the window for own saves. One microsecond
    // past the window the same push counts as foreign and bumps the tab once.
    clock->now += kSelfSaveWindowMicros + 1;
    push("scene", kScene);
    EXPECT_EQ(workspace->bumps.size(), 1u);
    state->close();
}

class StudioSaveTest : public StudioFixture {
protected:
    const tessarine_client::UuidValue scene =
        tessarine_client::UuidValue::parse("5c000000-0000-4000-8000-000000000001");
    // Connectivity says online whether or not the server is up. With serverUp false a save is
    // therefore really tried and fails in the call, which is a different path from being offline.
    void startWith(bool serverUp) {
        start(serverUp, true,
              {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); }),
               writeQueueServicesProvider.overrideWithValue(fixedServices())});
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
    }
    std::vector<OperationEntry> queued() { return OperationQueue(cache, shippedOperationTypes()).load(); }
    std::optional<QDateTime> save(ManuscriptServices& s, const QString& text) {
        return waitForTask(s.saveSceneContent(scene, text, 1, 1, 4));
    }
};

TEST_F(StudioSaveTest, WhileTheQueueHoldsASaveOfTheSceneLaterSavesJoinIt) {
    // The answer is a JSON string, so the stamp needs its own quotes.
    server.on("projects.saveSceneContent", "\"" + kStamp + "\"");
    startWith(true);
    ManuscriptServices s = studioManuscriptServices(container());
    // Puts the older text straight into the queue without trying the server, so a save is already
    // waiting when the newer one comes.
    s.queueSceneContent(scene, QStringLiteral("[older]"), 1, 1, 4);
    ASSERT_TRUE(s.hasQueuedSave(scene));
    save(s, QStringLiteral("[newer]"));
    // Sent now, the newer text would be overwritten by the older one's replay. The queue keeps
    // one save of the scene, the newer, which is all a replay may have sent meanwhile.
    for (const PeerRequest& call : server.calls("projects.saveSceneContent"))
        EXPECT_NE(call.body.find("[newer]"), std::string::npos) << call.body;
    const auto entries = queued();
    // A replay may run at any moment here: one entry means the newer text still waits, none means
    // it has been sent. The last check rules out the third case, an empty queue with no call, in
    // which the text would be lost.
    ASSERT_LE(entries.size(), 1u);
    if (!entries.empty()) { EXPECT_EQ(entries.back().payload["content"], "[newer]"); }
    EXPECT_TRUE(!entries.empty() || !server.calls("projects.saveSceneContent").empty());
}

TEST_F(StudioSaveTest, ASaveTheEditorGaveUpOnIsNotQueuedAgainWhenItFails) {
    // The server does not answer: the call fails without one.
    startWith(false);
    // The last argument tells the action whether the editor has given up waiting. With true, the
    // failure comes back as an error and the queue stays empty; with false, the same failure ends
    // without an error and leaves one entry.
    const auto late =
        finish(ProjectActions::saveSceneContent(container(), scene, "[late]", 1, 1, 4, [] { return true; }));
    EXPECT_TRUE(late.error);
    EXPECT_TRUE(queued().empty());
    // Not given up: the text goes to the queue.
    const auto kept =
        finish(ProjectActions::saveSceneContent(container(), scene, "[kept]", 1, 1, 4, [] { return false; }));
    EXPECT_FALSE(kept.error);
    const auto entries = queued();
    // A single entry also shows that the given-up text was not added later.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].payload["content"], "[kept]");
}

TEST_F(StudioSaveTest, EverySaveReachesTheTopBarReport) {
    server.on("projects.saveSceneContent", "\"" + kStamp + "\"");
    startWith(true);
    ManuscriptServices s = studioManuscriptServices(container());
    EXPECT_EQ(container().read(saveReportProvider).revision, 0);
    const auto at = save(s, QStringLiteral("[one]"));
    ASSERT_TRUE(at);
    const SaveReport report = container().read(saveReportProvider);
    EXPECT_EQ(report.revision, 1);
    ASSERT_TRUE(report.lastSaved);
    // The report carries the very time the save returned, so the top bar and the editor cannot
    // show different ones.
    EXPECT_EQ(*report.lastSaved, *at);
    EXPECT_EQ(server.calls("projects.saveSceneContent").size(), 1u);
}

// The editor stops waiting for an answer after a while; the studio may then close before the
// server answers. The late answer finds no studio and touches nothing of it.
TEST_F(StudioSaveTest, ASaveAnsweredAfterTheStudioClosedTouchesNothingOfIt) {
    server.on("projects.saveSceneContent", "\"" + kStamp + "\"");
    // The request arrives but its answer is held until release, which leaves room to destroy the
    // container in between.
    server.hold("projects.saveSceneContent");
    // A container of the test's own, so it can be destroyed while the fixture's cache and server
    // live on to be checked afterwards.
    auto studio = std::make_unique<ProviderContainer>(std::vector<Override>{
        cacheStoreProvider.overrideWithValue(cache),
        clientProvider.overrideWithValue(std::make_shared<tessarine_client::Client>(server.address())),
        preferenceStoreProvider.overrideWithValue(&prefs),
        connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); }),
        writeQueueServicesProvider.overrideWithValue(fixedServices())});
    studio->read(connectivityProvider);
    tessarine_testing::drainEvents();
    ASSERT_TRUE(isOnline(*studio));
    ManuscriptServices s = studioManuscriptServices(*studio);
    auto late = s.saveSceneContent(scene, QStringLiteral("[late]"), 1, 1, 4);
    // The request must have reached the server before the container goes; otherwise the test would
    // cover a save that was never sent.
    ASSERT_TRUE(waitUntil([&] { return !server.calls("projects.saveSceneContent").empty(); }));
    studio.reset();
    server.release("projects.saveSceneContent");
    // The late answer yields no time, although the server accepted the save.
    EXPECT_FALSE(waitForTask(std::move(late)));
    EXPECT_FALSE(cache->get(CK::sceneContent(scene))) << "the closed studio's cache was written";
}

TEST(OpenEditorsTest, FlushAllRunsTheFlushesSideBySideAndQueuesWhatTheCapLeaves) {
    OpenEditors editors;
    // The timer is not started until the end of the test, so the stuck flush is still waiting when
    // the cap of 200 ms runs out.
    QTimer slowGate;
    slowGate.setSingleShot(true);
    int flushed = 0;
    int queuedNow = 0;
    bool unsaved = true;
    auto quick = [&]() -> QCoro::Task<void> {
        ++flushed;
        co_return;
    };
    // Never answers within the cap.
    auto stuck = [&]() -> QCoro::Task<void> {
        co_await SignalOrTimeout(&slowGate, &QTimer::timeout);
        ++flushed;
    };
    // The three callbacks tell whether there are unsaved changes, flush them, and write what is
    // left to the queue.
    editors.add({[&] { return unsaved; }, quick, [&] { ++queuedNow; }});
    // This editor reports no unsaved changes, so the answer of hasUnsavedChanges depends on the
    // first one alone; its flush is run all the same.
    const int stuckKey = editors.add({[] { return false; }, stuck, [&] { ++queuedNow; }});
    EXPECT_TRUE(editors.hasUnsavedChanges());
    waitForTask(editors.flushAll(std::chrono::milliseconds(200)));
    EXPECT_EQ(flushed, 1);
    EXPECT_EQ(queuedNow, 2);  // every editor writes what it still holds to the queue
    editors.remove(stuckKey);
    unsaved = false;
    EXPECT_FALSE(editors.hasUnsavedChanges());
    // The cap only ended the waiting, not the flush. It is let finish here because it counts into
    // a local of this test, and the count of 2 shows that it ran to its end.
    slowGate.start(0);
    EXPECT_TRUE(waitUntil([&] { return flushed == 2; }));
}

}  // namespace
}  // namespace tessarine_studio::testing
