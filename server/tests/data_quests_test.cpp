// Quests: progress per period up to the goal, completions up to the repeat count, points and
// levels, completions waiting until acknowledged (the author's own only), the history, and the
// leaderboard of public profiles.

#include "data/data_service_impl.h"
#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Replaces the quest catalogue with three known quests, records actions as different authors and
// follows the results through the board, the history, the pending list and the leaderboard.
// Points, repeat limits and levels in the tests all follow from the numbers set in SetUp, so a
// change there means working them out again. Completions come only from recorded actions, while
// the leaderboard test writes points straight into the stored profiles.
class QuestTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        // The catalogue setter and the store are reached through the implementation class, so the
        // service pointer is cast down; the assert stops the setup if it is some other class.
        impl = dynamic_cast<data::DataServiceImpl*>(service.get());
        ASSERT_TRUE(impl);
        // The retired quest shares its goal type with the first one, so a scene created would
        // complete both if inactive quests were counted.
        impl->setQuestCatalog(Json::array({
            {{"id", "7a3c0002-0000-4000-8000-000000000001"}, {"name", "One scene"}, {"cadence", "daily"},
             {"goalType", "scenesCreated"}, {"goalAmount", 1}, {"pointsReward", 60}, {"repeatable", 1}},
            {{"name", "Three comments"}, {"cadence", "weekly"}, {"goalType", "commentsCreated"}, {"goalAmount", 2},
             {"pointsReward", 50}, {"repeatable", 3}, {"iconName", "forum"}},
            {{"name", "Retired"}, {"cadence", "monthly"}, {"goalType", "scenesCreated"}, {"goalAmount", 1},
             {"pointsReward", 999}, {"active", false}},
        }));
    }
    // Returns the completions this one action caused, which is an empty list when no goal was
    // reached or the quest is used up for the period.
    Json record(const Session& s, const char* goal, int amount = 1) {
        return call(s, "quest", "recordAction", {{"goalType", goal}, {"amount", amount}});
    }
    // Changes a copy of the stored profile and puts it back. The author must have signed in
    // before, since the lookup result is used unchecked. Only points are set, not a level.
    void makePublic(const Session& s, std::int64_t points) {
        auto profile = *impl->store().get(s.authorId);
        profile.body["isPublic"] = true;
        profile.body["questPoints"] = points;
        impl->store().put(profile);
    }
    data::DataServiceImpl* impl = nullptr;
};

TEST_F(QuestTest, ActionsCompleteQuestsUpToTheirRepeatCountAndAwardPointsAndLevels) {
    // Runs before the first real action. Had a refused call still counted, the daily quest would
    // be used up and the next check would find no completion.
    for (int amount : {0, 11, -1}) EXPECT_EQ(status(alice, "quest", "recordAction", {{"goalType", "scenesCreated"}, {"amount", amount}}), 400);

    const Json first = record(alice, "scenesCreated");
    expectDecodes(first, "List<QuestCompletion>");
    ASSERT_EQ(first.size(), 1u) << "the retired quest counts nothing";
    EXPECT_EQ(first[0]["questName"], "One scene");
    EXPECT_EQ(first[0]["pointsAwarded"], 60);
    // 60 points are short of the 100 where level 2 begins.
    EXPECT_EQ(first[0]["levelAfter"], 1);
    EXPECT_EQ(first[0]["leveledUp"], false);
    EXPECT_TRUE(record(alice, "scenesCreated").empty()) << "done for today";

    // Two comments complete the weekly quest; the progress starts again, three times at most.
    std::vector<std::size_t> completions;
    // With a goal of 2, the second, fourth and sixth comments each complete the quest. The seventh
    // and eighth would make a fourth round, which the repeat count of 3 does not allow.
    for (int i = 0; i < 8; ++i) completions.push_back(record(alice, "commentsCreated").size());
    EXPECT_EQ(completions, (std::vector<std::size_t>{0, 1, 0, 1, 0, 1, 0, 0}));

    const Json board = call(alice, "quest", "getQuestBoard", Json::object());
    expectDecodes(board, "QuestBoard");
    // 60 + 3 × 50 = 210 points: level 2 began at 100, level 3 begins at 300.
    EXPECT_EQ(board["questPoints"], 210);
    EXPECT_EQ(board["questPointsBalance"], 210) << "nothing has been spent";
    EXPECT_EQ(board["questLevel"], 2);
    EXPECT_EQ(board["nextLevelAt"], 300);
    // The retired quest is left off the board too, not just out of the counting.
    ASSERT_EQ(board["entries"].size(), 2u);
    EXPECT_EQ(board["entries"][1]["completionsThisPeriod"], 3);
    EXPECT_EQ(board["entries"][1]["quest"]["iconName"], "forum");
    // The level-up is told on the completion that crossed 100 points.
    bool leveled = false;
    // The points run 60, 110, 160, 210, so the first comment completion is the one that reaches
    // level 2, and the later two stay below 300.
    for (const Json& c : call(alice, "quest", "getHistory", Json::object()))
        if (c["leveledUp"] == true) leveled = c["levelAfter"] == 2;
    EXPECT_TRUE(leveled);
    EXPECT_TRUE(call(bob, "quest", "getQuestBoard", Json::object())["entries"][0]["currentAmount"] == 0)
        << "progress is each author's own";
}

TEST_F(QuestTest, CompletionsWaitUntilTheirAuthorHasSeenThem) {
    const Json done = record(alice, "scenesCreated");
    // An amount of 2 meets the whole goal in a single call.
    record(alice, "commentsCreated", 2);
    const Json pending = call(alice, "quest", "getPendingCelebrations", Json::object());
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(call(bob, "quest", "getPendingCelebrations", Json::object()).empty());
    // Bob is refused for Alice's completion before she acknowledges it, so the list read further
    // down reflects her call alone.
    EXPECT_EQ(status(bob, "quest", "acknowledgeCompletions", {{"ids", Json::array({done[0]["id"]})}}), 403);
    call(alice, "quest", "acknowledgeCompletions", {{"ids", Json::array({done[0]["id"]})}});
    const Json left = call(alice, "quest", "getPendingCelebrations", Json::object());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["questName"], "Three comments");
    // The history keeps both, newest first.
    const Json history = call(alice, "quest", "getHistory", Json::object());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["questName"], "Three comments");
}

TEST_F(QuestTest, TheLeaderboardRanksPublicProfilesByPoints) {
    const Session carol = signIn("33333333-3333-4333-8333-333333333333", "carol@example.org");
    // Bob is written first but has fewer points, so the order of storing cannot pass for the
    // ranking.
    makePublic(bob, 400);
    makePublic(carol, 900);
    // Limits outside the range are refused here, unlike those for notifications, which are moved
    // into it.
    for (int limit : {0, 101}) EXPECT_EQ(status(alice, "quest", "getLeaderboard", {{"limit", limit}}), 400);
    // Asked as Bob, so the mark for the current user has to land on the second entry.
    const Json board = call(bob, "quest", "getLeaderboard", {{"limit", 100}});
    expectDecodes(board, "List<LeaderboardEntry>");
    ASSERT_EQ(board.size(), 2u) << "Alice's profile is not public";
    EXPECT_EQ(board[0]["rank"], 1);
    EXPECT_EQ(board[0]["penName"], "carol");
    // No level was stored with the 900 points, so it must be worked out from them.
    EXPECT_EQ(board[0]["questLevel"], 4);
    EXPECT_EQ(board[0]["isCurrentUser"], false);
    EXPECT_EQ(board[1]["rank"], 2);
    EXPECT_EQ(board[1]["isCurrentUser"], true);
    EXPECT_EQ(call(bob, "quest", "getLeaderboard", {{"limit", 1}}).size(), 1u);
}

}  // namespace
}  // namespace tessarine_server::testing
