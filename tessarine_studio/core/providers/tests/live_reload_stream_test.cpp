// The project-updates stream of live reload: which project it follows, keep-alive, reconnection
// back-off, the self-save echo window and what survives disposal.

#include "live_reload_fakes.h"

#include "test_wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessarine_studio::testing {
namespace {

using namespace tessarine_client;
using ::testing::ElementsAre;

// The tests drive the notifier by hand through a fake clock and fake streams, so no real time or
// connection is involved. Each one sets the current project and open tabs, then calls start() to
// build the container and startNotifier() to begin following the project. From there a test pushes
// updates, fails the stream or fires timers, and reads the outcome from the recorded streams,
// provider build counts and tab bumps.
class LiveReloadStreamTest : public LiveReloadFixture {};

TEST_F(LiveReloadStreamTest, OpensTheStreamForTheCurrentProjectOnly) {
    data->current = projectWithScene(kProjectA);
    start();
    startNotifier();
    ASSERT_EQ(streams->streams.size(), 1u);
    EXPECT_EQ(streams->last()->projectId, kProjectA);

    // The same project again does not reconnect.
    container->invalidate(initialLoadProvider);
    settle();
    EXPECT_EQ(streams->streams.size(), 1u);

    // No current project, or a failure, keeps the old stream open.
    data->current.reset();
    container->invalidate(initialLoadProvider);
    settle();
    EXPECT_EQ(streams->streams.size(), 1u);
    EXPECT_FALSE(streams->last()->cancelled());

    // Another project: the old stream is dropped before the new one opens.
    data->current = projectWithScene(kProjectB);
    container->invalidate(initialLoadProvider);
    settle();
    ASSERT_EQ(streams->streams.size(), 2u);
    // Both directions have to end: the incoming side is cancelled, and the outgoing sink that
    // carries the pings is closed.
    EXPECT_TRUE(streams->streams[0]->cancelled());
    EXPECT_TRUE(streams->streams[0]->sinkClosed);
    EXPECT_EQ(streams->last()->projectId, kProjectB);
}

// A change made between the project's read and the server's first push would otherwise never
// reach the tree: each accepted connection, the first and every reconnection, reads it again.
TEST_F(LiveReloadStreamTest, ReadsTheProjectAgainEachTimeTheServerAcceptsTheStream) {
    data->current = projectWithScene(kProjectA);
    start();
    startNotifier();
    settle();
    const int before = data->builds["initialLoad"];
    EXPECT_EQ(data->builds["initialLoad"], before) << "nothing more until the server accepts";

    streams->last()->controller->markOpened();
    settle();
    EXPECT_EQ(data->builds["initialLoad"], before + 1);
    // The extra read yields project A again. If that counted as a project change, each accepted
    // stream would cause another connection and another read without end.
    ASSERT_EQ(streams->streams.size(), 1u) << "the same project keeps its stream";

    // Keeps hold of the failed connection, because after the reconnection last() names the new
    // one.
    const auto dropped = streams->last();
    dropped->fail("connection lost");
    ASSERT_TRUE(clock->fireReconnect());
    ASSERT_EQ(streams->streams.size(), 2u);
    dropped->controller->markOpened();  // the dropped connection has nothing more to say
    settle();
    EXPECT_EQ(data->builds["initialLoad"], before + 1);
    streams->last()->controller->markOpened();
    settle();
    EXPECT_EQ(data->builds["initialLoad"], before + 2);
}

TEST_F(LiveReloadStreamTest, NoProjectNoStream) {
    start();
    startNotifier();
    settle();
    EXPECT_TRUE(streams->streams.empty());
    EXPECT_TRUE(clock->timers.empty());
}

TEST_F(LiveReloadStreamTest, SendsPingEveryThirtySecondsAndNothingAtOnce) {
    data->current = projectWithScene(kProjectA);
    start();
    startNotifier();
    auto stream = streams->last();
    EXPECT_TRUE(stream->sent.empty());
    // active(true) picks the running keep-alive timers, active(false) the reconnect ones.
    const auto keepAlive = clock->active(true);
    ASSERT_EQ(keepAlive.size(), 1u);
    EXPECT_EQ(keepAlive[0]->delay, 30s);
    clock->tickKeepAlive();
    clock->tickKeepAlive();
    EXPECT_THAT(stream->sent, ElementsAre("ping", "ping"));
}

TEST_F(LiveReloadStreamTest, ReconnectsWithDoublingDelayCappedAtThirtySeconds) {
    data->current = projectWithScene(kProjectA);
    start();
    startNotifier();

    std::vector<std::chrono::milliseconds> delays;
    for (int i = 0; i < 8; ++i) {
        // Errors and orderly ends alternate, so both have to advance the same back-off count.
        if (i % 2 == 0) streams->last()->fail("connection lost");
        else streams->last()->end();
        const auto delay = clock->pendingReconnect();
        ASSERT_TRUE(delay) << "failure " << i;
        delays.push_back(*delay);
        // No keep-alive while waiting.
        EXPECT_TRUE(clock->active(true).empty());
        ASSERT_TRUE(clock->fireReconnect());
        // The first stream plus one per reconnection so far: at i = 0 that makes 2.
        EXPECT_EQ(streams->streams.size(), static_cast<std::size_t>(i + 2));
        EXPECT_EQ(streams->last()->projectId, kProjectA);
    }
    // The sixth delay would double to 32s, so the cap applies from there on.
    EXPECT_THAT(delays, ElementsAre(1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s));

    // One record in between starts the sequence again.
    push("draft", kOther);
    // After eight failures in a row another one would still wait 30s, so 1s here can only come
    // from the record just received. Firing the reconnect does not reset the count, as the loop
    // above shows.
    streams->last()->fail("connection lost");
    EXPECT_EQ(clock->pendingReconnect(), std::optional<std::chrono::milliseconds>(1s));
    ASSERT_TRUE(clock->fireReconnect());
    streams->last()->fail("connection lost");
    EXPECT_EQ(clock->pendingReconnect(), std::optional<std::chrono::milliseconds>(2s));
}

TEST_F(LiveReloadStreamTest, ReconnectDelayTable) {
    // The attempt counts from zero, and a negative one is treated as zero. Attempt 5 would give
    // 32s and is capped at 30s; 1000 checks that a huge count reaches the cap too, where a plain
    // 64-bit shift would overflow.
    const std::vector<std::pair<std::int64_t, std::chrono::seconds>> cases{
        {-1, 1s}, {0, 1s}, {1, 2s}, {2, 4s}, {3, 8s}, {4, 16s}, {5, 30s}, {6, 30s}, {1000, 30s}};
    for (const auto& [attempt, delay] : cases) EXPECT_EQ(reconnectDelay(attempt), delay) << attempt;
}

TEST_F(LiveReloadStreamTest, ANewProjectStartsTheBackOffAgain) {
    data->current = projectWithScene(kProjectA);
    start();
    startNotifier();
    // Three failures use up 1s, 2s and 4s, so without a reset the failure on the new project would
    // wait 8s.
    for (int i = 0; i < 3; ++i) {
        streams->last()->fail("down");
        ASSERT_TRUE(clock->fireReconnect());
    }
    data->current = projectWithScene(kProjectB);
    container->invalidate(initialLoadProvider);
    settle();
    EXPECT_EQ(streams->last()->projectId, kProjectB);
    EXPECT_FALSE(clock->pendingReconnect());
    streams->last()->fail("down");
    EXPECT_EQ(clock->pendingReconnect(), std::optional<std::chrono::milliseconds>(1s));
}

TEST_F(LiveReloadStreamTest, OwnSaveIsIgnoredForFiveSeconds) {
    struct Case {
        const char* name;
        std::int64_t elapsedMicros;
        // When false, kOther is marked while the update still names kScene: a mark must hide its
        // own entity only.
        bool markedEntity;
        bool processed;
    };
    // The window includes its end: an update exactly 5,000,000 microseconds after the mark is
    // still ignored, and one microsecond more lets it through.
    const std::vector<Case> cases{
        {"at once", 0, true, false},
        {"exactly five seconds", 5'000'000, true, false},
        {"five seconds and a microsecond", 5'000'001, true, true},
        {"another entity", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data = std::make_shared<Data>();
        data->current = projectWithScene(kProjectA);
        streams->streams.clear();
        workspace->open = {tabOf("scene", kScene)};
        workspace->bumps.clear();
        start();
        auto& notifier = startNotifier();
        notifier.markSelfSaved(c.markedEntity ? kScene : kOther);
        // The clock is not set back between cases; what counts is the time since this case's mark.
        clock->now += c.elapsedMicros;
        // A provider that was never built reads as zero here, so the comparison below also holds
        // for a first build.
        const int before = data->builds["sceneContent:E"];
        push("scene", kScene);
        EXPECT_EQ(data->builds["sceneContent:E"] > before, c.processed);
        EXPECT_EQ(workspace->bumps.size(), c.processed ? 1u : 0u);
        subscription.close();
        container.reset();
    }
}

TEST_F(LiveReloadStreamTest, OldMarksArePrunedWhenANewOneIsMade) {
    data->current = projectWithScene(kProjectA);
    workspace->open = {tabOf("scene", kScene)};
    start();
    auto& notifier = startNotifier();
    notifier.markSelfSaved(kScene);
    clock->now += 6'000'000;
    // The scene's mark is six seconds old by now, past the five-second window, so making this mark
    // drops it.
    notifier.markSelfSaved(kOther);
    // Back to four seconds after the scene's mark, where a kept mark would still count.
    clock->now -= 2'000'000;
    push("scene", kScene);
    EXPECT_THAT(workspace->bumps, ElementsAre(tabOf("scene", kScene)));
}

TEST_F(LiveReloadStreamTest, DisposalStopsTimersStreamsAndUpdatesInFlight) {
    data->current = projectWithScene(kProjectA);
    // The gate holds the update between its arrival and the tab reload, so that disposal finds it
    // suspended halfway.
    data->sceneGate = std::make_shared<Gate>();
    workspace->open = {tabOf("scene", kScene)};
    start();
    startNotifier();
    auto first = streams->last();
    push("scene", kScene);  // waits for the scene's content behind the gate
    first->fail("down");
    ASSERT_TRUE(clock->pendingReconnect());
    // Taken before disposal so that the timer can still be inspected once the container is gone.
    const auto reconnect = clock->active(false).front();

    subscription.close();
    container.reset();
    EXPECT_TRUE(reconnect->cancelled);
    EXPECT_TRUE(first->sinkClosed);
    // Opened only after disposal: the waiting update resumes when its container no longer exists,
    // and must then neither bump a tab nor report an event.
    data->sceneGate->open();
    // Gives the resumed update its chance to run; without this the two emptiness checks below
    // would pass whatever it did.
    tessarine_testing::drainEvents();
    EXPECT_TRUE(workspace->bumps.isEmpty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(streams->streams.size(), 1u);
}

TEST_F(LiveReloadStreamTest, AStreamThatCannotOpenIsRetried) {
    data->current = projectWithScene(kProjectA);
    int attempts = 0;
    start({projectUpdatesConnectProvider.overrideWithValue(
        [&attempts, s = streams](OutgoingStream<std::string> out, UuidValue id) -> MethodStream<ProjectEntityUpdate> {
            // Throws before the fake is asked to open anything, which is why no stream is recorded
            // below although an attempt was made.
            if (++attempts == 1) throw std::runtime_error("no connection");
            return s->open(std::move(out), id);
        })});
    startNotifier();
    EXPECT_TRUE(streams->streams.empty());
    // A connect call that throws counts as a first failure, with the same 1s delay as a dropped
    // stream.
    EXPECT_EQ(clock->pendingReconnect(), std::optional<std::chrono::milliseconds>(1s));
    ASSERT_TRUE(clock->fireReconnect());
    EXPECT_EQ(streams->streams.size(), 1u);
}

}  // namespace
}  // namespace tessarine_studio::testing
