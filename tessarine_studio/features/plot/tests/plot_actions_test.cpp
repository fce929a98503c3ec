// The plot write facades: online they call the server, fire events on success only and
// invalidate always; offline they patch both cached copies and queue the entries the replay
// reads, key for key.
#include "core/events/tests/event_texts.h"
#include "core/providers/tests/studio_test_support.h"

#include "features/plot/plot_cache.h"
#include "features/plot/plot_events.h"
#include "core/local/cache_keys.h"
#include "core/local/operation_queue.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"
#include "features/plot/plot_actions.h"
#include "features/plot/plot_providers.h"

#include "protocol/definitions/plot_records.h"

#include <QDir>

#include <regex>
#include <set>

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::NewPlotBookRequest;
using tessarine_client::NewPlotChapterRequest;
using tessarine_client::NewPlotPartRequest;
using tessarine_client::NewPlotRequest;
using tessarine_client::NewPlotSceneRequest;
using tessarine_client::parseJson;
using tessarine_client::Plot;
using tessarine_client::PlotBook;
using tessarine_client::PlotChapter;
using tessarine_client::PlotPart;
using tessarine_client::PlotScene;
using tessarine_client::UuidValue;

namespace plot_actions_test {

// Fixed ids let the expectations name each record. Of the paired ids, the one ending in 1 stands
// outside books (kOwnChapter, kScene, kPart) and the one ending in 2 belongs to kBook.
const UuidValue kProject = UuidValue::parse("cc000000-0000-4000-8000-000000000001");
const UuidValue kPlot = UuidValue::parse("dd000000-0000-4000-8000-000000000001");
const UuidValue kBook = UuidValue::parse("dd000000-0000-4000-8000-0000000000b1");
const UuidValue kOwnChapter = UuidValue::parse("dd000000-0000-4000-8000-0000000000c1");
const UuidValue kBookChapter = UuidValue::parse("dd000000-0000-4000-8000-0000000000c2");
const UuidValue kScene = UuidValue::parse("dd000000-0000-4000-8000-0000000000a1");
const UuidValue kBookScene = UuidValue::parse("dd000000-0000-4000-8000-0000000000a2");
const UuidValue kPart = UuidValue::parse("dd000000-0000-4000-8000-0000000000f1");
const UuidValue kBookPart = UuidValue::parse("dd000000-0000-4000-8000-0000000000f2");

// The status differs from the "draft" that an offline createScene sets, so a fixture scene can be
// told from a created one.
PlotScene scene(const UuidValue& id, const UuidValue& chapter, std::string title) {
    PlotScene s;
    s.id = id;
    s.plotChapterId = chapter;
    s.title = std::move(title);
    s.status = "outlined";
    return s;
}

// Makes a chapter of kPlot with exactly one scene; chapterNumber and sortOrder keep their
// defaults.
PlotChapter chapter(const UuidValue& id, std::string title, std::optional<UuidValue> book,
                    std::optional<UuidValue> part, PlotScene s) {
    PlotChapter c;
    c.id = id;
    c.plotId = kPlot;
    c.plotBookId = book;
    c.plotPartId = part;
    c.title = std::move(title);
    c.scenes = tessarine_client::RecordList<PlotScene>{s};
    return c;
}

// One own chapter with a scene, one book with a chapter (and scene), a part outside books and one
// of the book.
Plot fixturePlot() {
    Plot p;
    p.id = kPlot;
    p.projectId = kProject;
    p.name = "Heist";
    p.chapters = tessarine_client::RecordList<PlotChapter>{
        chapter(kOwnChapter, "Own", std::nullopt, kPart, scene(kScene, kOwnChapter, "Vault"))};
    PlotBook b;
    b.id = kBook;
    b.plotId = kPlot;
    b.title = "Book One";
    b.bookNumber = 1;
    // The quotes in this chapter's title have to survive the way through JSON text and back; a
    // later test finds the chapter by this exact title.
    b.chapters = tessarine_client::RecordList<PlotChapter>{
        chapter(kBookChapter, "In \"book\"", kBook, kBookPart, scene(kBookScene, kBookChapter, "Getaway"))};
    p.books = tessarine_client::RecordList<PlotBook>{b};
    PlotPart part;
    part.id = kPart;
    part.plotId = kPlot;
    part.title = "Part";
    // The copy keeps the title "Part", so the two parts differ only in id and in plotBookId, which
    // decides whether a part goes when its book is deleted.
    PlotPart bookPart = part;
    bookPart.id = kBookPart;
    bookPart.plotBookId = kBook;
    p.parts = tessarine_client::RecordList<PlotPart>{part, bookPart};
    return p;
}

// Runs the facades against a scripted server and a cache, and records their side effects: marks
// collects the plot ids passed to the self-save mark, events the texts sent over the app event
// bus. A test calls begin first, then cacheBothCopies and loadList if it needs them.
class PlotActionsTest : public StudioFixture {
protected:
    // Fetches still under way would finish against the next test's session.
    void TearDown() override {
        // Set at the end of start(), so a test that never got that far does not touch the
        // container here.
        if (begun) {
            // Both providers are read anew after each flush. Neither may be loading, whether it
            // ended in a value or an error, before the base fixture is taken down.
            tessarine_testing::waitUntil([&] {
                container().flush();
                return !container().read(plotProvider(kPlot)).isLoading() &&
                       !container().read(plotsProvider(kProject)).isLoading();
            });
        }
        StudioFixture::TearDown();
    }
    // online: none = the connectivity has no value yet.
    void begin(std::optional<bool> online) {
        std::vector<Override> overrides{
            plotSelfSaveMarkProvider.overrideWithValue(
                [this](ProviderContainer&, const UuidValue& id) { marks.push_back(id); }),
            connectivityProvider.overrideWith([online](Ref, StreamSink<bool> sink) {
                // With none, the stream stays silent and the provider is left without a value,
                // which differs from a reported false.
                if (online) sink.add(*online);
            }),
        };
        start(true, true, std::move(overrides));
        begun = true;
        // The listener is added after start(), so events holds only what is fired from here on.
        busSub = appEventBus.listen([this](const AppEventPtr& e) { events.push_back(e->toString().toStdString()); });
        // Reading the provider starts its stream, and draining the event loop lets the flag
        // arrive. Without this the first write of an offline test could still find no value and go
        // to the server.
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
    }
    // Stores the same plot in two shapes: the project's entry is an array of one plot, the plot's
    // own entry is the bare object. The offline writes have to keep the two in step.
    void cacheBothCopies() {
        cache->put(CK::plots(kProject), tessarine_client::dumpJson(Json::array({fixturePlot().toJson()})));
        cache->put(CK::plot(kPlot), tessarine_client::dumpJson(fixturePlot().toJson()));
    }
    // Loads plotsProvider's value (from the cache, the server failing), as a screen would have.
    void loadList() {
        // The scripted answer has the same content as the cached list, so the loaded value is the
        // fixture plot from either source.
        server.on("plot.getPlotsForProject", "[" + tessarine_client::dumpJson(fixturePlot().toJson()) + "]");
        const auto loaded = finish(container().read(plotsProvider(kProject).future()));
        // A fatal assertion leaves only this helper: a failed load is recorded, but the calling
        // test goes on.
        ASSERT_FALSE(loaded.error) << loaded.message();
    }
    // Gives the first plot of the cached list, not the array. The entry must exist and hold at
    // least one plot, since neither is checked here.
    Json cachedList() { return parseJson(*cache->get(CK::plots(kProject)))[0]; }
    Json cachedPlot() { return parseJson(*cache->get(CK::plot(kPlot))); }
    // The newest write is at the back, which the tests rely on to look at the entry they have just
    // caused.
    SharedEntries queued() { return container().read(writeQueueProvider).pending; }

    bool begun = false;
    std::vector<UuidValue> marks;
    std::vector<std::string> events;
    ZenBusSubscription<AppEventPtr> busSub;
};

// Runs a task to its end and unwraps its value. An error is reported without stopping the test and
// a default-made T is returned, so T must be default constructible and later expectations may fail
// in its wake.
template <typename T>
T done(QCoro::Task<T> task) {
    auto r = finish(std::move(task));
    if (r.error) ADD_FAILURE() << r.message();
    return r.value ? std::move(*r.value) : T();
}
void doneVoid(QCoro::Task<void> task) {
    const auto r = finishVoid(std::move(task));
    if (r.error) ADD_FAILURE() << r.message();
}

// Reduces a payload to its key names, so that comparing sets catches a key that is missing as well
// as one too many.
std::set<std::string> keysOf(const Json& payload) {
    std::set<std::string> keys;
    for (const auto& [k, v] : payload.items()) keys.insert(k);
    return keys;
}

// The sixteen offline writes, each with its type, id suffix and payload keys.
TEST_F(PlotActionsTest, OfflineWritesQueueTheEntriesTheReplayReads) {
    begin(false);
    cacheBothCopies();
    loadList();
    auto& c = container();
    // suffix is what follows the digits of the entry's id, and keys is the complete set of payload
    // keys. run is called only when the loop reaches the case, so all cases share one queue and
    // one cache.
    struct Case {
        const char* type;
        const char* suffix;
        std::set<std::string> keys;
        std::function<void()> run;
    };
    NewPlotChapterRequest chapterRequest{.plotId = kPlot, .title = "New"};
    // The order matters little to the queue but is telling: deletePlot comes third, so the cases
    // after it show that writes are still queued once the plot has been deleted offline.
    const std::vector<Case> cases = {
        {"createPlot",
         "_create_plot",
         {"tempId", "projectId", "requestJson"},
         [&] { done(PlotActions::createPlot(c, NewPlotRequest{.projectId = kProject, .name = "B"})); }},
        {"updatePlot",
         "_update_plot",
         {"id", "projectId", "plotJson"},
         [&] { done(PlotActions::updatePlot(c, kProject, fixturePlot())); }},
        {"deletePlot",
         "_delete_plot",
         {"id", "projectId"},
         [&] { doneVoid(PlotActions::deletePlot(c, kProject, kPlot)); }},
        {"createPlotChapter",
         "_create_plot_chapter",
         {"tempId", "plotId", "projectId", "requestJson"},
         [&] { done(PlotActions::createChapter(c, kProject, chapterRequest)); }},
        {"updatePlotChapter",
         "_update_plot_chapter",
         {"id", "plotId", "projectId", "chapterJson"},
         [&] { done(PlotActions::updateChapter(c, kProject, kPlot, (*fixturePlot().chapters)[0])); }},
        {"deletePlotChapter",
         "_delete_plot_chapter",
         {"id", "plotId", "projectId"},
         [&] { doneVoid(PlotActions::deleteChapter(c, kProject, kPlot, kOwnChapter)); }},
        {"createPlotScene",
         "_create_plot_scene",
         {"tempId", "plotChapterId", "plotId", "projectId", "requestJson"},
         [&] {
             done(PlotActions::createScene(c, kProject, kPlot,
                                           NewPlotSceneRequest{.plotChapterId = kOwnChapter, .title = "S"}));
         }},
        {"updatePlotScene",
         "_update_plot_scene",
         {"id", "plotId", "projectId", "sceneJson"},
         [&] { done(PlotActions::updateScene(c, kProject, kPlot, scene(kScene, kOwnChapter, "V"))); }},
        {"deletePlotScene",
         "_delete_plot_scene",
         {"id", "plotId", "projectId"},
         [&] { doneVoid(PlotActions::deleteScene(c, kProject, kPlot, kScene)); }},
        {"createPlotBook",
         "_create_plot_book",
         {"tempId", "plotId", "projectId", "requestJson"},
         [&] { done(PlotBookActions::createBook(c, kProject, NewPlotBookRequest{.plotId = kPlot, .title = "B2"})); }},
        {"updatePlotBook",
         "_update_plot_book",
         {"id", "plotId", "projectId", "bookJson"},
         [&] { done(PlotBookActions::updateBook(c, kProject, kPlot, (*fixturePlot().books)[0])); }},
        {"deletePlotBook",
         "_delete_plot_book",
         {"id", "plotId", "projectId"},
         [&] { doneVoid(PlotBookActions::deleteBook(c, kProject, kPlot, kBook)); }},
        {"createPlotPart",
         "_create_plot_part",
         {"tempId", "plotId", "projectId", "requestJson"},
         [&] { done(PlotPartActions::createPart(c, kProject, NewPlotPartRequest{.plotId = kPlot, .title = "P"})); }},
        {"updatePlotPart",
         "_update_plot_part",
         {"id", "plotId", "projectId", "partJson"},
         [&] { done(PlotPartActions::updatePart(c, kProject, kPlot, (*fixturePlot().parts)[0])); }},
        {"deletePlotPart",
         "_delete_plot_part",
         {"id", "plotId", "projectId"},
         [&] { doneVoid(PlotPartActions::deletePart(c, kProject, kPlot, kPart)); }},
        {"assignPlotChapterToPart",
         "_assign_plot_part",
         {"chapterId", "partId", "plotId", "projectId"},
         [&] { doneVoid(PlotPartActions::assignChapterToPart(c, kProject, kPlot, kOwnChapter, std::nullopt)); }},
    };
    std::set<std::string> ids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.type);
        k.run();
        const auto entries = queued();
        // One write must add exactly one entry: the queue holds 1 after the first case and 16
        // after the last. The test stops otherwise, because back() would then belong to another
        // write.
        ASSERT_EQ(entries.size(), i + 1);
        const OperationEntry& e = *entries.back();
        EXPECT_EQ(e.type, k.type);
        // regex_match wants the whole id, sixteen digits and then the suffix. An id ending in
        // "_create_plot_chapter" therefore does not pass for the "_create_plot" case.
        EXPECT_TRUE(std::regex_match(e.id, std::regex("[0-9]{16}" + std::string(k.suffix)))) << e.id;
        EXPECT_TRUE(ids.insert(e.id).second) << "ids never repeat";
        EXPECT_EQ(keysOf(e.payload), k.keys);
        // The key's name decides what its value must be: text holding a JSON object for names
        // ending in "Json", a UUID for tempId, null for partId and a string for the rest.
        for (const auto& [key, value] : e.payload.items()) {
            if (key.ends_with("Json")) {
                ASSERT_TRUE(value.is_string()) << key << ": records travel as JSON text";
                EXPECT_TRUE(parseJson(value.get<std::string>()).is_object());
            } else if (key == "tempId") {
                // The pattern is a random (version 4) UUID in lower case: the third group starts
                // with 4 and the fourth with 8, 9, a or b.
                EXPECT_TRUE(std::regex_match(
                    value.get<std::string>(),
                    std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
            } else if (key == "partId") {
                // Only the assign case has this key, and it passes std::nullopt. Taking a chapter
                // out of its part is thus written as an explicit null; the key is not left out.
                EXPECT_TRUE(value.is_null());
            } else {
                EXPECT_TRUE(value.is_string()) << key;
            }
        }
        // createdAt counts milliseconds since the epoch. The tolerance of one minute allows for a
        // slow run, while a stamp in seconds or microseconds would miss by far more.
        EXPECT_NEAR(static_cast<double>(e.createdAt),
                    static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count()),
                    60'000.0);
    }
    EXPECT_TRUE(events.empty()) << "offline writes fire no events";
}

// One offline session in which each step works on the copies the step before has patched, so the
// steps cannot be reordered without changing the expected indexes.
TEST_F(PlotActionsTest, OfflineChapterAndSceneWritesPatchBothCopies) {
    begin(false);
    cacheBothCopies();
    loadList();
    auto& c = container();

    const PlotChapter inBook = done(PlotActions::createChapter(
        c, kProject,
        NewPlotChapterRequest{.plotId = kPlot, .plotBookId = kBook, .title = "Added", .actLabel = "Act I"}));
    // Numbered after the book's chapter, as the server numbers it: a replayed update carries it.
    EXPECT_EQ(inBook.chapterNumber, 2);
    // Numbers count from 1 and sort orders from 0: behind the book's one chapter, the new one gets
    // number 2 and sort order 1.
    EXPECT_EQ(inBook.sortOrder, 1);
    EXPECT_FALSE(inBook.actLabel) << "the act label travels only in the request";
    for (const Json& plot : {cachedList(), cachedPlot()}) {
        // Both copies are parsed from the cache again, so a write that patched only one of them
        // fails in the other's turn. The size is asserted before element 1 is read.
        ASSERT_EQ(plot["books"][0]["chapters"].size(), 2u);
        EXPECT_EQ(plot["books"][0]["chapters"][1]["title"], "Added");
    }

    // The line break and the quotes must be escaped in the cached text and come back unchanged.
    // The scene goes into a chapter inside a book, so that chapter has to be found below the
    // plot's books.
    const PlotScene added = done(PlotActions::createScene(
        c, kProject, kPlot, NewPlotSceneRequest{.plotChapterId = kBookChapter, .title = "Line\nbreak \"q\""}));
    EXPECT_EQ(added.status, "draft");
    // The chapter already holds "Getaway", so the new scene is the second: number 2, sort order 1.
    EXPECT_EQ(added.sceneNumber, 2);
    EXPECT_EQ(added.sortOrder, 1);
    EXPECT_EQ(cachedPlot()["books"][0]["chapters"][0]["scenes"][1]["title"], "Line\nbreak \"q\"");

    // A chapter of a plot book is updated and deleted where it sits.
    PlotChapter renamed = (*(*fixturePlot().books)[0].chapters)[0];
    renamed.title = "Renamed";
    done(PlotActions::updateChapter(c, kProject, kPlot, renamed));
    EXPECT_EQ(cachedList()["books"][0]["chapters"][0]["title"], "Renamed");
    EXPECT_EQ(cachedPlot()["books"][0]["chapters"][0]["title"], "Renamed");
    // One mark only, although a chapter and a scene were created before: offline, those two
    // creations left none.
    EXPECT_EQ(marks, std::vector<UuidValue>{kPlot}) << "the update marks the plot, also offline";
    // Removes the chapter at index 0, after which "Added" moves up from index 1.
    doneVoid(PlotActions::deleteChapter(c, kProject, kPlot, kBookChapter));
    for (const Json& plot : {cachedList(), cachedPlot()}) {
        ASSERT_EQ(plot["books"][0]["chapters"].size(), 1u);
        EXPECT_EQ(plot["books"][0]["chapters"][0]["title"], "Added");
    }

    // A scene in the loaded list is removed from its chapter; one the list does not know only queued.
    doneVoid(PlotActions::deleteScene(c, kProject, kPlot, kScene));
    // Only the scene goes; its chapter stays with an empty scene list.
    EXPECT_TRUE(cachedPlot()["chapters"][0]["scenes"].empty());
    // The raw text is kept for comparison, so even a rewrite of the copy with equal content but
    // other formatting would be noticed.
    const std::string before = *cache->get(CK::plot(kPlot));
    doneVoid(PlotActions::deleteScene(c, kProject, kPlot, UuidValue::random()));
    EXPECT_EQ(*cache->get(CK::plot(kPlot)), before);
    // Two creates, one chapter update, one chapter delete and two scene deletes make six. The
    // delete of the unknown scene counts, although it changed no copy.
    EXPECT_EQ(queued().size(), 6u);
}

// loadList is not called here, so the writes have to find the plot in the cached copies without a
// list loaded beforehand.
TEST_F(PlotActionsTest, OfflineBookAndPartWrites) {
    begin(false);
    cacheBothCopies();
    auto& c = container();

    const PlotBook book =
        done(PlotBookActions::createBook(c, kProject, NewPlotBookRequest{.plotId = kPlot, .title = "Two"}));
    EXPECT_EQ(book.bookNumber, 2) << "no number asked: the one after the plot's books";
    // The fixture's one book has the place 0, so the new one gets 1.
    EXPECT_EQ(book.sortOrder, 1);
    EXPECT_EQ(cachedPlot()["books"].size(), 2u);

    // A part made offline, then a book chapter assigned to it, then the part deleted.
    const PlotPart part =
        done(PlotPartActions::createPart(c, kProject, NewPlotPartRequest{.plotId = kPlot, .title = "P"}));
    EXPECT_EQ(part.sortOrder, 2) << "after the plot's two parts";
    // part.id is the id made up offline. The assignment stores that same id in the chapter, so the
    // two records agree before the server has seen either.
    doneVoid(PlotPartActions::assignChapterToPart(c, kProject, kPlot, kBookChapter, part.id));
    EXPECT_EQ(cachedList()["books"][0]["chapters"][0]["plotPartId"], part.id.toString());
    doneVoid(PlotPartActions::deletePart(c, kProject, kPlot, part.id));
    for (const Json& plot : {cachedList(), cachedPlot()}) {
        // The key is gone, not set to null. The chapter began in kBookPart; the assignment
        // replaced that, and deleting the new part does not bring it back.
        EXPECT_FALSE(plot["books"][0]["chapters"][0].contains("plotPartId"));
        // The two parts of the fixture are left.
        EXPECT_EQ(plot["parts"].size(), 2u);
    }

    // Deleting a book takes its chapters and the parts that belong to it, as the server does.
    doneVoid(PlotBookActions::deleteBook(c, kProject, kPlot, kBook));
    for (const Json& plot : {cachedList(), cachedPlot()}) {
        ASSERT_EQ(plot["books"].size(), 1u);
        EXPECT_EQ(plot["books"][0]["title"], "Two");
        // kBookPart went with its book, while kPart, which has no plotBookId, stays.
        ASSERT_EQ(plot["parts"].size(), 1u);
        EXPECT_EQ(plot["parts"][0]["id"], kPart.toString());
    }
}

TEST_F(PlotActionsTest, OfflinePlotWrites) {
    begin(false);
    auto& c = container();
    const Plot created = done(PlotActions::createPlot(
        c, NewPlotRequest{.projectId = kProject, .name = "First", .structureTemplate = "saveTheCat"}));
    const Json list = parseJson(*cache->get(CK::plots(kProject)));
    ASSERT_EQ(list.size(), 1u) << "a project without a cached list gets one with the new plot";
    EXPECT_EQ(list[0]["id"], created.id.toString());
    EXPECT_TRUE(cache->get(CK::plot(created.id)));

    // Update of a plot missing from the list: list kept, own copy written; an unreadable own copy
    // is set aside, not lost.
    Plot other = fixturePlot();
    // Not parseable as JSON, so the update meets an own copy it cannot read.
    cache->put(CK::plot(kPlot), "{broken");
    done(PlotActions::updatePlot(c, kProject, other));
    // Compared as parsed values, so formatting plays no part. The list still holds just "First":
    // an update does not add a plot the list lacks.
    EXPECT_EQ(parseJson(*cache->get(CK::plots(kProject))), list);
    EXPECT_EQ(parseJson(*cache->get(CK::plot(kPlot)))["name"], "Heist");
    // QDir::isEmpty is also true for a directory that does not exist, so this shows both that the
    // directory was made and that something was put into it.
    EXPECT_FALSE(QDir(cache->directory() + QStringLiteral("/corrupt")).isEmpty());

    doneVoid(PlotActions::deletePlot(c, kProject, created.id));
    // The two entries end differently: the list remains as an empty array, the plot's own entry is
    // removed.
    EXPECT_EQ(*cache->get(CK::plots(kProject)), "[]");
    EXPECT_FALSE(cache->get(CK::plot(created.id)));
    EXPECT_EQ(queued().back()->payload["id"], created.id.toString()) << "the temporary id, mapped by the replay";
}

TEST_F(PlotActionsTest, OnlineWritesFireOnSuccessAndInvalidateAlways) {
    begin(std::nullopt);  // no connectivity value yet: online
    auto& c = container();
    loadList();
    // The server answers with another title than the "Asked" of the request, so the event text
    // below shows that the event is built from the returned record.
    PlotChapter serverChapter = (*fixturePlot().chapters)[0];
    serverChapter.title = "Quote \" kept";
    server.on("plot.createPlotChapterFromRequest", tessarine_client::dumpJson(serverChapter.toJson()));
    server.on("plot.deletePlotScene", "true");
    server.on("plot.deletePlot", "true");
    // Status 500 makes the one update of this test fail, after three writes that succeed.
    server.on("plot.updatePlot", R"({"message":"boom"})", 500);

    done(PlotActions::createChapter(c, kProject, NewPlotChapterRequest{.plotId = kPlot, .title = "Asked"}));
    doneVoid(PlotActions::deleteScene(c, kProject, kPlot, kBookScene));
    // This id is in no loaded list, so no name is found and the event text ends in empty quotes.
    // The scene deleted before it is in the loaded list, inside a book's chapter, which is where
    // "Getaway" comes from.
    const UuidValue gone = UuidValue::random();
    doneVoid(PlotActions::deletePlot(c, kProject, gone));
    EXPECT_EQ(events, (std::vector<std::string>{"Created plot chapter \"Quote \" kept\"",
                                                "Deleted plot scene \"Getaway\"", "Deleted plot \"\""}));

    // A failure reaches the caller, fires nothing and still drops the providers.
    const int fetchesBefore = static_cast<int>(server.calls("plot.getPlotsForProject").size());
    // With a listener on the list, dropping it leads to another fetch once the container is
    // flushed. The wait below recognises this by a call count above fetchesBefore.
    auto keepWatching = c.listen(plotsProvider(kProject), [](const auto*, const auto&) {});
    // Uses finish, since done would report the expected error as a failure of the test.
    const auto failed = finish(PlotActions::updatePlot(c, kProject, fixturePlot()));
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_TRUE(tessarine_testing::waitUntil([&] {
        c.flush();
        return static_cast<int>(server.calls("plot.getPlotsForProject").size()) > fetchesBefore;
    }));
    EXPECT_TRUE(queued().empty()) << "a failed online call queues nothing";
    // Every write marks the plot the server announces it as (creations and deletions too), so an
    // open plot tab takes the echo of this client's writes for its own.
    EXPECT_EQ(marks, (std::vector<UuidValue>{kPlot, kPlot, gone, kPlot}));
}

// A save queued behind a rename builds its record from the renamed plot.
TEST_F(PlotActionsTest, AQueuedSaveKeepsAnEarlierRename) {
    begin(false);
    cacheBothCopies();
    auto& c = container();
    Plot renamed = fixturePlot();
    renamed.name = "Renamed";
    // A QCoro task starts running when it is called, so the rename is already under way when the
    // second save is asked for. Neither is waited for until both exist.
    auto rename = PlotActions::updatePlot(c, kProject, renamed);
    // Takes a function, not a finished record, and applies it to the plot as the earlier save left
    // it. A record built from the fixture at this point would set the name back to "Heist".
    auto thumbnail = PlotActions::updatePlotWith(c, kProject, kPlot, [](Plot p) {
        p.thumbnailPath = std::string("thumb.png");
        return p;
    });
    done(std::move(rename));
    const auto saved = done(std::move(thumbnail));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Renamed");
    EXPECT_EQ(cachedPlot()["name"], "Renamed");
    EXPECT_EQ(cachedPlot()["thumbnailPath"], "thumb.png");
}

// A save of the plot queued behind offline structure writes (the thumbnail path, built on the
// copy the last save left) changes the plot's own fields and leaves its tree as the writes made it.
TEST_F(PlotActionsTest, AQueuedPlotSaveKeepsTheStructureWrittenBeforeIt) {
    begin(false);
    cacheBothCopies();
    auto& c = container();
    Plot renamed = fixturePlot();
    renamed.name = "Renamed";
    // The record saved here still has the fixture's tree. If the later thumbnail save put that
    // tree back, the part and chapter made in between would vanish and the deleted chapter would
    // return.
    done(PlotActions::updatePlot(c, kProject, renamed));
    const PlotPart part = done(PlotPartActions::createPart(
        c, kProject, NewPlotPartRequest{.plotId = kPlot, .plotBookId = kBook, .title = "Night Watch"}));
    const PlotChapter chapter = done(PlotActions::createChapter(
        c, kProject, NewPlotChapterRequest{.plotId = kPlot, .plotBookId = kBook, .title = "Storm"}));
    doneVoid(PlotPartActions::assignChapterToPart(c, kProject, kPlot, chapter.id, part.id));
    doneVoid(PlotActions::deleteChapter(c, kProject, kPlot, kOwnChapter));
    // The function changes thumbnailPath alone; the loop below checks that everything else, in the
    // list as well as in the own copy, is as the earlier writes left it.
    const auto saved = done(PlotActions::updatePlotWith(c, kProject, kPlot, [](Plot p) {
        p.thumbnailPath = std::string("thumb.png");
        return p;
    }));
    ASSERT_TRUE(saved);
    for (const Json& plot : {cachedList(), cachedPlot()}) {
        EXPECT_EQ(plot["name"], "Renamed");
        EXPECT_EQ(plot["thumbnailPath"], "thumb.png");
        // The fixture's two parts and "Night Watch", which is appended and so found at index 2. In
        // the same way "Storm" follows the book's own chapter at index 1.
        ASSERT_EQ(plot["parts"].size(), 3u);
        EXPECT_EQ(plot["parts"][2]["title"], "Night Watch");
        ASSERT_EQ(plot["books"][0]["chapters"].size(), 2u);
        EXPECT_EQ(plot["books"][0]["chapters"][1]["plotPartId"], part.id.toString());
        EXPECT_TRUE(plot["chapters"].empty()) << "the deleted chapter stays deleted";
    }
}

// Offline, while the server still answers (the network reported gone, or back before the
// replay), a plot is read from the cached copies the queued writes patched: the server's copies
// predate them. With nothing queued the server is read as always.
TEST_F(PlotActionsTest, QueuedWritesAreReadFromTheCacheWhileTheServerStillAnswers) {
    begin(false);
    cacheBothCopies();
    // These answers stay the plain fixture for the whole test, so a read that went to the server
    // would show up as a write that is missing.
    server.onJson("plot.getPlot", fixturePlot().toJson());
    server.onJson("plot.getPlotsForProject", Json::array({fixturePlot().toJson()}));
    auto& c = container();
    // The listeners keep both providers in use, as an open screen would, so each write makes them
    // read again.
    auto watchPlot = c.listen(plotProvider(kPlot), [](const auto*, const auto&) {});
    auto watchList = c.listen(plotsProvider(kProject), [](const auto*, const auto&) {});
    // Both read anew and settled; the plot as each provider gives it.
    auto settled = [&] {
        Plot one;
        Plot listed;
        const bool ok = tessarine_testing::waitUntil([&] {
            c.flush();
            const auto plot = c.read(plotProvider(kPlot));
            const auto list = c.read(plotsProvider(kProject));
            // Besides loading, this rules out an error without a value. The plot provider's value
            // is itself optional, so it is tested twice here and unwrapped twice below.
            if (plot.isLoading() || list.isLoading() || !plot.valueOrNull() || !*plot.valueOrNull() ||
                !list.valueOrNull())
                return false;
            one = **plot.valueOrNull();
            // If the list lacks the plot, listed stays a default-made Plot and the checks on it
            // fail.
            for (const Plot& p : *list.valueOrNull())
                if (p.id == kPlot) listed = p;
            return true;
        });
        EXPECT_TRUE(ok) << "the providers never settled";
        return std::pair{one, listed};
    };
    // This first read happens with nothing queued and costs the server one call for each provider.
    // Both counts must still be 1 at the end.
    settled();
    ASSERT_EQ(server.calls("plot.getPlot").size(), 1u) << "nothing queued: the server is read";
    ASSERT_EQ(server.calls("plot.getPlotsForProject").size(), 1u);

    // Own chapters come first, then those of each book, so a chapter is found wherever it sits.
    auto chapters = [](const Plot& p) {
        std::vector<PlotChapter> out;
        if (p.chapters) out.insert(out.end(), p.chapters->begin(), p.chapters->end());
        if (p.books)
            for (const auto& b : *p.books)
                if (b.chapters) out.insert(out.end(), b.chapters->begin(), b.chapters->end());
        return out;
    };
    // Returns the first match, which is enough because the titles looked up here are unique within
    // the plot.
    auto chapterTitled = [&](const Plot& p, const std::string& title) -> std::optional<PlotChapter> {
        for (const auto& ch : chapters(p))
            if (ch.title == title) return ch;
        return std::nullopt;
    };
    // Filled by the first case and used by the third, so the cases depend on their order.
    std::optional<UuidValue> partId;
    struct Case {
        const char* write;
        std::function<void()> run;
        // Asked right after the case's own write and once more after all of them. It must
        // therefore stay true under the later cases: "a book" wants exactly two books, so no later
        // case may add a third.
        std::function<bool(const Plot&)> shows;
    };
    const std::vector<Case> cases = {
        {"a part in a book",
         [&] {
             partId = done(PlotPartActions::createPart(
                               c, kProject,
                               NewPlotPartRequest{.plotId = kPlot, .plotBookId = kBook, .title = "Night Watch"}))
                          .id;
         },
         [&](const Plot& p) {
             return p.parts && std::any_of(p.parts->begin(), p.parts->end(), [&](const PlotPart& x) {
                        return x.title == "Night Watch" && x.plotBookId == kBook;
                    });
         }},
        {"a chapter in a book",
         [&] {
             done(PlotActions::createChapter(
                 c, kProject, NewPlotChapterRequest{.plotId = kPlot, .plotBookId = kBook, .title = "Storm"}));
         },
         [&](const Plot& p) { return chapterTitled(p, "Storm") && chapterTitled(p, "Storm")->plotBookId == kBook; }},
        {"the chapter moved into the new part",
         [&] {
             // The create's result was not kept, so the chapter's id is taken from the provider.
             // This relies on settled() having run after the case before.
             const auto storm = chapterTitled(c.read(plotProvider(kPlot)).valueOrNull()->value(), "Storm");
             ASSERT_TRUE(storm);
             doneVoid(PlotPartActions::assignChapterToPart(c, kProject, kPlot, storm->id, partId));
         },
         [&](const Plot& p) { return chapterTitled(p, "Storm") && chapterTitled(p, "Storm")->plotPartId == partId; }},
        {"an act label",
         [&] {
             // A create carries the act label only in its request, but an update carries it in the
             // chapter itself, so it has to show up in the copies.
             PlotChapter own = (*fixturePlot().chapters)[0];
             own.actLabel = "Act IIA";
             done(PlotActions::updateChapter(c, kProject, kPlot, own));
         },
         [&](const Plot& p) {
             return chapterTitled(p, "Own") &&
                    chapterTitled(p, "Own")->actLabel == std::optional<std::string>("Act IIA");
         }},
        {"a scene",
         [&] {
             done(PlotActions::createScene(c, kProject, kPlot,
                                           NewPlotSceneRequest{.plotChapterId = kOwnChapter, .title = "Lightning"}));
         },
         [&](const Plot& p) {
             // The new scene is appended after "Vault", hence two scenes with "Lightning" at index
             // 1.
             const auto ch = chapterTitled(p, "Own");
             return ch && ch->scenes && ch->scenes->size() == 2 && (*ch->scenes)[1].title == "Lightning";
         }},
        {"a book",
         [&] { done(PlotBookActions::createBook(c, kProject, NewPlotBookRequest{.plotId = kPlot, .title = "Two"})); },
         [&](const Plot& p) { return p.books && p.books->size() == 2 && (*p.books)[1].title == "Two"; }},
        {"a book's chapter deleted", [&] { doneVoid(PlotActions::deleteChapter(c, kProject, kPlot, kBookChapter)); },
         [&](const Plot& p) { return !chapterTitled(p, "In \"book\""); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.write);
        k.run();
        // Waits until the reads set off by this write are over; otherwise the providers could
        // still give the plot from before it.
        const auto [one, listed] = settled();
        // The same question is put to four views, two providers and two cached texts, and the
        // message tells which of them missed the write.
        EXPECT_TRUE(k.shows(one)) << "the plot";
        EXPECT_TRUE(k.shows(listed)) << "the project's list";
        EXPECT_TRUE(k.shows(Plot::fromJson(cachedPlot()))) << "the cached plot";
        EXPECT_TRUE(k.shows(Plot::fromJson(cachedList()))) << "the cached list";
    }
    // Every write is still there at the end: none was taken back by a later read.
    const auto [one, listed] = settled();
    for (const Case& k : cases) EXPECT_TRUE(k.shows(one)) << k.write;
    EXPECT_EQ(server.calls("plot.getPlot").size(), 1u) << "the server's older copy was not read";
    EXPECT_EQ(server.calls("plot.getPlotsForProject").size(), 1u);

    // Another project's plot writes leave its list to the server.
    const auto queue = c.read(writeQueueProvider);
    // All writes queued here were made for kProject, so the random project id finds none of its
    // own.
    EXPECT_TRUE(holdsPlotWritesOfProject(queue, kProject));
    EXPECT_FALSE(holdsPlotWritesOfProject(queue, UuidValue::random()));
}

// Quotes inside a title are shown as they are, without escaping, and an empty title still leaves
// its pair of quotes.
TEST(PlotEventsTest, Texts) {
    PlotChapter chapter;
    chapter.title = "Say \"hi\"";
    PlotScene scene;
    scene.title = "Dock";
    struct Case {
        AppEventPtr event;
        const char* text;
    };
    const Case cases[] = {
        {std::make_shared<PlotDeletedEvent>(QStringLiteral("Heist")), "Deleted plot \"Heist\""},
        {std::make_shared<PlotChapterCreatedEvent>(chapter), "Created plot chapter \"Say \"hi\"\""},
        {std::make_shared<PlotChapterUpdatedEvent>(chapter), "Updated plot chapter \"Say \"hi\"\""},
        {std::make_shared<PlotChapterDeletedEvent>(QStringLiteral("Gone")), "Deleted plot chapter \"Gone\""},
        {std::make_shared<PlotSceneCreatedEvent>(scene), "Created plot scene \"Dock\""},
        {std::make_shared<PlotSceneUpdatedEvent>(scene), "Updated plot scene \"Dock\""},
        {std::make_shared<PlotSceneDeletedEvent>(QString()), "Deleted plot scene \"\""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.event->toString().toStdString(), k.text);
        // Chapter and scene events report the plot component too; they have none of their own.
        EXPECT_EQ(k.event->component(), EventComponent::plot);
        // QString() compares equal to any empty string, null or not.
        EXPECT_EQ(k.event->subDescription(), QString());
    }
}

// What the activity log shows of this feature's events, and under which component.
TEST(PlotEvents, EventTextsAndComponents) {
    // The created and updated events take the whole record and name it in their text; the deleted
    // event is given just the name.
    const auto record = tessarine_studio::testing::castRecord();
    tessarine_studio::testing::expectEventTexts(EventComponent::plot, {
        {std::make_shared<PlotCreatedEvent>(record), "Created plot \"Cast\""},
        {std::make_shared<PlotUpdatedEvent>(record), "Updated plot \"Cast\""},
        {std::make_shared<PlotDeletedEvent>(QStringLiteral("Cast")), "Deleted plot \"Cast\""},
    });
}

// Cache entries written by earlier runs are found under the same names.
TEST(PlotCache, CacheKeysKeepTheirStoredNames) {
    // The stored name is "plot_" followed by the id. With another prefix the entries already on
    // disk would no longer be found.
    EXPECT_EQ(CK::plot("p"), "plot_p");
}

}  // namespace plot_actions_test
