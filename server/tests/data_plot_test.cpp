// A plot's books, parts, chapters and scenes as the server keeps them: book chapters nest in
// their book, a book's deletion takes its chapters, scenes and parts, chapters are numbered
// within their book, new scenes are drafts, and a chapter joins only a part of its own plot.

#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Creates plots, books, chapters, scenes and parts through the service as Alice and checks how
// they hang together when read back. SetUp makes one project and one plot, and the helpers add
// records beneath that plot; a chapter given a book's id belongs to the book, one given none
// belongs to the plot directly. The tests then read the whole plot, or use the true or false
// answer of a delete to tell whether a record was still stored.
class PlotMethodsTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        projectId = createProject(alice, "Plotted");
        plotId = plotCall("createPlotFromRequest", {{"request", {{"projectId", projectId}, {"name", "Saga"}}}})
                     .at("id")
                     .get<std::string>();
    }
    Json plotCall(const std::string& method, Json args) { return call(alice, "plot", method, std::move(args)); }
    // Without a book the field is sent as an explicit null, which the server takes as a chapter of
    // the plot itself.
    Json chapter(const std::string& title, Json bookId = nullptr) {
        return plotCall("createPlotChapterFromRequest",
                        {{"request", {{"plotId", plotId}, {"plotBookId", bookId}, {"title", title}}}});
    }
    Json book(const std::string& title) {
        return plotCall("createPlotBookFromRequest", {{"request", {{"plotId", plotId}, {"title", title}}}});
    }
    // Takes the chapter's whole record as returned by chapter() and uses its id, so the chapter
    // must have been created first.
    Json scene(const Json& chapter, const std::string& title) {
        return plotCall("createPlotSceneFromRequest",
                        {{"request", {{"plotChapterId", chapter.at("id")}, {"title", title}}}});
    }
    static std::vector<std::string> titles(const Json& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r.at("title").get<std::string>());
        return out;
    }

    std::string projectId;
    std::string plotId;
};

TEST_F(PlotMethodsTest, BookChaptersNestInTheirBookInEveryRead) {
    const Json own = chapter("Own");
    const Json first = book("Book One");
    const Json inBook = chapter("In book", first.at("id"));
    scene(inBook, "Heist");
    scene(own, "Prologue");

    // The same plot read singly and as part of the project's list. Both go through the same
    // checks, so the two reads cannot drift apart in how they nest chapters.
    const std::vector<Json> reads = {
        plotCall("getPlot", {{"plotId", plotId}}),
        plotCall("getPlotsForProject", {{"projectId", projectId}, {"includeArchived", false}}).at(0),
    };
    for (const Json& plot : reads) {
        expectDecodes(plot, "Plot");
        // Exactly "Own": a book's chapter must not be listed a second time among the plot's loose
        // ones.
        EXPECT_EQ(titles(plot.at("chapters")), std::vector<std::string>{"Own"});
        EXPECT_EQ(titles(plot.at("chapters")[0].at("scenes")), std::vector<std::string>{"Prologue"});
        ASSERT_EQ(plot.at("books").size(), 1u);
        const Json& chapters = plot.at("books")[0].at("chapters");
        EXPECT_EQ(titles(chapters), std::vector<std::string>{"In book"});
        EXPECT_EQ(titles(chapters[0].at("scenes")), std::vector<std::string>{"Heist"});
    }
}

TEST_F(PlotMethodsTest, ChaptersAreNumberedWithinTheirBookOrThePlot) {
    const Json b1 = book("One");
    const Json b2 = book("Two");
    struct Case {
        const char* title;
        Json bookId;
        int number;
    };
    // The groups are mixed on purpose. "own 2" is the third chapter made in the plot but must get
    // number 2, since "b1 1" counts in its own book; one running count for the plot would give 3.
    const Case cases[] = {
        {"own 1", nullptr, 1},    {"b1 1", b1.at("id"), 1}, {"own 2", nullptr, 2},
        {"b1 2", b1.at("id"), 2}, {"b2 1", b2.at("id"), 1},
    };
    for (const Case& k : cases) {
        // Names the case in a failure message, as the two checks below are the same for all five.
        SCOPED_TRACE(k.title);
        const Json made = chapter(k.title, k.bookId);
        EXPECT_EQ(made.at("chapterNumber"), k.number);
        // Numbers start at 1 and sort orders at 0, so chapter 2 has sort order 1.
        EXPECT_EQ(made.at("sortOrder"), k.number - 1);
    }
}

TEST_F(PlotMethodsTest, NewScenesAreDrafts) {
    // The request names no status, so the value checked below is the server's own default.
    const Json made = scene(chapter("One"), "Card");
    expectDecodes(made, "PlotScene");
    EXPECT_EQ(made.at("status"), "draft");
}

TEST_F(PlotMethodsTest, DeletingABookTakesItsChaptersScenesAndParts) {
    const Json doomed = book("Doomed");
    const Json kept = book("Kept");
    const Json inDoomed = chapter("Gone", doomed.at("id"));
    const Json sceneInDoomed = scene(inDoomed, "Gone too");
    const Json keptChapter = chapter("Stays", kept.at("id"));
    // Tied to the doomed book by its id, whereas keptPart below names no book and so has to
    // survive.
    const Json doomedPart =
        plotCall("createPlotPartFromRequest",
                 {{"request", {{"plotId", plotId}, {"plotBookId", doomed.at("id")}, {"title", "P"}}}});
    const Json keptPart = plotCall("createPlotPartFromRequest", {{"request", {{"plotId", plotId}, {"title", "Q"}}}});

    EXPECT_EQ(plotCall("deletePlotBook", {{"bookId", doomed.at("id")}}), true);
    const Json plot = plotCall("getPlot", {{"plotId", plotId}});
    // Both chapters were made in books, so this list was empty before as well. A chapter that
    // merely lost its book id would turn up here.
    EXPECT_TRUE(plot.at("chapters").empty()) << "no chapter of the book comes loose";
    ASSERT_EQ(plot.at("books").size(), 1u);
    EXPECT_EQ(titles(plot.at("books")[0].at("chapters")), std::vector<std::string>{"Stays"});
    EXPECT_EQ(titles(plot.at("parts")), std::vector<std::string>{"Q"});
    // Gone from the store: deleting them again removes nothing.
    EXPECT_EQ(plotCall("deletePlotChapter", {{"chapterId", inDoomed.at("id")}}), false);
    // A delete answers false for a record that is not there instead of failing, which makes it a
    // probe for records that no read shows any more.
    EXPECT_EQ(plotCall("deletePlotScene", {{"sceneId", sceneInDoomed.at("id")}}), false);
    EXPECT_EQ(plotCall("deletePlotPart", {{"partId", doomedPart.at("id")}}), false);
    EXPECT_EQ(plotCall("deletePlotBook", {{"bookId", doomed.at("id")}}), false);
    (void)keptChapter;
    (void)keptPart;
}

TEST_F(PlotMethodsTest, AChapterJoinsOnlyAPartOfItsOwnPlot) {
    const Json mine = chapter("Mine");
    const Json ownPart = plotCall("createPlotPartFromRequest", {{"request", {{"plotId", plotId}, {"title", "Own"}}}});
    // In the same project and by the same author, so the plot is the one thing that sets the
    // foreign part apart. That is also why the refusal is a 400 and not a 403.
    const std::string otherPlot =
        plotCall("createPlotFromRequest", {{"request", {{"projectId", projectId}, {"name", "Other"}}}}).at("id");
    const Json foreignPart =
        plotCall("createPlotPartFromRequest", {{"request", {{"plotId", otherPlot}, {"title", "X"}}}});

    EXPECT_EQ(
        status(alice, "plot", "assignChapterToPart", {{"chapterId", mine.at("id")}, {"partId", foreignPart.at("id")}}),
        400);
    const Json assigned = plotCall("assignChapterToPart", {{"chapterId", mine.at("id")}, {"partId", ownPart.at("id")}});
    EXPECT_EQ(assigned.at("plotPartId"), ownPart.at("id"));
    // A null part is a valid request and means leaving the part.
    const Json left = plotCall("assignChapterToPart", {{"chapterId", mine.at("id")}, {"partId", nullptr}});
    // The field is dropped from the record altogether, so readers must expect it to be absent and
    // not null.
    EXPECT_FALSE(left.contains("plotPartId"));
}

}  // namespace
}  // namespace tessarine_server::testing
