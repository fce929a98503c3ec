// The discussion state against a canned server: what the feed sends for its filter and keeps
// through reloads, what votes send and read again, what a missing author prevents, and the
// moderators' decisions with their events.

#include "features/social/discussion_providers.h"

#include "core/events/app_events.h"
#include "core/providers/core_providers.h"
#include "core/providers/tests/studio_test_support.h"
#include "core/session/auth_invalidation.h"

#include "protocol/definitions/author_profile.h"

#include <gtest/gtest.h>

namespace tessarine_studio::discussion_providers_test {

using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::DiscussionPost;
using tessarine_client::UuidValue;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

const UuidValue kMe = UuidValue::parse("aa000000-0000-4000-8000-0000000000d1");
// Also passed where a comment's id is expected. That works because the canned answers depend on
// the route alone.
const UuidValue kPost = UuidValue::parse("bb000000-0000-4000-8000-0000000000d2");

// The flag decides whether the queues ask the server at all, as the tests for moderators and for
// other authors show.
AuthorProfile me(bool moderator) {
    AuthorProfile p;
    p.id = kMe;
    p.authUserId = kUserId;
    p.penName = std::string("Mara");
    p.isModerator = moderator;
    return p;
}

// Wrapped in an array because it serves as the whole answer of a list route. The title matters:
// the events of the decisions quote it.
Json post(const char* title) {
    DiscussionPost p;
    p.id = kPost;
    p.authorId = UuidValue::random();
    p.title = title;
    p.body = "Body";
    p.status = tessarine_client::DiscussionStatus::pending;
    return Json::array({p.toJson()});
}

class DiscussionProvidersTest : public StudioFixture {
protected:
    // With an author, the profile is ready at once. With std::nullopt the profile provider fails
    // instead, which is how these tests play someone who isn't signed in. The queue of pending
    // posts is canned with one post in either case, so an empty queue can't have come from the
    // server.
    void begin(std::optional<AuthorProfile> author) {
        std::vector<Override> overrides;
        if (author) {
            overrides.push_back(authorProfileProvider.overrideWithValue(*author));
        } else {
            overrides.push_back(authorProfileProvider.overrideWith([](Ref) -> QCoro::Task<AuthorProfile> {
                throw std::runtime_error("Cannot load author profile: not authenticated");
                // Never reached, but it makes the lambda a coroutine. Without it the exception
                // would leave the call directly instead of being delivered through the task.
                co_return AuthorProfile{};
            }));
        }
        server.onJson("discussion.getPosts", Json::array());
        server.onJson("discussion.getMyPosts", Json::array());
        server.onJson("discussion.getMyVotes", Json::array());
        server.onJson("discussion.getPendingPosts", post("Queued"));
        server.onJson("discussion.getPendingComments", Json::array());
        for (const char* route : {"discussion.votePost", "discussion.voteComment", "discussion.approvePost",
                                  "discussion.rejectPost", "discussion.approveComment", "discussion.rejectComment"})
            server.on(route, "null");
        start(true, true, std::move(overrides));
        // Each event is kept as its text, in the order heard. The subscription is held by the
        // fixture because the listener writes to the fixture's own list.
        events = std::make_unique<ZenBusSubscription<AppEventPtr>>(
            appEventBus.listen([this](const AppEventPtr& e) { heard.push_back(e->toString()); }));
    }
    std::size_t calls(const std::string& route) { return server.calls(route).size(); }
    Json lastArgs(const std::string& route) { return tessarine_client::parseJson(server.calls(route).back().body); }
    // Reading the provider also starts its load if it has none yet. A load that failed counts as
    // settled too, so callers still have to look at the value. On a timeout the assertion leaves
    // only this helper, not the test that called it.
    template <typename P>
    void settle(const P& provider) {
        ASSERT_TRUE(waitUntil([&] { return !container().read(provider).isLoading(); }));
    }

    std::unique_ptr<ZenBusSubscription<AppEventPtr>> events;
    std::vector<QString> heard;
};

TEST_F(DiscussionProvidersTest, TheFilterIsSentAsSetAndLivesThroughReloads) {
    begin(me(false));
    // Watched, as the tab watches it: an invalidation loads it again on the next turn.
    auto watching = container().listen(discussionFeedProvider, [](const auto*, const auto&) {});
    settle(discussionFeedProvider);
    auto& feed = container().read(discussionFeedProvider.notifier());
    struct Case {
        QString search;
        std::optional<QString> tag;
        Json sentTag;
        Json sentSearch;
    };
    // An empty search or tag is sent as null, but blanks are sent untouched. The last row has to
    // stay one with both texts set, because the reload below expects its "fantasy" and "Dragon"
    // again.
    const Case cases[] = {
        {QString(), QString(), nullptr, nullptr},
        {QStringLiteral("   "), std::nullopt, nullptr, "   "},
        {QStringLiteral("Dragon"), QStringLiteral("fantasy"), "fantasy", "Dragon"},
    };
    for (const Case& c : cases) {
        const std::size_t before = calls("discussion.getPosts");
        feed.filter(c.search, c.tag);
        ASSERT_TRUE(waitUntil([&] { return calls("discussion.getPosts") > before; }));
        // The request has arrived by now, but its answer may not have. Waiting for it keeps one
        // case from running into the next.
        settle(discussionFeedProvider);
        const Json args = lastArgs("discussion.getPosts");
        EXPECT_EQ(args.at("tag"), c.sentTag);
        EXPECT_EQ(args.at("search"), c.sentSearch);
        EXPECT_EQ(args.at("offset"), 0);
    }
    // A refresh, or the refresh of every provider, keeps the last filter.
    const std::size_t before = calls("discussion.getPosts");
    // The reload comes from the tag and not from filter(), so no filter is passed this time. The
    // texts sent must therefore have outlived the dropped list.
    container().invalidateTagged(kUserDataTag);
    container().read(discussionFeedProvider);
    ASSERT_TRUE(waitUntil([&] { return calls("discussion.getPosts") > before; }));
    EXPECT_EQ(lastArgs("discussion.getPosts").at("tag"), "fantasy");
    EXPECT_EQ(lastArgs("discussion.getPosts").at("search"), "Dragon");
}

TEST_F(DiscussionProvidersTest, AVoteOnAPostReadsVotesAndFeedAgainAndOnACommentOnlyTheVotes) {
    begin(me(false));
    // Both lists are watched, so dropping them is enough to have them read again without the test
    // asking.
    auto watchingFeed = container().listen(discussionFeedProvider, [](const auto*, const auto&) {});
    auto watchingVotes = container().listen(myVotesProvider, [](const auto*, const auto&) {});
    settle(discussionFeedProvider);
    settle(myVotesProvider);
    auto& votes = container().read(myVotesProvider.notifier());
    // Counted only after both first loads have settled, otherwise those could pass for the rereads
    // caused by the vote.
    const std::size_t feedBefore = calls("discussion.getPosts");
    const std::size_t votesBefore = calls("discussion.getMyVotes");
    ASSERT_FALSE(finishVoid(votes.votePost(kPost, 1)).error);
    EXPECT_EQ(lastArgs("discussion.votePost").at("value"), 1);
    EXPECT_EQ(lastArgs("discussion.votePost").at("authorId"), kMe.toString());
    ASSERT_TRUE(waitUntil([&] {
        return calls("discussion.getPosts") > feedBefore && calls("discussion.getMyVotes") > votesBefore;
    }));
    settle(discussionFeedProvider);
    settle(myVotesProvider);
    // Counted afresh once the rereads of the post's vote are done, so that none of them is charged
    // to the comment's vote.
    const std::size_t feedAfter = calls("discussion.getPosts");
    const std::size_t votesAfter = calls("discussion.getMyVotes");
    // The same arrow again sends the same value: what it means is the server's.
    ASSERT_FALSE(finishVoid(votes.voteComment(kPost, -1)).error);
    EXPECT_EQ(lastArgs("discussion.voteComment").at("value"), -1);
    ASSERT_TRUE(waitUntil([&] { return calls("discussion.getMyVotes") > votesAfter; }));
    settle(myVotesProvider);
    // The votes have been read again and have settled, so a reread of the feed would be expected
    // to show by now. The vote on a comment must leave the feed alone.
    EXPECT_EQ(calls("discussion.getPosts"), feedAfter);

    // A failed vote reads nothing again and reaches the caller.
    server.on("discussion.votePost", R"({"message":"down"})", 500);
    const std::size_t votesNow = calls("discussion.getMyVotes");
    EXPECT_TRUE(finishVoid(votes.votePost(kPost, 1)).error);
    // Gives a wrongly started read the chance to reach the server before the count is compared.
    drainEvents();
    EXPECT_EQ(calls("discussion.getMyVotes"), votesNow);
}

TEST_F(DiscussionProvidersTest, WithoutAnAuthorNothingIsSentAndTheOwnListsAreEmpty) {
    begin(std::nullopt);
    container().read(myPostsProvider);
    container().read(myVotesProvider);
    container().read(pendingPostsProvider);
    settle(myPostsProvider);
    settle(myVotesProvider);
    settle(pendingPostsProvider);
    // The failed profile must not pass through as an error: each list has a value, and that value
    // is empty.
    EXPECT_TRUE(container().read(myPostsProvider).valueOrNull()->empty());
    EXPECT_TRUE(container().read(myVotesProvider).valueOrNull()->empty());
    EXPECT_TRUE(container().read(pendingPostsProvider).valueOrNull()->empty());
    // Voting and approving without an author finish without an error, so a caller can't tell from
    // the result that nothing was sent. The counts below show it.
    ASSERT_FALSE(finishVoid(container().read(myVotesProvider.notifier()).votePost(kPost, 1)).error);
    ASSERT_FALSE(finishVoid(container().read(pendingPostsProvider.notifier()).approve(kPost)).error);
    drainEvents();
    for (const char* route : {"discussion.getMyPosts", "discussion.getMyVotes", "discussion.getPendingPosts",
                              "discussion.votePost", "discussion.approvePost"})
        EXPECT_EQ(calls(route), 0u) << route;
    EXPECT_TRUE(heard.empty());
}

TEST_F(DiscussionProvidersTest, ANonModeratorsQueuesAreEmptyWithoutAskingTheServer) {
    begin(me(false));
    container().read(pendingPostsProvider);
    container().read(pendingCommentsProvider);
    settle(pendingPostsProvider);
    settle(pendingCommentsProvider);
    EXPECT_TRUE(container().read(pendingPostsProvider).valueOrNull()->empty());
    EXPECT_TRUE(container().read(pendingCommentsProvider).valueOrNull()->empty());
    // The comments are canned as an empty list anyway, so for them only the call count proves that
    // the server wasn't asked.
    EXPECT_EQ(calls("discussion.getPendingPosts"), 0u);
    EXPECT_EQ(calls("discussion.getPendingComments"), 0u);
}

TEST_F(DiscussionProvidersTest, DecisionsReadTheirQueuesAgainAndPutTheirEventsOnTheBus) {
    begin(me(true));
    // These lists are read once and not watched. That is why the loop below reads them again after
    // each decision: a dropped list loads only when someone asks for it.
    container().read(pendingPostsProvider);
    container().read(pendingCommentsProvider);
    container().read(discussionFeedProvider);
    container().read(myPostsProvider);
    settle(pendingPostsProvider);
    settle(pendingCommentsProvider);
    settle(discussionFeedProvider);
    settle(myPostsProvider);
    // The order of the four counts is the order used in the reread column, and the comparisons go
    // by position, so the two must change together.
    auto count = [&] {
        return std::vector<std::size_t>{calls("discussion.getPendingPosts"), calls("discussion.getPendingComments"),
                                        calls("discussion.getPosts"), calls("discussion.getMyPosts")};
    };
    auto settleAll = [&] {
        settle(pendingPostsProvider);
        settle(pendingCommentsProvider);
        settle(discussionFeedProvider);
        settle(myPostsProvider);
    };
    struct Case {
        const char* name;
        // Held as a function so that the request goes out when the loop reaches the row, after the
        // counts have been taken, and not while the table is built.
        std::function<QCoro::Task<void>()> decide;
        const char* route;
        std::vector<std::size_t> reread;  // pending posts, pending comments, feed, own posts
        const char* event;
    };
    auto& posts = container().read(pendingPostsProvider.notifier());
    auto& comments = container().read(pendingCommentsProvider.notifier());
    // An id the queue doesn't hold. The approval is still sent, but no title can be found for it,
    // so the event quotes an empty one.
    const UuidValue stranger = UuidValue::random();
    // An approval makes something public, so besides its own queue the feed and the author's own
    // posts are read again. A rejection rereads its queue alone: {1, 0, 0, 0} for a post, {0, 1,
    // 0, 0} for a comment.
    const Case cases[] = {
        {"approve a queued post", [&] { return posts.approve(kPost); }, "discussion.approvePost", {1, 0, 1, 1},
         "Approved discussion post \"Queued\""},
        {"approve a post not in the queue", [&] { return posts.approve(stranger); }, "discussion.approvePost",
         {1, 0, 1, 1}, "Approved discussion post \"\""},
        {"reject", [&] { return posts.reject(kPost); }, "discussion.rejectPost", {1, 0, 0, 0},
         "Rejected discussion post \"Queued\""},
        {"approve a comment", [&] { return comments.approve(kPost); }, "discussion.approveComment", {0, 1, 1, 1},
         "Approved a discussion comment"},
        {"reject a comment", [&] { return comments.reject(kPost); }, "discussion.rejectComment", {0, 1, 0, 0},
         "Rejected a discussion comment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        const auto before = count();
        const std::size_t sent = calls(c.route);
        ASSERT_FALSE(finishVoid(c.decide()).error);
        EXPECT_EQ(calls(c.route), sent + 1);
        // Every list the decision dropped is read again, and no other.
        container().read(discussionFeedProvider);
        container().read(myPostsProvider);
        container().read(pendingPostsProvider);
        container().read(pendingCommentsProvider);
        // This wait asks only for at least the expected reads. The exact comparison follows once
        // everything has settled, so that one read too many is caught as well.
        ASSERT_TRUE(waitUntil([&] {
            const auto now = count();
            for (std::size_t i = 0; i < now.size(); ++i)
                if (now[i] < before[i] + c.reread[i]) return false;
            return true;
        }));
        settleAll();
        const auto after = count();
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] + c.reread[i]) << i;
        // The list was cleared at the start of the row, so equality also means that the decision
        // was announced only once.
        EXPECT_EQ(heard, std::vector<QString>{QString::fromUtf8(c.event)});
    }
    // The first approval recorded is that of the queued post. It must name the signed-in author as
    // the moderator.
    const Json approved = tessarine_client::parseJson(server.calls("discussion.approvePost").front().body);
    EXPECT_EQ(approved.at("moderatorId"), kMe.toString());

    // A failed decision changes nothing and says nothing.
    server.on("discussion.rejectPost", R"({"message":"down"})", 500);
    heard.clear();
    const auto before = count();
    EXPECT_TRUE(finishVoid(posts.reject(kPost)).error);
    drainEvents();
    // Compares all four counts at once, so a reread of any of the lists after the failed rejection
    // would show.
    EXPECT_EQ(count(), before);
    EXPECT_TRUE(heard.empty());
}

}  // namespace tessarine_studio::discussion_providers_test
