// Notifications are each author's own (listed newest first, marked and deleted only by their
// author) and reach the author's open streams as they are stored; a preference is kept once per
// group; the daily word goal becomes today's target.

#include "data/data_service_impl.h"
#include "data_test_support.h"
#include "server_fixture.h"

namespace tessarine_server::testing {
namespace {

// Sends service calls as Alice and Bob and checks the stored records through later reads. Most
// tests run in process on the fixture, whose SetUp hooks the service's notification callback so
// that pushes land in a list the tests can compare. The stream test instead starts its own server
// and opens two stream clients before it stores anything. Records built by notificationFor carry
// the time the test gives them, so the order of a listing can be set apart from the order of
// storing.
Json notificationFor(const Session& s, const std::string& title, const std::string& createdAt) {
    return {{"__className__", "AppNotification"},
            {"authorId", s.authorId},
            {"component", "task"},
            {"title", title},
            {"isRead", false},
            {"createdAt", createdAt}};
}

class NotificationsFixture : public DataServiceTest {
protected:
    // The base SetUp goes first because the hook is set through the service pointer, which this
    // class does not create itself.
    void SetUp() override {
        DataServiceTest::SetUp();
        // The hook writes into this fixture, so what a test creates can be compared with who was
        // told and in what order. A record without a title is noted with an empty one instead of
        // throwing inside the service's call.
        service->onNotification = [this](const std::string& authorId, const Json& n) {
            pushed.emplace_back(authorId, n.value("title", std::string()));
        };
    }
    // Hands back the stored record; tests take the server's id from it, as the request carries
    // none.
    Json create(const Session& s, const std::string& title, const std::string& createdAt) {
        return call(s, "notifications", "createNotification", {{"notification", notificationFor(s, title, createdAt)}});
    }
    // The author id sent is the session's own, so a test that asks for another author's list has
    // to build the call itself. The limit is Json and goes out unchanged, which lets zero,
    // negative and oversized values reach the server.
    Json list(const Session& s, Json limit = 20) {
        return call(s, "notifications", "getNotifications", {{"authorProfileId", s.authorId}, {"limit", limit}});
    }
    // Keeps the order of the list, so one comparison checks both which records came back and how
    // they were sorted. A record without a title throws and fails the test.
    static std::vector<std::string> titles(const Json& list) {
        std::vector<std::string> out;
        for (const auto& n : list) out.push_back(n.at("title").get<std::string>());
        return out;
    }

    std::vector<std::pair<std::string, std::string>> pushed;
};

TEST_F(NotificationsFixture, ListIsTheCallersOwnNewestFirst) {
    // The newest is stored second, not last. Sorting by storing order would give middle, newest,
    // older, which the check below would catch.
    create(alice, "older", "2026-01-01T10:00:00.000Z");
    // .5 is 500 milliseconds and so later than .123; reading the digits as the whole numbers 5 and
    // 123 would turn the two around.
    create(alice, "newest", "2026-01-03T10:00:00.5Z");  // a shorter fraction still sorts by time
    create(alice, "middle", "2026-01-03T10:00:00.123Z");
    // Later than all of Alice's, so if it leaked into her list it would stand at the top.
    create(bob, "bob's", "2026-01-05T10:00:00.000Z");

    const Json mine = list(alice);
    expectDecodes(mine, "List<AppNotification>");
    EXPECT_EQ(titles(mine), (std::vector<std::string>{"newest", "middle", "older"}));
    EXPECT_EQ(titles(list(bob)), (std::vector<std::string>{"bob's"}));
    // Nobody lists another author's.
    EXPECT_EQ(status(bob, "notifications", "getNotifications", {{"authorProfileId", alice.authorId}, {"limit", 20}}),
              403);
    // Nor stores one in another author's name.
    EXPECT_EQ(status(bob, "notifications", "createNotification",
                     {{"notification", notificationFor(alice, "forged", "2026-01-06T10:00:00.000Z")}}),
              403);
}

TEST_F(NotificationsFixture, LimitIsClampedToOneThroughAHundred) {
    // 105 is more than the cap of 100, so the cases for 100 and 5000 show the cap at work and not
    // just the end of the data. The shared time leaves the storing order as the only way to tell
    // the records apart.
    for (int i = 0; i < 105; ++i) create(alice, "n" + std::to_string(i), "2026-02-01T10:00:00.000Z");
    struct Case {
        Json limit;
        std::size_t count;
    };
    // Out of range limits are moved to the nearest bound instead of being refused: 0 and -5 give 1
    // record, 5000 gives 100.
    for (const Case& c : std::vector<Case>{{20, 20u}, {0, 1u}, {-5, 1u}, {1, 1u}, {100, 100u}, {5000, 100u}})
        EXPECT_EQ(list(alice, c.limit).size(), c.count) << c.limit;
    // Equal times: the one stored last comes first.
    EXPECT_EQ(list(alice, 1).at(0).at("title"), "n104");
}

TEST_F(NotificationsFixture, MarkingAndDeletingReachOnlyTheCallersOwn) {
    // a1 is older than a2, so in Alice's list a2 is at index 0 and a1 at index 1; the checks by
    // index below rest on these times.
    const std::string a1 = create(alice, "a1", "2026-01-01T10:00:00.000Z").at("id").get<std::string>();
    create(alice, "a2", "2026-01-02T10:00:00.000Z");
    const std::string b1 = create(bob, "b1", "2026-01-02T10:00:00.000Z").at("id").get<std::string>();

    call(alice, "notifications", "markAsRead", {{"notificationId", a1}});
    Json mine = list(alice);
    // The neighbour stays unread, so marking went by id and did not touch the whole list.
    EXPECT_FALSE(mine.at(0).at("isRead").get<bool>());
    EXPECT_TRUE(mine.at(1).at("isRead").get<bool>());

    // Calls that name one record are refused by that record's owner, calls that name an author by
    // the id sent. Both kinds are tried while b1 is still unread and present, so a refusal that
    // changed it anyway shows up further down.
    EXPECT_EQ(status(alice, "notifications", "markAsRead", {{"notificationId", b1}}), 403);
    EXPECT_EQ(status(alice, "notifications", "deleteNotification", {{"notificationId", b1}}), 403);
    EXPECT_EQ(status(alice, "notifications", "markAllAsRead", {{"authorProfileId", bob.authorId}}), 403);
    EXPECT_EQ(status(alice, "notifications", "deleteAllNotifications", {{"authorProfileId", bob.authorId}}), 403);

    call(alice, "notifications", "markAllAsRead", {{"authorProfileId", alice.authorId}});
    for (const auto& n : list(alice)) EXPECT_TRUE(n.at("isRead").get<bool>());
    // Covers two things at once: the refused calls left b1 alone, and Alice's own mark-all stopped
    // at her records.
    EXPECT_FALSE(list(bob).at(0).at("isRead").get<bool>());

    call(alice, "notifications", "deleteNotification", {{"notificationId", a1}});
    EXPECT_EQ(titles(list(alice)), (std::vector<std::string>{"a2"}));
    call(alice, "notifications", "deleteAllNotifications", {{"authorProfileId", alice.authorId}});
    EXPECT_TRUE(list(alice).empty());
    // Bob's record outlives both Alice's refused attempts and her own delete-all.
    EXPECT_EQ(titles(list(bob)), (std::vector<std::string>{"b1"}));
}

TEST_F(NotificationsFixture, EachStoredNotificationIsPushedToItsAuthor) {
    create(alice, "for alice", "2026-01-01T10:00:00.000Z");
    create(bob, "for bob", "2026-01-01T10:00:00.000Z");
    // Comparing the whole list also rules out a second push for one record and a push to the wrong
    // author.
    EXPECT_EQ(pushed, (std::vector<std::pair<std::string, std::string>>{{alice.authorId, "for alice"},
                                                                          {bob.authorId, "for bob"}}));
}

TEST_F(NotificationsFixture, OnePreferencePerGroupAndAuthor) {
    // Returns the stored preference so its type can be checked. The author is not among the
    // arguments; it comes from the session.
    auto set = [&](const Session& s, const char* group, const char* channel) {
        return call(s, "notificationPreferences", "setPreference", {{"group", group}, {"channel", channel}});
    };
    expectDecodes(set(alice, "backup", "email"), "UserNotificationPreference");
    set(alice, "backup", "none");
    set(alice, "teamMembership", "inApp");
    set(bob, "backup", "both");

    const Json mine = call(alice, "notificationPreferences", "getPreferences", Json::object());
    expectDecodes(mine, "List<UserNotificationPreference>");
    std::map<std::string, std::string> byGroup;
    // The call takes the group as "group", while the record holds it as "eventGroup".
    for (const auto& p : mine) byGroup[p.at("eventGroup")] = p.at("channel");
    // The map alone would hide a duplicate, since a second "backup" entry would just overwrite the
    // first. The count of the raw list is what proves that setting "none" replaced "email".
    EXPECT_EQ(mine.size(), 2u);
    EXPECT_EQ(byGroup, (std::map<std::string, std::string>{{"backup", "none"}, {"teamMembership", "inApp"}}));
    const Json bobs = call(bob, "notificationPreferences", "getPreferences", Json::object());
    ASSERT_EQ(bobs.size(), 1u);
    // Bob used the same group as Alice, so the key must include the author, or one of them would
    // have overwritten the other.
    EXPECT_EQ(bobs.at(0).at("channel"), "both");
}

TEST_F(NotificationsFixture, DailyWordGoalBecomesTodaysTarget) {
    // Asks the server anew at each use, so every check sees the state after the latest setGoal.
    auto today = [&] { return call(alice, "projects", "getTodaysWordGoal", {{"authorId", alice.authorId}}); };
    // Gives back the status instead of the reply, so the same helper serves accepted and refused
    // goals.
    auto setGoal = [&](Json goal) {
        return status(alice, "author", "updateDailyWordGoal", {{"authorId", alice.authorId}, {"newGoal", goal}});
    };
    // Before a goal is set the answer is null, not a record with a target of zero.
    EXPECT_TRUE(today().is_null());

    ASSERT_EQ(setGoal(500), 200);
    expectDecodes(today(), "AuthorWordGoal?");
    EXPECT_EQ(today().at("targetWordCount"), 500);
    EXPECT_EQ(today().at("currentWordCount"), 0);
    // The goal is kept in two places, the profile and today's record, and both must move together.
    EXPECT_EQ(profileOf(alice).at("dailyWordGoal"), 500);

    ASSERT_EQ(setGoal(750), 200);
    // Setting a goal again on the same day changes the target already there, so today's record
    // does not stay at 500.
    EXPECT_EQ(today().at("targetWordCount"), 750);
    EXPECT_EQ(profileOf(alice).at("dailyWordGoal"), 750);

    // Both bounds belong to the range: 0 and 1,000,000 are accepted below, while 1,000,001 and a
    // negative goal are refused here.
    for (const Json& refused : {Json(-5), Json(1'000'001)}) EXPECT_EQ(setGoal(refused), 400) << refused;
    EXPECT_EQ(setGoal(0), 200);
    EXPECT_EQ(setGoal(1'000'000), 200);
    EXPECT_EQ(status(alice, "author", "updateDailyWordGoal", {{"authorId", bob.authorId}, {"newGoal", 10}}), 403);
}

// Over a real server: a notification stored by one client of an author reaches that author's
// open stream, and only theirs.
TEST(NotificationStreamTest, StoredNotificationReachesItsAuthorsOpenStream) {
    // A plain TEST, because it needs a server with real connections in place of the fixture's
    // in-process service.
    TestServer t{TestServer::RealData{}};
    // Signing up yields an auth user id, but streams and notifications go by the author profile's
    // id, so a second call looks that up.
    auto signUp = [&](const std::string& email) {
        const Json success = t.signUp(email);
        const std::string token = success["token"].get<std::string>();
        const Reply profile = t.call("author", "getAuthorProfile", {{"authUserId", success["authUserId"]}}, token);
        return std::pair{token, profile.json()["id"].get<std::string>()};
    };
    const auto [anaToken, anaId] = signUp("ana@example.org");
    const auto [boToken, boId] = signUp("bo@example.org");

    StreamClient ana(t.port());
    StreamClient bo(t.port());
    // Both streams must be open before the notification is stored, as the push goes to streams
    // open at that moment. If an open failed, the frame checks would mean nothing, hence ASSERT.
    ASSERT_EQ(ana.open("notificationUpdates", "n", {{"authorProfileId", anaId}}, anaToken), "success");
    ASSERT_EQ(bo.open("notificationUpdates", "n", {{"authorProfileId", boId}}, boToken), "success");

    // Just the author id is filled in, since notificationFor reads nothing else from the session.
    Session anaSession{{}, anaId, {}};
    const Reply stored = t.call(
        "notifications", "createNotification",
        {{"notification", notificationFor(anaSession, "Created task \"Outline\"", "2026-01-01T10:00:00.000Z")}},
        anaToken);
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();

    const std::vector<Json> frames = ana.sync();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["type"], "msm");
    // The "n" given when the stream was opened comes back in the frame and ties it to that
    // subscription.
    EXPECT_EQ(frames[0]["data"]["cid"], "n");
    EXPECT_EQ(frames[0]["data"]["o"]["className"], "AppNotification");
    EXPECT_EQ(frames[0]["data"]["o"]["data"]["title"], "Created task \"Outline\"");
    // The request had no id, so a matching one shows that the stored record was pushed and not the
    // request as it came in.
    EXPECT_EQ(frames[0]["data"]["o"]["data"]["id"], stored.json()["id"]);
    EXPECT_TRUE(bo.sync().empty());
}

TEST_F(NotificationsFixture, TheActivityLogIsTheCallersOwnNewestFirst) {
    auto logged = [&](const Session& s, const std::string& text, const std::string& at) {
        call(s, "activityLog", "logActivity",
             {{"log", {{"__className__", "ActivityLog"}, {"component", "scene"}, {"description", text},
                       {"timestamp", at}, {"authorId", s.authorId}}}});
    };
    logged(alice, "older", "2026-01-01T10:00:00.000Z");
    logged(alice, "newest", "2026-01-03T10:00:00.000Z");
    logged(alice, "middle", "2026-01-02T10:00:00.000Z");
    // Has the same time as "middle". The expected order puts it first, so a tie goes to the entry
    // logged last, as with notifications.
    logged(alice, "same time, logged later", "2026-01-02T10:00:00.000Z");
    logged(bob, "bob's", "2026-01-05T10:00:00.000Z");
    const Json mine = call(alice, "activityLog", "getActivitiesForAuthor", {{"authorProfileId", alice.authorId}});
    expectDecodes(mine, "List<ActivityLog>");
    std::vector<std::string> texts;
    for (const auto& a : mine) texts.push_back(a.at("description").get<std::string>());
    EXPECT_EQ(texts, (std::vector<std::string>{"newest", "same time, logged later", "middle", "older"}));
    EXPECT_EQ(status(bob, "activityLog", "getActivitiesForAuthor", {{"authorProfileId", alice.authorId}}), 403);
}

}  // namespace
}  // namespace tessarine_server::testing
