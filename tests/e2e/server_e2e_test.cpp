// The studio's client against a real local server: an author registers and writes a scene, a
// second client hears about it on the project's stream, another author is refused, and a stale
// access token is refreshed on the way.

#include "local_server.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/session_store.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include "test_wait.h"

namespace {

using namespace tessarine_client;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using namespace std::chrono_literals;

// A client signed in the way the studio signs in: a session manager with the token provider.
struct Author {
    // Declared first and so destroyed last, after this struct has let go of the session that is
    // bound to it.
    Client client;
    std::shared_ptr<AuthSessionManager> session;
    // Raised by the listener set in the constructor; the refresh test compares two readings of it.
    int sessionChanges = 0;

    Author(const LocalServer& server, std::chrono::seconds refreshMargin = JwtAuthKeyProvider::kRefreshMargin)
        : client(server.address()) {
        // The token provider needs the session manager and the manager is built with the provider.
        // The shared slot breaks the circle: it is handed over empty and filled once the manager
        // exists. Being weak, it does not keep the manager alive.
        auto slot = std::make_shared<std::weak_ptr<AuthSessionManager>>();
        auto jwt = std::make_shared<JwtAuthKeyProvider>(JwtAuthKeyProvider::managerIn(slot), refreshMargin);
        session =
            std::make_shared<AuthSessionManager>(std::map<std::string, std::shared_ptr<AuthKeyProvider>>{{"jwt", jwt}},
                                                 std::make_shared<InMemorySessionStore>());
        *slot = session;
        session->bindTo(client);
        // The listener holds this, so an Author must stay where it was built: pass it by
        // reference, never copy or move it.
        session->addListener([this] { ++sessionChanges; });
    }

    // Registers through the outbox code, then signs in with the password.
    void registerAndSignIn(LocalServer& server, const std::string& email, const std::string& password) {
        await(server.registerAccount(client, email, password));
        signIn(email, password);
    }
    void signIn(const std::string& email, const std::string& password) {
        // Two steps: the login's answer is handed to the session manager, which then holds the
        // session that later calls use.
        await(session->updateSignedInUser(await(client.emailIdp.login(email, password))));
    }
    AuthorProfile profile() {
        // Call it only after signing in, since it reads the author's id from the current session.
        std::optional<AuthorProfile> p = await(client.author.getAuthorProfile(session->currentSession()->authUserId));
        // A function that returns a value cannot use ASSERT; the exception ends the test as a
        // failure instead.
        if (!p) throw std::runtime_error("the server has no profile for the signed-in author");
        return *p;
    }
};

struct Manuscript {
    Project project;
    Scene scene;
};

// Every step needs the id made by the one before it: project, book, draft, chapter, scene. The
// author must already be signed in.
Manuscript createManuscript(Author& author) {
    Project project = await(author.client.projects.createProject(
        NewProjectRequest{.authorProfile = author.profile(), .name = "Harbour Lights"}));
    Book book = await(author.client.projects.createBook(NewBookRequest{.project = project, .title = "Book One"}));
    Draft draft = await(author.client.projects.createDraft(NewDraftRequest{.name = "First draft", .bookId = book.id}));
    Chapter chapter =
        await(author.client.projects.createChapter(NewChapterRequest{.draftId = draft.id, .title = "Arrival"}));
    std::optional<Scene> scene =
        await(author.client.projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "The quay"}));
    if (!scene) throw std::runtime_error("createScene answered null");
    return {project, *scene};
}

// The saves pass 6, 6 and 27 with this text: it has 6 words, and 26 characters plus the line break
// make 27. It is also compared as an exact string when read back.
const std::string kContent = R"([{"insert":"The ferry came in at dusk.\n"}])";

TEST(ServerEndToEnd, AnAuthorWritesASceneAndASecondClientHearsOfTheChange) {
    // Each test starts its own server, so the same address can register again in the next one.
    // Declared first, it outlives the clients that talk to it.
    LocalServer server;
    Author ada(server);
    ada.registerAndSignIn(server, "ada@example.com", "correct horse battery");
    const Manuscript m = createManuscript(ada);

    Author adaElsewhere(server);
    // Only signs in, because the account exists already; this client has a session of its own.
    adaElsewhere.signIn("ada@example.com", "correct horse battery");
    OutgoingStream<std::string> incoming;
    MethodStream<ProjectEntityUpdate> updates = adaElsewhere.client.projectUpdates.connect(incoming, m.project.id);
    std::vector<ProjectEntityUpdate> heard;
    std::string streamError;
    // An error is kept as text, so the loop below can stop at once and the assertion after it
    // shows the cause instead of a bare timeout.
    updates.listen([&](ProjectEntityUpdate u) { heard.push_back(u); },
                   [&](std::exception_ptr e) {
                       try {
                           std::rethrow_exception(e);
                       } catch (const std::exception& x) {
                           streamError = x.what();
                       }
                   });
    incoming.send("ping");

    // The stream opens in the background: save until its first update arrives.
    std::optional<DateTime> saved;
    const QDeadlineTimer giveUp(tessarine_testing::kServerDeadline);
    // Ends on the first update, on a stream error or at the deadline. A single save could fall
    // before the stream is open and never be heard.
    while (heard.empty() && streamError.empty() && !giveUp.hasExpired()) {
        saved = await(ada.client.projects.saveSceneContent(m.scene.id, kContent, 6, 6, 27));
        // Not heard yet is no failure here: the next save tries again.
        (void)tessarine_testing::waitUntil([&] { return !heard.empty() || !streamError.empty(); }, 1s);
    }
    // Checked before the updates, so a broken stream is reported by its message.
    ASSERT_EQ(streamError, "");
    ASSERT_FALSE(heard.empty());
    // Several saves may have been heard by now; the latest is looked at.
    EXPECT_EQ(heard.back().projectId, m.project.id);
    EXPECT_TRUE(saved.has_value());

    EXPECT_EQ(await(ada.client.projects.getSceneContent(m.scene.id)), kContent);
    updates.cancel();
    incoming.close();
}

TEST(ServerEndToEnd, AnotherAuthorIsRefusedTheScene) {
    LocalServer server;
    Author ada(server);
    ada.registerAndSignIn(server, "ada@example.com", "correct horse battery");
    const Manuscript m = createManuscript(ada);
    await(ada.client.projects.saveSceneContent(m.scene.id, kContent, 6, 6, 27));

    Author bo(server);
    // Bo is properly signed in, so the refusal concerns the scene and not a lacking session.
    bo.registerAndSignIn(server, "bo@example.com", "another long passphrase");
    // Written out instead of EXPECT_THROW because both the status and the kind are read from the
    // exception. One of another type is not caught here and fails the test.
    try {
        await(bo.client.projects.getSceneContent(m.scene.id));
        ADD_FAILURE() << "another author read the scene";
    } catch (const EndpointCallException& e) {
        EXPECT_EQ(e.statusCode(), 403);
        EXPECT_EQ(e.kind(), EndpointCallException::Kind::Forbidden);
    }
}

TEST(ServerEndToEnd, AnExpiredAccessTokenIsRefreshedOnceAndTheCallSucceeds) {
    LocalServer server({.accessTokenSeconds = 1});
    // No margin: the token is used until it has really expired.
    Author ada(server, std::chrono::seconds(0));
    ada.registerAndSignIn(server, "ada@example.com", "correct horse battery");
    const Manuscript m = createManuscript(ada);
    // Copied, because the refresh replaces the session it comes from.
    const std::string firstToken = ada.session->currentSession()->token;
    const DateTime expiry = *ada.session->currentSession()->tokenExpiresAt;
    // Read after signing in and creating the manuscript, since with tokens of one second those
    // calls may already have caused refreshes. From here a single refresh gives changes + 1 and a
    // second would give changes + 2.
    const int changes = ada.sessionChanges;

    // Waits for the expiry itself; nothing here depends on how long that takes.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return DateTime::now() > expiry; }));
    // Goes a little past the expiry, so the token is not used right on the boundary.
    tessarine_testing::runFor(50ms);

    EXPECT_NO_THROW(await(ada.client.projects.saveSceneContent(m.scene.id, kContent, 6, 6, 27)));
    EXPECT_NE(ada.session->currentSession()->token, firstToken);
    EXPECT_EQ(ada.sessionChanges, changes + 1);  // one refresh stored one new session
}

}  // namespace
