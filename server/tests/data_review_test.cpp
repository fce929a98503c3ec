// Review on a shared book: an editor's saves keep the text as it was but for tracked changes,
// comment threads go with their replies, snapshots come newest first.

#include "data/schema_catalog.h"
#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Three sessions share one scene: alice owns the book, bob has accepted the role of editor and
// carol that of viewer. Set-up runs anew for each test, so each begins with both invitations
// accepted and the owner's one-sentence text saved. The tests then reach the server through its
// calls, and the scene id kept here ties saves, comments and snapshots together.
class ReviewTest : public DataServiceTest {
protected:
    void SetUp() override {
        // GoogleTest calls only this override, so the base set-up must be called by hand, before
        // carol signs in and alice makes her first call.
        DataServiceTest::SetUp();
        carol = signIn("33333333-3333-4333-8333-333333333333", "carol@example.org");
        const auto projectId = createProject(alice, "Alice's");
        book = createBook(alice, projectId, "Shared").at("id").get<std::string>();
        // No call here adds a draft, chapter or scene, so the ids are read back from the new book.
        // A missing one makes at(0) throw, which fails the set-up instead of leaving an empty id.
        const auto draft =
            call(alice, "projects", "getDraftsForBook", {{"bookId", book}}).at(0).at("id").get<std::string>();
        scene = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draft}})
                    .at(0)
                    .at("scenes")
                    .at(0)
                    .at("id")
                    .get<std::string>();
        save(alice, R"([{"insert":"The cat sat.\n"}])");
        // Joining takes two steps by two sessions: alice invites by email, then the invited
        // session accepts with the id that the invitation returned.
        for (auto& [who, role] : std::vector<std::pair<Session*, const char*>>{{&bob, "editor"}, {&carol, "viewer"}}) {
            const Json invite = call(alice, "collaborator", "inviteCollaborator",
                                     {{"bookId", book}, {"identifier", who->email}, {"role", role}});
            call(*who, "collaborator", "acceptInvite", {{"collaboratorId", invite.at("id")}});
        }
    }

    // Gives the status rather than the reply, so that a refusal can be compared as a number. The
    // counts are the same for any content, so two saves differ only in session and text.
    int save(const Session& who, const std::string& content) {
        return status(
            who, "projects", "saveSceneContent",
            {{"sceneId", scene}, {"content", content}, {"wordCount", 3}, {"characterCount", 10}, {"wordCountDiff", 0}});
    }

    Json comment(const Session& author, const std::string& body) {
        Json c = data::SchemaCatalog::instance().defaultRecord("SceneComment");
        c["sceneId"] = scene;
        c["authorProfileId"] = author.authorId;
        c["body"] = body;
        return call(author, "comment", "createComment", {{"comment", c}});
    }

    // The parent's id is the only link to the thread; no scene is passed.
    Json reply(const Session& author, const Json& parent) {
        return call(author, "comment", "replyToComment",
                    {{"parentId", parent.at("id")},
                     {"body", "Agreed"},
                     {"authorProfileId", author.authorId},
                     {"authorPenName", "B"}});
    }

    Session carol;
    std::string book, scene;
};

TEST_F(ReviewTest, AnEditorSavesOnlyTrackedChanges) {
    struct Case {
        const char* name;
        const Session* who;
        const char* content;
        int expected;
    };
    // In "marks only", leaving out the tracked "dog" and keeping the marked "cat" gives the
    // owner's sentence again, so it passes. Without the marked "cat", the same reading gives "The
    // " and " sat.", and the save is refused. The viewer sends the text unchanged, so the role
    // alone refuses it.
    const std::vector<Case> cases = {
        {"marks only", &bob,
         R"([{"insert":"The "},{"insert":"cat","attributes":{"tracked-delete":"B"}},{"insert":"dog","attributes":{"tracked-insert":"B"}},{"insert":" sat.\n"}])",
         200},
        {"formatting and mentions", &bob,
         R"([{"insert":"The "},{"insert":"cat","attributes":{"bold":true,"worldNode":"x"}},{"insert":" sat.\n"}])",
         200},
        {"an untracked word", &bob, R"([{"insert":"The dog sat.\n"}])", 403},
        {"an untracked deletion", &bob, R"([{"insert":"The sat.\n"}])", 403},
        {"a deletion dropped without its mark", &bob,
         R"([{"insert":"The "},{"insert":"dog","attributes":{"tracked-insert":"B"}},{"insert":" sat.\n"}])", 403},
        {"a viewer", &carol, R"([{"insert":"The cat sat.\n"}])", 403},
        {"the owner edits freely", &alice, R"([{"insert":"The dog sat.\n"}])", 200},
    };
    for (const Case& c : cases) {
        // Each case starts from the owner's text.
        ASSERT_EQ(save(alice, R"([{"insert":"The cat sat.\n"}])"), 200);
        // The reset above is an ASSERT because a row means nothing without it; this is an EXPECT,
        // so one failing row doesn't hide the rest.
        EXPECT_EQ(save(*c.who, c.content), c.expected) << c.name;
    }
}

TEST_F(ReviewTest, DeletingACommentTakesItsThreadAndOnlyItsWriterOrTheOwnerMay) {
    const Json thread = comment(bob, "Too long");
    const Json answer = reply(alice, thread);
    const Json other = comment(carol, "Typo");
    // A reply can't be replied to: threads are one level deep.
    EXPECT_EQ(
        status(
            bob, "comment", "replyToComment",
            {{"parentId", answer.at("id")}, {"body", "x"}, {"authorProfileId", bob.authorId}, {"authorPenName", "B"}}),
        400);
    // Bob may edit the book, but he neither wrote carol's comment nor owns the book.
    EXPECT_EQ(status(bob, "comment", "deleteComment", {{"commentId", other.at("id")}}), 403);
    EXPECT_EQ(call(bob, "comment", "deleteComment", {{"commentId", thread.at("id")}}), Json(true));
    // Only carol's comment remains, so alice's reply went with bob's thread although bob didn't
    // write it.
    Json left = call(alice, "comment", "getCommentsForScene", {{"sceneId", scene}});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.at(0).at("id"), other.at("id"));
    EXPECT_EQ(call(alice, "comment", "deleteComment", {{"commentId", other.at("id")}}), Json(true));
    // Deleting what is already gone answers false and is not an error.
    EXPECT_EQ(call(alice, "comment", "deleteComment", {{"commentId", other.at("id")}}), Json(false));
    EXPECT_TRUE(call(alice, "comment", "getCommentsForScene", {{"sceneId", scene}}).empty());
}

TEST_F(ReviewTest, SnapshotsComeNewestFirst) {
    // The stamps go in as 5, 7, 6 March, so neither insertion order nor its reverse gives the
    // expected 7, 6, 5.
    for (const char* stamp : {"2026-03-05T10:00:00.000Z", "2026-03-07T10:00:00.000Z", "2026-03-06T10:00:00.000Z"}) {
        Json r = data::SchemaCatalog::instance().defaultRecord("SceneRevision");
        r["sceneId"] = scene;
        r["title"] = stamp;
        r["createdAt"] = stamp;
        r["kind"] = "manual";
        call(alice, "sceneRevisions", "createRevision", {{"revision", r}});
    }
    const Json list = call(alice, "sceneRevisions", "getRevisionsForScene", {{"sceneId", scene}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(0).at("title"), "2026-03-07T10:00:00.000Z");
    EXPECT_EQ(list.at(1).at("title"), "2026-03-06T10:00:00.000Z");
    EXPECT_EQ(list.at(2).at("title"), "2026-03-05T10:00:00.000Z");
}

}  // namespace
}  // namespace tessarine_server::testing
