// Discussions: nothing is public before a moderator approves it, only moderators list the queues
// and decide, posts and comments are checked as they come in, and votes are one per author and
// target with the counts made from them.

#include "data/data_service_impl.h"
#include "data_test_support.h"

#include <algorithm>

namespace tessarine_server::testing {
namespace {

// Adds a moderator to the authors of the base fixture. A test makes posts and comments as alice or
// bob, lets mod decide on them, and then compares what the public calls return with what the store
// holds.
class DiscussionTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        mod = signIn("99999999-9999-4999-8999-999999999999", "mod@example.org");
        // The flag is set on the service directly, as the profile call does not let an author
        // change it.
        service->setModerator(mod.authorId, true);
    }

    // The post is made in the session's own name and starts as pending; use approvedPost where
    // others have to see it.
    Json post(const Session& s, const std::string& title, Json tags = Json::array(), const std::string& body = "Body") {
        return call(s, "discussion", "createPost",
                    {{"authorId", s.authorId}, {"title", title}, {"body", body}, {"tags", std::move(tags)}});
    }
    std::string postId(const Session& s, const std::string& title, Json tags = Json::array(),
                       const std::string& body = "Body") {
        return post(s, title, std::move(tags), body).at("id").get<std::string>();
    }
    // Creates and approves in two calls, as an author and a moderator would, and gives back the
    // id. Since the feed is newest first, the order of these calls decides the order tests expect.
    std::string approvedPost(const Session& s, const std::string& title, Json tags = Json::array(),
                             const std::string& body = "Body") {
        const std::string id = postId(s, title, std::move(tags), body);
        call(mod, "discussion", "approvePost", {{"postId", id}, {"moderatorId", mod.authorId}});
        return id;
    }
    // Makes a top-level comment that stays pending until a moderator approves it. The post must
    // already be approved, or the call fails.
    std::string commentId(const Session& s, const std::string& post, const std::string& body = "Nice") {
        return call(s, "discussion", "createComment",
                    {{"authorId", s.authorId}, {"postId", post}, {"body", body}, {"parentCommentId", nullptr}})
            .at("id")
            .get<std::string>();
    }
    // A null tag or search means no filter on that field, and the offset is the number of matching
    // posts to skip.
    Json feed(const Session& s, Json tag = nullptr, Json search = nullptr, int offset = 0) {
        return call(s, "discussion", "getPosts", {{"tag", std::move(tag)}, {"search", std::move(search)}, {"offset", offset}});
    }
    static std::vector<std::string> titles(const Json& posts) {
        std::vector<std::string> out;
        for (const auto& p : posts) out.push_back(p.at("title").get<std::string>());
        return out;
    }
    Json stored(const std::string& id) {
        // Read as a moderator sees the queues and the feed: straight from the store.
        auto* impl = dynamic_cast<data::DataServiceImpl*>(service.get());
        // Goes past the access rules, so a test can look at pending and rejected entries too. The
        // id must name something stored, because the result is dereferenced at once.
        return impl->store().get(id)->body;
    }

    Session mod;
};

TEST_F(DiscussionTest, NewPostsWaitForAModeratorAndOnlyApprovedOnesArePublic) {
    const Json made = post(alice, "  Maps of the north  ", Json::array({"fantasy"}));
    expectDecodes(made, "DiscussionPost");
    EXPECT_EQ(made.at("status"), "pending");
    // The surrounding spaces are cut off before the title is stored.
    EXPECT_EQ(made.at("title"), "Maps of the north");
    EXPECT_EQ(made.at("upvotes"), 0);
    EXPECT_EQ(made.at("commentCount"), 0);
    EXPECT_TRUE(made.at("createdAt").is_string());
    EXPECT_EQ(made.at("author").at("id"), alice.authorId);
    const std::string pendingId = made.at("id").get<std::string>();
    const std::string approvedId = approvedPost(alice, "Approved");
    const std::string rejectedId = postId(alice, "Rejected");
    // One post is now in each of the three states. The call names no moderator, so the right to
    // reject rests on the session alone.
    call(mod, "discussion", "rejectPost", {{"postId", rejectedId}});

    // Who sees what: the feed is approved posts only, whoever asks; own posts in every state.
    for (const Session* who : {&alice, &bob, &mod}) EXPECT_EQ(titles(feed(*who)), std::vector<std::string>{"Approved"});
    // The writer sees all three, the last one made first, whatever was decided about them.
    EXPECT_EQ(titles(call(alice, "discussion", "getMyPosts", {{"authorId", alice.authorId}})),
              (std::vector<std::string>{"Rejected", "Approved", "Maps of the north"}));
    EXPECT_TRUE(call(bob, "discussion", "getMyPosts", {{"authorId", bob.authorId}}).empty());
    EXPECT_EQ(status(bob, "discussion", "getMyPosts", {{"authorId", alice.authorId}}), 403);

    // Comments of a post: 404 unless the caller may see the post.
    struct Case {
        const Session* who;
        std::string post;
        int answer;
    };
    // Bob gets the same 404 for a hidden post as in the last row, where the id is an author's and
    // not a post's, so the answer does not reveal that a hidden post exists. Alice sees her own
    // pending post and mod sees it as moderator.
    for (const Case& c : std::vector<Case>{{&bob, pendingId, 404},
                                           {&bob, rejectedId, 404},
                                           {&bob, approvedId, 200},
                                           {&alice, pendingId, 200},
                                           {&mod, pendingId, 200},
                                           {&bob, alice.authorId, 404}})
        EXPECT_EQ(status(*c.who, "discussion", "getComments", {{"postId", c.post}}), c.answer)
            << c.who->email << " " << c.post;
    // The writer is nested as others see them: no sign-in id of theirs.
    const Json seen = feed(bob).at(0).at("author");
    EXPECT_EQ(seen.at("id"), alice.authorId);
    EXPECT_EQ(seen.at("authUserId"), "00000000-0000-0000-0000-000000000000");
    expectDecodes(feed(bob), "List<DiscussionPost>");
}

TEST_F(DiscussionTest, PostsAndCommentsAreCheckedAsTheyComeIn) {
    struct Case {
        std::string title;
        std::string body;
        Json tags;
        int answer;
    };
    // One character over the longest tag that is accepted, which has 40.
    const std::string longTag(41, 't');
    Json twentyOne = Json::array();
    for (int i = 0; i < 21; ++i) twentyOne.push_back("t" + std::to_string(i));
    Json twenty = twentyOne;
    // The list holds t0 to t20; without its last entry it is t0 to t19, exactly the 20 tags that
    // are allowed.
    twenty.erase(twenty.end() - 1);
    // Each limit is tried on both sides: titles of 200 and 201 characters, bodies of 20000 and
    // 20001, 20 and 21 tags, and tags of 40 and 41 characters. Text made only of white space
    // counts as empty.
    const std::vector<Case> cases = {
        {"", "Body", Json::array(), 400},
        {"   ", "Body", Json::array(), 400},
        {"Title", " \n ", Json::array(), 400},
        {std::string(200, 'x'), "Body", Json::array(), 200},
        {std::string(201, 'x'), "Body", Json::array(), 400},
        // Characters, not bytes: 200 letters of two bytes each are a title.
        {[] {
             std::string s;
             // The title becomes 200 characters in 400 bytes, so a limit counted in bytes would
             // refuse it.
             for (int i = 0; i < 200; ++i) s += "\xc3\xa9";
             return s;
         }(),
         "Body", Json::array(), 200},
        {"Title", std::string(20000, 'b'), Json::array(), 200},
        {"Title", std::string(20001, 'b'), Json::array(), 400},
        {"Title", "Body", twenty, 200},
        {"Title", "Body", twentyOne, 400},
        {"Title", "Body", Json::array({std::string(40, 't')}), 200},
        {"Title", "Body", Json::array({longTag}), 400},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because the accepted ones do change the store.
        const std::string before = storeSnapshot();
        const int answer = status(
            alice, "discussion", "createPost",
            {{"authorId", alice.authorId}, {"title", c.title}, {"body", c.body}, {"tags", c.tags}});
        EXPECT_EQ(answer, c.answer) << c.title.size() << " " << c.body.size() << " " << c.tags.size();
        if (answer != 200) {
            EXPECT_EQ(storeSnapshot(), before);
        }
    }
    try {
        post(alice, "");
        // Reached only if the empty title was accepted; without it the test would pass when
        // nothing is thrown.
        FAIL();
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "A title has 1 to 200 characters.");
    }
    // Nobody posts in another's name.
    EXPECT_EQ(status(bob, "discussion", "createPost",
                     {{"authorId", alice.authorId}, {"title", "T"}, {"body", "B"}, {"tags", Json::array()}}),
              403);

    // Comments: only under approved posts, answering a comment of the same post, pending at first.
    const std::string open = approvedPost(alice, "Open");
    const std::string other = approvedPost(alice, "Other");
    const std::string waiting = postId(bob, "Waiting");
    const std::string first = commentId(bob, open);
    // The first comment is approved so that it can be answered and listed. The one under the other
    // post is left pending.
    call(mod, "discussion", "approveComment", {{"commentId", first}, {"moderatorId", mod.authorId}});
    const std::string foreign = commentId(bob, other);
    auto comment = [&](const std::string& postId, Json parent, const std::string& body = "Reply") {
        return status(bob, "discussion", "createComment",
                      {{"authorId", bob.authorId}, {"postId", postId}, {"body", body}, {"parentCommentId", parent}});
    };
    EXPECT_EQ(comment(waiting, nullptr), 400);  // their own post, not yet approved
    // The post is alice's and still pending, so to bob it does not exist. His own waiting post
    // above is visible to him and is refused as not open to comments, with 400.
    EXPECT_EQ(comment(postId(alice, "Hidden"), nullptr), 404);
    // This comment exists, but under the other post, and a parent must belong to the post being
    // answered.
    EXPECT_EQ(comment(open, foreign), 400);
    EXPECT_EQ(comment(open, "00000000-0000-4000-8000-000000000001"), 400);
    EXPECT_EQ(comment(open, nullptr, "  "), 400);
    EXPECT_EQ(comment(open, nullptr, std::string(20001, 'c')), 400);
    EXPECT_EQ(comment(open, first), 200);
    EXPECT_EQ(stored(first).at("status"), "approved");
    // Only the approved one is listed and counted.
    const Json listed = call(alice, "discussion", "getComments", {{"postId", open}});
    expectDecodes(listed, "List<DiscussionComment>");
    // Two comments now stand under the open post, the first and its reply. The reply is pending,
    // so the list has one entry and the stored count is 1, not 2.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.at(0).at("id"), first);
    EXPECT_EQ(listed.at(0).at("author").at("id"), bob.authorId);
    EXPECT_EQ(stored(open).at("commentCount"), 1);
}

TEST_F(DiscussionTest, TheFeedIsNewestFirstInPagesOfFiftyByExactTagAndCaseFreeSearch) {
    // With 55 posts the first page is full at 50 and five are left, Post 4 down to Post 0, for the
    // page at offset 50.
    for (int i = 0; i < 55; ++i) approvedPost(bob, "Post " + std::to_string(i));
    EXPECT_EQ(feed(alice).size(), 50u);
    EXPECT_EQ(feed(alice).at(0).at("title"), "Post 54");
    EXPECT_EQ(titles(feed(alice, nullptr, nullptr, 50)),
              (std::vector<std::string>{"Post 4", "Post 3", "Post 2", "Post 1", "Post 0"}));
    // An offset beyond the last post is an empty page, not an error.
    EXPECT_TRUE(feed(alice, nullptr, nullptr, 500).empty());

    approvedPost(alice, "Dragons of Winter", Json::array({"fantasy", "worldbuilding"}), "Cold   scales");
    // Carries the tag in another case and the search word only in its body, so it tells exact tag
    // matching from case-free searching over title and body.
    approvedPost(alice, "Harbour", Json::array({"Fantasy"}), "A DRAGON sleeps here");
    // Would match both the tag and the search, but it is never approved, so no filter may bring it
    // up.
    postId(alice, "Pending dragon", Json::array({"fantasy"}));
    struct Case {
        Json tag;
        Json search;
        std::vector<std::string> titles;
    };
    // A tag has to match whole and in the same case, so "fant" finds nothing. The three spaces
    // occur only in "Cold   scales", so a search that trimmed its text would give another result.
    // With a tag and a search together both must fit, which leaves out Harbour with its tag
    // "Fantasy".
    for (const Case& c : std::vector<Case>{
             {"fantasy", nullptr, {"Dragons of Winter"}},
             {"Fantasy", nullptr, {"Harbour"}},
             {"fant", nullptr, {}},
             {nullptr, "dragon", {"Harbour", "Dragons of Winter"}},
             {nullptr, "   ", {"Dragons of Winter"}},  // spaces are searched for as typed
             {"fantasy", "DRAGON", {"Dragons of Winter"}},
             {nullptr, "pending", {}},
         })
        EXPECT_EQ(titles(feed(alice, c.tag, c.search)), c.titles) << c.tag << " " << c.search;
}

TEST_F(DiscussionTest, AVoteIsOnePerAuthorAndTargetAndTheCountsComeFromTheVotes) {
    const std::string target = approvedPost(alice, "Vote on me");
    auto vote = [&](const Session& s, Json value) {
        return status(s, "discussion", "votePost", {{"authorId", s.authorId}, {"postId", target}, {"value", value}});
    };
    // Looks the post up among the session's own votes. Null means there is no vote on it, which is
    // also what a withdrawn vote leaves.
    auto myVote = [&](const Session& s) -> Json {
        for (const auto& v : call(s, "discussion", "getMyVotes", {{"authorId", s.authorId}}))
            if (v.at("targetId") == target) return v.at("value");
        return nullptr;
    };
    // One vote and the state expected after it: the two counts of the post and the vote bob then
    // has. The rows build on each other, so their order matters. When bob turns his vote round in
    // the last row, 2 up and 1 down become 1 up and 2 down.
    struct Step {
        const Session* who;
        int value;
        int up;
        int down;
        Json bobs;
    };
    // The same vote again withdraws it; the opposite one replaces it.
    for (const Step& s : std::vector<Step>{{&bob, 1, 1, 0, 1},
                                           {&bob, 1, 0, 0, nullptr},
                                           {&bob, -1, 0, 1, -1},
                                           {&bob, 1, 1, 0, 1},
                                           {&mod, 1, 2, 0, 1},
                                           {&alice, -1, 2, 1, 1},
                                           {&bob, -1, 1, 2, -1}}) {
        // Stops at the first failed vote, since the counts of the later rows depend on it.
        ASSERT_EQ(vote(*s.who, s.value), 200);
        EXPECT_EQ(stored(target).at("upvotes"), s.up);
        EXPECT_EQ(stored(target).at("downvotes"), s.down);
        // Checked after the votes of mod and alice as well, so theirs must leave bob's alone.
        EXPECT_EQ(myVote(bob), s.bobs);
    }
    expectDecodes(call(bob, "discussion", "getMyVotes", {{"authorId", bob.authorId}}), "List<DiscussionVote>");
    // Zero is refused too: a vote is withdrawn by sending the same value again, not by sending 0.
    for (Json bad : {Json(0), Json(2), Json(-2)}) EXPECT_EQ(vote(bob, bad), 400) << bad;
    // Only approved targets, in one's own name.
    const std::string waiting = postId(alice, "Waiting");
    // A pending post is answered as if it did not exist, while voting in alice's name on a visible
    // post is a matter of permission and gives 403.
    EXPECT_EQ(status(bob, "discussion", "votePost", {{"authorId", bob.authorId}, {"postId", waiting}, {"value", 1}}), 404);
    EXPECT_EQ(status(bob, "discussion", "votePost", {{"authorId", alice.authorId}, {"postId", target}, {"value", 1}}), 403);

    // Comments the same way.
    const std::string c = commentId(bob, target);
    // Alice votes on bob's comment. While it is pending she gets 404, although it stands under her
    // own post.
    auto voteComment = [&](int value) {
        return status(alice, "discussion", "voteComment",
                      {{"authorId", alice.authorId}, {"commentId", c}, {"value", value}});
    };
    EXPECT_EQ(voteComment(1), 404);  // still pending
    call(mod, "discussion", "approveComment", {{"commentId", c}, {"moderatorId", mod.authorId}});
    EXPECT_EQ(voteComment(-1), 200);
    EXPECT_EQ(stored(c).at("downvotes"), 1);
    // The second vote of -1 takes the first one back, so the count returns to 0.
    EXPECT_EQ(voteComment(-1), 200);
    EXPECT_EQ(stored(c).at("downvotes"), 0);
}

TEST_F(DiscussionTest, OnlyModeratorsListTheQueuesAndDecideRecordingWhoApproved) {
    const std::string p = postId(alice, "Queued", Json::array({"a"}));
    const std::string open = approvedPost(bob, "Open");
    // The queued post and the comment are alice's own, and the comment stands under bob's post.
    // Neither writing an entry nor owning the post above it gives the right to decide on it.
    const std::string c = commentId(alice, open);

    // Everything a moderator does is refused to the others, who change nothing.
    const std::vector<std::pair<std::string, std::function<Json(const Session&)>>> moderatorOnly = {
        {"getPendingPosts", [](const Session& s) { return Json{{"moderatorId", s.authorId}}; }},
        {"getPendingComments", [](const Session& s) { return Json{{"moderatorId", s.authorId}}; }},
        {"approvePost", [&](const Session& s) { return Json{{"postId", p}, {"moderatorId", s.authorId}}; }},
        {"rejectPost", [&](const Session&) { return Json{{"postId", p}}; }},
        {"approveComment", [&](const Session& s) { return Json{{"commentId", c}, {"moderatorId", s.authorId}}; }},
        {"rejectComment", [&](const Session&) { return Json{{"commentId", c}}; }},
    };
    for (const Session* who : {&alice, &bob}) {
        for (const auto& [method, args] : moderatorOnly) {
            const std::string before = storeSnapshot();
            // The arguments name the caller as moderator, so the 403 comes from the missing flag
            // and not from a name that differs from the session.
            EXPECT_EQ(status(*who, "discussion", method, args(*who)), 403) << who->email << " " << method;
            EXPECT_EQ(storeSnapshot(), before) << method;
        }
    }
    // A moderator acts in their own name only.
    EXPECT_EQ(status(mod, "discussion", "approvePost", {{"postId", p}, {"moderatorId", alice.authorId}}), 403);

    const Json queue = call(mod, "discussion", "getPendingPosts", {{"moderatorId", mod.authorId}});
    expectDecodes(queue, "List<DiscussionPost>");
    // Bob's approved post is not in the queue; only what still waits for a decision is listed.
    EXPECT_EQ(titles(queue), std::vector<std::string>{"Queued"});
    EXPECT_EQ(queue.at(0).at("author").at("id"), alice.authorId);
    const Json comments = call(mod, "discussion", "getPendingComments", {{"moderatorId", mod.authorId}});
    expectDecodes(comments, "List<DiscussionComment>");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments.at(0).at("id"), c);

    call(mod, "discussion", "approvePost", {{"postId", p}, {"moderatorId", mod.authorId}});
    EXPECT_EQ(stored(p).at("status"), "approved");
    // Approval stores who decided and when, next to the new status.
    EXPECT_EQ(stored(p).at("approvedById"), mod.authorId);
    EXPECT_TRUE(stored(p).at("approvedAt").is_string());
    call(mod, "discussion", "rejectComment", {{"commentId", c}});
    EXPECT_EQ(stored(c).at("status"), "rejected");
    // The comment was never approved, so rejecting it must not lower the count below the 0 it had.
    EXPECT_EQ(stored(open).at("commentCount"), 0);
    // Both kinds of decision take an entry out of its queue: the post was approved, the comment
    // rejected.
    EXPECT_TRUE(call(mod, "discussion", "getPendingPosts", {{"moderatorId", mod.authorId}}).empty());
    EXPECT_TRUE(call(mod, "discussion", "getPendingComments", {{"moderatorId", mod.authorId}}).empty());
    // An id with one character too many is malformed and gives 400. The author id in the next
    // check is well formed but names no post, which gives 404.
    EXPECT_EQ(status(mod, "discussion", "approvePost", {{"postId", open + "0"}, {"moderatorId", mod.authorId}}), 400);
    EXPECT_EQ(status(mod, "discussion", "rejectPost", {{"postId", alice.authorId}}), 404);
}

TEST_F(DiscussionTest, TheModeratorFlagIsNeitherAskedForNorWritable) {
    // A profile without the field counts as not being a moderator, hence the default of false.
    EXPECT_FALSE(profileOf(alice).value("isModerator", false));
    // The profile's own setter has no such field; an extra argument of that name changes nothing.
    call(alice, "author", "updateProfile",
         {{"authorId", alice.authorId}, {"penName", "Ana"}, {"avatarUrl", nullptr}, {"bio", nullptr}, {"websiteUrl", nullptr}, {"isPublic", true},
          {"isModerator", true}});
    EXPECT_FALSE(profileOf(alice).value("isModerator", false));
    // The flag is also tried in use: after the attempt to set it, alice is still kept out of the
    // queue.
    EXPECT_EQ(status(alice, "discussion", "getPendingPosts", {{"moderatorId", alice.authorId}}), 403);
    // Read with at(), so for the moderator the field has to be present as well as true.
    EXPECT_TRUE(profileOf(mod).at("isModerator").get<bool>());
}

}  // namespace
}  // namespace tessarine_server::testing
