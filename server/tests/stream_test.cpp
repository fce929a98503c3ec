#include "server_fixture.h"

#include "stream_hub.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace tessarine_server::testing {
namespace {

const std::string kProject = "6f1c2d3e-4b5a-4c6d-8e7f-8091a2b3c4d5";
const std::string kOtherProject = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const std::string kTeam = "5e4d3c2b-1a09-4f8e-8d7c-6b5a49382716";

// A server with one signed-in author who owns both projects and belongs to the team.
struct SignedIn {
    SignedIn() {
        const Json success = t.signUp("ana@example.org");
        token = success["token"].get<std::string>();
        authorId = t.authorOf(success);
        t.data().projectOwners[kProject] = authorId;
        t.data().projectOwners[kOtherProject] = authorId;
        t.data().teamMembers[kTeam] = authorId;
    }

    TestServer t;
    std::string token;
    std::string authorId;
};

class StreamTest : public ::testing::Test, protected SignedIn {};

bool closedStream(const StreamClient& client, const std::string& cid) {
    for (const Json& f : client.frames)
        if (f["type"] == "cmsc" && f["data"]["cid"] == cid && f["data"]["cr"] == "error") return true;
    return false;
}

TEST_F(StreamTest, OpeningsAreAnsweredByTheirOutcome) {
    StreamClient client(t.port());
    struct Case {
        const char* name;
        std::string endpoint;
        Json args;
        std::optional<std::string> auth;
        const char* outcome;
    };
    const std::vector<Case> cases = {
        {"project updates", "projectUpdates", {{"projectId", kProject}}, token, "success"},
        {"upper-case id", "projectUpdates", {{"projectId", "6F1C2D3E-4B5A-4C6D-8E7F-8091A2B3C4D5"}}, token, "success"},
        {"release updates", "releaseUpdates", Json::object(), token, "success"},
        {"presence", "presence", Json::object(), token, "success"},
        {"chat", "chat", {{"teamId", kTeam}}, token, "success"},
        {"chat of another team", "chat", {{"teamId", kProject}}, token, "authorizationDeclined"},
        {"own notifications", "notificationUpdates", {{"authorProfileId", authorId}}, token, "success"},
        {"no auth", "projectUpdates", {{"projectId", kProject}}, std::nullopt, "authenticationFailed"},
        {"forged auth", "presence", Json::object(), token + "x", "authenticationFailed"},
        {"unknown endpoint", "weather", Json::object(), token, "endpointNotFound"},
        {"no project id", "projectUpdates", Json::object(), token, "invalidArguments"},
        {"project id not a UUID", "projectUpdates", {{"projectId", "p1"}}, token, "invalidArguments"},
        {"chat without team", "chat", Json::object(), token, "invalidArguments"},
        {"someone else's project",
         "projectUpdates",
         {{"projectId", "9b8c7d6e-5f4a-4b3c-8d2e-1f0a9b8c7d6e"}},
         token,
         "authorizationDeclined"},
        {"someone else's notifications",
         "notificationUpdates",
         {{"authorProfileId", "9b8c7d6e-5f4a-4b3c-8d2e-1f0a9b8c7d6e"}},
         token,
         "authorizationDeclined"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string cid = "c" + std::to_string(n++);
        EXPECT_EQ(client.open(c.endpoint, cid, c.args, c.auth), c.outcome) << c.name;
    }
    EXPECT_EQ(t.server().streams().openStreamCount(), 6u);

    // A method other than connect, arguments that are not an object, a connection id in use.
    client.sendFrame(
        {{"type", "omsc"},
         {"data", {{"en", "presence"}, {"m", "listen"}, {"cid", "m1"}, {"args", "{}"}, {"auth", "Bearer " + token}}}});
    EXPECT_EQ(client.next()["data"]["res"], "endpointNotFound");
    client.sendFrame(
        {{"type", "omsc"},
         {"data",
          {{"en", "presence"}, {"m", "connect"}, {"cid", "m2"}, {"args", "[1]"}, {"auth", "Bearer " + token}}}});
    EXPECT_EQ(client.next()["data"]["res"], "invalidArguments");
    EXPECT_EQ(client.open("presence", "c0", Json::object(), token), "invalidArguments");
}

TEST_F(StreamTest, PingIsAnsweredWithPong) {
    StreamClient client(t.port());
    client.sendFrame({{"type", "ping"}});
    EXPECT_EQ(client.next(), (Json{{"type", "pong"}}));
}

TEST_F(StreamTest, ProjectUpdatesReachOnlyThatProjectsSubscribers) {
    StreamClient first(t.port());
    StreamClient second(t.port());
    StreamClient other(t.port());
    ASSERT_EQ(first.open("projectUpdates", "a", {{"projectId", kProject}}, token), "success");
    ASSERT_EQ(second.open("projectUpdates", "b", {{"projectId", kProject}}, token), "success");
    ASSERT_EQ(other.open("projectUpdates", "c", {{"projectId", kOtherProject}}, token), "success");

    EXPECT_EQ(t.call("projects", "touch", {{"projectId", kProject}}, token).status, 200);

    for (StreamClient* client : {&first, &second}) {
        const std::vector<Json> frames = client->sync();
        ASSERT_EQ(frames.size(), 1u);
        const Json& frame = frames[0];
        EXPECT_EQ(frame["type"], "msm");
        EXPECT_EQ(frame["data"]["en"], "projectUpdates");
        EXPECT_EQ(frame["data"]["m"], "connect");
        EXPECT_EQ(frame["data"]["cid"], client == &first ? "a" : "b");
        EXPECT_FALSE(frame["data"].contains("p"));
        EXPECT_EQ(frame["data"]["o"]["className"], "ProjectEntityUpdate");
        EXPECT_EQ(frame["data"]["o"]["data"]["projectId"], kProject);
    }
    EXPECT_TRUE(other.sync().empty());
}

TEST_F(StreamTest, ClientMessagesAndClosing) {
    StreamClient client(t.port());
    ASSERT_EQ(client.open("projectUpdates", "a", {{"projectId", kProject}}, token), "success");

    // The keep-alive on the client's outgoing stream needs no answer.
    client.sendFrame({{"type", "msm"},
                      {"data",
                       {{"en", "projectUpdates"},
                        {"m", "connect"},
                        {"cid", "a"},
                        {"p", "incoming"},
                        {"o", {{"className", "String"}, {"data", "ping"}}}}}});
    EXPECT_TRUE(client.sync().empty());

    // A message for a stream the server does not know is answered with a close.
    client.sendFrame({{"type", "msm"},
                      {"data",
                       {{"en", "projectUpdates"},
                        {"m", "connect"},
                        {"cid", "zz"},
                        {"p", "incoming"},
                        {"o", {{"className", "String"}, {"data", "ping"}}}}}});
    const Json close = client.next();
    EXPECT_EQ(close, (Json{{"type", "cmsc"},
                           {"data", {{"en", "projectUpdates"}, {"m", "connect"}, {"cid", "zz"}, {"cr", "error"}}}}));

    // Closing only the client's outgoing stream keeps the stream; closing the stream ends it.
    client.sendFrame(
        {{"type", "cmsc"},
         {"data", {{"en", "projectUpdates"}, {"m", "connect"}, {"cid", "a"}, {"p", "incoming"}, {"cr", "done"}}}});
    client.sync();
    EXPECT_EQ(t.server().streams().openStreamCount(), 1u);
    client.sendFrame(
        {{"type", "cmsc"}, {"data", {{"en", "projectUpdates"}, {"m", "connect"}, {"cid", "a"}, {"cr", "done"}}}});
    client.sync();
    EXPECT_EQ(t.server().streams().openStreamCount(), 0u);
    t.call("projects", "touch", {{"projectId", kProject}}, token);
    EXPECT_TRUE(client.sync().empty());
}

// Each case: what used to leave a project stream delivering, and the close that comes now.
TEST(StreamRecheckTest, StreamsCloseWhenTheirSessionOrAccessEnds) {
    struct Case {
        const char* name;
        std::function<void(SignedIn&)> act;
        bool sessionEnds;  // then every stream of the session closes, not only the project's
    };
    const std::vector<Case> cases = {
        {"signed out", [](SignedIn& s) { s.t.call("authCore.status", "signOutDevice", {}, s.token); }, true},
        {"token expired", [](SignedIn& s) { s.t.clock += 901; }, true},
        {"access removed",
         [](SignedIn& s) {
             s.t.data().projectOwners[kProject] = "someone else";
             s.t.data().onAccessChanged();
         },
         false},
        {"access gone, noticed on the next update",
         [](SignedIn& s) {
             const Json other = s.t.signUp("bo@example.org");
             s.t.data().projectOwners[kProject] = s.t.authorOf(other);
             s.t.call("projects", "touch", {{"projectId", kProject}}, other["token"].get<std::string>());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedIn s;
        StreamClient client(s.t.port());
        ASSERT_EQ(client.open("projectUpdates", "a", {{"projectId", kProject}}, s.token), "success");
        ASSERT_EQ(client.open("presence", "p", Json::object(), s.token), "success");
        c.act(s);
        EXPECT_TRUE(waitUntil([&] { return closedStream(client, "a"); }));
        if (c.sessionEnds) {
            EXPECT_TRUE(waitUntil([&] { return closedStream(client, "p"); }));
        }
        EXPECT_EQ(s.t.server().streams().openStreamCount(), c.sessionEnds ? 0u : 1u);

        // Nothing more reaches the closed stream.
        s.t.server().streams().publishProjectUpdate(kProject, Json{{"projectId", kProject}});
        client.sync();
        for (const Json& f : client.frames) EXPECT_NE(f["type"], "msm");
    }
}

TEST_F(StreamTest, ChatClosesForAMemberWhoLeft) {
    StreamClient client(t.port());
    ASSERT_EQ(client.open("chat", "c", {{"teamId", kTeam}}, token), "success");
    t.data().teamMembers.erase(kTeam);
    t.server().streams().recheck();
    EXPECT_EQ(client.next(),
              (Json{{"type", "cmsc"}, {"data", {{"en", "chat"}, {"m", "connect"}, {"cid", "c"}, {"cr", "error"}}}}));
    EXPECT_EQ(t.server().streams().openStreamCount(), 0u);
}

TEST_F(StreamTest, AConnectionHoldsABoundedNumberOfStreams) {
    StreamClient client(t.port());
    for (std::size_t i = 0; i < StreamHub::kMaxStreamsPerConnection; ++i)
        ASSERT_EQ(client.open("presence", "s" + std::to_string(i), Json::object(), token), "success");
    EXPECT_EQ(client.open("presence", "one-too-many", Json::object(), token), "invalidArguments");
    StreamClient another(t.port());
    EXPECT_EQ(another.open("presence", "s0", Json::object(), token), "success");
}

// An author's streams share one sign-in: the sweep over them and an update's fan-out ask what it
// may reach once per project, not once per stream (which held every other call back meanwhile),
// and still close every stream that lost its access.
TEST_F(StreamTest, AccessIsAskedOncePerSignInHoweverManyOfItsStreamsFollowAProject) {
    t.server().streams().setRecheckInterval(3'600'000);  // only the sweeps this test runs
    StreamClient client(t.port());
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(client.open("projectUpdates", "u" + std::to_string(i), {{"projectId", kProject}}, token), "success");
    ASSERT_EQ(client.open("projectUpdates", "other", {{"projectId", kOtherProject}}, token), "success");

    t.data().projectChecks = 0;
    t.server().streams().recheck();
    EXPECT_EQ(t.data().projectChecks, 2);
    EXPECT_EQ(t.server().streams().openStreamCount(), 41u);

    t.data().projectChecks = 0;
    t.server().streams().publishProjectUpdate(kProject, Json{{"projectId", kProject}});
    EXPECT_EQ(t.data().projectChecks, 2);  // may it read the project, may it see the update
    std::size_t updates = 0;
    for (const Json& f : client.sync()) updates += f["type"] == "msm";
    EXPECT_EQ(updates, 40u);

    // The project given away: all forty close, the other project's stream stays.
    t.data().projectOwners[kProject] = "9b8c7d6e-5f4a-4b3c-8d2e-1f0a9b8c7d6e";
    t.server().streams().recheck();
    (void)client.sync();
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(closedStream(client, "u" + std::to_string(i))) << i;
    EXPECT_FALSE(closedStream(client, "other"));
    EXPECT_EQ(t.server().streams().openStreamCount(), 1u);
}

TEST_F(StreamTest, AnAccountHoldsABoundedNumberOfStreamsOverAllItsConnections) {
    // Connections: one stream each up to the cap, then none on a new connection.
    std::vector<std::unique_ptr<StreamClient>> clients;
    for (std::size_t i = 0; i < StreamHub::kMaxConnectionsPerAccount; ++i) {
        clients.push_back(std::make_unique<StreamClient>(t.port()));
        ASSERT_EQ(clients.back()->open("presence", "p", Json::object(), token), "success");
    }
    StreamClient extra(t.port());
    EXPECT_EQ(extra.open("presence", "p", Json::object(), token), "invalidArguments");
    // Streams: the connections it has fill up to the account's cap, and no further.
    std::size_t open = StreamHub::kMaxConnectionsPerAccount;
    for (std::size_t c = 0; c < clients.size() && open < StreamHub::kMaxStreamsPerAccount; ++c)
        for (std::size_t i = 1; i < StreamHub::kMaxStreamsPerConnection && open < StreamHub::kMaxStreamsPerAccount;
             ++i, ++open)
            ASSERT_EQ(clients[c]->open("presence", "s" + std::to_string(i), Json::object(), token), "success");
    EXPECT_EQ(clients.back()->open("presence", "one-too-many", Json::object(), token), "invalidArguments");
    EXPECT_EQ(t.server().streams().openStreamCount(), StreamHub::kMaxStreamsPerAccount);

    // Another author is not held by the first one's streams.
    const std::string other = t.signUp("bo@example.org")["token"].get<std::string>();
    EXPECT_EQ(extra.open("presence", "p", Json::object(), other), "success");
    // Closing a connection gives its share back.
    clients.pop_back();
    // (its one stream goes; the other author's stays)
    EXPECT_TRUE(waitUntil([&] { return t.server().streams().openStreamCount() == StreamHub::kMaxStreamsPerAccount; }));
    StreamClient again(t.port());
    EXPECT_EQ(again.open("presence", "p", Json::object(), token), "success");
}

// One author's streams filled to the cap and writes to their project fanning out to them: another
// author's cheap call is still answered, and the updates reach the streams. How long it takes
// beside the same call alone is recorded, not judged: a busy machine stretches either.
TEST_F(StreamTest, AnotherAuthorsCallIsAnsweredWhileOneAccountsStreamsAreFullAndFedUpdates) {
    const std::string bo = t.signUp("bo@example.org")["token"].get<std::string>();
    const std::string boProject = "7a6b5c4d-3e2f-4a1b-8c9d-0e1f2a3b4c5d";
    t.data().projectOwners[boProject] = t.authorOf(t.logIn("bo@example.org", "correct horse battery"));
    auto timed = [&] {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(t.call("projects", "get", {{"projectId", boProject}}, bo).status, 200);
        return clock.elapsed();
    };
    std::vector<qint64> alone;
    for (int i = 0; i < 5; ++i) alone.push_back(timed());
    std::sort(alone.begin(), alone.end());
    const qint64 typical = alone[alone.size() / 2];

    // Every stream the account may hold, on its project, and then one refused.
    std::vector<std::unique_ptr<StreamClient>> clients;
    std::size_t open = 0;
    for (std::size_t c = 0; c < StreamHub::kMaxConnectionsPerAccount; ++c) {
        clients.push_back(std::make_unique<StreamClient>(t.port()));
        for (std::size_t i = 0; i < StreamHub::kMaxStreamsPerConnection && open < StreamHub::kMaxStreamsPerAccount;
             ++i, ++open)
            ASSERT_EQ(clients.back()->open("projectUpdates", "u" + std::to_string(i), {{"projectId", kProject}}, token),
                      "success");
    }
    ASSERT_EQ(open, StreamHub::kMaxStreamsPerAccount);
    EXPECT_EQ(clients.back()->open("projectUpdates", "over", {{"projectId", kProject}}, token), "invalidArguments");

    const std::size_t opened = clients.front()->frames.size();
    std::vector<qint64> loaded;
    for (int i = 0; i < 10; ++i) {
        // Ana's writes reach her streams; Bo's call is answered beside them.
        for (int w = 0; w < 5; ++w) EXPECT_EQ(t.call("projects", "touch", {{"projectId", kProject}}, token).status, 200);
        loaded.push_back(timed());
    }
    std::sort(loaded.begin(), loaded.end());
    RecordProperty("alone_ms", static_cast<int>(typical));
    RecordProperty("beside_fan_out_ms", static_cast<int>(loaded[loaded.size() / 2]));
    // The updates did reach the streams (past the answers to their opening).
    EXPECT_TRUE(waitUntil([&] { return clients.front()->frames.size() > opened; }));
}

// Presence streams are kept alive by their messages; one silent for 90 s of the server's clock is
// closed, whatever other streams the connection holds.
TEST_F(StreamTest, APresenceStreamSilentForItsTimeOutCloses) {
    StreamClient client(t.port());
    ASSERT_EQ(client.open("presence", "p", Json::object(), token), "success");
    ASSERT_EQ(client.open("releaseUpdates", "r", Json::object(), token), "success");
    const auto ping = [&] {
        const Json message = {{"className", "PresenceMessage"}, {"data", {{"status", "ping"}}}};
        client.sendFrame({{"type", "msm"},
                          {"data", {{"en", "presence"}, {"m", "connect"}, {"cid", "p"}, {"p", "incoming"}, {"o", message}}}});
    };
    t.clock += 60;
    ping();
    (void)client.sync();
    t.clock += 89;  // 149 s open, 89 s silent
    t.server().streams().recheck();
    (void)client.sync();
    EXPECT_FALSE(closedStream(client, "p"));
    EXPECT_EQ(t.server().streams().openStreamCount(), 2u);
    t.clock += 2;
    t.server().streams().recheck();
    (void)client.sync();
    EXPECT_TRUE(closedStream(client, "p"));
    EXPECT_FALSE(closedStream(client, "r"));
    EXPECT_EQ(t.server().streams().openStreamCount(), 1u);
}

TEST_F(StreamTest, StreamsEndWithTheirConnection) {
    {
        StreamClient client(t.port());
        ASSERT_EQ(client.open("presence", "a", Json::object(), token), "success");
        EXPECT_EQ(t.server().streams().openStreamCount(), 1u);
    }
    EXPECT_TRUE(waitUntil([&] { return t.server().streams().openStreamCount() == 0; }));
}

TEST_F(StreamTest, AForcedPasswordChangeDeclinesStreams) {
    t.server().accounts().addAccount("temp@example.org", "temporary secret", true);
    const std::string gated = t.logIn("temp@example.org", "temporary secret")["token"].get<std::string>();
    StreamClient client(t.port());
    EXPECT_EQ(client.open("presence", "a", Json::object(), gated), "authorizationDeclined");
}

TEST_F(StreamTest, OtherPathsAreClosed) {
    StreamClient client(t.port(), QStringLiteral("/somewhere"));
    EXPECT_TRUE(waitUntil([&] { return client.closed; }));
}

}  // namespace
}  // namespace tessarine_server::testing
