// The plot grid's threads and cells as the server keeps them: a thread is made, listed, renamed
// and deleted with its cells; one cell per thread and scene, replaced in place; another author
// reaches none of it.

#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Sets up a project with a scene, then lays threads and cells over it through the plotThread
// calls. A cell is addressed by its thread and scene together, so the one scene found in SetUp
// serves all tests, and they vary the thread. Changes are judged by listing threads and cells
// again as Alice, who owns the project.
class PlotThreadMethodsTest : public DataServiceTest {
protected:
    // A new book already comes with a draft, a chapter and a scene, so the scene is found by
    // walking down from the book. Each at() throws if a level is empty, which ends the setup there
    // and not in a later test with a confusing error.
    void SetUp() override {
        DataServiceTest::SetUp();
        projectId = createProject(alice, "Threads");
        const Json book = createBook(alice, projectId, "Book");
        const Json draft = call(alice, "projects", "getDraftsForBook", {{"bookId", book.at("id")}}).at(0);
        const Json chapter =
            call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", draft.at("id")}}).at(0);
        sceneId = chapter.at("scenes").at(0).at("id").get<std::string>();
    }
    // Takes the session as an argument, so calls can be made in another author's name.
    Json threadCall(const Session& s, const std::string& method, Json args) {
        return call(s, "plotThread", method, std::move(args));
    }
    // The null book id leaves the thread tied to the project alone. Threads belong to Alice here;
    // tests of other authors act on what she made.
    Json newThread(const std::string& name, const std::string& color) {
        return threadCall(alice, "createThread",
                          {{"projectId", projectId}, {"bookId", nullptr}, {"name", name}, {"color", color}});
    }
    // Fetches the cells of all threads in the project, so a stray or doubled cell shows up in the
    // count.
    Json cells() { return threadCall(alice, "getCells", {{"projectId", projectId}}); }

    std::string projectId;
    std::string sceneId;
};

TEST_F(PlotThreadMethodsTest, AThreadIsMadeListedAndRenamed) {
    const Json made = newThread("A-plot", "#8E6DAD");
    expectDecodes(made, "PlotThread");
    EXPECT_EQ(made.at("color"), "#8E6DAD");

    // The update takes a whole record, so the one returned at creation is copied and a single
    // field changed.
    Json renamed = made;
    renamed["name"] = "Romance";
    expectDecodes(threadCall(alice, "updateThread", {{"thread", renamed}}), "PlotThread");

    const Json listed = threadCall(alice, "listThreads", {{"projectId", projectId}});
    expectDecodes(listed, "List<PlotThread>");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].at("name"), "Romance");
    // The colour was sent back unchanged with the new name and must come through the update as it
    // was.
    EXPECT_EQ(listed[0].at("color"), "#8E6DAD");
}

TEST_F(PlotThreadMethodsTest, ACellIsKeptOncePerThreadAndScene) {
    const Json thread = newThread("A-plot", "#8E6DAD");
    const Json first =
        threadCall(alice, "setCell", {{"threadId", thread.at("id")}, {"sceneId", sceneId}, {"note", "Meets"}});
    expectDecodes(first, "PlotThreadCell?");
    // Same thread and scene, other note: this must change the existing cell and not add one.
    threadCall(alice, "setCell", {{"threadId", thread.at("id")}, {"sceneId", sceneId}, {"note", "Parts"}});

    const Json all = cells();
    expectDecodes(all, "List<PlotThreadCell>");
    ASSERT_EQ(all.size(), 1u);
    // The same id as the first reply shows the cell was changed in place; deleting it and making a
    // new one would pass the count but break anything that holds the id.
    EXPECT_EQ(all[0].at("id"), first.at("id"));
    EXPECT_EQ(all[0].at("note"), "Parts");
}

TEST_F(PlotThreadMethodsTest, DeletingAThreadTakesItsCellsAndLeavesTheOthers) {
    const Json gone = newThread("Gone", "#8E6DAD");
    const Json kept = newThread("Kept", "#4E86C6");
    // Both threads get a cell on the same scene, so a deletion that went by scene instead of
    // thread would take the kept one too.
    for (const Json* t : {&gone, &kept})
        threadCall(alice, "setCell", {{"threadId", t->at("id")}, {"sceneId", sceneId}, {"note", "n"}});

    threadCall(alice, "deleteThread", {{"threadId", gone.at("id")}});

    const Json threads = threadCall(alice, "listThreads", {{"projectId", projectId}});
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0].at("id"), kept.at("id"));
    const Json left = cells();
    ASSERT_EQ(left.size(), 1u);
    // Checks which cell is left, as the count alone would also fit if the wrong one had gone.
    EXPECT_EQ(left[0].at("threadId"), kept.at("id"));
    // The deleted thread's cell is gone from the store, not only from the listing.
    EXPECT_NE(
        status(alice, "plotThread", "setCell", {{"threadId", gone.at("id")}, {"sceneId", sceneId}, {"note", "again"}}),
        200);
}

TEST_F(PlotThreadMethodsTest, AnotherAuthorReachesNoThreadOrCell) {
    const Json thread = newThread("Secret", "#8E6DAD");
    threadCall(alice, "setCell", {{"threadId", thread.at("id")}, {"sceneId", sceneId}, {"note", "n"}});
    // These checks ask that Bob is refused, whatever the status, so the server may answer as if
    // the record did not exist.
    EXPECT_NE(status(bob, "plotThread", "getCells", {{"projectId", projectId}}), 200);
    EXPECT_NE(
        status(bob, "plotThread", "setCell", {{"threadId", thread.at("id")}, {"sceneId", sceneId}, {"note", "x"}}),
        200);
    EXPECT_NE(status(bob, "plotThread", "deleteThread", {{"threadId", thread.at("id")}}), 200);
    // Read as Alice, to make sure the refused delete did not remove the thread all the same.
    EXPECT_EQ(threadCall(alice, "listThreads", {{"projectId", projectId}}).size(), 1u);
}

}  // namespace
}  // namespace tessarine_server::testing
