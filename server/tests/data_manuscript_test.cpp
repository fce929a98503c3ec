// The manuscript chain through the data service: projects down to scene text, the search, word
// counts, live updates, sharing and the refusals for other authors' records.

#include "data/schema_catalog.h"
#include "data_test_support.h"

#include <map>

namespace tessarine_server::testing {
namespace {

using ManuscriptTest = DataServiceTest;

// Walks from a project down to a scene, each step using an id returned earlier, then deletes from
// the chapter upwards. Later tests rely on the same path: a new book comes with a draft, a chapter
// and a scene, so a scene id is reached by asking for the book's drafts and then for the first
// chapter. Replies are checked as a whole with expectDecodes against a named type, and then by the
// fields that matter to the step.
TEST_F(ManuscriptTest, ChainFromProjectToSceneCreatesListsRenamesAndDeletes) {
    const auto projectId = createProject(alice, "Harbour Lights");
    const Json projects = call(alice, "projects", "getProjectsForAuthor", {{"profile", profileOf(alice)}});
    expectDecodes(projects, "List<Project>");
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].at("name"), "Harbour Lights");
    EXPECT_EQ(projects[0].at("authorId"), alice.authorId);

    // A new book starts with one active draft holding one chapter with one scene.
    const Json book = createBook(alice, projectId, "The Tide");
    expectDecodes(book, "Book");
    const auto bookId = book.at("id").get<std::string>();
    const Json drafts = call(alice, "projects", "getDraftsForBook", {{"bookId", bookId}});
    expectDecodes(drafts, "List<Draft>");
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].at("isActive"), true);
    const auto draftId = drafts[0].at("id").get<std::string>();
    Json chapters = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draftId}});
    expectDecodes(chapters, "List<Chapter>");
    ASSERT_EQ(chapters.size(), 1u);
    ASSERT_EQ(chapters[0].at("scenes").size(), 1u);

    // With skipInitialScene the chapter starts empty, so the scene made next is at index 0 when
    // the chapters are read again.
    const Json chapter =
        call(alice, "projects", "createChapter",
             {{"req", {{"draftId", draftId}, {"title", "Second"}, {"skipInitialScene", true}, {"partId", nullptr}}}});
    expectDecodes(chapter, "Chapter");
    // Numbering carries on from the chapter that the new book came with.
    EXPECT_EQ(chapter.at("chapterNumber"), 2);
    const auto chapterId = chapter.at("id").get<std::string>();
    const Json scene = call(alice, "projects", "createScene",
                            {{"req", {{"chapterId", chapterId}, {"name", "Dawn"}, {"notes", nullptr}}}});
    expectDecodes(scene, "Scene?");
    const auto sceneId = scene.at("id").get<std::string>();
    // The text goes in as name or newName and comes back as title.
    const Json renamed = call(alice, "projects", "renameScene", {{"sceneId", sceneId}, {"newName", "Dusk"}});
    EXPECT_EQ(renamed.at("title"), "Dusk");

    // chapters is a copy of an earlier reply, so it has to be fetched again after each change.
    chapters = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draftId}});
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1].at("scenes").at(0).at("title"), "Dusk");

    // One call returns the whole tree. Index 0 will do at each level down to the draft, because
    // alice has one project with one book and one draft.
    const Json tree = call(alice, "projects", "getFullProjectsForAuthor", {{"profileId", alice.authorId}});
    expectDecodes(tree, "List<Project>");
    EXPECT_EQ(tree[0].at("books")[0].at("drafts")[0].at("chapters").size(), 2u);

    // Deleting the chapter takes its scenes along.
    call(alice, "projects", "deleteChapter", {{"chapterId", chapterId}});
    chapters = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draftId}});
    EXPECT_EQ(chapters.size(), 1u);
    // Renaming a scene that is gone answers null and not an error, which is why a scene reply is
    // decoded as the nullable "Scene?".
    EXPECT_EQ(call(alice, "projects", "renameScene", {{"sceneId", sceneId}, {"newName", "x"}}), Json());

    call(alice, "projects", "deleteBook", {{"bookId", bookId}});
    // The project still exists, so its list is simply empty, while asking for the deleted book
    // itself gives 404.
    EXPECT_TRUE(call(alice, "projects", "getBooksForProject", {{"projectId", projectId}}).empty());
    EXPECT_EQ(status(alice, "projects", "getDraftsForBook", {{"bookId", bookId}}), 404);
}

TEST_F(ManuscriptTest, CurrentProjectIsTheOneSetAndComesWithItsTree) {
    // With no current project the answer is null, not an error.
    EXPECT_EQ(call(alice, "projects", "getAuthorCurrentProject", {{"profileId", alice.authorId}}), Json());
    const auto projectId = createProject(alice, "Current");
    createBook(alice, projectId, "One");
    call(alice, "projects", "setAuthorCurrentProject", {{"profile", profileOf(alice)}, {"projectId", projectId}});
    const Json current = call(alice, "projects", "getAuthorCurrentProject", {{"profileId", alice.authorId}});
    expectDecodes(current, "Project?");
    EXPECT_EQ(current.at("id"), projectId);
    // The current project comes with its tree filled in down to the scenes, so no further calls
    // are needed to open it.
    EXPECT_EQ(current.at("books")[0].at("drafts")[0].at("chapters")[0].at("scenes").size(), 1u);

    call(alice, "projects", "deleteProject", {{"projectId", projectId}});
    // Deleting the project must also clear the author's choice of it; a leftover id would point at
    // nothing.
    EXPECT_EQ(call(alice, "projects", "getAuthorCurrentProject", {{"profileId", alice.authorId}}), Json());
}

TEST_F(ManuscriptTest, SceneTextRoundTripsAndCountsReachDraftProjectAndGoal) {
    const auto projectId = createProject(alice, "Counts");
    const auto bookId = createBook(alice, projectId, "B").at("id").get<std::string>();
    const auto draftId =
        call(alice, "projects", "getDraftsForBook", {{"bookId", bookId}})[0].at("id").get<std::string>();
    const auto sceneId = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draftId}})[0]
                             .at("scenes")[0]
                             .at("id")
                             .get<std::string>();

    // A scene that was never saved has null content, which differs from saved but empty text.
    EXPECT_EQ(call(alice, "projects", "getSceneContent", {{"sceneId", sceneId}}), Json());
    // The escaped quotes and the newline escape are part of the stored text. The content has to
    // come back character for character, not parsed and written out anew.
    const std::string delta = R"([{"insert":"Call me \"Ishmael\".\n"}])";
    // The caller supplies the counts. Since the scene was empty before, the difference equals the
    // full count of 3 words.
    const Json saved = call(
        alice, "projects", "saveSceneContent",
        {{"sceneId", sceneId}, {"content", delta}, {"wordCount", 3}, {"wordCountDiff", 3}, {"characterCount", 16}});
    expectDecodes(saved, "DateTime?");
    EXPECT_EQ(call(alice, "projects", "getSceneContent", {{"sceneId", sceneId}}), delta);
    // The save answers with its time, and that must be the very time later reported for the scene,
    // so a client can compare the two for equality.
    EXPECT_EQ(call(alice, "projects", "getSceneLastUpdated", {{"sceneId", sceneId}}), saved);

    const Json count = call(alice, "projects", "getProjectWordCount", {{"projectId", projectId}});
    expectDecodes(count, "Pair<int,int>");
    // The pair arrives as a two-element array under "p", with the word count first.
    EXPECT_EQ(count.at("p")[0], 3);
    // A null project is allowed and counts as zero words.
    EXPECT_EQ(call(alice, "projects", "getProjectWordCount", {{"projectId", nullptr}}).at("p"), Json::array({0, 0}));
    // The test sets no goal beforehand; today's record exists after the save and already holds its
    // 3 words.
    const Json goal = call(alice, "projects", "getTodaysWordGoal", {{"authorId", alice.authorId}});
    expectDecodes(goal, "AuthorWordGoal?");
    EXPECT_EQ(goal.at("currentWordCount"), 3);

    // Saving into a scene that is gone must not look like success.
    EXPECT_EQ(status(alice, "projects", "saveSceneContent",
                     {{"sceneId", "33333333-3333-4333-8333-333333333333"},
                      {"content", "[]"},
                      {"wordCount", 0},
                      {"wordCountDiff", 0},
                      {"characterCount", 0}}),
              404);
}

TEST_F(ManuscriptTest, SearchFindsTitlesAndSceneTextOfTheAuthorOnly) {
    const auto projectId = createProject(alice, "Lighthouse Keeper");
    createBook(alice, projectId, "Beacon of Salt");
    createProject(bob, "Beacon of Bob");
    // The query is in lower case and the titles are not. Bob's project matches too, so the single
    // hit shows that the search keeps to the given author.
    const Json hits = call(alice, "search", "search", {{"authorId", alice.authorId}, {"query", "beacon"}});
    expectDecodes(hits, "List<SearchResult>");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].at("title"), "Beacon of Salt");
    EXPECT_EQ(hits[0].at("resultType"), "book");
    EXPECT_TRUE(call(alice, "search", "search", {{"authorId", alice.authorId}, {"query", "zebra"}}).empty());
}

// Each hit names the area of the studio that shows it, so that choosing it opens that area.
TEST_F(ManuscriptTest, SearchHitsNameTheAreaThatShowsThem) {
    const auto projectId = createProject(alice, "Quay Project");
    // Starts from the schema's default record so that the test sets only the two fields it cares
    // about.
    Json node = SchemaCatalog::instance().defaultRecord("WorldNode");
    node["projectId"] = projectId;
    node["name"] = "Quay Warden";
    call(alice, "world", "createNode", {{"node", node}});
    call(alice, "plot", "createPlotFromRequest", {{"request", {{"projectId", projectId}, {"name", "Quay Plot"}}}});
    createBook(alice, projectId, "Quay Book");
    // Keyed by type, which loses nothing because one record of each type is made. Comparing whole
    // maps also catches a hit of an unexpected type.
    std::map<std::string, std::string> hints;  // result type → section hint
    for (const auto& h : call(alice, "search", "search", {{"authorId", alice.authorId}, {"query", "quay"}}))
        hints[h.at("resultType").get<std::string>()] = h.at("sectionHint").get<std::string>();
    const std::map<std::string, std::string> expected = {
        {"project", "projects"}, {"worldNode", "worldBuilding"}, {"plot", "planning"}, {"book", "manuscript"}};
    EXPECT_EQ(hints, expected);
}

// Visual books and screenplays are found too, each hit with the path to it, and a book shared
// with the author under the project it belongs to (its owner's).
TEST_F(ManuscriptTest, SearchFindsVisualBooksScreenplaysAndSharedBooksWithTheirPaths) {
    const auto projectId = createProject(alice, "Lighthouse");
    const auto bookId = createBook(alice, projectId, "Harbour Book").at("id").get<std::string>();
    const auto draftId =
        call(alice, "projects", "getDraftsForBook", {{"bookId", bookId}}).at(0).at("id").get<std::string>();
    // Made without its initial scene, so that the named scene below is the only one in it.
    const Json chapter =
        call(alice, "projects", "createChapter",
             {{"req", {{"draftId", draftId}, {"title", "Harbour Nights"}, {"skipInitialScene", true}, {"partId", nullptr}}}});
    call(alice, "projects", "createScene",
         {{"req", {{"chapterId", chapter.at("id")}, {"name", "Harbour Dawn"}, {"notes", nullptr}}}});
    const char* kNow = "2026-03-01T10:00:00.000Z";
    call(alice, "pictureBook", "createDocument",
         {{"document", {{"__className__", "PictureBookDocument"}, {"projectId", projectId}, {"title", "Harbour Moon"},
                        {"trimWidthPt", 576.0}, {"trimHeightPt", 576.0}, {"createdAt", kNow}}}});
    call(alice, "comicBook", "createDocument",
         {{"document", {{"projectId", projectId}, {"title", "Harbour Comics"}, {"trimWidthPt", 477.0},
                        {"trimHeightPt", 738.0}, {"bleedPt", 9.0}, {"createdAt", kNow}}}});
    call(alice, "screenplay", "createDocument", {{"projectId", projectId}, {"title", "Harbour Pilot"}, {"now", kNow}});

    // Bob's book, shared with Alice once she accepts.
    const auto bobsProject = createProject(bob, "Bob's Coast");
    const auto bobsBook = createBook(bob, bobsProject, "Harbour of Bob").at("id").get<std::string>();
    // The invite alone shares nothing yet; its id is kept for Alice to accept further down.
    const Json invite = call(bob, "collaborator", "inviteCollaborator",
                             {{"bookId", bobsBook}, {"identifier", "alice@example.org"}, {"role", "editor"}});

    // Titles are unique in this test, so keying by them drops no hit. The returned map is a
    // snapshot, and the search has to be run again after the invite is accepted.
    auto search = [&] {
        const Json hits = call(alice, "search", "search", {{"authorId", alice.authorId}, {"query", "harbour"}});
        expectDecodes(hits, "List<SearchResult>");
        std::map<std::string, std::pair<std::string, Json>> byTitle;  // title → type, hit
        for (const auto& h : hits) byTitle[h.at("title").get<std::string>()] = {h.at("resultType"), h};
        return byTitle;
    };
    auto hits = search();
    EXPECT_FALSE(hits.contains("Harbour of Bob"));  // not accepted yet
    call(alice, "collaborator", "acceptInvite", {{"collaboratorId", invite.at("id")}});
    hits = search();
    // A breadcrumb names what lies above the hit, outermost first, and not the hit itself:
    // "Harbour Dawn" is reached through Lighthouse, Harbour Book and Harbour Nights. The draft
    // between book and chapter is left out. The shared book has bob's project id and name,
    // although alice is the one searching.
    const struct {
        const char* title;
        const char* type;
        const char* breadcrumb;  // null: none
        std::string projectId;
        const char* sectionHint;  // where the studio opens it
    } cases[] = {
        {"Harbour Book", "book", "Lighthouse", projectId, "manuscript"},
        {"Harbour Nights", "chapter", "Lighthouse \u203a Harbour Book", projectId, "manuscript"},
        {"Harbour Dawn", "scene", "Lighthouse \u203a Harbour Book \u203a Harbour Nights", projectId, "manuscript"},
        {"Harbour Moon", "pictureBook", "Lighthouse", projectId, "manuscript"},
        {"Harbour Comics", "comicBook", "Lighthouse", projectId, "manuscript"},
        {"Harbour Pilot", "screenplayDocument", "Lighthouse", projectId, "manuscript"},
        {"Harbour of Bob", "book", "Bob's Coast", bobsProject, "manuscript"},
    };
    // Equal size together with the lookup of each title means that exactly these seven are found.
    // The projects Lighthouse and Bob's Coast appear in breadcrumbs but are no hits themselves.
    EXPECT_EQ(hits.size(), std::size(cases));
    for (const auto& c : cases) {
        // Has to stop the test here, since at() below would throw on a missing title.
        ASSERT_TRUE(hits.contains(c.title)) << c.title;
        const auto& [type, hit] = hits.at(c.title);
        EXPECT_EQ(type, c.type) << c.title;
        EXPECT_EQ(hit.value("breadcrumb", std::string()), c.breadcrumb) << c.title;
        EXPECT_EQ(hit.at("projectId"), c.projectId) << c.title;
        EXPECT_EQ(hit.at("sectionHint"), c.sectionHint) << c.title;
    }
    // Bob's own search finds his book, not Alice's work.
    const Json bobs = call(bob, "search", "search", {{"authorId", bob.authorId}, {"query", "harbour"}});
    ASSERT_EQ(bobs.size(), 1u);
    EXPECT_EQ(bobs[0].at("title"), "Harbour of Bob");
}

TEST_F(ManuscriptTest, WritesAnnounceTheChangedEntityOfItsProject) {
    const auto projectId = createProject(alice, "Live");
    // Creating the project may have announced something too; clearing leaves just what the book
    // causes.
    updates.clear();
    const auto bookId = createBook(alice, projectId, "Live book", true).at("id").get<std::string>();
    ASSERT_EQ(updatesOf("book").size(), 1u);
    const Json update = updatesOf("book")[0];
    expectDecodes(update, "ProjectEntityUpdate");
    EXPECT_EQ(update.at("entityId"), bookId);
    EXPECT_EQ(update.at("projectId"), projectId);

    // Made with its initial content, because the save below needs a scene to write to.
    const auto draftId =
        call(alice, "projects", "createDraft",
             {{"req", {{"name", "D"}, {"bookId", bookId}, {"sourceDraftId", nullptr}, {"skipInitialContent", false}}}})
            .at("id")
            .get<std::string>();
    const auto sceneId = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draftId}})[0]
                             .at("scenes")[0]
                             .at("id")
                             .get<std::string>();
    // Cleared again so that the updates seen next come from the save and not from making the
    // draft.
    updates.clear();
    call(alice, "projects", "saveSceneContent",
         {{"sceneId", sceneId}, {"content", "[]"}, {"wordCount", 0}, {"wordCountDiff", 0}, {"characterCount", 0}});
    ASSERT_FALSE(updatesOf("scene").empty());
    EXPECT_EQ(updatesOf("scene")[0].at("entityId"), sceneId);
    // The save names only the scene, so the server has to find the project above it. Without the
    // project id a listener could not tell which project changed.
    EXPECT_EQ(updatesOf("scene")[0].at("projectId"), projectId);

    updates.clear();
    // A read that announced a change could set clients reloading one another without end.
    call(alice, "projects", "getBooksForProject", {{"projectId", projectId}});
    EXPECT_TRUE(updates.empty());  // reads announce nothing
}

TEST_F(ManuscriptTest, AnotherAuthorsRecordsAndAuthorIdsAreForbidden) {
    const auto projectId = createProject(alice, "Private");
    const auto bookId = createBook(alice, projectId, "Mine").at("id").get<std::string>();
    // The rows reach alice's data in two ways: through the id of a record she owns, and through
    // her own author, profile or user id given as an argument. Both have to be compared with the
    // signed-in session. A new method that takes such an id can be covered by adding a row.
    const struct {
        const char* endpoint;
        const char* method;
        Json args;
    } cases[] = {
        {"projects", "getBooksForProject", {{"projectId", projectId}}},
        {"projects", "renameBook", {{"bookId", bookId}, {"newTitle", "Taken"}}},
        {"projects", "deleteBook", {{"bookId", bookId}}},
        {"projects", "deleteProject", {{"projectId", projectId}}},
        {"projects", "getFullProjectsForAuthor", {{"profileId", alice.authorId}}},
        {"projects", "getWordGoalHistory", {{"authorId", alice.authorId}}},
        {"search", "search", {{"authorId", alice.authorId}, {"query", "Mine"}}},
        {"note", "getNotesForProject", {{"projectId", projectId}}},
        {"projects", "getProjectsForAuthor", {{"profile", profileOf(alice)}}},
        {"author", "getAuthorProfile", {{"authUserId", alice.userId}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status(bob, c.endpoint, c.method, c.args), 403) << c.endpoint << "." << c.method;
    // The rows above include a rename and two deletes. Finding the book under its old title shows
    // that they were refused before anything was written.
    EXPECT_EQ(call(alice, "projects", "getBooksForProject", {{"projectId", projectId}}).at(0).at("title"), "Mine");
    EXPECT_FALSE(service->canReadProject(bob, projectId));
    EXPECT_TRUE(service->canReadProject(alice, projectId));
    // A project that does not exist is reported as 404, so 403 is kept for one that exists but
    // belongs to someone else.
    EXPECT_EQ(status(bob, "projects", "getBooksForProject", {{"projectId", "44444444-4444-4444-8444-444444444444"}}),
              404);
}

TEST_F(ManuscriptTest, AnAcceptedCollaboratorReadsTheSharedBook) {
    const auto projectId = createProject(alice, "Shared");
    const auto bookId = createBook(alice, projectId, "Ours").at("id").get<std::string>();
    // The identifier has a space on either side, and the stored inviteEmail must come back without
    // them, or it would not match bob's address.
    const Json invite = call(alice, "collaborator", "inviteCollaborator",
                             {{"bookId", bookId}, {"identifier", " bob@example.org "}, {"role", "editor"}});
    expectDecodes(invite, "BookCollaborator");
    EXPECT_EQ(invite.at("inviteEmail"), "bob@example.org");
    EXPECT_FALSE(service->canReadProject(bob, projectId));
    // Before accepting, bob sees the invite in his list but can read neither the project nor the
    // book's drafts.
    EXPECT_EQ(call(bob, "collaborator", "getSharedWithMe", {{"profileId", bob.authorId}}).size(), 1u);
    EXPECT_EQ(status(bob, "projects", "getDraftsForBook", {{"bookId", bookId}}), 403);

    call(bob, "collaborator", "acceptInvite", {{"collaboratorId", invite.at("id")}});
    // Accepting an invite to one book is enough to make its project readable, which canReadProject
    // reports for the project as a whole.
    EXPECT_TRUE(service->canReadProject(bob, projectId));
    EXPECT_EQ(call(bob, "projects", "getDraftsForBook", {{"bookId", bookId}}).size(), 1u);
}

TEST_F(ManuscriptTest, ProfileIsMadeWithTheAccountAndChangedBySetters) {
    const Json profile = call(alice, "author", "getAuthorProfile", {{"authUserId", alice.userId}});
    expectDecodes(profile, "AuthorProfile?");
    EXPECT_EQ(profile.at("penName"), "alice");
    EXPECT_EQ(profile.at("mustChangePassword"), false);
    // The field must be absent altogether; a null value would fail this check as well.
    EXPECT_EQ(profile.find("email"), profile.end());

    call(alice, "author", "setAutoSaveDelay", {{"authorId", alice.authorId}, {"delaySeconds", 9}});
    call(alice, "author", "updateDailyWordGoal", {{"authorId", alice.authorId}, {"newGoal", 500}});
    // Set directly on the service, while the two changes above go through author calls. Reading
    // the profile back once must show all three.
    service->setMustChangePassword(alice.authorId, true);
    const Json changed = *service->authorProfile(alice.authorId);
    EXPECT_EQ(changed.at("autoSaveDelaySeconds"), 9);
    EXPECT_EQ(changed.at("dailyWordGoal"), 500);
    EXPECT_EQ(changed.at("mustChangePassword"), true);
    // The session is alice's and the id is bob's: a setter goes by who is signed in, not by the id
    // it is given.
    EXPECT_EQ(status(alice, "author", "setAiEnabled", {{"authorId", bob.authorId}, {"enabled", false}}), 403);
}

// A new author starts the first-run setup at the step the server was told, the whole setup
// unless told otherwise; the setter moves it on.
TEST_F(ManuscriptTest, ANewProfileStartsTheSetupAtTheServersStep) {
    EXPECT_EQ(call(alice, "author", "getAuthorProfile", {{"authUserId", alice.userId}}).at("setupStep"), 0);
    // Two different steps, neither of them the default 0, so a fixed starting value could not pass
    // both rounds.
    for (const std::int64_t step : {std::int64_t{4}, std::int64_t{2}}) {
        // Has to be set before signIn, which is where the new account gets its profile.
        service->newAccountSetupStep = step;
        const auto userId = tessarine_client::UuidValue::random().toString();
        // A random user id and an address containing the step make a new account in each round; an
        // existing one would already have its step.
        const Session carol = signIn(userId, "carol" + std::to_string(step) + "@example.org");
        const Json profile = call(carol, "author", "getAuthorProfile", {{"authUserId", carol.userId}});
        expectDecodes(profile, "AuthorProfile?");
        EXPECT_EQ(profile.at("setupStep"), step);
    }
    // Moves alice from 0 to 3, a value used for neither new account, so the result can only come
    // from the setter.
    call(alice, "author", "setSetupStep", {{"authorId", alice.authorId}, {"step", 3}});
    EXPECT_EQ(service->authorProfile(alice.authorId)->at("setupStep"), 3);
}

}  // namespace
}  // namespace tessarine_server::testing
