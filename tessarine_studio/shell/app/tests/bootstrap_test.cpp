// The bootstrap against a loopback peer and an in-memory session store, on a hand-driven clock:
// the session restore and its two deadlines, retries and the once-per-run start hooks.

#include "tessarine_client/tests/loopback_peer.h"

#include "core/session/app_session.h"
#include "shell/app/bootstrap.h"
#include "core/state/tests/test_async.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/session_store.h"

#include "test_task.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::InMemorySessionStore;
using tessarine_client::SignInSuccess;
using tessarine_client::UuidValue;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;
using tessarine_client::testing::run;
using testing::Completer;
using namespace std::chrono_literals;

const UuidValue kUser = UuidValue::parse("1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d");

// The stored text is the JSON of a sign-in valid for one more hour: 3600 s times 1,000,000 is
// 3,600,000,000 microseconds, more than 32 bits can hold, hence the LL suffixes.
std::string storedSession(const std::string& token) {
    const auto expires =
        DateTime::fromMicrosecondsSinceEpoch(DateTime::now().microsecondsSinceEpoch() + 3600LL * 1'000'000LL);
    return tessarine_client::dumpJson(
        SignInSuccess{.authUserId = kUser, .token = token, .tokenExpiresAt = expires, .refreshToken = "refresh-1"}
            .toJson());
}

// Sent with status 401, this is the server's definite refusal of a refresh token, after which the
// session must end signed out.
const std::string kExpired = R"({"className":"authCore.RefreshTokenExpiredException","data":{}})";

// Time that passes only when the test says so.
class FakeClock {
public:
    // The wait is listed before the coroutine suspends, so waits() shows it as soon as it has
    // begun.
    QCoro::Task<void> wait(std::chrono::milliseconds d) {
        auto done = std::make_shared<Completer<bool>>();
        pending_.emplace_back(d, done);
        co_await done->task();
    }
    // Completes every wait of exactly this length.
    void elapse(std::chrono::milliseconds d) {
        // The list is emptied first, because completing a wait can resume code that starts a new
        // one, and appending to the list being walked would invalidate the loop. Waits of another
        // length go back: with 10000 and 2000 pending, elapse(2000ms) leaves 10000.
        auto pending = std::exchange(pending_, {});
        for (auto& [length, done] : pending) {
            if (length == d) done->complete(true);
            else pending_.emplace_back(length, done);
        }
    }
    // Lengths of the waits still pending, in the order they are listed; completed ones are gone.
    std::vector<std::chrono::milliseconds> waits() const {
        std::vector<std::chrono::milliseconds> out;
        for (const auto& p : pending_) out.push_back(p.first);
        return out;
    }

private:
    std::vector<std::pair<std::chrono::milliseconds, std::shared_ptr<Completer<bool>>>> pending_;
};

// A store whose read answers only when the test lets it.
class SlowStore : public tessarine_client::SessionStore {
public:
    Completer<std::optional<std::string>> gate;
    QCoro::Task<std::optional<std::string>> read() override { co_return co_await gate.task(); }
    QCoro::Task<void> write(std::string) override { co_return; }
    QCoro::Task<void> remove() override { co_return; }
};

// The clock and store are shared by all attempts made with one set of options, so what one attempt
// leaves in the store is what the next one reads.
struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<InMemorySessionStore> store = std::make_shared<InMemorySessionStore>();

    BootstrapOptions options() {
        BootstrapOptions o;
        // Captured by value, so the options keep the store alive on their own and do not point
        // back into the fixture.
        o.sessionStore = [store = store] { return store; };
        o.connectivityMonitor = [] { return std::make_shared<QObject>(); };
        o.delay = [clock = clock](std::chrono::milliseconds d) { return clock->wait(d); };
        return o;
    }
};

// A port on this machine where nothing listens.
std::string unreachableAddress() {
    // Port 0 lets the system pick a free port. Closing the probe again leaves a port number where
    // a connection is refused at once, so no timeout is needed.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const auto port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// The server's answer to the refresh decides: a renewed token replaces "access-1" with "access-2",
// and a refusal signs out and clears the store. With nothing stored the result is signed out as
// well.
TEST(Bootstrap, RestoresTheStoredSessionAccordingToTheServer) {
    struct Case {
        const char* name;
        bool stored;
        int refreshStatus;
        std::string refreshBody;
        bool signedIn;
        const char* token;
    };
    const SignInSuccess renewed{.authUserId = kUser, .token = "access-2", .refreshToken = "refresh-2"};
    const std::vector<Case> cases = {
        {"nothing stored", false, 200, "", false, ""},
        {"valid session", true, 200, tessarine_client::dumpJson(renewed.toJson()), true, "access-2"},
        {"refresh token refused", true, 401, kExpired, false, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.stored) f.store->setValue(storedSession("access-1"));
        LoopbackPeer peer([&c](const PeerRequest& r) -> std::optional<PeerResponse> {
            if (r.path == "/jwtRefresh") return PeerResponse{c.refreshStatus, c.refreshBody};
            if (r.body == R"({"method":"isSignedIn"})") return PeerResponse{200, "true"};
            return PeerResponse{200, ""};
        });
        Bootstrapper bootstrapper(QString::fromStdString(peer.address()), f.options());
        auto outcome = run(bootstrapper.run());
        // Being signed out is a normal outcome, not an error, so all three cases must finish
        // without one.
        ASSERT_FALSE(outcome.error) << c.name;
        const BootstrapResult& result = *outcome.value;
        EXPECT_EQ(result.session->isSignedIn(), c.signedIn) << c.name;
        // Checking for the renewed token shows that the refresh took effect and that the stored
        // token was not simply kept.
        if (c.signedIn) EXPECT_EQ(result.session->currentSession()->token, c.token) << c.name;
        else EXPECT_FALSE(f.store->value()) << c.name;
        // The run's client and context are the ones just built, and the client asks the session.
        EXPECT_EQ(appClient(), result.client.get()) << c.name;
        EXPECT_EQ(appContext(), result.context.get()) << c.name;
        EXPECT_EQ(result.client->authKeySource(), result.session.get()) << c.name;
    }
}

// A failed connection says nothing about the token, so unlike the 401 above it must neither sign
// the user out nor clear the store.
TEST(Bootstrap, AnUnreachableServerKeepsTheStoredSession) {
    Fixture f;
    f.store->setValue(storedSession("access-1"));
    Bootstrapper bootstrapper(QString::fromStdString(unreachableAddress()), f.options());
    auto outcome = run(bootstrapper.run());
    ASSERT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.value->session->isSignedIn());
    EXPECT_EQ(outcome.value->session->currentSession()->token, "access-1");
    EXPECT_TRUE(f.store->value());
}

TEST(Bootstrap, ASlowValidationFailsAfterTwoSecondsAndARetryBuildsANewClient) {
    Fixture f;
    f.store->setValue(storedSession("access-1"));
    // Captured by reference, so the one peer can stay silent during the first attempt and answer
    // the second.
    bool answer = false;
    LoopbackPeer peer([&answer](const PeerRequest& r) -> std::optional<PeerResponse> {
        if (!answer) return std::nullopt;  // the server takes its time
        if (r.path == "/jwtRefresh") return PeerResponse{401, kExpired};
        return PeerResponse{200, ""};
    });
    Bootstrapper bootstrapper(QString::fromStdString(peer.address()), f.options());
    int hooks = 0;
    bootstrapper.addStartHook([&hooks] { ++hooks; });

    // Started but not awaited, because the attempt cannot end until the clock is moved below.
    auto first = bootstrapper.run();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return f.clock->waits().size() >= 2; }));
    // Both deadlines run: the restore's and, once a session was read, the validation's.
    EXPECT_EQ(f.clock->waits(), (std::vector<std::chrono::milliseconds>{10000ms, 2000ms}));
    // Only the validation deadline passes; the ten-second wait stays pending, so the error must
    // come from the shorter one.
    f.clock->elapse(2000ms);
    // capture turns the exception into a value, so the test can look at its type and then at its
    // text.
    auto failed = tessarine_testing::waitForTask(tessarine_client::testing::capture(std::move(first)));
    ASSERT_TRUE(failed.error);
    EXPECT_THROW(std::rethrow_exception(failed.error), BootstrapTimeoutError);
    try {
        std::rethrow_exception(failed.error);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Validating the stored session took longer than 2 seconds.");
    }
    // Start hooks wait for an attempt that succeeds; the failed one must not have run them.
    EXPECT_EQ(hooks, 0);

    answer = true;
    auto second = run(bootstrapper.run());
    ASSERT_FALSE(second.error);
    // The server now refuses the token, so the retry succeeds as a bootstrap but ends signed out.
    EXPECT_FALSE(second.value->session->isSignedIn());
    EXPECT_EQ(appClient(), second.value->client.get());
    // The failed attempt counts too.
    EXPECT_EQ(bootstrapper.attempts(), 2);
    EXPECT_EQ(hooks, 1);

    // A later attempt in the same run starts no listeners again.
    auto third = run(bootstrapper.run());
    ASSERT_FALSE(third.error);
    // Both results are still held here, so different addresses really mean different clients.
    EXPECT_NE(third.value->client, second.value->client);
    EXPECT_EQ(hooks, 1);
}

// A Retry while an attempt still restores: the overtaken attempt, ending last, publishes nothing
// and the later attempt's client stays the run's.
TEST(Bootstrap, AnOvertakenAttemptPublishesNothing) {
    Fixture f;
    auto slow = std::make_shared<SlowStore>();
    int reads = 0;
    BootstrapOptions options = f.options();
    options.sessionStore = [&reads, slow, store = f.store]() -> std::shared_ptr<tessarine_client::SessionStore> {
        // The first attempt to ask gets the store that hangs, which is why it has to be started
        // before the second one.
        if (reads++ == 0) return slow;
        return store;
    };
    Bootstrapper bootstrapper(QString::fromStdString(unreachableAddress()), options);
    int hooks = 0;
    bootstrapper.addStartHook([&hooks] { ++hooks; });

    auto first = bootstrapper.run();
    // Runs to its end while the first attempt is still suspended in its read, so its client is
    // published first.
    auto second = run(bootstrapper.run());
    ASSERT_FALSE(second.error);
    ASSERT_EQ(appClient(), second.value->client.get());
    const AppContext* context = appContext();

    // Only now can the first attempt go on, which makes it the last to finish.
    slow->gate.complete(std::nullopt);
    auto overtaken = tessarine_testing::waitForTask(tessarine_client::testing::capture(std::move(first)));
    // The overtaken attempt still ends normally with a client of its own; it just must not replace
    // the published client or context, nor run the hooks again.
    ASSERT_FALSE(overtaken.error);
    EXPECT_NE(overtaken.value->client, second.value->client);
    EXPECT_EQ(appClient(), second.value->client.get());
    EXPECT_EQ(appContext(), context);
    EXPECT_EQ(hooks, 1);
}

// The read never answers, so validation is not reached and the ten-second restore deadline is the
// only one pending.
TEST(Bootstrap, AKeychainThatDoesNotAnswerFailsAfterTenSeconds) {
    Fixture f;
    auto slow = std::make_shared<SlowStore>();
    BootstrapOptions options = f.options();
    options.sessionStore = [slow] { return slow; };
    Bootstrapper bootstrapper(QString::fromStdString(unreachableAddress()), options);

    auto attempt = bootstrapper.run();
    EXPECT_EQ(f.clock->waits(), (std::vector<std::chrono::milliseconds>{10000ms}));
    f.clock->elapse(10000ms);
    auto outcome = tessarine_testing::waitForTask(tessarine_client::testing::capture(std::move(attempt)));
    ASSERT_TRUE(outcome.error);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const BootstrapTimeoutError& e) {
        // Only the timeout error is caught here; another exception type would escape and fail the
        // test.
        EXPECT_STREQ(e.what(), "Restoring the session took longer than 10 seconds.");
    }
    // The store answering late changes nothing any more.
    slow->gate.complete(std::nullopt);
}

}  // namespace
}  // namespace tessarine_studio
