// The offline patches of the cached plot copies: each change lands in the right list of both
// copies, an absent or unreadable copy stays as it was.
#include "features/plot/plot_cache.h"

#include "core/local/cache_store.h"

#include "protocol/json.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace plot_cache_test {

using namespace tessarine_studio;
using namespace tessarine_studio::plot_cache;
using tessarine_client::Json;
using tessarine_client::parseJson;

// A plot with one own chapter (c1, scene s1), a book b1 with chapter c2 (scene s2), and parts
// p1 (outside books, holding c1) and p2 (of book b1, holding c2).
Json fixturePlot() {
    // A chapter names its part in plotPartId and a part names its book in plotBookId, so removing
    // a part or a book has to touch more than one list. The "extra" field belongs to no list: the
    // table test looks for it after each change to show that unrelated fields are kept.
    return parseJson(R"({"id":"plot","name":"Heist","extra":"kept",
        "chapters":[{"id":"c1","title":"Own","plotPartId":"p1","scenes":[{"id":"s1","title":"Vault"}]}],
        "books":[{"id":"b1","title":"Book","chapters":[{"id":"c2","title":"In book","plotPartId":"p2",
                   "scenes":[{"id":"s2","title":"Getaway"}]}]}],
        "parts":[{"id":"p1","title":"One"},{"id":"p2","title":"Two","plotBookId":"b1"}]})");
}

// Throws when the pointer leads nowhere, so a change that missed its place ends the test with an
// exception and not with a silent null.
Json at(const Json& plot, const std::string& pointer) { return plot.at(Json::json_pointer(pointer)); }

// Every case changes a freshly built plot and then looks at one place in it. Positions in the
// pointers count from 0: "/chapters/1/id" is the second own chapter, which is where an addition
// lands behind c1.
TEST(PlotCacheTest, ChangesReachTheirLists) {
    struct Case {
        const char* name;
        PlotChange change;
        const char* pointer;  // where to look after the change
        Json expected;
    };
    // An addition without a book id goes to the plot's own chapters, while an update or a removal
    // without one still finds c2 inside book b1. Clearing a part takes the plotPartId key away
    // altogether, as the expected chapter has no such key. Removing b1 has two rows because it
    // must change both lists: p2 leaves the parts along with the book.
    const Case cases[] = {
        {"own chapter added", chapterChange(ListChange::add({{"id", "c3"}})), "/chapters/1/id", "c3"},
        {"book chapter added", chapterChange(ListChange::add({{"id", "c3"}}), "b1"), "/books/0/chapters/1/id", "c3"},
        {"book chapter updated without its book id",
         chapterChange(ListChange::update({{"id", "c2"}, {"title", "New"}})), "/books/0/chapters/0/title", "New"},
        {"book chapter deleted without its book id", chapterChange(ListChange::remove("c2")), "/books/0/chapters",
         Json::array()},
        {"own chapter deleted", chapterChange(ListChange::remove("c1")), "/chapters", Json::array()},
        {"scene added to own chapter", sceneChange("c1", ListChange::add({{"id", "s3"}})), "/chapters/0/scenes/1/id",
         "s3"},
        {"scene updated in book chapter", sceneChange("c2", ListChange::update({{"id", "s2"}, {"title", "Run"}})),
         "/books/0/chapters/0/scenes/0/title", "Run"},
        {"scene of unknown chapter", sceneChange("nope", ListChange::add({{"id", "s3"}})), "/chapters/0/scenes/0/id",
         "s1"},
        {"book added", bookListChange(ListChange::add({{"id", "b2"}})), "/books/1/id", "b2"},
        {"part updated", partListChange(ListChange::update({{"id", "p1"}, {"title", "Uno"}})), "/parts/0/title", "Uno"},
        {"update of a missing part", partListChange(ListChange::update({{"id", "zz"}})), "/parts/1/id", "p2"},
        {"part cleared everywhere", clearPartFromChapters("p2"), "/books/0/chapters/0",
         parseJson(R"({"id":"c2","title":"In book","scenes":[{"id":"s2","title":"Getaway"}]})")},
        {"book chapter assigned", setChapterPart("c2", std::string("p1")), "/books/0/chapters/0/plotPartId", "p1"},
        {"book deleted with its parts", removeBook("b1"), "/parts", parseJson(R"([{"id":"p1","title":"One"}])")},
        {"book deleted with its chapters", removeBook("b1"), "/books", Json::array()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Changes edit the plot in place, so a shared plot would carry one case into the next:
        // after c3 was added, index 1 would already be taken.
        Json plot = fixturePlot();
        k.change(plot);
        EXPECT_EQ(at(plot, k.pointer), k.expected);
        // If a change had dropped the field, this access would insert null, and the comparison
        // would still fail.
        EXPECT_EQ(plot["extra"], "kept");
    }
}

TEST(PlotCacheTest, AssigningNoPartRemovesTheKey) {
    Json plot = fixturePlot();
    setChapterPart("c1", std::nullopt)(plot);
    // A null value would still count as contained, so this asks for the key itself to be gone.
    EXPECT_FALSE(plot["chapters"][0].contains("plotPartId"));
}

// A save of the plot itself, built on an older copy: its own fields win (a field it no longer has
// is cleared), the books, parts and chapters stay as the cache holds them.
TEST(PlotCacheTest, APlotSaveTakesItsOwnFieldsAndKeepsTheTree) {
    Json plot = fixturePlot();
    // Added on top of the fixture so that the cached copy holds a field the record below lacks;
    // that is the one to be cleared.
    plot["description"] = "old";
    // Each list of the tree meets the record in a different way: chapters are there but empty,
    // books hold another entry, and parts are absent. None of the three may reach the cached copy.
    const Json record = parseJson(R"({"id":"plot","name":"Renamed","thumbnailPath":"t.png",
        "chapters":[],"books":[{"id":"b9","title":"Stale"}]})");
    plotFieldsChange(record)(plot);
    EXPECT_EQ(plot["name"], "Renamed");
    EXPECT_EQ(plot["thumbnailPath"], "t.png");
    EXPECT_FALSE(plot.contains("description"));
    EXPECT_EQ(plot["chapters"], fixturePlot()["chapters"]);
    EXPECT_EQ(plot["books"], fixturePlot()["books"]);
    EXPECT_EQ(plot["parts"], fixturePlot()["parts"]) << "kept though the record has no parts";

    // A cached copy without a tree gets none from the record.
    Json bare = parseJson(R"({"id":"plot","name":"Bare"})");
    plotFieldsChange(record)(bare);
    // Comparing the whole object also catches an added empty list, which a check of single fields
    // would miss.
    EXPECT_EQ(bare, parseJson(R"({"id":"plot","name":"Renamed","thumbnailPath":"t.png"})"));
}

TEST(PlotCacheTest, ListChangesOnAbsentLists) {
    Json list;  // null: counts as empty
    EXPECT_TRUE(applyListChange(list, ListChange::add({{"id", "a"}})));
    EXPECT_TRUE(applyListChange(list, ListChange::add({{"id", "a"}})));  // no test for duplicates
    EXPECT_EQ(list.size(), 2u);
    // One removal takes out both entries with the id "a", so the list goes from two to none.
    EXPECT_TRUE(applyListChange(list, ListChange::remove("a")));
    EXPECT_TRUE(list.empty());
    // The result tells whether the list changed: an update that finds no entry with its id gives
    // false and adds nothing.
    EXPECT_FALSE(applyListChange(list, ListChange::update({{"id", "a"}})));
}

TEST(PlotCacheTest, LookupsWalkOwnChaptersThenBooks) {
    const Json plot = fixturePlot();
    EXPECT_EQ(chapterTitle(plot, "c2"), "In book");
    EXPECT_EQ(sceneTitle(plot, "s2"), "Getaway");
    // An unknown scene has an empty title but no chapter at all: the title lookup returns text,
    // the chapter lookup an optional.
    EXPECT_EQ(sceneTitle(plot, "none"), "");
    EXPECT_EQ(chapterOfScene(plot, "s2"), std::optional<std::string>("c2"));
    EXPECT_EQ(chapterOfScene(plot, "none"), std::nullopt);
    // The counts a record made offline is numbered after.
    Json more = fixturePlot();
    // The new c3 has no "scenes" key, so its count below must be 0 just as for a chapter that does
    // not exist. Chapters in books don't count as own ones: the plot has 1 of its own, the book
    // now 2.
    more["books"][0]["chapters"].push_back({{"id", "c3"}});
    more["books"][0]["chapters"][0]["scenes"].push_back({{"id", "s3"}});
    EXPECT_EQ(chapterCount(more, std::nullopt), 1);
    EXPECT_EQ(chapterCount(more, std::string("b1")), 2);
    EXPECT_EQ(chapterCount(more, std::string("nope")), 0);
    EXPECT_EQ(sceneCount(more, "c2"), 2);
    EXPECT_EQ(sceneCount(more, "c3"), 0);
    EXPECT_EQ(sceneCount(more, "nope"), 0);
}

class PlotCacheStoreTest : public ::testing::Test {
protected:
    // Declared before the store, which is built from its path. Members are destroyed in reverse
    // order, so the store goes before the folder is removed.
    QTemporaryDir dir;
    CacheStore store{dir.path()};
};

TEST_F(PlotCacheStoreTest, MutatePlotPatchesBothCopiesEachOnItsOwn) {
    // The project's entry is an array of plots and the plot's own entry a single object, hence the
    // extra "/0" when the list is checked. The second key is "plot_" followed by the plot id,
    // which is itself "plot" here.
    store.put("plots_proj", tessarine_client::dumpJson(Json::array({fixturePlot()})));
    store.put("plot_plot", tessarine_client::dumpJson(fixturePlot()));
    mutatePlot(store, "proj", "plot", sceneChange("c1", ListChange::add({{"id", "s9"}})));
    EXPECT_EQ(at(parseJson(*store.get("plots_proj")), "/0/chapters/0/scenes/1/id"), "s9");
    EXPECT_EQ(at(parseJson(*store.get("plot_plot")), "/chapters/0/scenes/1/id"), "s9");

    // Only the plot's own copy, then only the list.
    store.remove("plots_proj");
    // The list entry is gone now. The patch must still reach the plot's own copy and must not
    // create a list holding just this plot.
    mutatePlot(store, "proj", "plot", sceneChange("c1", ListChange::remove("s9")));
    EXPECT_FALSE(store.get("plots_proj"));
    EXPECT_EQ(parseJson(*store.get("plot_plot"))["chapters"][0]["scenes"].size(), 1u);
    store.remove("plot_plot");
    // A fresh fixture, so b1 is there to be removed whatever the earlier patches did.
    store.put("plots_proj", tessarine_client::dumpJson(Json::array({fixturePlot()})));
    mutatePlot(store, "proj", "plot", bookListChange(ListChange::remove("b1")));
    EXPECT_TRUE(parseJson(*store.get("plots_proj"))[0]["books"].empty());
    EXPECT_FALSE(store.get("plot_plot"));
}

TEST_F(PlotCacheStoreTest, UnreadableCopiesStayAsTheyWere) {
    store.put("plots_proj", "{not json");
    store.put("plot_plot", "[1,");
    mutatePlot(store, "proj", "plot", bookListChange(ListChange::add({{"id", "b9"}})));
    // An absent list is started as an empty one, but an unreadable list must not be: writing here
    // would replace the stored text with a list of one plot.
    patchPlotList(store, "proj", ListChange::add({{"id", "other"}}));
    EXPECT_EQ(*store.get("plots_proj"), "{not json");
    EXPECT_EQ(*store.get("plot_plot"), "[1,");
}

TEST_F(PlotCacheStoreTest, PlotListPatches) {
    // Absent: starts empty and is written.
    patchPlotList(store, "proj", ListChange::update({{"id", "x"}}));
    EXPECT_EQ(*store.get("plots_proj"), "[]");
    patchPlotList(store, "proj", ListChange::add({{"id", "x"}, {"name", "A"}}));
    patchPlotList(store, "proj", ListChange::update({{"id", "x"}, {"name", "B"}}));
    EXPECT_EQ(parseJson(*store.get("plots_proj"))[0]["name"], "B");
    patchPlotList(store, "proj", ListChange::remove("x"));
    EXPECT_EQ(*store.get("plots_proj"), "[]");
}

// A plot not in the cached list leaves the list untouched.
TEST_F(PlotCacheStoreTest, MutateOfAnUnlistedPlotWritesNothing) {
    // Kept as text, so the check below compares the stored entry character by character and not
    // just its meaning.
    const std::string list = tessarine_client::dumpJson(Json::array({fixturePlot()}));
    store.put("plots_proj", list);
    mutatePlot(store, "proj", "other", bookListChange(ListChange::add({{"id", "b9"}})));
    EXPECT_EQ(*store.get("plots_proj"), list);
    // Nor does the patch make an own copy for a plot that has none.
    EXPECT_FALSE(store.get("plot_other"));
}

}  // namespace plot_cache_test
