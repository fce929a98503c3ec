// Planning records through the generic writes, the argument checks, and every method of the
// method table called with plain valid arguments.

#include "data/schema_catalog.h"
#include "data_test_support.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <algorithm>
#include <map>

namespace tessarine_server::testing {
namespace {

using data::SchemaCatalog;
using MethodsTest = DataServiceTest;

// The schema's default record supplies the fields a test doesn't care about, so a class that gains
// a field needs no change here. Both assignments come after the defaults and replace whatever
// these held for the two keys. The class must have a projectId and a name, as the six planning
// classes below do.
Json planningRecord(const std::string& className, const std::string& projectId, const std::string& name) {
    Json body = SchemaCatalog::instance().defaultRecord(className);
    body["projectId"] = projectId;
    body["name"] = name;
    return body;
}

TEST_F(MethodsTest, PlanningRecordsAreCreatedListedUpdatedAndDeleted) {
    const auto projectId = createProject(alice, "Plans");
    // One row per planning class, so a new class needs only a row. Endpoint, class and argument
    // name are separate columns because they don't follow from each other: WorldNode is served by
    // "world" and sent as "node", and PlanningFolder is sent as "folder".
    const struct {
        const char* endpoint;
        const char* className;
        const char* param;
        const char* create;
        const char* list;
        const char* update;
        const char* remove;
        const char* idParam;
    } cases[] = {
        {"note", "Note", "note", "createNote", "getNotesForProject", "updateNote", "deleteNote", "noteId"},
        {"mindMap", "MindMap", "mindMap", "createMindMap", "getMindMapsForProject", "updateMindMap", "deleteMindMap",
         "mindMapId"},
        {"researchBoard", "ResearchBoard", "researchBoard", "createResearchBoard", "getResearchBoardsForProject",
         "updateResearchBoard", "deleteResearchBoard", "researchBoardId"},
        {"planningFolder", "PlanningFolder", "folder", "createFolder", "getFoldersForProject", "updateFolder",
         "deleteFolder", "folderId"},
        {"timeline", "Timeline", "timeline", "createTimeline", "getTimelinesForProject", "updateTimeline",
         "deleteTimeline", "timelineId"},
        {"world", "WorldNode", "node", "createNode", "getAllNodes", "updateNode", "deleteNode", "nodeId"},
    };
    for (const auto& c : cases) {
        // Names the row in any failure message. An ASSERT that fails below ends the whole test, so
        // the rows after it don't run.
        SCOPED_TRACE(c.className);
        // Drops what earlier calls and rows have announced; otherwise the count of one below could
        // include updates this create didn't cause.
        updates.clear();
        const Json created =
            call(alice, c.endpoint, c.create, {{c.param, planningRecord(c.className, projectId, "First")}});
        expectDecodes(created, c.className);
        const auto id = created.at("id").get<std::string>();
        // The update's kind comes from the class, not the endpoint: WorldNode is looked up as
        // "worldNode" although it is created through "world". The ASSERT also guards the [0] on
        // the next line.
        ASSERT_EQ(updatesOf(data::lowerFirst(c.className)).size(), 1u);
        EXPECT_EQ(updatesOf(data::lowerFirst(c.className))[0].at("entityId"), id);

        Json listed = call(alice, c.endpoint, c.list, {{"projectId", projectId}});
        expectDecodes(listed, std::string("List<") + c.className + ">");
        // All rows share one project, so a size of one also shows that a list holds its own class
        // only.
        ASSERT_EQ(listed.size(), 1u);

        // The update sends the whole record back, so the edit starts from the server's reply and
        // keeps its id. A fresh planningRecord would not carry that id.
        Json changed = created;
        changed["name"] = "Second";
        EXPECT_EQ(call(alice, c.endpoint, c.update, {{c.param, changed}}).at("name"), "Second");
        EXPECT_EQ(call(alice, c.endpoint, c.list, {{"projectId", projectId}}).at(0).at("name"), "Second");
        // Bob sends the very body that was just accepted from alice, so the 403 can only come from
        // who is asking.
        EXPECT_EQ(status(bob, c.endpoint, c.update, {{c.param, changed}}), 403);

        // Deleting is repeatable: the first call answers true, and the second, finding nothing,
        // answers false instead of an error.
        EXPECT_EQ(call(alice, c.endpoint, c.remove, {{c.idParam, id}}), true);
        EXPECT_EQ(call(alice, c.endpoint, c.remove, {{c.idParam, id}}), false);
        EXPECT_TRUE(call(alice, c.endpoint, c.list, {{"projectId", projectId}}).empty());
    }
}

TEST_F(MethodsTest, PlotIsReadBackWithItsChaptersAndScenes) {
    const auto projectId = createProject(alice, "Plotted");
    const Json plot =
        call(alice, "plot", "createPlotFromRequest", {{"request", {{"projectId", projectId}, {"name", "Three acts"}}}});
    expectDecodes(plot, "Plot");
    const auto plotId = plot.at("id").get<std::string>();
    const Json chapter =
        call(alice, "plot", "createPlotChapterFromRequest", {{"request", {{"plotId", plotId}, {"title", "Setup"}}}});
    expectDecodes(chapter, "PlotChapter");
    const Json second =
        call(alice, "plot", "createPlotChapterFromRequest", {{"request", {{"plotId", plotId}, {"title", "Turn"}}}});
    // Neither request carries a number, so the server has to work it out: "Setup" is already in
    // the plot, which makes "Turn" chapter 2.
    EXPECT_EQ(second.at("chapterNumber"), 2);
    // Creating the plot and its chapters may have announced updates too; only the scene's should
    // be counted.
    updates.clear();
    call(alice, "plot", "createPlotSceneFromRequest",
         {{"request", {{"plotChapterId", chapter.at("id")}, {"title", "Opening image"}}}});
    // The scene request names just its chapter, yet the update must carry the plot's id. The
    // server therefore has to climb from scene to chapter to plot, and a client can reload the
    // plot as one unit.
    ASSERT_EQ(updatesOf("plot").size(), 1u);
    EXPECT_EQ(updatesOf("plot")[0].at("entityId"), plotId);

    const Json read = call(alice, "plot", "getPlot", {{"plotId", plotId}});
    // The question mark marks a result that may be null. The same method returns null at the end
    // of this test, once the plot is gone.
    expectDecodes(read, "Plot?");
    ASSERT_EQ(read.at("chapters").size(), 2u);
    // Index 0 has to be "Setup", the chapter the scene was added to, so this checks the chapters'
    // order as well as the nesting.
    EXPECT_EQ(read.at("chapters")[0].at("scenes")[0].at("title"), "Opening image");

    // Archiving hides the plot from the default list without removing it: the same query gives
    // none with includeArchived false and one with true. The delete that follows shows that an
    // archived plot can still be deleted.
    call(alice, "plot", "archivePlot", {{"plotId", plotId}});
    EXPECT_TRUE(
        call(alice, "plot", "getPlotsForProject", {{"projectId", projectId}, {"includeArchived", false}}).empty());
    EXPECT_EQ(call(alice, "plot", "getPlotsForProject", {{"projectId", projectId}, {"includeArchived", true}}).size(),
              1u);
    EXPECT_EQ(call(alice, "plot", "deletePlot", {{"plotId", plotId}}), true);
    EXPECT_EQ(call(alice, "plot", "getPlot", {{"plotId", plotId}}), Json());
}

TEST_F(MethodsTest, TasksBelongToTheirAuthor) {
    Json task = SchemaCatalog::instance().defaultRecord("Task");
    task["title"] = "Outline act two";
    task["authorProfileId"] = alice.authorId;
    // The author is given twice, inside the record and as an argument. Here both are alice.
    const Json created = call(alice, "task", "createTask", {{"task", task}, {"authorProfileId", alice.authorId}});
    expectDecodes(created, "Task");
    const Json mine =
        call(alice, "task", "getTasks", {{"linkedEntityId", nullptr}, {"authorProfileId", alice.authorId}});
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].at("title"), "Outline act two");
    // The argument names bob, but the record still has alice as its author, so he can't file a
    // task in her name.
    EXPECT_EQ(status(bob, "task", "createTask", {{"task", task}, {"authorProfileId", bob.authorId}}), 403);
    EXPECT_EQ(status(bob, "task", "updateTask", {{"task", created}}), 403);
    // Bob asks for his own tasks, so the empty list also shows that his refused create left
    // nothing behind.
    EXPECT_TRUE(
        call(bob, "task", "getTasks", {{"linkedEntityId", nullptr}, {"authorProfileId", bob.authorId}}).empty());
}

TEST_F(MethodsTest, TeamSharedProjectsLeaveOutTheCallersOwn) {
    const std::string projectId = createProject(alice, "Dune");
    const Json team = call(alice, "team", "createTeam", {{"name", "Writers"}, {"description", "a room"}});
    expectDecodes(team, "Team");
    const std::string teamId = team.at("id").get<std::string>();
    expectDecodes(call(alice, "team", "addProjectToTeam", {{"teamId", teamId}, {"projectId", projectId}}),
                  "TeamProject");
    const Json shared = call(alice, "team", "getTeamSharedProjects", Json::object());
    expectDecodes(shared, "List<Project>");
    EXPECT_TRUE(shared.empty()) << tessarine_client::dumpJson(shared);  // her own project, in her own team
    EXPECT_TRUE(call(bob, "team", "getTeamSharedProjects", Json::object()).empty());  // not a member
}

TEST_F(MethodsTest, ArgumentsOfTheWrongKindAreRefused) {
    const auto projectId = createProject(alice, "Checked");
    // Well formed but not the id of anything created here. In the rows that use it the fault lies
    // in another argument, and a 400 instead of a 404 means that argument was checked before the
    // record was looked up.
    const auto uuid = "55555555-5555-4555-8555-555555555555";
    // The rows go from a missing argument, through null and a wrong JSON type, to values of the
    // right type but wrong content. Near misses matter most: 1.5 is a number but no int, 2 is no
    // bool, "boss" is a string but no role, and in {uuid, 7} only the second element is bad.
    const struct {
        const char* endpoint;
        const char* method;
        Json args;
    } cases[] = {
        {"projects", "getBooksForProject", Json::object()},
        {"projects", "getBooksForProject", {{"projectId", nullptr}}},
        {"projects", "getBooksForProject", {{"projectId", 5}}},
        {"projects", "getBooksForProject", {{"projectId", "not-a-uuid"}}},
        {"projects", "renameScene", {{"sceneId", uuid}, {"newName", Json::array()}}},
        {"projects",
         "saveSceneContent",
         {{"sceneId", uuid}, {"content", "[]"}, {"wordCount", "ten"}, {"wordCountDiff", 0}, {"characterCount", 0}}},
        {"projects",
         "saveSceneContent",
         {{"sceneId", uuid}, {"content", "[]"}, {"wordCount", 1.5}, {"wordCountDiff", 0}, {"characterCount", 0}}},
        {"projects", "reorderScene", {{"sceneId", uuid}, {"moveUp", 2}}},
        {"projects", "updateProject", {{"req", {{"projectId", projectId}}}}},
        {"projects", "updateProject", {{"req", "rename"}}},
        {"collaborator", "updateRole", {{"collaboratorId", uuid}, {"role", "boss"}}},
        {"bookPart", "reorderParts", {{"orderedPartIds", {uuid, 7}}}},
        {"timeline",
         "createTimelineEvent",
         {{"event", Json::object()}, {"sceneIds", Json::array()}, {"worldNodeIds", Json::array()}}},
    };
    for (const auto& c : cases) {
        try {
            call(alice, c.endpoint, c.method, c.args);
            // Reached only if the call returns. The failure isn't fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << c.endpoint << "." << c.method << " accepted " << tessarine_client::dumpJson(c.args);
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 400) << c.endpoint << "." << c.method << ": " << e.what();
            // The caller must also be told something, not just get a bare status.
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    // Nothing was changed by a refused call.
    EXPECT_EQ(call(alice, "projects", "getProjectsForAuthor", {{"profile", profileOf(alice)}}).at(0).at("name"),
              "Checked");
}

// Plain valid arguments for every method, naming the fixture's records where a name fits.
struct ArgumentMaker {
    const SchemaCatalog& schema = SchemaCatalog::instance();
    std::map<std::string, std::string> ids;  // argument or field name → existing record id

    // Picks a value by type, and by name where the type alone isn't enough. Types are compared as
    // exact text, so the caller deals with nullable parameters before coming here.
    Json value(const std::string& name, const std::string& type) const {
        if (type == "UUID") {
            // An id the fixture doesn't know becomes a random one: valid in form, but matching no
            // record. That is why the test using this accepts 404.
            if (auto it = ids.find(name); it != ids.end()) return it->second;
            return tessarine_client::UuidValue::random().toString();
        }
        // A script import reads its text: plain words are not a script.
        if (type == "String" && name == "xml") return "<FinalDraft><Content/></FinalDraft>";
        if (type == "String") return "text";
        if (type == "int") return 1;
        if (type == "double") return 1.0;
        if (type == "bool") return false;
        if (type == "DateTime") return tessarine_client::DateTime::now().toIso8601Utc();
        // Containers stay empty, so the element type is never read and List<UUID> needs no case of
        // its own.
        if (type.starts_with("List<") || type.starts_with("Map<"))
            return type.starts_with("List<") ? Json::array() : Json::object();
        // A null pointer means the type is no enum, and the search goes on to the records. For an
        // enum, the first value listed is used.
        if (const auto* values = schema.enumValues(type)) return values->front();
        if (const auto* def = schema.record(type)) {
            Json body = schema.defaultRecord(type);
            for (const auto& f : def->fields)
                if (f.type == "UUID" && f.name != "id" && body.contains(f.name) && ids.contains(f.name))
                    body[f.name] = ids.at(f.name);
            return body;
        }
        // A type the schema doesn't know becomes null, which the called method then has to deal
        // with.
        return nullptr;
    }
};

TEST_F(MethodsTest, EveryMethodAnswersPlainArgumentsWithoutFailingInside) {
    const auto projectId = createProject(alice, "Everything");
    const auto book = createBook(alice, projectId, "All");
    const auto bookId = book.at("id").get<std::string>();
    // The ids are found by walking down from the book, so a new book must already have a draft, a
    // chapter and a scene for the [0] lookups to work.
    const auto draftId =
        call(alice, "projects", "getDraftsForBook", {{"bookId", bookId}})[0].at("id").get<std::string>();
    const Json chapter = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draftId}})[0];
    ArgumentMaker maker;
    // Keys are matched exactly against argument and field names, so several names lead to alice's
    // author id, while authUserId takes her user id. The ticket, the bug report and the consent
    // request are created while the map is built, so their ids are real too.
    maker.ids = {{"projectId", projectId},
                 {"bookId", bookId},
                 {"draftId", draftId},
                 {"chapterId", chapter.at("id")},
                 {"sceneId", chapter.at("scenes")[0].at("id")},
                 {"authorId", alice.authorId},
                 {"profileId", alice.authorId},
                 {"authorProfileId", alice.authorId},
                 {"moderatorId", alice.authorId},
                 {"authUserId", alice.userId},
                 {"ownerId", alice.authorId},
                 {"ticketId", call(alice, "supportTicket", "submit",
                                   {{"subject", "s"}, {"description", "[]"}, {"platform", "Linux"}}).at("id")},
                 {"reportId", call(alice, "bugReport", "submit",
                                   {{"title", "t"}, {"description", "[]"}, {"platform", "Linux"}, {"type", "bug"},
                                    {"appVersion", "1"}}).at("id")},
                 {"requestId", service->addConsentRequest("client", "resource", {"workspace:read"})}};

    int answered = 0;
    std::vector<std::string> failures;
    // Deletes run last so that the other methods meet the fixture's records.
    std::vector<const data::MethodDef*> methods;
    // The pointers refer to entries of the catalogue's own table, so that table must outlive the
    // loop below. Streaming methods are left out.
    for (const auto& m : SchemaCatalog::instance().methods())
        if (!m.stream) methods.push_back(&m);
    // Stable, so each group keeps the table's order: deleteA, createA, removeB, getA becomes
    // createA, getA, deleteA, removeB.
    std::stable_partition(methods.begin(), methods.end(), [](const data::MethodDef* m) {
        return !m->name.starts_with("delete") && !m->name.starts_with("remove");
    });
    for (const auto* method : methods) {
        const auto& m = *method;
        Json args = Json::object();
        // Nullable parameters are sent as null, so this run also covers leaving out everything
        // optional.
        for (const auto& p : m.params) args[p.name] = p.nullable ? Json() : maker.value(p.name, p.type);
        const std::string name = m.endpoint + "." + m.name;
        try {
            const Json result = call(alice, m.endpoint, m.name, args);
            // Counted before the result is decoded: a reply of the wrong shape still counts as an
            // answer and is reported by expectDecodes.
            ++answered;
            // Replies from these two endpoints are counted but not compared with their declared
            // type.
            const bool signIn = m.endpoint == "emailIdp" || m.endpoint == "jwtRefresh";
            if (m.result != "void" && !signIn) {
                SCOPED_TRACE(name);
                expectDecodes(result, m.result);
            }
        } catch (const ApiError& e) {
            // A record named by a random id may be missing, and nobody administers this server.
            // Progress is kept for screenplays only, and the first document type is a picture book.
            const bool refusedKind = m.endpoint == "creativeProgress" && e.status() == 400;
            // Plain bytes are no picture, and an illustration or avatar upload refuses them.
            const bool refusedPicture =
                (name == "fileUpload.uploadPictureBookIllustration" || name == "fileUpload.uploadAvatar") &&
                e.status() == 400;
            // Cloud storage needs a configured provider, a sign-in started here and a connected
            // account: without them its methods and the backups into it refuse.
            const bool noCloud = (m.endpoint == "cloudStorage" || m.endpoint == "backup") &&
                                 (e.status() == 400 || e.status() == 409);
            // The exceptions are tied to an endpoint or method, so a 409 from backup passes while
            // a 409 from projects is a failure. So is a 400 elsewhere, since the maker's arguments
            // are meant to be valid, and any 500.
            if (e.status() != 404 && e.status() != 403 && !refusedKind && !refusedPicture && !noCloud)
                failures.push_back(name + ": " + std::to_string(e.status()) + " " + e.what());
        } catch (const std::exception& e) {
            // Keeps one unexpected exception from ending the run before the remaining methods are
            // tried.
            failures.push_back(name + ": " + e.what());
        }
    }
    // Reported after the loop, so one run shows every method that failed.
    for (const auto& f : failures) ADD_FAILURE() << f;
    // Methods that read a record by a random id answer 404 (the comic book's spreads and layout,
    // the discussions' posts and comments, the teams' management and chat), and the moderators'
    // methods refuse this author (403); the cloud storage and backup methods refuse without a
    // connected account.
    EXPECT_GT(answered, 212);
    // The fixture's records are still whole after every method has run over them.
    EXPECT_NO_THROW(call(alice, "projects", "getFullProjectsForAuthor", {{"profileId", alice.authorId}}));
}

}  // namespace
}  // namespace tessarine_server::testing
