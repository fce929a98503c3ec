// Team chat and presence over a real server: the room's history first, then every message to
// every open stream of the room, trimmed, keep-alives and overlong texts dropped; unread counts
// and read marks; presence that reaches only team peers, "active" beating "idle" across devices,
// and "offline" once the last stream goes.

#include "server_fixture.h"

#include <gtest/gtest.h>

namespace tessarine_server::testing {
namespace {

class TeamStreamTest : public ::testing::Test {
protected:
    struct Author {
        std::string token;
        std::string id;
    };
    Author signUp(const std::string& email) {
        const Json success = t.signUp(email);
        const std::string token = success["token"].get<std::string>();
        const Reply profile = t.call("author", "getAuthorProfile", {{"authUserId", success["authUserId"]}}, token);
        return {token, profile.json()["id"].get<std::string>()};
    }
    Json call(const Author& who, const std::string& endpoint, const std::string& method, Json args = Json::object()) {
        const Reply reply = t.call(endpoint, method, std::move(args), who.token);
        EXPECT_EQ(reply.status, 200) << endpoint << "." << method << ": " << reply.body.toStdString();
        return reply.json();
    }
    void SetUp() override {
        ana = signUp("ana@example.org");
        bo = signUp("bo@example.org");
        cy = signUp("cy@example.org");
        team = call(ana, "team", "createTeam", {{"name", "Guild"}, {"description", nullptr}})["id"].get<std::string>();
        const Json invite = call(ana, "team", "inviteMember", {{"teamId", team}, {"identifier", "bo"}, {"role", "member"}});
        call(bo, "team", "acceptInvite", {{"memberId", invite["id"]}});
    }
    static void say(StreamClient& client, const std::string& endpoint, const std::string& cid, Json wrapped) {
        client.sendFrame({{"type", "msm"},
                          {"data", {{"en", endpoint}, {"m", "connect"}, {"cid", cid}, {"p", "incoming"}, {"o", std::move(wrapped)}}}});
    }
    static void chat(StreamClient& client, const std::string& text) {
        say(client, "chat", "c", {{"className", "String"}, {"data", text}});
    }
    static void presence(StreamClient& client, const std::string& cid, Json message) {
        say(client, "presence", cid, {{"className", "PresenceMessage"}, {"data", std::move(message)}});
    }
    static std::vector<Json> records(const std::vector<Json>& frames) {
        std::vector<Json> out;
        for (const Json& f : frames)
            if (f["type"] == "msm") out.push_back(f["data"]["o"]["data"]);
        return out;
    }

    TestServer t{TestServer::RealData{}};
    Author ana, bo, cy;
    std::string team;
};

TEST_F(TeamStreamTest, ChatCarriesHistoryThenLiveMessagesToTheWholeRoom) {
    StreamClient anaChat(t.port());
    StreamClient boChat(t.port());
    ASSERT_EQ(anaChat.open("chat", "c", {{"teamId", team}}, ana.token), "success");
    ASSERT_EQ(boChat.open("chat", "c", {{"teamId", team}}, bo.token), "success");
    StreamClient cyChat(t.port());
    EXPECT_EQ(cyChat.open("chat", "c", {{"teamId", team}}, cy.token), "authorizationDeclined");

    chat(anaChat, "  hi  ");
    chat(anaChat, "");                          // keep-alive
    chat(anaChat, "   ");                       // nothing once trimmed
    chat(anaChat, std::string(4001, 'x'));      // over the limit
    (void)anaChat.sync();                       // each client's frames are read in order
    chat(boChat, std::string(4000, 'y'));       // at the limit
    (void)boChat.sync();
    for (StreamClient* c : {&anaChat, &boChat}) {
        (void)c->sync();
        const auto got = records(c->frames);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0]["content"], "hi");
        EXPECT_EQ(got[0]["authorId"], ana.id);
        EXPECT_EQ(got[0]["author"]["penName"], "ana");
        EXPECT_EQ(got[1]["content"].get<std::string>().size(), 4000u);
        EXPECT_EQ(got[1]["authorId"], bo.id);
    }

    // Unread: the others' messages after the reader's mark.
    EXPECT_EQ(call(bo, "chat", "getUnreadCount", {{"teamId", team}}), 1);
    EXPECT_EQ(call(ana, "chat", "getUnreadCount", {{"teamId", team}}), 1);
    call(bo, "chat", "markRead", {{"teamId", team}});
    EXPECT_EQ(call(bo, "chat", "getUnreadCount", {{"teamId", team}}), 0);
    call(ana, "chat", "markRead", {{"teamId", team}});
    EXPECT_EQ(call(ana, "chat", "getUnreadCount", {{"teamId", team}}), 0);
    EXPECT_EQ(t.call("chat", "getUnreadCount", {{"teamId", team}}, cy.token).status, 403);

    // A stream opened later gets the history first, oldest first.
    StreamClient later(t.port());
    ASSERT_EQ(later.open("chat", "c", {{"teamId", team}}, bo.token), "success");
    const auto history = records(later.sync());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["content"], "hi");
}

TEST_F(TeamStreamTest, PresenceReachesOnlyPeersAndFollowsEveryDeviceOfTheAuthor) {
    StreamClient anaP(t.port());
    StreamClient cyP(t.port());
    ASSERT_EQ(anaP.open("presence", "p", Json::object(), ana.token), "success");
    ASSERT_EQ(cyP.open("presence", "p", Json::object(), cy.token), "success");
    StreamClient boLaptop(t.port());
    StreamClient boPhone(t.port());
    ASSERT_EQ(boLaptop.open("presence", "p", Json::object(), bo.token), "success");
    ASSERT_EQ(boPhone.open("presence", "p", Json::object(), bo.token), "success");

    presence(boLaptop, "p", {{"status", "active"}, {"platform", "linux"}});
    (void)boLaptop.sync();
    auto got = records(anaP.sync());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["authorId"], bo.id);
    EXPECT_EQ(got[0]["status"], "active");
    EXPECT_EQ(got[0]["platform"], "linux");
    EXPECT_EQ(got[0]["penName"], "bo");
    EXPECT_TRUE(records(cyP.sync()).empty()) << "an outsider hears nothing";

    // The phone is idle: the laptop's "active" still wins. Its unknown platform reads "unknown";
    // a later message does not change the platform; pings only keep the stream alive.
    presence(boPhone, "p", {{"status", "idle"}, {"platform", "beos"}});
    presence(boPhone, "p", {{"status", "ping"}});
    (void)boPhone.sync();
    EXPECT_TRUE(records(anaP.sync()).empty());
    presence(boLaptop, "p", {{"status", "idle"}, {"platform", "windows"}});
    (void)boLaptop.sync();
    got = records(anaP.sync());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["status"], "idle");
    EXPECT_EQ(got[0]["platform"], "linux");

    // A new stream of a peer first hears who is here.
    StreamClient anaPhone(t.port());
    ASSERT_EQ(anaPhone.open("presence", "p", Json::object(), ana.token), "success");
    got = records(anaPhone.sync());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["status"], "idle");

    // The last of Bo's streams closes: "offline".
    boLaptop.sendFrame({{"type", "cmsc"}, {"data", {{"en", "presence"}, {"m", "connect"}, {"cid", "p"}, {"cr", "done"}}}});
    (void)boLaptop.sync();
    EXPECT_TRUE(records(anaP.sync()).empty()) << "the phone is still there";
    boPhone.sendFrame({{"type", "cmsc"}, {"data", {{"en", "presence"}, {"m", "connect"}, {"cid", "p"}, {"cr", "done"}}}});
    (void)boPhone.sync();
    ASSERT_TRUE(waitUntil([&] {
        for (const Json& r : records(anaP.frames))
            if (r["status"] == "offline" && r["authorId"] == bo.id) return true;
        return false;
    }));
}

}  // namespace
}  // namespace tessarine_server::testing
