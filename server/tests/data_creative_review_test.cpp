// Creative review on the server: threads and revisions stored and listed per target value, the
// caller as author, replies under their top-level thread, resolving and reopening, revisions
// with the SHA-256 digest of their payload, and no access to another author's project.

#include "data_test_support.h"

#include <QCryptographicHash>

namespace tessarine_server::testing {
namespace {

// Keeps one project of alice's and builds targets inside it. Bob has no part in that project, so
// his requests show what an outsider is answered.
class CreativeReviewMethodsTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        projectId = createProject(alice, "Series");
    }
    Json cr(const std::string& method, Json args, const Session* who = nullptr) {
        return call(who ? *who : alice, "creativeReview", method, std::move(args));
    }
    // With a node the target is one block; without one it is the whole document, and the nodeId
    // key is left out rather than set to null. The two are separate targets when listing.
    Json target(const std::optional<std::string>& node) const {
        Json t = {{"__className__", "CreativeTarget"},
                  {"projectId", projectId},
                  {"assetType", "screenplay"},
                  {"assetId", asset},
                  {"nodeType", node ? "block" : "document"}};
        if (node) t["nodeId"] = *node;
        return t;
    }
    // Every draft carries the same id. Several threads made in one test can therefore exist side
    // by side only if the server gives each its own id and does not take the draft's.
    Json draft(const Json& on, const std::string& body, const std::string& authorId) const {
        return {{"draft",
                 {{"__className__", "CreativeReviewThread"},
                  {"id", "bbbbbbbb-0000-4000-8000-000000000001"},
                  {"target", on},
                  {"authorProfileId", authorId},
                  {"body", body},
                  {"createdAt", "2026-03-01T10:00:00.000Z"}}}};
    }
    Json thread(const Json& on, const std::string& body) { return cr("createThread", draft(on, body, alice.authorId)); }
    // Keeps the order of the list, so comparing the result also checks the order in which the
    // server returned the threads.
    static std::vector<std::string> bodies(const Json& list) {
        std::vector<std::string> out;
        for (const auto& t : list) out.push_back(t.at("body").get<std::string>());
        return out;
    }

    std::string projectId;
    // No test here creates a screenplay with this id; access is decided for the project named in
    // the target.
    const std::string asset = "dddddddd-0000-4000-8000-000000000001";
    const std::string block1 = "eeeeeeee-0000-4000-8000-000000000001";
    const std::string block2 = "eeeeeeee-0000-4000-8000-000000000002";
};

TEST_F(CreativeReviewMethodsTest, ThreadsAreListedPerTargetWithTheCallerAsAuthor) {
    const Json first = thread(target(block1), "Tighten this.");
    thread(target(block2), "Other block.");
    thread(target(std::nullopt), "Whole script.");
    EXPECT_EQ(first["authorProfileId"], alice.authorId);
    // Nobody writes in another author's name, nor comments on a project they cannot read.
    EXPECT_EQ(status(alice, "creativeReview", "createThread", draft(target(block1), "Forged", bob.authorId)), 403);
    // Here the author is bob himself, so the refusal is about the project he cannot read, not
    // about the name.
    EXPECT_EQ(status(bob, "creativeReview", "createThread", draft(target(block1), "Intruder", bob.authorId)), 403);
    EXPECT_EQ(first["target"]["nodeId"], block1);
    // An open thread has no resolvedAt key at all, and reopening a resolved one brings it back to
    // that state.
    EXPECT_FALSE(first.contains("resolvedAt"));
    EXPECT_EQ(bodies(cr("listThreads", {{"target", target(block1)}})), std::vector<std::string>{"Tighten this."});
    // Threads on the two blocks are not included: the document target lists its own threads only,
    // not those of its parts.
    EXPECT_EQ(bodies(cr("listThreads", {{"target", target(std::nullopt)}})), std::vector<std::string>{"Whole script."});
    // Upper-case ids name the same target.
    Json upper = target(block1);
    // The block id contains letters, so the upper-case form really is a different string, and
    // finding the thread shows that ids are compared without regard to case.
    upper["nodeId"] = "EEEEEEEE-0000-4000-8000-000000000001";
    EXPECT_EQ(cr("listThreads", {{"target", upper}}).size(), 1u);
}

TEST_F(CreativeReviewMethodsTest, RepliesAndResolving) {
    const Json top = thread(target(block1), "Tighten this.");
    // A reply is sent with just its parent and text. The target is taken from the parent's thread,
    // which the nodeId check below confirms.
    const Json reply = cr("reply", {{"parentId", top["id"]}, {"body", "Done."}});
    EXPECT_EQ(reply["parentId"], top["id"]);
    EXPECT_EQ(reply["target"]["nodeId"], block1);
    // Answering a reply does not nest deeper. The new one is attached to the top-level thread, so
    // a thread has one level of replies and its parentId can differ from the one sent.
    const Json nested = cr("reply", {{"parentId", reply["id"]}, {"body", "Thanks."}});
    EXPECT_EQ(nested["parentId"], top["id"]);
    // The top-level thread comes first, followed by the replies in the order they were written.
    EXPECT_EQ(bodies(cr("listThreads", {{"target", target(block1)}})),
              (std::vector<std::string>{"Tighten this.", "Done.", "Thanks."}));
    const Json resolved = cr("resolve", {{"threadId", top["id"]}, {"resolved", true}});
    EXPECT_TRUE(resolved["resolvedAt"].is_string());
    const Json reopened = cr("resolve", {{"threadId", top["id"]}, {"resolved", false}});
    EXPECT_FALSE(reopened.contains("resolvedAt"));
    EXPECT_EQ(status(bob, "creativeReview", "reply", {{"parentId", top["id"]}, {"body", "Me too"}}), 403);
}

TEST_F(CreativeReviewMethodsTest, RevisionsCarryTheDigestOfTheirPayload) {
    const std::string payload = R"([{"elementType":"action","text":"Rain.","metadataJson":null}])";
    // The token is null because there is no earlier revision to name.
    const Json r = cr("createRevision", {{"target", target(std::nullopt)},
                                         {"title", "Manual snapshot"},
                                         {"payload", payload},
                                         {"kind", "manual"},
                                         {"summary", nullptr},
                                         {"notes", nullptr},
                                         {"expectedRevisionToken", nullptr}});
    // The digest is taken over the exact bytes of the payload text and written as lower-case hex.
    // Parsing and rewriting the JSON before hashing could change spacing or key order, and with it
    // the digest.
    EXPECT_EQ(
        r["digest"],
        QCryptographicHash::hash(QByteArray::fromStdString(payload), QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(r["kind"], "manual");
    const Json list = cr("listRevisions", {{"target", target(std::nullopt)}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["payload"], payload);
    // The revision belongs to the whole document, so a block of the same screenplay lists none.
    EXPECT_TRUE(cr("listRevisions", {{"target", target(block1)}}).empty());
    EXPECT_EQ(status(bob, "creativeReview", "listRevisions", {{"target", target(std::nullopt)}}), 403);
}

}  // namespace
}  // namespace tessarine_server::testing
