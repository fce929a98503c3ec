// Ids are one space across classes and authors: a client-chosen id that a record already has or
// names is refused, and a delete reaches only records of its own class and owner.

#include "data/record_store.h"
#include "data/schema_catalog.h"
#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

using data::SchemaCatalog;

// Gives the tests a small world in which Alice owns a project, a book, a scene with text and a
// team, Bob is an accepted viewer of the book, and Carol has no tie to it. The tests then send
// notes and note deletes that carry the ids of those records. What must stay untouched is read
// before and after, either as a snapshot of the store or through Alice's own calls. The order in
// the set-up matters, as each id comes from the answer to an earlier call.
class BorrowedIdTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        carol = signIn("33333333-3333-4333-8333-333333333333", "carol@example.org");
        project = createProject(alice, "Alice's");
        book = createBook(alice, project, "Shared").at("id").get<std::string>();
        // The tests count on a new book already having a draft with a chapter and a scene. at(0)
        // throws on an empty list, so a book without them stops the set-up here and no test runs
        // with an empty id.
        const std::string draft =
            call(alice, "projects", "getDraftsForBook", {{"bookId", book}}).at(0).at("id").get<std::string>();
        const Json chapters = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draft}});
        scene = chapters.at(0).at("scenes").at(0).at("id").get<std::string>();
        // The counts fit the text: "Alice's words" is 2 words and 13 characters, the closing
        // newline left out.
        call(alice, "projects", "saveSceneContent",
             {{"sceneId", scene},
              {"content", R"([{"insert":"Alice's words\n"}])"},
              {"wordCount", 2},
              {"characterCount", 13},
              {"wordCountDiff", 2}});
        team = call(alice, "team", "createTeam", {{"name", "Alice's team"}, {"description", ""}})
                   .at("id")
                   .get<std::string>();
        const Json invite = call(alice, "collaborator", "inviteCollaborator",
                                 {{"bookId", book}, {"identifier", "bob@example.org"}, {"role", "viewer"}});
        call(bob, "collaborator", "acceptInvite", {{"collaboratorId", invite.at("id")}});
        // What a viewer learns of the scene.
        contentId = call(bob, "projects", "getChaptersAndScenesForDraft", {{"draftId", draft}})
                        .at(0)
                        .at("scenes")
                        .at(0)
                        .at("contentId")
                        .get<std::string>();
        bobProject = createProject(bob, "Bob's");
        carolProject = createProject(carol, "Carol's");
    }

    // Starts from the catalog's default note so that the record is complete, and a refusal can be
    // laid to the id alone. The project is a parameter because each caller must use a project of
    // their own.
    Json noteWithId(const std::string& id, const std::string& projectId) const {
        Json note = SchemaCatalog::instance().defaultRecord("Note");
        note["id"] = id;
        note["projectId"] = projectId;
        note["title"] = "Borrowed";
        return note;
    }

    Session carol;
    std::string project, book, scene, team, contentId, bobProject, carolProject;
};

TEST_F(BorrowedIdTest, ACreateWithAnIdThatARecordHasOrNamesIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::string id;
    };
    const std::vector<Case> cases = {
        {"a scene's content id", contentId}, {"a scene", scene},      {"a book", book},
        {"a project", project},              {"a team", team},        {"the team owner", alice.authorId},
        {"another author", carol.authorId},  {"a own project", bobProject},
    };
    for (const Session* caller : {&bob, &carol}) {
        // The caller's own project is used, so a 409 cannot stem from writing into somebody else's
        // project. bobProject is also one of the borrowed ids: his own in Bob's round, another
        // author's in Carol's, and refused in both.
        const std::string& own = caller == &bob ? bobProject : carolProject;
        for (const auto& c : cases) {
            // Taken anew for each case, so that one case that does write something is not reported
            // again by the cases after it.
            const std::string before = storeSnapshot();
            EXPECT_EQ(status(*caller, "note", "createNote", {{"note", noteWithId(c.id, own)}}), 409)
                << caller->email << ": " << c.what;
            EXPECT_EQ(storeSnapshot(), before) << caller->email << ": " << c.what;
        }
    }
    // A fresh id is still the caller's to choose.
    const std::string fresh = "44444444-4444-4444-8444-444444444444";
    // Same helper, same project and only another id: this shows that the refusals above come from
    // the id and not from the note's shape.
    EXPECT_EQ(call(bob, "note", "createNote", {{"note", noteWithId(fresh, bobProject)}}).at("id"), fresh);
}

TEST_F(BorrowedIdTest, ADeleteNeverReachesAnotherAuthorsRecordsThatNameTheSameId) {
    // A note stored before ids were checked, carrying the id of Alice's scene text, and one
    // carrying the id of Alice's team.
    {
        // Opens the service's database file directly, since createNote would refuse these ids. The
        // inner block closes this second store before the service is called again.
        data::RecordStore store(dir.filePath(QStringLiteral("records.sqlite")));
        for (const std::string& id : {contentId, team}) {
            Json body = noteWithId(id, bobProject);
            store.put({id == team ? team : contentId, "Note", bob.authorId, bobProject, body});
        }
    }
    // Read after the two notes are planted, so a later difference can only come from the deletes.
    const std::string sceneBefore = call(alice, "projects", "getSceneContent", {{"sceneId", scene}}).dump();
    const auto teamsBefore = call(alice, "team", "getTeamsIOwnWithMembers", Json::object()).size();
    // The answer true matters: had the delete been refused, the checks below would pass without
    // proving anything.
    EXPECT_EQ(call(bob, "note", "deleteNote", {{"noteId", contentId}}), true);
    EXPECT_EQ(call(bob, "note", "deleteNote", {{"noteId", team}}), true);

    EXPECT_EQ(call(alice, "projects", "getSceneContent", {{"sceneId", scene}}).dump(), sceneBefore);
    EXPECT_EQ(call(alice, "team", "getTeamsIOwnWithMembers", Json::object()).size(), teamsBefore);
    const std::string draft =
        call(alice, "projects", "getDraftsForBook", {{"bookId", book}}).at(0).at("id").get<std::string>();
    // The text could survive while the scene drops out of its chapter, so the listing is checked
    // as well.
    EXPECT_EQ(call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draft}}).at(0).at("scenes").size(),
              1u);
}

TEST_F(BorrowedIdTest, ADeleteOfOneClassLeavesARecordOfAnotherClassAlone) {
    // Alice's own ids, named to delete methods of other classes.
    const std::string before = storeSnapshot();
    // Alice owns all three records, so only the class stands between the call and the record. The
    // call must still answer normally, because an ApiError thrown here would fail the test.
    EXPECT_NE(call(alice, "note", "deleteNote", {{"noteId", scene}}), true);
    EXPECT_NE(call(alice, "note", "deleteNote", {{"noteId", book}}), true);
    EXPECT_NE(call(alice, "note", "deleteNote", {{"noteId", team}}), true);
    EXPECT_EQ(storeSnapshot(), before);
}

}  // namespace
}  // namespace tessarine_server::testing
