// The authentication session against a loopback peer: the header of each call, the token refresh
// with its 30-second margin, shared refreshes, sign-out on a refused refresh token, start-up.

#include "loopback_peer.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/session_store.h"

#include <gtest/gtest.h>

namespace tessarine_client {
namespace {

using testing::failureOf;
using testing::LoopbackPeer;
using testing::PeerRequest;
using testing::PeerResponse;
using testing::run;

const UuidValue kUser = UuidValue::parse("1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d");
const UuidValue kProject = UuidValue::parse("0b6f2a52-5c3e-4d7e-9a51-2f1d8c0e4a77");
const DateTime kNow = DateTime::utc(2026, 3, 1, 12, 0, 0);

// Expiry is counted from the same instant that the fixture's clock returns, so no test has to
// wait: inSeconds(-5) is 11:59:55, already past. The LL suffix makes the product 64-bit.
DateTime inSeconds(int s) {
    return DateTime::fromMicrosecondsSinceEpoch(kNow.microsecondsSinceEpoch() + s * 1'000'000LL);
}

SignInSuccess session(const std::string& token, int expiresInSeconds,
                      std::optional<std::string> refresh = "refresh-1") {
    return SignInSuccess{.authUserId = kUser,
                         .token = token,
                         .tokenExpiresAt = inSeconds(expiresInSeconds),
                         .refreshToken = std::move(refresh)};
}

// The answer carries "refresh-2" where a session starts with "refresh-1", so a test can tell
// whether the new refresh token was taken over along with the new access token.
std::string refreshAnswer(const std::string& token, int expiresInSeconds) {
    return dumpJson(session(token, expiresInSeconds, "refresh-2").toJson());
}

const std::string kExpired = R"({"className":"authCore.RefreshTokenExpiredException","data":{}})";

// A client bound to a session manager with the "jwt" provider on a fixed clock.
struct Fixture {
    // The order of the members matters: the client is built from the peer's address, and on
    // destruction the manager reference goes first, then the client, and the peer last.
    LoopbackPeer peer;
    Client client{peer.address()};
    std::shared_ptr<InMemorySessionStore> store = std::make_shared<InMemorySessionStore>();
    // The manager's constructor takes the provider, and the provider needs the manager, so the
    // provider gets this slot, which is filled once the manager exists. The slot holds a weak
    // pointer because a shared one would close a cycle of manager, provider and slot that keeps
    // all three alive.
    std::shared_ptr<std::weak_ptr<AuthSessionManager>> slot = std::make_shared<std::weak_ptr<AuthSessionManager>>();
    std::shared_ptr<AuthSessionManager> manager;
    int notifications = 0;

    Fixture() {
        auto jwt = std::make_shared<JwtAuthKeyProvider>(JwtAuthKeyProvider::managerIn(slot),
                                                        JwtAuthKeyProvider::kRefreshMargin, [] { return kNow; });
        manager = std::make_shared<AuthSessionManager>(
            std::map<std::string, std::shared_ptr<AuthKeyProvider>>{{"jwt", jwt}}, store);
        *slot = manager;
        manager->bindTo(client);
        // The listener captures this, so a fixture has to stay where it was built; the tests keep
        // it as a local variable.
        manager->addListener([this] { ++notifications; });
    }
    // A failed ASSERT returns only from this helper, not from the test that called it. It also
    // needs a function returning void, which is why this one hands nothing back.
    void signIn(const SignInSuccess& s) { ASSERT_FALSE(run(manager->updateSignedInUser(s)).error); }
    // Counting by path keeps refreshes, sign-outs and project calls apart, so an extra request of
    // one sort does not blur the count of another.
    std::vector<PeerRequest> requestsTo(const std::string& path) const {
        std::vector<PeerRequest> out;
        for (const auto& r : peer.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
};

// Any path but the refresh gets an empty 200, whatever key it carries. Tests that use this route
// therefore have to look at the recorded header to learn which key was sent.
PeerResponse routeRefresh(const PeerRequest& r, const std::string& refreshBody, int refreshStatus = 200) {
    if (r.path == "/jwtRefresh") return {refreshStatus, refreshBody};
    return {200, ""};
}

TEST(AuthSession, SignedOutCallsCarryNoHeaderAndSignedInCallsCarryTheBearerToken) {
    Fixture f;
    f.peer.answerWith({{200, ""}});
    ASSERT_FALSE(run(f.client.projects.deleteProject(kProject)).error);
    EXPECT_FALSE(f.peer.requests().back().has("authorization"));

    f.signIn(session("access-1", 3600));
    EXPECT_EQ(f.notifications, 1);
    ASSERT_FALSE(run(f.client.projects.deleteProject(kProject)).error);
    // With 3600 seconds left no refresh comes in between, so the last request is the project call
    // itself.
    EXPECT_EQ(f.peer.requests().back().header("authorization"), "Bearer access-1");
    // The store holds the session, to be read at the next start.
    ASSERT_TRUE(f.store->value());
    EXPECT_EQ(SignInSuccess::fromJson(parseJson(*f.store->value())).token, "access-1");
}

TEST(AuthSession, TokenIsRefreshedBeforeACallOnlyWithinTheMargin) {
    struct Case {
        int expiresIn;
        bool refreshes;
    };
    // The margin is 30 seconds: with 31 left the key is used as it is, with 29 it is renewed
    // first, and a key that expired 5 seconds ago takes the same path as one about to expire. Each
    // case builds its own fixture, so the counts start from zero.
    for (const Case& c : std::vector<Case>{{31, false}, {29, true}, {-5, true}}) {
        Fixture f;
        f.peer.setHandler([](const PeerRequest& r) { return routeRefresh(r, refreshAnswer("access-2", 3600)); });
        f.signIn(session("access-1", c.expiresIn));
        ASSERT_FALSE(run(f.client.projects.deleteProject(kProject)).error);

        const auto refreshes = f.requestsTo("/jwtRefresh");
        ASSERT_EQ(refreshes.size(), c.refreshes ? 1u : 0u) << c.expiresIn;
        const auto calls = f.requestsTo("/projects");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].header("authorization"), c.refreshes ? "Bearer access-2" : "Bearer access-1");
        if (c.refreshes) {
            // The refresh proves itself by the refresh token in its body; the ageing access token
            // is not sent along.
            EXPECT_FALSE(refreshes[0].has("authorization"));
            EXPECT_EQ(refreshes[0].body, R"({"refreshToken":"refresh-1","method":"refreshAccessToken"})");
            // The session must adopt the new refresh token as well, or the next renewal would
            // offer the old one again.
            EXPECT_EQ(f.manager->currentSession()->refreshToken, "refresh-2");
        }
    }
}

TEST(AuthSession, OverlappingCallsShareOneRefresh) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest& r) { return routeRefresh(r, refreshAnswer("access-2", 3600)); });
    f.signIn(session("access-1", 10));

    // QCoro tasks start running when they are created, so both calls are under way before the
    // first is awaited. Awaiting each one as it is made would let the second find the renewed key,
    // and the test would no longer show sharing. The lambda is a named local because its coroutine
    // reads the captures from the closure while it runs.
    auto both = [&]() -> QCoro::Task<void> {
        auto a = f.client.projects.deleteProject(kProject);
        auto b = f.client.projects.deleteProject(kProject);
        co_await std::move(a);
        co_await std::move(b);
    };
    ASSERT_FALSE(run(both()).error);
    EXPECT_EQ(f.requestsTo("/jwtRefresh").size(), 1u);
    const auto calls = f.requestsTo("/projects");
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& c : calls) EXPECT_EQ(c.header("authorization"), "Bearer access-2");
}

TEST(AuthSession, RefusedRefreshTokenSignsOutAfterTheCallIsRefused) {
    Fixture f;
    // Everything outside the two session paths is refused, so the project call fails whether or
    // not it carries a key, while the sign-out request still succeeds.
    f.peer.setHandler([](const PeerRequest& r) -> std::optional<PeerResponse> {
        if (r.path == "/jwtRefresh") return PeerResponse{401, kExpired};
        if (r.path == "/authCore.status") return PeerResponse{200, ""};
        return PeerResponse{401, ""};
    });
    // Ten seconds are within the margin, so the refresh is tried, and refused, before the project
    // call goes out. The session ends only when that call gets its own 401.
    f.signIn(session("access-1", 10));

    auto e = failureOf<EndpointCallException>(run(f.client.projects.deleteProject(kProject)));
    EXPECT_EQ(e.kind(), EndpointCallException::Kind::Unauthorized);
    EXPECT_FALSE(f.manager->isSignedIn());
    EXPECT_FALSE(f.store->value());
    // The refused token is offered to the server once; the device is signed out there too.
    EXPECT_EQ(f.requestsTo("/jwtRefresh").size(), 1u);
    const auto signOut = f.requestsTo("/authCore.status");
    ASSERT_EQ(signOut.size(), 1u);
    EXPECT_EQ(signOut[0].body, R"({"method":"signOutDevice"})");
    // One notification for the sign-in and one for the sign-out; a refused refresh adds none of
    // its own.
    EXPECT_EQ(f.notifications, 2);
}

TEST(AuthSession, CallsRefusedTogetherSignOutOnce) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest& r) -> std::optional<PeerResponse> {
        if (r.path == "/jwtRefresh") return PeerResponse{401, kExpired};
        if (r.path == "/authCore.status") return PeerResponse{200, ""};
        return PeerResponse{401, ""};
    });
    f.signIn(session("access-1", 10));
    auto both = [&]() -> QCoro::Task<int> {
        int refused = 0;
        // The capture turns a failure into a value. Without it the first refused call would throw
        // out of this coroutine before the second had been awaited and counted.
        auto a = testing::capture(f.client.projects.deleteProject(kProject));
        auto b = testing::capture(f.client.projects.deleteProject(kProject));
        refused += (co_await std::move(a)).error ? 1 : 0;
        refused += (co_await std::move(b)).error ? 1 : 0;
        co_return refused;
    };
    auto outcome = run(both());
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(*outcome.value, 2);
    EXPECT_FALSE(f.manager->isSignedIn());
    // Both callers see their refusal, but its consequences happen once: one refresh and one
    // sign-out request for the two calls.
    EXPECT_EQ(f.requestsTo("/jwtRefresh").size(), 1u);
    EXPECT_EQ(f.requestsTo("/authCore.status").size(), 1u);
}

TEST(AuthSession, ACallRefusedWithAFreshKeyRenewsItAtOnceAndARefusedRenewalEndsTheSessionAsExpired) {
    // The server ended the session (signed out elsewhere, a new password) long before the key
    // would expire: the refusal itself is what tells.
    struct Case {
        std::string name;
        std::optional<std::string> refreshToken;
        int refreshStatus;
        std::string refreshBody;
        bool callSucceeds;
        bool signedIn;
        std::size_t refreshes;
        SessionEnd end;
    };
    // Each key has 3600 seconds left, so a refresh can only come from the 401. A successful
    // renewal sends the call again; a refused one, or no refresh token at all, ends the session as
    // expired. A 503 says nothing about the session, so the call fails but the user stays signed
    // in.
    const std::vector<Case> cases = {
        {"renewed", "refresh-1", 200, refreshAnswer("access-2", 3600), true, true, 1, SessionEnd::none},
        {"renewal refused", "refresh-1", 401, kExpired, false, false, 1, SessionEnd::expired},
        {"nothing to renew with", std::nullopt, 200, "", false, false, 0, SessionEnd::expired},
        {"server unreachable", "refresh-1", 503, "<html>down</html>", false, true, 1, SessionEnd::none},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.peer.setHandler([&c](const PeerRequest& r) -> std::optional<PeerResponse> {
            if (r.path == "/jwtRefresh") return PeerResponse{c.refreshStatus, c.refreshBody};
            if (r.path == "/authCore.status") return PeerResponse{200, ""};
            // The peer accepts only the renewed key, so the first attempt with "access-1" is
            // refused in each case and a success proves that the retry used the new one.
            return PeerResponse{r.header("authorization") == "Bearer access-2" ? 200 : 401, ""};
        });
        f.signIn(session("access-1", 3600, c.refreshToken));
        const auto outcome = run(f.client.projects.deleteProject(kProject));
        EXPECT_EQ(!outcome.error, c.callSucceeds) << c.name;
        EXPECT_EQ(f.manager->isSignedIn(), c.signedIn) << c.name;
        EXPECT_EQ(f.manager->lastEnd(), c.end) << c.name;
        EXPECT_EQ(f.requestsTo("/jwtRefresh").size(), c.refreshes) << c.name;
        const auto calls = f.requestsTo("/projects");
        // The call is repeated only after a renewal that succeeded: two requests in the first
        // case, one in the others.
        ASSERT_EQ(calls.size(), c.callSucceeds ? 2u : 1u) << c.name;
        if (c.callSucceeds) {
            EXPECT_EQ(calls[1].header("authorization"), "Bearer access-2") << c.name;
        }
        if (!c.signedIn) {
            EXPECT_FALSE(f.store->value()) << c.name;
            EXPECT_EQ(f.requestsTo("/authCore.status").size(), 1u) << c.name;  // signed out there too
        }
    }
}

// A refusal that arrives late, for a key that is no longer the session's (an earlier sign-in),
// renews nothing and ends nothing: the call goes once more with the current key.
TEST(AuthSession, ALateRefusalOfAnEarlierKeyRetriesWithTheCurrentOneAndEndsNothing) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest& r) -> std::optional<PeerResponse> {
        // An empty optional leaves the request unanswered until answerHeld below, which lets the
        // session change while the call is still waiting.
        if (r.header("authorization") == "Bearer access-1") return std::nullopt;  // held
        return PeerResponse{200, ""};
    });
    f.signIn(session("access-1", 3600));
    auto call = f.client.projects.deleteProject(kProject);
    // The request must have reached the peer before the second sign-in; otherwise the call might
    // already carry "access-b" and there would be no late refusal to test.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return f.requestsTo("/projects").size() == 1; }));
    // Another author signs in, with nothing to renew a key with, before the answer comes.
    f.signIn(session("access-b", 3600, std::nullopt));
    f.peer.answerHeld([](const PeerRequest&) { return PeerResponse{401, ""}; });
    const auto outcome = tessarine_testing::waitForTask(testing::capture(std::move(call)));
    EXPECT_FALSE(outcome.error);
    // The second session has no refresh token, so a 401 wrongly charged to it would end it as
    // expired, as in the "nothing to renew with" case above. Staying signed in shows that the
    // refusal was matched against the key that the call had carried.
    EXPECT_TRUE(f.manager->isSignedIn());
    EXPECT_EQ(f.manager->currentSession()->token, "access-b");
    EXPECT_EQ(f.manager->lastEnd(), SessionEnd::none);
    EXPECT_TRUE(f.requestsTo("/jwtRefresh").empty());
    EXPECT_TRUE(f.requestsTo("/authCore.status").empty());
    const auto calls = f.requestsTo("/projects");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].header("authorization"), "Bearer access-b");
}

// The end of a session is remembered until the next sign-in: none at first, signedOut after a
// deliberate log-out, none again once a session begins.
TEST(AuthSession, ALogOutIsNoExpiryAndTheNextSignInClearsHowTheLastEnded) {
    Fixture f;
    f.peer.answerWith({{200, ""}});
    EXPECT_EQ(f.manager->lastEnd(), SessionEnd::none);
    f.signIn(session("access-1", 3600));
    ASSERT_FALSE(run(f.manager->signOutDevice()).error);
    EXPECT_EQ(f.manager->lastEnd(), SessionEnd::signedOut);
    f.signIn(session("access-1", 3600));
    EXPECT_EQ(f.manager->lastEnd(), SessionEnd::none);
}

TEST(AuthSession, RefreshThatCannotReachTheServerKeepsTheSession) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest& r) { return routeRefresh(r, "<html>down</html>", 503); });
    f.signIn(session("access-1", 10));
    // The key still has ten seconds to run, so a failed renewal does not hold the call back: it
    // goes out with the old key and succeeds.
    ASSERT_FALSE(run(f.client.projects.deleteProject(kProject)).error);
    EXPECT_TRUE(f.manager->isSignedIn());
    EXPECT_EQ(f.requestsTo("/projects")[0].header("authorization"), "Bearer access-1");
}

TEST(AuthSession, AProviderThatOutlivesItsManagerFailsItsCall) {
    auto slot = std::make_shared<std::weak_ptr<AuthSessionManager>>();
    // This provider is held by the test as well as by the manager, so it lives on after the block
    // below, while its slot keeps only a weak reference to the manager.
    auto jwt = std::make_shared<JwtAuthKeyProvider>(JwtAuthKeyProvider::managerIn(slot));
    {
        auto manager =
            std::make_shared<AuthSessionManager>(std::map<std::string, std::shared_ptr<AuthKeyProvider>>{{"jwt", jwt}},
                                                 std::make_shared<InMemorySessionStore>());
        *slot = manager;
        ASSERT_FALSE(run(manager->updateSignedInUser(session("access-1", 3600))).error);
        EXPECT_EQ(*run(jwt->authHeaderValue()).value, std::optional<std::string>("Bearer access-1"));
    }
    // Leaving the block released the last owner of the manager. The provider has to report that as
    // an error; an empty header value would send the call as if the user were signed out.
    const auto late = failureOf<std::logic_error>(run(jwt->authHeaderValue()));
    EXPECT_STREQ(late.what(), "The session manager has gone.");
}

TEST(AuthSession, ForcedRefreshAndSignOut) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest& r) { return routeRefresh(r, refreshAnswer("access-2", 3600)); });
    f.signIn(session("access-1", 3600));
    // True renews the key although 3600 seconds are left. The answer has as long to run, so the
    // unforced request that follows finds nothing to do and reports Skipped.
    auto forced = run(f.manager->refreshAuthKey(true));
    ASSERT_FALSE(forced.error);
    EXPECT_EQ(*forced.value, RefreshResult::Success);
    EXPECT_EQ(f.manager->currentSession()->token, "access-2");
    auto unforced = run(f.manager->refreshAuthKey(false));
    EXPECT_EQ(*unforced.value, RefreshResult::Skipped);

    ASSERT_FALSE(run(f.manager->signOutDevice()).error);
    EXPECT_FALSE(f.manager->isSignedIn());
    EXPECT_FALSE(f.store->value());
    // The sign-out request still carries the renewed key, so its header has to be built before the
    // session is cleared.
    EXPECT_EQ(f.requestsTo("/authCore.status").back().header("authorization"), "Bearer access-2");
}

TEST(AuthSession, InitializeRestoresChecksOrDropsTheStoredSession) {
    struct Case {
        std::string name;
        std::optional<std::string> stored;
        int refreshStatus;
        std::string refreshBody;
        std::string signedInAnswer;
        bool signedIn;
        std::string token;
    };
    const std::string stored = dumpJson(session("access-1", 3600).toJson());
    // A stored session is renewed at start even with 3600 seconds left, hence "access-2" in the
    // valid case. A refused refresh or the answer "false" drops it. When both requests get a 502
    // nothing is known, so the stored session and its "access-1" stay. Text that is not JSON
    // counts as no session.
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, 200, "", "true", false, ""},
        {"valid", stored, 200, refreshAnswer("access-2", 3600), "true", true, "access-2"},
        {"refresh refused", stored, 401, kExpired, "true", false, ""},
        {"server forgot the session", stored, 200, refreshAnswer("access-2", 3600), "false", false, ""},
        {"server unreachable", stored, 502, "<html/>", "<html/>", true, "access-1"},
        {"unreadable store", std::string("{not json"), 200, "", "true", false, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.store->setValue(c.stored);
        f.peer.setHandler([&c](const PeerRequest& r) -> std::optional<PeerResponse> {
            if (r.path == "/jwtRefresh") return PeerResponse{c.refreshStatus, c.refreshBody};
            // The question is recognised by its body, and the answer "<html/>" doubles as the mark
            // of the unreachable case, which turns the status into 502.
            if (r.body == R"({"method":"isSignedIn"})")
                return PeerResponse{c.signedInAnswer == "<html/>" ? 502 : 200, c.signedInAnswer};
            return PeerResponse{200, ""};
        });
        // None of the cases is a failure of the start itself: unreadable text and an unreachable
        // server must also let the task finish without an error.
        ASSERT_FALSE(run(f.manager->initialize()).error) << c.name;
        EXPECT_EQ(f.manager->isSignedIn(), c.signedIn) << c.name;
        if (c.signedIn) {
            EXPECT_EQ(f.manager->currentSession()->token, c.token) << c.name;
        } else {
            // Being signed out after the start goes with an empty store, so a dropped session or
            // unreadable text is not met again next time.
            EXPECT_FALSE(f.store->value()) << c.name;
        }
    }
}

TEST(AuthSession, NoTokenInAnyFailureText) {
    Fixture f;
    f.peer.setHandler([](const PeerRequest& r) -> std::optional<PeerResponse> {
        if (r.path == "/jwtRefresh") return PeerResponse{400, ""};
        return PeerResponse{403, ""};
    });
    // Both tokens contain "secret", so one search covers either of them. Ten seconds of validity
    // bring in the refresh too, so both tokens are in use before the call fails with 403.
    f.signIn(session("access-secret", 10, "refresh-secret"));
    auto outcome = run(f.client.projects.deleteProject(kProject));
    const auto e = failureOf<EndpointCallException>(outcome);
    // The three texts are checked separately, since each is a way for the failure to reach a log
    // or a screen.
    for (const std::string& text : {std::string(e.what()), e.toString(), e.message()}) {
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
    // The text of a refresh failure is its class name alone, without the module or any session
    // data.
    const RefreshTokenException refused(kCoreModule, "RefreshTokenExpiredException");
    EXPECT_STREQ(refused.what(), "RefreshTokenExpiredException");
}

}  // namespace
}  // namespace tessarine_client
