// Server reachability: which outcomes flip it, the probe's back-off on the injected clock, and
// the connectivity value that combines it with the network.

#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/live_stream_connection.h"
#include "core/providers/server_reachability.h"
#include "core/state/guarded.h"
#include "core/state/tests/test_async.h"
#include "test_wait.h"

#include "protocol/client.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <coroutine>
#include <optional>
#include <vector>

using namespace tessarine_studio;
using namespace std::chrono_literals;
using tessarine_client::ExchangeOutcome;

namespace {

// Timers that fire only when the test says so.
class ManualClock final : public LiveUpdateClock {
public:
    struct Timer {
        std::chrono::milliseconds delay;
        std::function<void()> onTimeout;
        bool cancelled = false;
        bool fired = false;
    };
    std::unique_ptr<LiveTimer> start(std::chrono::milliseconds delay, bool, std::function<void()> onTimeout) override {
        auto timer = std::make_shared<Timer>(Timer{delay, std::move(onTimeout)});
        timers.push_back(timer);
        struct Handle : LiveTimer {
            std::shared_ptr<Timer> timer;
            ~Handle() override { timer->cancelled = true; }
        };
        auto handle = std::make_unique<Handle>();
        handle->timer = timer;
        return handle;
    }
    std::int64_t nowMicros() const override { return 0; }

    // The delay of the one pending timer; none when there is none.
    std::optional<std::chrono::milliseconds> pending() const {
        std::optional<std::chrono::milliseconds> out;
        for (const auto& t : timers) {
            if (t->cancelled || t->fired) continue;
            EXPECT_FALSE(out) << "more than one timer pending";
            out = t->delay;
        }
        return out;
    }
    void firePending() {
        for (const auto& t : std::vector(timers)) {
            if (t->cancelled || t->fired) continue;
            t->fired = true;
            auto callback = t->onTimeout;
            callback();
            return;
        }
        ADD_FAILURE() << "no timer pending";
    }

    std::vector<std::shared_ptr<Timer>> timers;
};

using tessarine_studio::testing::Gate;

ExchangeOutcome answered(std::uint64_t sequence) { return {true, sequence}; }
ExchangeOutcome noAnswer(std::uint64_t sequence) { return {false, sequence}; }

struct Fixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    int probes = 0;
    std::shared_ptr<Gate> gate;  // when set, probes wait on it
    std::shared_ptr<ServerReachability> reachability =
        std::make_shared<ServerReachability>(clock, [this]() -> QCoro::Task<void> {
            ++probes;
            if (auto g = gate) co_await Gate::Awaiter{*g};
        });
    std::vector<bool> changes;
    Fixture() {
        QObject::connect(reachability.get(), &ServerReachability::reachableChanged,
                         [this](bool reachable) { changes.push_back(reachable); });
    }
};

TEST(ServerReachability, OutcomesThatFlipIt) {
    struct Case {
        const char* name;
        std::vector<ExchangeOutcome> outcomes;
        std::vector<bool> changes;
    };
    const Case cases[] = {
        {"answers keep it reachable", {answered(1), answered(2)}, {}},
        {"a call without an answer marks it unreachable at once", {answered(1), noAnswer(2)}, {false}},
        {"a burst of failures flips it once", {noAnswer(1), noAnswer(2), noAnswer(3), noAnswer(4)}, {false}},
        {"a failure of a call sent before an answered one is old news", {answered(5), noAnswer(3)}, {}},
        {"any answer brings it back", {noAnswer(1), noAnswer(2), answered(3)}, {false, true}},
        {"a late answer of an old call is still an answer", {noAnswer(4), answered(2)}, {false, true}},
        {"calls in flight that fail after it came back change nothing",
         {noAnswer(1), answered(4), noAnswer(2), noAnswer(3)},
         {false, true}},
        {"a failure sent after the last answer flips it again",
         {noAnswer(1), answered(2), noAnswer(3)},
         {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const auto& o : c.outcomes) f.reachability->report(o);
        EXPECT_EQ(f.changes, c.changes);
        EXPECT_EQ(f.reachability->isReachable(), c.changes.empty() || c.changes.back());
    }
}

TEST(ServerReachability, ProbesBackOffWhileUnreachableAndStartAgainAfterAnAnswer) {
    Fixture f;
    EXPECT_FALSE(f.clock->pending()) << "nothing is probed while the server answers";
    f.reachability->report(noAnswer(1));
    std::vector<std::chrono::milliseconds> delays;
    for (int i = 0; i < 6; ++i) {
        const auto delay = f.clock->pending();
        ASSERT_TRUE(delay);
        delays.push_back(*delay);
        f.clock->firePending();
        EXPECT_EQ(f.probes, i + 1);
        f.reachability->report(noAnswer(10 + i));  // the probe found nobody
    }
    EXPECT_EQ(delays, (std::vector<std::chrono::milliseconds>{2s, 4s, 8s, 16s, 30s, 30s}));
    EXPECT_EQ(f.changes, std::vector<bool>{false});

    // The probe's answer: reachable, and no more probes.
    f.reachability->report(answered(20));
    EXPECT_TRUE(f.reachability->isReachable());
    EXPECT_FALSE(f.clock->pending());
    EXPECT_EQ(f.reachability->probeAttempts(), 0);

    // The next outage starts again at 2 seconds.
    f.reachability->report(noAnswer(21));
    EXPECT_EQ(f.clock->pending(), std::optional<std::chrono::milliseconds>(2s));
    EXPECT_EQ(f.changes, (std::vector<bool>{false, true, false}));
}

TEST(ServerReachability, AProbeStillWaitingIsNotDoubled) {
    Fixture f;
    f.gate = std::make_shared<Gate>();
    f.reachability->report(noAnswer(1));
    f.clock->firePending();
    f.clock->firePending();
    EXPECT_EQ(f.probes, 1);
    EXPECT_EQ(f.clock->pending(), std::optional<std::chrono::milliseconds>(8s)) << "the schedule goes on";
    f.gate->open();
    f.clock->firePending();
    EXPECT_EQ(f.probes, 2);
}

TEST(ServerReachability, DestroyedWithAProbeInFlight) {
    auto f = std::make_unique<Fixture>();
    auto gate = f->gate = std::make_shared<Gate>();
    f->reachability->report(noAnswer(1));
    f->clock->firePending();
    auto clock = f->clock;
    f.reset();
    gate->open();  // the probe ends after its owner: nothing is touched
    for (const auto& t : clock->timers) EXPECT_TRUE(t->cancelled || t->fired);
}

// The network as the test reports it.
class FakeNetwork final : public ConnectivitySource {
public:
    QStringList kinds() const override { return kinds_; }
    void report(const char* kind) {
        kinds_ = QStringList{QString::fromLatin1(kind)};
        Q_EMIT kindsChanged(kinds_);
    }

private:
    QStringList kinds_{QStringLiteral("wifi")};
};

TEST(ServerReachability, ConnectivityIsTheNetworkAndTheServer) {
    Fixture f;
    auto network = std::make_shared<FakeNetwork>();
    ProviderContainer container({connectivitySourceProvider.overrideWithValue(network),
                                 serverReachabilityProvider.overrideWithValue(f.reachability)});
    std::vector<bool> seen;
    auto sub = container.listen(
        connectivityProvider,
        [&](const AsyncValue<bool>*, const AsyncValue<bool>& v) {
            if (const bool* b = v.valueOrNull(); b && !v.isLoading()) seen.push_back(*b);
        },
        true);
    f.reachability->report(noAnswer(1));  // the server stops answering
    EXPECT_FALSE(isOnline(container));
    f.reachability->report(noAnswer(2));  // more of the same: nothing new
    f.reachability->report(answered(3));
    EXPECT_TRUE(isOnline(container));
    network->report("none");
    f.reachability->report(noAnswer(4));  // offline already
    network->report("wifi");              // the network is back, the server is not
    EXPECT_FALSE(isOnline(container));
    f.reachability->report(answered(5));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, false, false, true}));
}

TEST(ServerReachability, FollowsTheContainersClient) {
    // A port where nobody listens: the call gets no answer.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const auto port = closed.serverPort();
    closed.close();
    auto client = std::make_shared<tessarine_client::Client>("http://127.0.0.1:" + std::to_string(port));
    auto clock = std::make_shared<ManualClock>();
    ProviderContainer container(
        {clientProvider.overrideWithValue(client), liveUpdateClockProvider.overrideWithValue(clock)});
    auto reachability = container.read(serverReachabilityProvider);
    ASSERT_TRUE(reachability);
    EXPECT_TRUE(isOnline(container));

    bool failed = false;
    launch(QStringLiteral("test"), [](std::shared_ptr<tessarine_client::Client> c, bool* done) -> QCoro::Task<void> {
        try {
            co_await c->callEndpointRaw("projects", "getProjectsForAuthor", {}, true);
        } catch (...) {
        }
        *done = true;
    }(client, &failed));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return failed; }));
    EXPECT_FALSE(reachability->isReachable());
    EXPECT_FALSE(isOnline(container));

    // The probe goes out on the injected timer and finds nobody either.
    ASSERT_EQ(clock->pending(), std::optional<std::chrono::milliseconds>(2s));
    clock->firePending();
    ASSERT_TRUE(
        tessarine_testing::waitUntil([&] { return reachability->probeAttempts() == 1 && clock->pending() == 4s; }));
    EXPECT_FALSE(reachability->isReachable());

    // A container without a client has nothing to watch.
    ProviderContainer bare;
    EXPECT_EQ(bare.read(serverReachabilityProvider), nullptr);
}

}  // namespace
