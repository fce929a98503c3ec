// Live reload against a real local server: a second client's writes reach the first client's
// project-updates stream, drop the right providers and reload (or flag) the open tabs; the first
// client's own save is ignored for 5 seconds; a killed server brings the reconnection back-off,
// and the stream resumes once the server is back on its port.
//
// Timers run on a fake clock: the test fires each reconnection itself.

#include "local_server.h"
#include "test_wait.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/tests/live_reload_fakes.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/session_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <unistd.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;
using ::testing::ElementsAre;

using Author = tessarine_testing::SignedInClient;

// The tessarine-server process that this test program started (through LocalServer).
class LiveReloadE2E : public ::testing::Test {
protected:
    // Both clients share one account, so it is registered before either signs in. The project,
    // scene and open tabs must exist before the container is read, and the set-up ends only when a
    // write by B has been seen to reach A.
    void SetUp() override {
        a = std::make_shared<Author>(server.address());
        b = std::make_shared<Author>(server.address());
        await(server.registerAccount(a->client, email, password));
        a->signIn(email, password);
        b->signIn(email, password);  // the author's other machine

        Client& c = a->client;
        // The session and the profile are both dereferenced unchecked, so this works only after A
        // has signed in.
        profile = *await(c.author.getAuthorProfile(a->session->currentSession()->authUserId));
        project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Live"}));
        const Book book = await(c.projects.createBook(NewBookRequest{.project = project, .title = "Book"}));
        const Draft draft = await(c.projects.createDraft(NewDraftRequest{.name = "Draft", .bookId = book.id}));
        chapter = await(c.projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Chapter", .skipInitialScene = true}));
        scene = *await(c.projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "Scene"}));
        // The initialLoadProvider override below asks the server for this current project, so it
        // is set before anything is loaded.
        await(c.projects.setAuthorCurrentProject(profile, project.id));

        workspace->open = {tabOf("scene", scene.id), tabOf("chapter", chapter.id)};
        // Shares ownership of the whole Author while pointing at its client member, so the client
        // lives as long as a provider holds it.
        auto client = std::shared_ptr<Client>(a, &a->client);
        // The override captures copies, not the fixture; the counter is still shared because the
        // copy is of the pointer.
        auto builds = initialLoadBuilds;
        const UuidValue profileId = profile.id;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            cacheStoreProvider.overrideWithValue(std::make_shared<CacheStore>(cacheDir.path())),
            fetchRetryDelayProvider.overrideWithValue(
                [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            liveUpdateClockProvider.overrideWithValue(clock),
            liveReloadWorkspaceProvider.overrideWithValue(workspace),
            // The current project straight from the server, counting its loads.
            initialLoadProvider.overrideWith([client, builds, profileId](Ref) -> QCoro::Task<std::optional<Project>> {
                // Counted when a load starts, before the server has answered, so a higher count
                // does not mean that the new project is there yet.
                ++*builds;
                co_return co_await client->projects.getAuthorCurrentProject(profileId);
            }),
        });
        container->read(liveReloadProvider);
        subscription = container->listen(liveReloadProvider, [this](const LiveReloadState*, const LiveReloadState& s) {
            if (s.event) events.push_back(*s.event);
        });
        // A probe written before the stream is connected may go unnoticed, so each failed poll
        // writes another one.
        ASSERT_TRUE(waitForServer([&] { return streamIsLive(); })) << "the stream never delivered";
    }
    // The listener writes to events through this, and events is destroyed before subscription and
    // container. Closing the subscription first keeps a late state from reaching a dead vector;
    // the container then goes while the server and the cache folder still exist.
    void TearDown() override {
        subscription.close();
        container.reset();
    }

    // Once B's write of a new book has come through, every earlier notice has been handled too.
    bool streamIsLive() {
        const int before = *initialLoadBuilds;
        await(b->client.projects.createBook(
            NewBookRequest{.project = project, .title = "Probe", .skipInitialDraft = true}));
        return waitUntil([&] { return *initialLoadBuilds > before; }, 2s);
    }
    // The text goes into the JSON unescaped, so it must hold no quotes or backslashes. In the raw
    // string \n stays two characters, which JSON reads as a newline: "written elsewhere" becomes
    // [{"insert":"written elsewhere\n"}] with a size of 17, the newline not counted.
    void save(Author& author, const std::string& text) {
        const std::string content = R"([{"insert":")" + text + R"(\n"}])";
        await(author.client.projects.saveSceneContent(scene.id, content, 1, 0, static_cast<std::int64_t>(text.size())));
    }
    // Gives nullopt both while the provider has no value and when its value is itself empty.
    std::optional<std::string> sceneContent() {
        const auto value = container->read(sceneContentProvider(OptionalId(scene.id)));
        return value.valueOrNull() ? *value.valueOrNull() : std::nullopt;
    }
    LiveReloadNotifier& notifier() { return container->read(liveReloadProvider.notifier()); }

    // Declared first, so destroyed last: the clients and the container go while the server object
    // still exists.
    LocalServer server;
    const std::string email = "live@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<Author> a, b;
    AuthorProfile profile;
    Project project;
    Chapter chapter;
    Scene scene;
    QTemporaryDir cacheDir;
    std::shared_ptr<int> initialLoadBuilds = std::make_shared<int>(0);
    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
    std::vector<LiveReloadEvent> events;
};

TEST_F(LiveReloadE2E, AnotherClientsSaveReloadsCleanTabsAndAsksAboutDirtyOnes) {
    const QString sceneTab = tabOf("scene", scene.id), chapterTab = tabOf("chapter", chapter.id);
    const int loadsBefore = *initialLoadBuilds;

    save(*b, "written elsewhere");
    // One save yields two events, because the open chapter tab reacts to its scene as well as the
    // scene tab itself.
    ASSERT_TRUE(waitForServer([&] { return events.size() >= 2; }));
    EXPECT_THAT(events, ElementsAre(LiveReloadEvent{sceneTab, "Scene"_q, false},
                                    LiveReloadEvent{chapterTab, "Scene"_q, false}));
    EXPECT_THAT(workspace->bumps, ElementsAre(sceneTab, chapterTab));
    // The scene's content and the project tree were loaded again before the tabs reloaded.
    EXPECT_THAT(sceneContent().value_or(""), ::testing::HasSubstr("written elsewhere"));
    EXPECT_GT(*initialLoadBuilds, loadsBefore);

    // With unsaved changes in the scene tab, the author is asked and the tab is left alone.
    events.clear();
    // Without clearing both lists, the two old events would end the next wait at once and the old
    // bumps would be compared again.
    workspace->bumps.clear();
    workspace->dirty = {sceneTab};
    save(*b, "written elsewhere again");
    ASSERT_TRUE(waitForServer([&] { return events.size() >= 2; }));
    // The last field is true where the author is asked. Only the scene tab is dirty, so the
    // chapter tab still reloads and is the only one bumped.
    EXPECT_THAT(events,
                ElementsAre(LiveReloadEvent{sceneTab, "Scene"_q, true}, LiveReloadEvent{chapterTab, "Scene"_q, false}));
    EXPECT_THAT(workspace->bumps, ElementsAre(chapterTab));
}

TEST_F(LiveReloadE2E, OwnSaveIsIgnoredForFiveSeconds) {
    // Marked before the save, so the echo cannot arrive ahead of the mark.
    notifier().markSelfSaved(scene.id);
    save(*a, "my own words");
    ASSERT_TRUE(streamIsLive());  // the echo has arrived by now
    // An empty list proves something only after the wait above; the probe book itself adds no
    // event.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(workspace->bumps.isEmpty());

    // Moves the fake clock just past the window, with no real waiting. The next save is not marked
    // again, so A's own write is now treated like anyone else's.
    clock->now += kSelfSaveWindowMicros + 1;
    save(*a, "my own words, later");
    ASSERT_TRUE(waitForServer([&] { return events.size() >= 2; }));
    EXPECT_EQ(events[0].tabId, tabOf("scene", scene.id));
}

TEST_F(LiveReloadE2E, AKilledServerBringsTheBackOffAndTheStreamResumes) {
    server.kill();

    std::vector<std::chrono::milliseconds> delays;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(waitForServer([&] { return clock->pendingReconnect().has_value(); })) << "attempt " << i;
        // Recorded before firing, since firing uses up the pending reconnection. The delays add up
        // to 15 seconds that the test never waits for.
        delays.push_back(*clock->pendingReconnect());
        // The first three attempts meet a dead server. The restart comes after the 8s delay is
        // recorded but before the fourth attempt is fired; any later, and that attempt could fail
        // and leave a reconnection that nothing here fires.
        if (i == 3) {
            server.restart();  // same port, same data
        }
        ASSERT_TRUE(clock->fireReconnect());
    }
    EXPECT_THAT(delays, ElementsAre(1s, 2s, 4s, 8s));

    // One poll can itself wait 2 seconds for its probe, so this gets twice the usual deadline.
    ASSERT_TRUE(waitForServer([&] { return streamIsLive(); }, 2 * tessarine_testing::kServerDeadline))
        << "the stream did not resume";
    save(*b, "after the restart");
    ASSERT_TRUE(waitForServer([&] { return !events.empty(); }));
    // The wait ends at the first event, so only that one is checked; the chapter tab's may still
    // be on its way.
    EXPECT_EQ(events.front(), (LiveReloadEvent{tabOf("scene", scene.id), "Scene"_q, false}));
}

}  // namespace
