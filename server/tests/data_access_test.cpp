// Who reaches what: book-scoped collaborator roles, the records a call names inside the caller's
// reach, and what other authors see of a profile.

#include "data/record_store.h"
#include "data/schema_catalog.h"
#include "data_test_support.h"

#include <QDir>

namespace tessarine_server::testing {
namespace {

using data::SchemaCatalog;

// Alice owns one project with two books. Bob is an accepted collaborator on the first book, while
// the second book and Carol, who starts with no invitation, are the controls that must stay
// closed. The ids come from service answers, so the tests work on records the service really
// holds.
class AccessTest : public DataServiceTest {
protected:
    // The base set-up has to run first: alice and bob are used here but not assigned here.
    void SetUp() override {
        DataServiceTest::SetUp();
        carol = signIn("33333333-3333-4333-8333-333333333333", "carol@example.org");
        projectId = createProject(alice, "Alice's");
        shared = createBook(alice, projectId, "Shared").at("id").get<std::string>();
        other = createBook(alice, projectId, "Other").at("id").get<std::string>();
        // No step here creates a draft, chapter or scene, so the fixture relies on createBook
        // leaving a draft that holds a chapter with a scene in it. If one were absent, at(0) would
        // throw and the set-up would fail before any test body ran.
        draft = call(alice, "projects", "getDraftsForBook", {{"bookId", shared}}).at(0).at("id").get<std::string>();
        otherDraft = call(alice, "projects", "getDraftsForBook", {{"bookId", other}}).at(0).at("id").get<std::string>();
        const Json chapters = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draft}});
        chapter = chapters.at(0).at("id").get<std::string>();
        scene = chapters.at(0).at("scenes").at(0).at("id").get<std::string>();
        Json note = SchemaCatalog::instance().defaultRecord("Note");
        note["projectId"] = projectId;
        noteId = call(alice, "note", "createNote", {{"note", note}}).at("id").get<std::string>();

        // The invitation alone is not the end state: Bob accepts it himself, with the id of the
        // collaborator record. That record, not Bob's profile id, is what setRole and the removal
        // calls name later.
        const Json invite = call(alice, "collaborator", "inviteCollaborator",
                                 {{"bookId", shared}, {"identifier", "bob@example.org"}, {"role", "viewer"}});
        collaboratorId = invite.at("id").get<std::string>();
        call(bob, "collaborator", "acceptInvite", {{"collaboratorId", collaboratorId}});
    }

    // Changes the role on Bob's single collaborator record. The bob session stays the same, so his
    // next call has to be judged by the stored role, which holds until the next setRole.
    void setRole(const std::string& role) {
        call(alice, "collaborator", "updateRole", {{"collaboratorId", collaboratorId}, {"role", role}});
    }

    // Builds the comment body for the scene in the shared book, with the given session's author as
    // its writer. Nothing is stored until the body is passed to createComment.
    Json comment(const Session& author) const {
        Json body = SchemaCatalog::instance().defaultRecord("SceneComment");
        body["sceneId"] = scene;
        body["authorProfileId"] = author.authorId;
        body["body"] = "A note in the margin";
        return body;
    }

    Session carol;
    // draft, chapter and scene belong to the shared book and otherDraft to the other one. noteId
    // hangs on the project rather than on a book, so sharing a book must not open it.
    std::string projectId, shared, other, draft, otherDraft, chapter, scene, noteId, collaboratorId;
};

// The rows run in order against the same records, so a write that succeeds stays in place for the
// rows after it. Both the granted and the refused side of a role are covered, for example an
// editor may save a scene's content (200) but not rename its chapter (403).
TEST_F(AccessTest, AnAcceptedCollaboratorReachesTheSharedBookAsTheirRoleAllows) {
    // role is what Bob holds when the call is made, and expected is the status he must get: 200
    // when the call is allowed, 403 when it is refused.
    struct Case {
        const char* role;
        const char* endpoint;
        const char* method;
        Json args;
        int expected;
    };
    // The "owner" rows matter most here: asking for that role on a collaborator record must not
    // give Bob the rights of the account that owns the book. He still gets 403 for deleting the
    // book and for changing roles.
    const std::vector<Case> cases = {
        // Reading the shared book, whatever the role.
        {"viewer", "projects", "getDraftsForBook", {{"bookId", shared}}, 200},
        {"viewer", "projects", "getChaptersAndScenesForDraft", {{"draftId", draft}}, 200},
        {"viewer", "projects", "getSceneContent", {{"sceneId", scene}}, 200},
        {"viewer", "comment", "createComment", {{"comment", comment(bob)}}, 200},
        {"viewer", "comment", "getCommentsForScene", {{"sceneId", scene}}, 200},
        // Nothing else of the owner's.
        {"viewer", "projects", "getBooksForProject", {{"projectId", projectId}}, 403},
        {"viewer", "projects", "getDraftsForBook", {{"bookId", other}}, 403},
        {"viewer", "projects", "getChaptersAndScenesForDraft", {{"draftId", otherDraft}}, 403},
        {"viewer", "note", "getNotesForProject", {{"projectId", projectId}}, 403},
        {"viewer", "projects", "renameBook", {{"bookId", other}, {"newTitle", "Mine now"}}, 403},
        {"coAuthor", "projects", "renameBook", {{"bookId", other}, {"newTitle", "Mine now"}}, 403},
        {"coAuthor", "projects", "deleteProject", {{"projectId", projectId}}, 403},
        {"coAuthor", "note", "deleteNote", {{"noteId", noteId}}, 403},
        // Writes inside the book by role.
        {"viewer",
         "projects",
         "saveSceneContent",
         {{"sceneId", scene}, {"content", "[]"}, {"wordCount", 0}, {"characterCount", 0}, {"wordCountDiff", 0}},
         403},
        {"viewer", "projects", "renameBook", {{"bookId", shared}, {"newTitle", "Ours"}}, 403},
        {"editor",
         "projects",
         "saveSceneContent",
         {{"sceneId", scene}, {"content", "[]"}, {"wordCount", 0}, {"characterCount", 0}, {"wordCountDiff", 0}},
         200},
        {"editor", "projects", "renameChapter", {{"chapterId", chapter}, {"newTitle", "One"}}, 403},
        {"coAuthor", "projects", "renameChapter", {{"chapterId", chapter}, {"newTitle", "One"}}, 200},
        {"coAuthor", "projects", "renameBook", {{"bookId", shared}, {"newTitle", "Ours"}}, 200},
        {"coAuthor",
         "projects",
         "createChapter",
         {{"req", {{"draftId", draft}, {"title", "Two"}, {"partId", nullptr}, {"skipInitialScene", false}}}},
         200},
        // The owner's alone.
        {"coAuthor", "projects", "deleteBook", {{"bookId", shared}}, 403},
        {"coAuthor",
         "collaborator",
         "inviteCollaborator",
         {{"bookId", shared}, {"identifier", "carol"}, {"role", "viewer"}},
         403},
        {"coAuthor", "collaborator", "updateRole", {{"collaboratorId", collaboratorId}, {"role", "owner"}}, 403},
        {"owner", "collaborator", "updateRole", {{"collaboratorId", collaboratorId}, {"role", "owner"}}, 403},
        {"owner", "projects", "deleteBook", {{"bookId", shared}}, 403},
    };
    for (const Case& c : cases) {
        // Set anew for every row, otherwise the role of the row before would decide the answer.
        setRole(c.role);
        // EXPECT lets the remaining rows run after a mismatch. All rows share this one statement,
        // so the printed role, method and arguments are what tells them apart.
        EXPECT_EQ(status(bob, c.endpoint, c.method, c.args), c.expected)
            << c.role << " " << c.endpoint << "." << c.method << " " << tessarine_client::dumpJson(c.args);
    }
    // Refusals are also checked by their effect: after the deleteBook and deleteProject attempts,
    // Alice still has both Shared and Other.
    EXPECT_EQ(call(alice, "projects", "getBooksForProject", {{"projectId", projectId}}).size(), 2u);
    EXPECT_EQ(call(alice, "projects", "getDraftsForBook", {{"bookId", other}}).at(0).at("id"), otherDraft);
    // A shared book does not put its project into Bob's own project list, even after he has held
    // every role in the table.
    EXPECT_TRUE(call(bob, "projects", "getProjectsForAuthor", {{"profile", profileOf(bob)}}).empty());
    // One accepted book is enough for this to be true, although the same Bob got 403 for
    // getBooksForProject. True therefore means that he reaches something in the project, not all
    // of it.
    EXPECT_TRUE(service->canReadProject(bob, projectId));
    EXPECT_FALSE(service->canReadProject(carol, projectId));
}

TEST_F(AccessTest, CollaboratorsAreManagedByTheOwnerAndMayLeave) {
    // Another account's record cannot be touched by a collaborator; the owner's calls work.
    const Json carolInvite = call(alice, "collaborator", "inviteCollaborator",
                                  {{"bookId", shared}, {"identifier", "carol"}, {"role", "editor"}});
    expectDecodes(carolInvite, "BookCollaborator");
    // An invitation by pen name answers with the invited profile. An invitation by address does
    // not, as the next test checks.
    EXPECT_EQ(carolInvite.at("profile").at("penName"), "carol");
    // Bob gets a role that may write in the book, so the refusal below shows that managing other
    // collaborators is not part of it.
    setRole("coAuthor");
    EXPECT_EQ(status(bob, "collaborator", "removeCollaborator", {{"collaboratorId", carolInvite.at("id")}}), 403);
    // Carol is invited to the same book, but that does not let her accept the record that belongs
    // to Bob.
    EXPECT_EQ(status(carol, "collaborator", "acceptInvite", {{"collaboratorId", collaboratorId}}), 403);

    const Json listed = call(alice, "collaborator", "getCollaboratorsForBook", {{"bookId", shared}});
    expectDecodes(listed, "List<BookCollaborator>");
    // Two entries: Bob, who has accepted, and Carol, who has not, so pending invitations are
    // listed too. ASSERT stops the test here because the loop below would pass without checking
    // anything on an empty list.
    ASSERT_EQ(listed.size(), 2u);
    for (const Json& entry : listed) {
        const Json& profile = entry.at("profile");
        // The account id stays in the answer as the nil UUID, whereas the two settings below are
        // left out altogether. A change to how profiles are shown to others has to keep both
        // forms.
        EXPECT_EQ(profile.at("authUserId"), "00000000-0000-0000-0000-000000000000");
        EXPECT_FALSE(profile.contains("mustChangePassword"));
        EXPECT_FALSE(profile.contains("autoSaveDelaySeconds"));
    }
    const Json mine = call(bob, "collaborator", "getSharedWithMe", {{"profileId", bob.authorId}});
    expectDecodes(mine, "List<BookCollaborator>");
    // Only Bob's own record comes back, not Carol's for the same book.
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine.at(0).at("book").at("id"), shared);

    // Leaving ends the access, and open streams are told to check again.
    int accessChanges = 0;
    // Hooked up only now, so the invitations and role changes made earlier are not counted and the
    // count starts at 0.
    service->onAccessChanged = [&] { ++accessChanges; };
    // Leaving uses the same method as removal by the owner. Bob got 403 for Carol's record but may
    // remove his own.
    EXPECT_EQ(call(bob, "collaborator", "removeCollaborator", {{"collaboratorId", collaboratorId}}), true);
    EXPECT_EQ(status(bob, "projects", "getDraftsForBook", {{"bookId", shared}}), 403);
    EXPECT_FALSE(service->canReadProject(bob, projectId));
    // The refused read and the canReadProject check in between add nothing, so the count is 1 for
    // one removal.
    EXPECT_EQ(accessChanges, 1);
    EXPECT_EQ(call(alice, "collaborator", "removeCollaborator", {{"collaboratorId", carolInvite.at("id")}}), true);
    // Carol never accepted, yet withdrawing her invitation also counts as a change of access,
    // taking the count from 1 to 2.
    EXPECT_EQ(accessChanges, 2);
}

// Follows an invitation by address from the answer the inviter sees to its acceptance by the
// account with that address.
TEST_F(AccessTest, InvitationsByAddressAnswerAlikeAndWaitForThatAddress) {
    const Json known = call(alice, "collaborator", "inviteCollaborator",
                            {{"bookId", other}, {"identifier", " Carol@Example.org "}, {"role", "editor"}});
    const Json unknown = call(alice, "collaborator", "inviteCollaborator",
                              {{"bookId", other}, {"identifier", "nobody@example.org"}, {"role", "editor"}});
    // Carol has an account and the second address was never signed in here, but both answers must
    // have the same shape. A profile or profileId in just one of them would tell the inviter which
    // address has an account.
    for (const Json* answer : {&known, &unknown}) {
        expectDecodes(*answer, "BookCollaborator");
        EXPECT_FALSE(answer->contains("profileId"));
        EXPECT_FALSE(answer->contains("profile"));
    }
    EXPECT_EQ(known.at("inviteEmail"), "carol@example.org");
    EXPECT_EQ(unknown.at("inviteEmail"), "nobody@example.org");

    // Carol sees the invitation for her address, accepts it and reads the book.
    const Json waiting = call(carol, "collaborator", "getSharedWithMe", {{"profileId", carol.authorId}});
    // Carol finds the invitation although its answer carried no profileId, so the match is made by
    // her address.
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting.at(0).at("book").at("title"), "Other");
    // Tried before Carol accepts, so the refusal cannot come from the invitation being used up.
    // Bob's place on another book of the same project does not help him either.
    EXPECT_EQ(status(bob, "collaborator", "acceptInvite", {{"collaboratorId", known.at("id")}}), 403);
    // Accepting ties the record to an account: profileId was absent from the invitation and is now
    // Carol's.
    EXPECT_EQ(call(carol, "collaborator", "acceptInvite", {{"collaboratorId", known.at("id")}}).at("profileId"),
              carol.authorId);
    EXPECT_EQ(status(carol, "projects", "getDraftsForBook", {{"bookId", other}}), 200);
    // Her access covers the invited book only, not its neighbour in the same project.
    EXPECT_EQ(status(carol, "projects", "getDraftsForBook", {{"bookId", shared}}), 403);
    // Three spaces trim to nothing. Alice owns the book, so the answer is 400 for bad input, not
    // 403.
    EXPECT_EQ(status(alice, "collaborator", "inviteCollaborator",
                     {{"bookId", other}, {"identifier", "   "}, {"role", "editor"}}),
              400);
}

}  // namespace
}  // namespace tessarine_server::testing

namespace tessarine_server::testing {
namespace {

using StoredRecordsTest = DataServiceTest;

// Only builds the record. It is public so that a listing made by another author can include it.
Json colorScheme(const Session& s) {
    Json scheme = SchemaCatalog::instance().defaultRecord("CustomColorScheme");
    scheme["authorId"] = s.authorId;
    scheme["name"] = "Dusk";
    scheme["isPublic"] = true;
    return scheme;
}

// The same for book formats, whose public listing is a separate call and is tested next to the one
// for schemes.
Json bookFormat(const Session& s) {
    Json format = SchemaCatalog::instance().defaultRecord("BookFormat");
    format["authorId"] = s.authorId;
    format["name"] = "Trade";
    format["isPublic"] = true;
    return format;
}

// Each case: the write that poisoned or crashed, and the answer expected now.
TEST_F(StoredRecordsTest, WritesAreDecodedWithTheSchemaAndListingsGoOn) {
    Json scheme = colorScheme(alice);
    scheme["sortOrder"] = "poison";
    Json format = bookFormat(alice);
    format["sortOrder"] = Json::array({1});
    const Json savedScheme =
        call(alice, "colorScheme", "saveScheme", {{"authorId", alice.authorId}, {"scheme", scheme}});
    // A stray sortOrder does not fail the save, it is dropped from the stored record. Compare
    // usageCount below, where a wrong value is answered with 400.
    EXPECT_FALSE(savedScheme.contains("sortOrder"));
    call(alice, "bookFormat", "saveFormat", {{"authorId", alice.authorId}, {"format", format}});
    // Bob does the listing, since a bad record saved by one author must not break what the others
    // see.
    const Json schemes = call(bob, "colorScheme", "getPublicSchemes", {{"query", ""}});
    const Json formats = call(bob, "bookFormat", "getPublicFormats", {{"query", ""}});
    ASSERT_EQ(schemes.size(), 1u);
    ASSERT_EQ(formats.size(), 1u);
    expectDecodes(schemes, "List<CustomColorScheme>");
    expectDecodes(formats, "List<BookFormat>");

    // A known field of the wrong kind is refused before anything is stored.
    Json wrongKind = colorScheme(alice);
    wrongKind["usageCount"] = "many";
    EXPECT_EQ(status(alice, "colorScheme", "saveScheme", {{"authorId", alice.authorId}, {"scheme", wrongKind}}), 400);
}

TEST_F(StoredRecordsTest, ListingsTolerateValuesStoredBeforeTheChecks) {
    {
        // Written as an older server could have kept it.
        data::RecordStore store(QDir(dir.path()).filePath(QStringLiteral("records.sqlite")));
        // Going straight to the store skips the checks in saveScheme, which is the only way to get
        // such values in now. The inner block closes this second store before the service is
        // called again.
        Json scheme = colorScheme(alice);
        scheme["id"] = "55555555-5555-4555-8555-555555555555";
        scheme["sortOrder"] = "poison";
        scheme["isPublic"] = true;
        store.put({scheme["id"], "CustomColorScheme", alice.authorId, {}, scheme});
        Json odd = colorScheme(alice);
        odd["id"] = "66666666-6666-4666-8666-666666666666";
        odd["sortOrder"] = Json::array({1});
        // Text instead of a boolean, to see whether the public listing takes it for true.
        odd["isPublic"] = "yes";
        store.put({odd["id"], "CustomColorScheme", alice.authorId, {}, odd});
    }
    call(alice, "colorScheme", "saveScheme", {{"authorId", alice.authorId}, {"scheme", colorScheme(alice)}});
    const Json listed = call(bob, "colorScheme", "getPublicSchemes", {{"query", ""}});
    // Of three stored schemes two are listed: the one with the bad sortOrder and the well-formed
    // one. The scheme whose isPublic is "yes" is passed over without failing the call.
    EXPECT_EQ(listed.size(), 2u);
    // The author's own list does not depend on isPublic, so all three appear.
    EXPECT_EQ(call(alice, "colorScheme", "listMySchemes", {{"authorId", alice.authorId}}).size(), 3u);
}

// Alice makes every call on her own records and only the id is taken out, so the 400 can be put
// down to the absent id and not to reach or another bad field.
TEST_F(StoredRecordsTest, AMissingNestedIdIsABadRequest) {
    const auto projectId = createProject(alice, "Plans");
    const Json book = createBook(alice, projectId, "Book");
    Json timeline = SchemaCatalog::instance().defaultRecord("Timeline");
    timeline["projectId"] = projectId;
    const Json createdTimeline = call(alice, "timeline", "createTimeline", {{"timeline", timeline}});
    Json event = SchemaCatalog::instance().defaultRecord("TimelineEvent");
    // The event names a timeline that exists, which leaves its own id as the only thing wrong with
    // it.
    event["timelineId"] = createdTimeline.at("id");
    event.erase("id");

    Json project = call(alice, "projects", "getProjectsForAuthor", {{"profile", profileOf(alice)}}).at(0);
    project.erase("id");
    Json bookWithoutId = book;
    bookWithoutId.erase("id");
    Json profileWithoutId = profileOf(alice);
    profileWithoutId.erase("id");
    struct Case {
        const char* endpoint;
        const char* method;
        Json args;
    };
    // The id is absent at different depths: directly in book and event, and one level further down
    // in req.project and req.authorProfile.
    const std::vector<Case> cases = {
        {"projects",
         "createBook",
         {{"req",
           {{"project", project},
            {"title", "T"},
            {"subtitle", nullptr},
            {"genre", nullptr},
            {"skipInitialDraft", false}}}}},
        {"projects", "updateBook", {{"book", bookWithoutId}}},
        {"timeline",
         "updateTimelineEvent",
         {{"event", event}, {"sceneIds", Json::array()}, {"worldNodeIds", Json::array()}}},
        {"projects",
         "createProject",
         {{"req", {{"authorProfile", profileWithoutId}, {"name", "P"}, {"type", "fiction"}}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status(alice, c.endpoint, c.method, c.args), 400) << c.endpoint << "." << c.method;
}

// Owning the event is not enough to link it: each linked scene or world node must be within the
// caller's reach as well.
TEST_F(StoredRecordsTest, ATimelineEventLinksOnlyWhatItsAuthorReaches) {
    const auto mine = createProject(alice, "Mine");
    const auto theirs = createProject(bob, "Theirs");
    createBook(alice, mine, "A");
    const Json bobBook = createBook(bob, theirs, "B");
    // Bob's records really exist, so a refusal below is about reach and not about an unknown id.
    const auto bobDraft = call(bob, "projects", "getDraftsForBook", {{"bookId", bobBook.at("id")}}).at(0).at("id");
    const auto bobScene = call(bob, "projects", "getChaptersAndScenesForDraft", {{"draftId", bobDraft}})
                              .at(0)
                              .at("scenes")
                              .at(0)
                              .at("id");
    Json node = SchemaCatalog::instance().defaultRecord("WorldNode");
    node["projectId"] = theirs;
    const Json bobNode = call(bob, "world", "createNode", {{"node", node}});

    Json timeline = SchemaCatalog::instance().defaultRecord("Timeline");
    timeline["projectId"] = mine;
    Json event = SchemaCatalog::instance().defaultRecord("TimelineEvent");
    event["timelineId"] = call(alice, "timeline", "createTimeline", {{"timeline", timeline}}).at("id");
    const Json none = Json::array();
    // One foreign id at a time, with the other list empty, so that scenes and world nodes are each
    // shown to be checked.
    EXPECT_EQ(status(alice, "timeline", "createTimelineEvent",
                     {{"event", event}, {"sceneIds", Json::array({bobScene})}, {"worldNodeIds", none}}),
              403);
    EXPECT_EQ(status(alice, "timeline", "createTimelineEvent",
                     {{"event", event}, {"sceneIds", none}, {"worldNodeIds", Json::array({bobNode.at("id")})}}),
              403);
    // The same event goes through with no links, which shows that the links caused the refusals
    // above. It also gives the update below a stored event to work on.
    const Json created =
        call(alice, "timeline", "createTimelineEvent", {{"event", event}, {"sceneIds", none}, {"worldNodeIds", none}});
    // The update needs its own check, or a link refused at creation could be added afterwards.
    EXPECT_EQ(status(alice, "timeline", "updateTimelineEvent",
                     {{"event", created}, {"sceneIds", Json::array({bobScene})}, {"worldNodeIds", none}}),
              403);
}

}  // namespace
}  // namespace tessarine_server::testing

namespace tessarine_server::testing {
namespace {

using SmallerTest = DataServiceTest;

// Looks at the disk as well as the status, because a 403 alone would not show whether the bytes
// had been written first.
TEST_F(SmallerTest, ARefusedUploadWritesNoFile) {
    const auto bobsProject = createProject(bob, "Bob's");
    EXPECT_EQ(status(alice, "fileUpload", "uploadPictureBookIllustration",
                     {{"fileBytes", pngByteList()}, {"fileName", "a.png"}, {"projectId", bobsProject}}),
              403);
    EXPECT_TRUE(QDir(QDir(dir.path()).filePath(QStringLiteral("files"))).isEmpty());
    const auto mine = createProject(alice, "Mine");
    // Same bytes and file name as the refused call, so the project is the only difference.
    EXPECT_EQ(status(alice, "fileUpload", "uploadPictureBookIllustration",
                     {{"fileBytes", pngByteList()}, {"fileName", "a.png"}, {"projectId", mine}}),
              200);
    // Exactly one file, in the folder that was empty before. This also proves that the earlier
    // check looked in the right place.
    EXPECT_EQ(QDir(QDir(dir.path()).filePath(QStringLiteral("files"))).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace tessarine_server::testing
