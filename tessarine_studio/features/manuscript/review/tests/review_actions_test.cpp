// Comments, snapshots and collaborators go to the server only: what each write sends, refetches
// and fires, and what a failure or a false answer leaves alone.
#include "core/providers/tests/studio_test_support.h"

#include "core/events/app_events.h"
#include "core/providers/current_author.h"
#include "features/manuscript/review/review_actions.h"

#include "protocol/definitions/author_profile.h"

namespace tessarine_studio {
namespace {

using namespace tessarine_studio::testing;
using tessarine_client::UuidValue;
namespace tc = tessarine_client;

// Fixed ids, so that a request body can be compared with a known string.
const UuidValue kAuthor = UuidValue::parse("aa000000-0000-4000-8000-000000000001");
const UuidValue kScene = UuidValue::parse("5c000000-0000-4000-8000-000000000001");
const UuidValue kBook = UuidValue::parse("b0000000-0000-4000-8000-000000000001");

// Drives the review actions against a scripted server and watches three things: the request sent,
// whether the scene's comments are fetched again, and which app events fire. A test registers the
// server's answer, calls begin(), runs an action through finish() and then compares. The comments
// subscription stays open for the whole test, so that a refetch shows up as one more call on the
// server.
class ReviewActionsTest : public StudioFixture {
protected:
    void TearDown() override {
        // The subscription goes before its container.
        commentsSub = ProviderSubscription();
        StudioFixture::TearDown();
    }
    // Starts the container, sets the author if wanted, and only then listens for events and
    // comments. It returns after the first comments fetch has been seen and settled, so a count
    // taken afterwards isn't disturbed by start-up. With signedIn false no current author is set.
    void begin(bool signedIn = true) {
        start(true);
        if (signedIn) {
            tc::AuthorProfile author;
            author.id = kAuthor;
            author.authUserId = kUserId;
            author.penName = "Ada";
            setCurrentAuthor(author);
        }
        busSub = appEventBus.listen([this](const AppEventPtr& e) { fired.push_back(e->toString().toStdString()); });
        server.onJson("comment.getCommentsForScene", Json::array());
        // Taken before subscribing, so the wait can tell the subscription's own fetch from earlier
        // calls.
        const std::size_t had = fetches();
        commentsSub = container().listen(sceneCommentsProvider(OptionalId(kScene)), [](const auto*, const auto&) {});
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return fetches() > had; }));
        settle();
    }
    // The first drain lets finished work report back, the flush applies it in the container, and
    // the second drain runs what the flush has set going.
    void settle() {
        tessarine_testing::drainEvents();
        container().flush();
        tessarine_testing::drainEvents();
    }
    std::size_t fetches() const { return server.calls("comment.getCommentsForScene").size(); }
    // Serves both as the server's answer to a create and as the target of remove and resolve. Its
    // body "Hm" differs from the text the create test sends.
    tc::SceneComment comment() const {
        tc::SceneComment c;
        c.sceneId = kScene;
        c.authorProfileId = kAuthor;
        c.body = "Hm";
        return c;
    }

    ProviderSubscription commentsSub;
    ZenBusSubscription<AppEventPtr> busSub;
    std::vector<std::string> fired;
};

// The checks on the sent JSON prove that the action itself adds the author's id and pen name, as
// the caller passes only scene, anchor, quote and body. A top-level comment must leave parentId
// out altogether.
TEST_F(ReviewActionsTest, ACommentCarriesItsWriterAndAnchorRefetchesAndFires) {
    server.onJson("comment.createComment", comment().toJson());
    begin();
    const std::size_t before = fetches();
    const auto created =
        finish(CommentActions::createComment(container(), kScene, 4, 5, std::string("quote"), "Tighten"));
    ASSERT_FALSE(created.error) << created.message();
    settle();
    const Json sent = tc::parseJson(server.calls("comment.createComment")[0].body)["comment"];
    EXPECT_EQ(sent["authorProfileId"], kAuthor.toString());
    EXPECT_EQ(sent["authorPenName"], "Ada");
    EXPECT_EQ(sent["anchorIndex"], 4);
    EXPECT_EQ(sent["anchorLength"], 5);
    EXPECT_EQ(sent["anchorQuote"], "quote");
    EXPECT_EQ(sent["body"], "Tighten");
    EXPECT_FALSE(sent.contains("parentId"));
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return fetches() > before; }));
    // The list isn't cleared after begin(), so this also requires that start-up fired nothing.
    EXPECT_EQ(fired, std::vector<std::string>{"Added a comment"});
}

TEST_F(ReviewActionsTest, FailuresAndFalseAnswersChangeNothing) {
    struct Case {
        const char* name;
        const char* route;
        const char* answer;
        int status;
        std::function<std::exception_ptr(ProviderContainer&)> run;
        // Whether run must return an error. An answer of false with status 200 isn't one, but like
        // a failure it must cause neither a refetch nor an event.
        bool fails;
    };
    const auto c = comment();
    const std::vector<Case> cases = {
        {"create fails", "comment.createComment", R"({"message":"no"})", 500,
         [](auto& s) { return finish(CommentActions::createComment(s, kScene, {}, {}, {}, "x")).error; }, true},
        {"delete answered false", "comment.deleteComment", "false", 200,
         [c](auto& s) { return finish(CommentActions::remove(s, c)).error; }, false},
        {"resolve fails", "comment.resolveComment", R"({"message":"no"})", 403,
         [c](auto& s) { return finish(CommentActions::resolve(s, c)).error; }, true},
        {"remove collaborator answered false", "collaborator.removeCollaborator", "false", 200,
         [](auto& s) {
             tc::BookCollaborator who;
             who.bookId = kBook;
             return finish(CollaboratorActions::remove(s, who, "Book")).error;
         },
         false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        server.on(row.route, row.answer, row.status);
        begin();
        // Taken after begin(), whose own fetch must not count against the row.
        const std::size_t before = fetches();
        // The fixture object is the same for all rows, so events from start-up and earlier rows
        // would otherwise remain here.
        fired.clear();
        EXPECT_EQ(bool(row.run(container())), row.fails);
        // Gives an unwanted refetch or event time to appear before the checks that there is none.
        settle();
        EXPECT_EQ(fetches(), before);
        EXPECT_TRUE(fired.empty());
        // Rebuilds the fixture by hand between rows. The last SetUp() is paired with the
        // TearDown() that the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(ReviewActionsTest, WritingACommentNeedsASignedInAuthor) {
    begin(false);
    const auto created = finish(CommentActions::reply(container(), UuidValue::random(), "x", kScene));
    EXPECT_TRUE(created.error);
    // The missing author is noticed before anything is sent: the error comes without a single
    // request on the route.
    EXPECT_TRUE(server.calls("comment.replyToComment").empty());
}

// No profile is set on the record, so the event text falls back to the word "collaborator", quoted
// like a real name.
TEST_F(ReviewActionsTest, RemovingSomeoneWithoutAProfileNamesThemCollaborator) {
    server.on("collaborator.removeCollaborator", "true");
    begin();
    tc::BookCollaborator who;
    who.bookId = kBook;
    const auto removed = finish(CollaboratorActions::remove(container(), who, "Dune"));
    ASSERT_FALSE(removed.error) << removed.message();
    // Here the server's answer is true, which is passed on as the value and lets the event fire.
    // With false the action stays silent, as the table above checks.
    EXPECT_TRUE(*removed.value);
    EXPECT_EQ(fired, std::vector<std::string>{"Removed \"collaborator\" from \"Dune\""});
}

TEST_F(ReviewActionsTest, ASnapshotIsManualAndFiresWithTheServersRecord) {
    tc::SceneRevision stored;
    stored.sceneId = kScene;
    stored.title = "Before";
    server.onJson("sceneRevisions.createRevision", stored.toJson());
    begin();
    const auto made = finish(SceneRevisionActions::createRevision(container(), std::string("[]"), kScene, "Before", 3));
    ASSERT_FALSE(made.error) << made.message();
    const Json sent = tc::parseJson(server.calls("sceneRevisions.createRevision")[0].body)["revision"];
    // The caller never passes a kind; the action fills it in. Title and word count are sent as
    // given.
    EXPECT_EQ(sent["kind"], "manual");
    EXPECT_EQ(sent["wordCount"], 3);
    EXPECT_EQ(sent["title"], "Before");
    EXPECT_EQ(fired, std::vector<std::string>{"Saved scene snapshot \"Before\""});
}

}  // namespace
}  // namespace tessarine_studio
