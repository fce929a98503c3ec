// World nodes, templates and planning folders as the server keeps them: a node is deleted with
// the nodes below it, the templates a project sees are its own and the built-in ones, a built-in
// or used template is not deleted, and a planning folder goes with its subfolders and the items
// filed in them.

#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Adds helpers that store world records as Alice in one project made per test. They leave a
// parent, folder or project out of the record when it is null, instead of sending a null field,
// and answer the record as the service returned it, id included.
class WorldMethodsTest : public DataServiceTest {
protected:
    void SetUp() override {
        // The base SetUp comes first, since createProject needs the service and Alice's session.
        DataServiceTest::SetUp();
        projectId = createProject(alice, "World");
    }
    Json node(const std::string& name, Json parentId = nullptr, const char* type = "character") {
        Json n = {{"projectId", projectId},
                  {"name", name},
                  {"type", type},
                  {"sortOrder", 0},
                  {"createdAt", "2026-01-01T00:00:00.000Z"}};
        if (!parentId.is_null()) n["parentId"] = parentId;
        return call(alice, "world", "createNode", {{"node", n}});
    }
    Json folder(const std::string& name, Json parentId = nullptr) {
        Json f = {
            {"projectId", projectId}, {"category", "note"}, {"name", name}, {"createdAt", "2026-01-01T00:00:00.000Z"}};
        if (!parentId.is_null()) f["parentId"] = parentId;
        return call(alice, "planningFolder", "createFolder", {{"folder", f}});
    }
    Json noteIn(const std::string& name, Json folderId) {
        Json n = {{"projectId", projectId}, {"name", name}, {"createdAt", "2026-01-01T00:00:00.000Z"}};
        if (!folderId.is_null()) n["folderId"] = folderId;
        return call(alice, "note", "createNote", {{"note", n}});
    }
    // Without a project the template is a built-in one, which the tests expect to see from a
    // project and to be unable to delete.
    Json saveTemplate(const Session& s, Json projectOrNull, const std::string& name) {
        Json t = {{"name", name},
                  {"type", "character"},
                  {"fields", Json::array({{{"name", "eye_color"}, {"label", "Eye Color"}, {"fieldType", "text"}}})}};
        if (!projectOrNull.is_null()) t["projectId"] = projectOrNull;
        return call(s, "world", "saveTemplate", {{"template", t}});
    }
    // Keeps the order of the list, so the comparisons below check the order of the answer too.
    std::vector<std::string> names(const Json& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r.at("name").get<std::string>());
        return out;
    }

    std::string projectId;
};

// Builds Cast with Mara and Inner below it, and Olm below Inner, two levels down. Deleting Cast
// must take these four and leave Elsewhere, which has no parent.
TEST_F(WorldMethodsTest, DeletingANodeTakesTheNodesBelowIt) {
    const Json cast = node("Cast", nullptr, "folder");
    const Json inner = node("Inner", cast.at("id"), "folder");
    node("Mara", cast.at("id"));
    node("Olm", inner.at("id"));
    node("Elsewhere");
    EXPECT_EQ(call(alice, "world", "deleteNode", {{"nodeId", cast.at("id")}}), true);
    EXPECT_EQ(names(call(alice, "world", "getAllNodes", {{"projectId", projectId}})),
              std::vector<std::string>{"Elsewhere"});
    // Deleting a node that is gone answers false and raises no error.
    EXPECT_EQ(call(alice, "world", "deleteNode", {{"nodeId", cast.at("id")}}), false) << "already gone";
    // Makes a new node first, so that Bob's call meets an existing record and is refused for its
    // owner.
    EXPECT_EQ(status(bob, "world", "deleteNode", {{"nodeId", node("Kept").at("id")}}), 403);
}

// Covers which templates a project lists and which of them can be deleted.
TEST_F(WorldMethodsTest, TemplatesAreTheProjectsOwnAndTheBuiltInOnes) {
    const Json builtIn = saveTemplate(alice, nullptr, "Basic");
    const Json own = saveTemplate(alice, projectId, "Hero");
    // The other project is Alice's as well, so its template must be left out because of the
    // project and not because of the author.
    const std::string otherProject = createProject(alice, "Other");
    saveTemplate(alice, otherProject, "Elsewhere");
    const Json list = call(alice, "world", "getTemplates", {{"projectId", projectId}});
    expectDecodes(list, "List<WorldNodeTemplate>");
    EXPECT_EQ(names(list), (std::vector<std::string>{"Basic", "Hero"}));
    EXPECT_EQ(status(bob, "world", "getTemplates", {{"projectId", projectId}}), 403);

    // One deletion to try; deleted is the answer expected from deleteTemplate.
    struct Case {
        const char* name;
        Json id;
        bool deleted;
    };
    const Json used = saveTemplate(alice, projectId, "Used");
    // The node takes its template through an update of the full record, which is what puts "Used"
    // in use before the deletions run.
    Json n = node("Mara");
    n["templateId"] = used.at("id");
    call(alice, "world", "updateNode", {{"node", n}});
    const Case cases[] = {
        {"built-in", builtIn.at("id"), false},
        {"used by a node", used.at("id"), false},
        {"the project's own", own.at("id"), true},
        {"unknown", "99999999-9999-4999-8999-999999999999", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(call(alice, "world", "deleteTemplate", {{"templateId", k.id}}), k.deleted) << k.name;
    // Only "Hero" went. "Basic" and "Used" outlived the attempts on them, which shows that an
    // answer of false changed nothing.
    EXPECT_EQ(names(call(alice, "world", "getTemplates", {{"projectId", projectId}})),
              (std::vector<std::string>{"Basic", "Used"}));
}

// Files a note at each place that matters: in the folder deleted, in its subfolder, in another
// folder and in none. Only the last two may remain.
TEST_F(WorldMethodsTest, DeletingAFolderTakesItsSubfoldersAndTheirItems) {
    const Json act = folder("Act One");
    const Json sub = folder("Sub", act.at("id"));
    const Json other = folder("Act Two");
    noteIn("In act", act.at("id"));
    noteIn("In sub", sub.at("id"));
    noteIn("In other", other.at("id"));
    noteIn("Top", nullptr);
    // A mind map in the subfolder shows that the deletion reaches other kinds of item than notes,
    // also one level down.
    call(alice, "mindMap", "createMindMap",
         {{"mindMap",
           {{"projectId", projectId},
            {"folderId", sub.at("id")},
            {"name", "Map"},
            {"createdAt", "2026-01-01T00:00:00.000Z"}}}});

    EXPECT_EQ(call(alice, "planningFolder", "deleteFolder", {{"folderId", act.at("id")}}), true);
    EXPECT_EQ(names(call(alice, "planningFolder", "getFoldersForProject", {{"projectId", projectId}})),
              std::vector<std::string>{"Act Two"});
    EXPECT_EQ(names(call(alice, "note", "getNotesForProject", {{"projectId", projectId}})),
              (std::vector<std::string>{"In other", "Top"}));
    // The project's only mind map was in "Sub", so the list must be empty.
    EXPECT_TRUE(call(alice, "mindMap", "getMindMapsForProject", {{"projectId", projectId}}).empty());
    // The second deletion finds no folder and answers false, as with nodes.
    EXPECT_EQ(call(alice, "planningFolder", "deleteFolder", {{"folderId", act.at("id")}}), false);
}

}  // namespace
}  // namespace tessarine_server::testing
