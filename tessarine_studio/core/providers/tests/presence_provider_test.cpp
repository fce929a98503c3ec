// Presence on a fake stream and clock: the first message of each connection says where the
// author is and from which platform, later ones only the status; keep-alives; idle after 600 s
// without input, active again on input; a reconnect while idle announces idle; the reconnect
// delays; records of peers; and a session's end forgetting everything.
#include "core/providers/presence_provider.h"
#include "core/providers/tests/live_reload_fakes.h"

#include "core/providers/core_providers.h"
#include "core/providers/live_stream_connection.h"

#include "protocol/definitions/author_profile.h"

#include <gmock/gmock.h>

namespace tessarine_studio::testing {
namespace {

using tessarine_client::AuthorPresence;
using tessarine_client::AuthorProfile;
using tessarine_client::Json;
using tessarine_client::UuidValue;
using ::testing::ElementsAre;

// Drives the presence notifier by hand: a fake clock holds the time and the timers, and fake
// duplex streams record what the client sends and let a test accept, push, fail or end as the
// server would. SetUp subscribes to the provider, which opens the first stream; tests then act on
// the latest stream and check the state and the messages sent. Moving the clock fires no timer, so
// a test passes the seconds first and then fires the timer itself. Pushed records are looked at
// after draining the event queue.
AuthorProfile me() {
    AuthorProfile p;
    p.id = UuidValue::parse("aa000000-0000-4000-8000-000000000001");
    p.authUserId = UuidValue::random();
    p.penName = std::string("Ada");
    return p;
}

// Peers share one name and one update time, so two records for the same id differ in status alone
// and the later arrival has to win.
AuthorPresence peer(const char* id, const char* status) {
    AuthorPresence p;
    p.authorId = UuidValue::parse(id);
    p.status = status;
    p.penName = std::string("Bo");
    p.updatedAt = tessarine_client::DateTime::utc(2026, 3, 1);
    return p;
}

class PresenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            liveUpdateClockProvider.overrideWithValue(clock),
            authorProfileProvider.overrideWithValue(me()),
            presenceConnectProvider.overrideWithValue(
                [s = streams](tessarine_client::OutgoingStream<tessarine_client::PresenceMessage> out) {
                    return s->open(std::move(out));
                }),
        });
        // The empty listener keeps the provider in use for the whole test, and the subscription
        // must be stored for that to last.
        subscription = container->listen(presenceProvider, [](const auto*, const auto&) {});
        // Runs the queued turn in which the stream opens; the tests use streams->last() right from
        // their start.
        tessarine_testing::drainEvents();
    }
    PresenceNotifier& notifier() { return container->read(presenceProvider.notifier()); }
    PresenceState state() { return container->read(presenceProvider); }
    // What the latest stream was sent, as "status" or "status/platform".
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        // A reconnect brings a new stream, so messages of earlier connections are not in the
        // result.
        for (const Json& m : streams->last()->sent) {
            const Json& d = m["data"];
            out.push_back(d["status"].get<std::string>() +
                          (d.contains("platform") ? "/" + d["platform"].get<std::string>() : std::string()));
        }
        return out;
    }
    // The clock counts microseconds, so 300 s adds 300,000,000. The widening comes before the
    // multiplication because a 32-bit int would overflow from 2148 s on.
    void passSeconds(int seconds) { clock->now += std::int64_t(seconds) * 1'000'000; }
    // The delay of the one pending reconnection (the idle timer aside).
    std::optional<std::chrono::milliseconds> pendingReconnect() {
        std::optional<std::chrono::milliseconds> found;
        // Reconnect delays stop at 30 s while the idle timers in these tests run 300 or 600 s, so
        // the length tells them apart. A test that leaves 30 s or less until idle would have that
        // timer counted as a reconnection.
        for (const auto& t : clock->active(false))
            if (t->delay <= std::chrono::seconds(30)) {
                // Two candidates give no value, so a test expecting a delay also fails when
                // reconnections pile up.
                if (found) return std::nullopt;
                found = t->delay;
            }
        return found;
    }
    bool fireReconnect() {
        for (const auto& t : clock->active(false))
            if (t->delay <= std::chrono::seconds(30)) {
                FakeLiveClock::fire(t);
                // Returns after one timer, so a reconnection scheduled by the firing is left for
                // the next call.
                return true;
            }
        return false;
    }
    // The one pending timer of the given delay.
    std::shared_ptr<FakeLiveClock::Timer> timerOf(std::chrono::milliseconds delay) {
        // The delay must match exactly; without a match the result is null, which callers check
        // before firing.
        for (const auto& t : clock->active(false))
            if (t->delay == delay) return t;
        return nullptr;
    }

    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    std::shared_ptr<FakeDuplexStreams<AuthorPresence>> streams = std::make_shared<FakeDuplexStreams<AuthorPresence>>();
    std::unique_ptr<ProviderContainer> container;
    // Declared last and so destroyed first, while the container it listens to still exists.
    ProviderSubscription subscription;
};

TEST_F(PresenceTest, InputBeforeTheFirstConnectionChangesNothing) {
    // The stream opens a turn after the profile is there; the server has not answered yet.
    ASSERT_EQ(streams->streams.size(), 1u);
    EXPECT_EQ(state().ownStatus, QStringLiteral("offline"));
    notifier().reportActivity();
    // Opening the stream sends nothing by itself; the first message waits for accept().
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(state().ownStatus, QStringLiteral("offline"));
}

TEST_F(PresenceTest, ThePlatformComesFirstOnlyThenStatusesKeepAlivesAndIdleness) {
    streams->last()->accept();
    EXPECT_THAT(sent(), ElementsAre("active/linux"));
    EXPECT_EQ(state().ownStatus, QStringLiteral("active"));
    clock->tickKeepAlive();
    EXPECT_THAT(sent(), ElementsAre("active/linux", "ping"));

    // Input at 300 s: the timer, due at 600 s, waits for the rest.
    passSeconds(300);
    notifier().reportActivity();
    passSeconds(300);
    // The input at 300 s did not replace this timer: it still carries its full 600 s delay.
    auto idle = timerOf(std::chrono::seconds(600));
    ASSERT_TRUE(idle);
    FakeLiveClock::fire(idle);
    EXPECT_EQ(state().ownStatus, QStringLiteral("active")) << "only 300 s without input";
    // On firing, the notifier compares the time with the last input: 600 - 300 leaves 300 s
    // without input, so it sets a new timer for the missing 600 - 300 = 300 s.
    auto rest = timerOf(std::chrono::seconds(300));
    ASSERT_TRUE(rest);
    // Now at 900 s, which is 600 s after the input at 300 s, so this firing does turn the status
    // to idle.
    passSeconds(300);
    FakeLiveClock::fire(rest);
    EXPECT_EQ(state().ownStatus, QStringLiteral("idle"));
    EXPECT_THAT(sent(), ElementsAre("active/linux", "ping", "idle"));

    notifier().reportActivity();
    EXPECT_EQ(state().ownStatus, QStringLiteral("active"));
    EXPECT_THAT(sent(), ElementsAre("active/linux", "ping", "idle", "active"));
    notifier().reportActivity();  // already active: nothing more is sent
    EXPECT_EQ(sent().size(), 4u);
}

TEST_F(PresenceTest, AReconnectWhileIdleAnnouncesIdleAndTheDelaysGrowUntilARecord) {
    streams->last()->accept();
    passSeconds(600);
    FakeLiveClock::fire(timerOf(std::chrono::seconds(600)));
    ASSERT_TRUE(notifier().isIdle());

    std::vector<std::chrono::milliseconds> delays;
    // Each round fails the latest stream and fires the reconnection, which opens the stream that
    // the next round fails. The delay doubles from 1 s to 16 s; the sixth would be 32 s and is
    // held at 30 s, as is the seventh.
    for (int i = 0; i < 7; ++i) {
        streams->last()->fail("gone");
        EXPECT_EQ(state().ownStatus, QStringLiteral("offline"));
        const auto delay = pendingReconnect();
        ASSERT_TRUE(delay);
        delays.push_back(*delay);
        ASSERT_TRUE(fireReconnect());
    }
    EXPECT_THAT(delays, ElementsAre(std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
                                    std::chrono::seconds(8), std::chrono::seconds(16), std::chrono::seconds(30),
                                    std::chrono::seconds(30)));
    // The status shown was offline during the failures, yet idleness was remembered, so the first
    // message of this connection is idle together with the platform.
    streams->last()->accept();
    EXPECT_THAT(sent(), ElementsAre("idle/linux"));
    EXPECT_EQ(state().ownStatus, QStringLiteral("idle"));
    streams->last()->push(peer("bb000000-0000-4000-8000-000000000002", "active"));
    tessarine_testing::drainEvents();
    // An orderly end leads to a reconnection just as a failure does. The record received before it
    // has put the delay back from 30 s to 1 s.
    streams->last()->end();
    EXPECT_EQ(pendingReconnect(), std::optional<std::chrono::milliseconds>(std::chrono::seconds(1)));
}

TEST_F(PresenceTest, PeersComeAndGoAndASessionsEndForgetsThem) {
    streams->last()->accept();
    const char* bo = "bb000000-0000-4000-8000-000000000002";
    const char* cy = "bb000000-0000-4000-8000-000000000003";
    // The second record for bo replaces the first, and the offline record takes cy out of the
    // list, which leaves one presence.
    for (auto [who, status] : {std::pair{bo, "active"}, {cy, "idle"}, {bo, "idle"}, {cy, "offline"}}) streams->last()->push(peer(who, status));
    tessarine_testing::drainEvents();
    EXPECT_EQ(state().statusOf(UuidValue::parse(bo)), QStringLiteral("idle"));
    // An author who is not in the list reads as offline, so this holds although the record for cy
    // is gone.
    EXPECT_EQ(state().statusOf(UuidValue::parse(cy)), QStringLiteral("offline"));
    EXPECT_EQ(state().presences.size(), 1u);

    notifier().endSession();
    EXPECT_TRUE(state().presences.empty());
    EXPECT_EQ(state().ownStatus, QStringLiteral("offline"));
    // Either way of letting go of the connection will do: cancelling the incoming side or closing
    // the outgoing one.
    EXPECT_TRUE(streams->last()->cancelled() || streams->last()->sinkClosed);
    EXPECT_FALSE(pendingReconnect()) << "nothing reconnects for the author who left";
    notifier().reportActivity();
    // The last stream still holds just its first message, so input after the end of the session
    // sent nothing.
    EXPECT_THAT(sent(), ElementsAre("active/linux"));
}

}  // namespace
}  // namespace tessarine_studio::testing
