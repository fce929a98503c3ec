// The write facade: every offline write's queue entry and cached-tree patch, the events fired
// offline, the providers reloaded after an online failure, and the project creation whose
// project cannot be made current.
#include "registered_operation_types.h"
#include "features/structure/manuscript_operations.h"
#include "core/providers/tests/studio_test_support.h"

#include "core/events/app_events.h"
#include "core/local/cache_keys.h"
#include "core/local/operation_queue.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "features/structure/project_actions.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QRegularExpression>

#include <functional>

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::UuidValue;

namespace {

// The ids are fixed so that payloads, pointers and event checks can be compared exactly. kAuthor
// also stands in for an unknown project in one test, as the tree holds no object with that id.
const UuidValue kAuthor = UuidValue::parse("aa000000-0000-4000-8000-000000000001");
const UuidValue kProject = UuidValue::parse("cc000000-0000-4000-8000-000000000001");
const UuidValue kBook = UuidValue::parse("b0000000-0000-4000-8000-000000000001");
const UuidValue kDraft = UuidValue::parse("d0000000-0000-4000-8000-000000000001");
const UuidValue kPartA = UuidValue::parse("a1000000-0000-4000-8000-000000000001");
const UuidValue kPartB = UuidValue::parse("a2000000-0000-4000-8000-000000000002");
const UuidValue kChapter = UuidValue::parse("c0000000-0000-4000-8000-000000000001");
const UuidValue kScene = UuidValue::parse("5c000000-0000-4000-8000-000000000001");
// This must stay equal to what nowMicroseconds returns in services(), because the ids of queue
// entries begin with it.
const std::string kMicros = "1700000000000000";

std::string id(const UuidValue& v) { return v.toString(); }

// The JSON pointers in the offline table count from this tree. It has one book, one draft, one
// chapter with one scene, and two parts, so a new book is found at /books/1, a new chapter at
// chapters/1 and a new part at parts/2. The chapter starts in part A.
Json cachedTree() {
    return Json{
        {"id", id(kProject)},
        {"name", "Dune"},
        {"books",
         Json::array(
             {Json{{"id", id(kBook)},
                   {"title", "Book"},
                   {"subtitle", ""},
                   {"genre", "Fantasy"},
                   {"drafts",
                    Json::array({Json{
                        {"id", id(kDraft)},
                        {"name", "Draft 1"},
                        {"chapters",
                         Json::array({Json{{"id", id(kChapter)},
                                           {"title", "One"},
                                           {"partId", id(kPartA)},
                                           {"scenes", Json::array({Json{{"id", id(kScene)}, {"title", "S"}}})}}})},
                        {"parts", Json::array({Json{{"id", id(kPartA)}, {"title", "A"}, {"sortOrder", 1}},
                                               Json{{"id", id(kPartB)}, {"title", "B"}, {"sortOrder", 2}}})}}})}}})}};
}

// The value has to be a string in lower case, with 4 as the version digit and 8, 9, a or b as the
// variant digit. An upper-case id would fail.
bool isTemporaryId(const Json& v) {
    static const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return v.is_string() && v4.match(QString::fromStdString(v.get<std::string>())).hasMatch();
}

// The tests run against a fake server, a connection state chosen by the test and a fake tree
// loader that counts its runs. Writes go through ProjectActions, and the results are read back
// from the cache, the queue, the event list and the request log.
class ProjectActionsTest : public StudioFixture {
protected:
    // The connection state is fixed for the whole run. A test that stores its own tree text, or
    // wants none, passes false for withTree; otherwise its text would be replaced by the standard
    // tree.
    void startWith(bool connected, bool withTree = true) {
        // The tree goes into the cache before the container starts, so it is there for the first
        // read.
        if (withTree) cache->put(CK::currentProject(kAuthor), tessarine_client::dumpJson(cachedTree()));
        start(true, true,
              {connectivityProvider.overrideWith([connected](Ref, StreamSink<bool> s) { s.add(connected); }),
               initialLoadProvider.overrideWith([this](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> {
                   // Counting the builds is how the tests see a reload. The loader gives no
                   // project and sends nothing, so a reload does not disturb the count of server
                   // calls.
                   ++treeBuilds;
                   co_return std::nullopt;
               }),
               writeQueueServicesProvider.overrideWithValue(services())});
        // The first read builds the tree once, so treeBuilds is 1 before the write. The
        // subscription below keeps the provider in use, so an invalidated tree is built again
        // during settle() and not left until somebody reads it.
        container().read(connectivityProvider);
        container().read(initialLoadProvider);
        treeSub = container().listen(initialLoadProvider, [](const auto*, const auto&) {});
        busSub = appEventBus.listen([this](const AppEventPtr& e) { fired.push_back(e->toString().toStdString()); });
        // The connection state comes through a stream, so waiting events are handled here before a
        // test makes its first write.
        tessarine_testing::drainEvents();
    }
    // The author and both clocks are fixed, which makes entry ids predictable. The two clocks are
    // set independently and do not name the same moment.
    WriteQueueServices services() {
        WriteQueueServices s;
        s.authorId = [] { return std::optional<UuidValue>(kAuthor); };
        s.now = [] { return tessarine_client::DateTime::utc(2026, 1, 1); };
        s.nowMicroseconds = [] { return std::int64_t{1'700'000'000'000'000}; };
        return s;
    }
    // A tree must be in the cache, as the result of get is used without a check. Tests that may
    // have none read the cache directly.
    Json tree() { return tessarine_client::parseJson(*cache->get(CK::currentProject(kAuthor))); }
    // A new queue object is made over the same cache, so this shows what was really stored and not
    // what some live queue holds in memory.
    std::vector<OperationEntry> queued() { return OperationQueue(cache, shippedOperationTypes()).load(); }
    // The order matters: pending work ends first and may invalidate providers, the flush rebuilds
    // those, and the second drain lets the rebuilt tasks run. Without this, treeBuilds could be
    // read too early.
    void settle() {
        tessarine_testing::drainEvents();
        container().flush();
        tessarine_testing::drainEvents();
    }
    // A table row starts over: a new container and an empty cache of its own.
    void nextRow() {
        // The test framework sets a fixture up once per test, not per table row, so the rows do it
        // themselves. treeBuilds and fired are not reset here; a test that checks them per row has
        // to clear them.
        TearDown();
        SetUp();
        // QTemporaryDir deletes its folder when it is destroyed, so the rows' folders are held
        // until the test ends and no cache loses its files while in use.
        rowDirs.push_back(std::make_unique<QTemporaryDir>());
        cache = std::make_shared<CacheStore>(rowDirs.back()->path());
        // Requests are counted from this point, which keeps those logged before it out of the
        // row's count.
        callsBefore = server.peer.requests().size();
    }
    std::size_t callsSinceRowStart() const { return server.peer.requests().size() - callsBefore; }

    std::vector<std::unique_ptr<QTemporaryDir>> rowDirs;
    std::size_t callsBefore = 0;

    int treeBuilds = 0;
    ProviderSubscription treeSub;
    ZenBusSubscription<AppEventPtr> busSub;
    std::vector<std::string> fired;
};

using Run = std::function<Result<bool>(ProviderContainer&)>;

// The actions return different types, such as a draft, a chapter or nothing. Reducing each to true
// or an error lets them share one table type; a test that needs the record itself calls the action
// directly.
template <typename T>
Result<bool> done(QCoro::Task<T> task) {
    // The error is copied as it is, and the value is set just on success, so a failed action never
    // looks like a finished one.
    auto r = finish(std::move(task));
    Result<bool> out;
    out.error = r.error;
    if (!r.error) out.value = true;
    return out;
}
// A void task has no value to read, so it takes this overload, which is preferred to the template
// because it is not one.
Result<bool> done(QCoro::Task<void> task) { return finishVoid(std::move(task)); }

// One row describes a write made without a connection: the call, the single queue entry it must
// leave and the one place in the cached tree where its effect is checked.
struct OfflineCase {
    const char* name;
    Run run;
    const char* type;
    std::string idTail;  // the suffix, or "_" and the entity's id
    Json payload;        // "tempId" is checked apart
    // Where the tree changed, and to what (a JSON pointer and its value; none: removed).
    std::string pointer;
    std::optional<Json> value;
};

// The requests are built here and copied into the lambdas, since the rows run after this function
// has returned. The spaces around the book title are there to show that it is queued and cached
// exactly as given.
std::vector<OfflineCase> offlineCases() {
    tessarine_client::NewBookRequest book;
    book.title = "  Arrakis  ";
    book.subtitle = "Desert";
    book.genre = "Science Fiction";
    tessarine_client::NewDraftRequest draft;
    draft.name = "Draft 2";
    draft.bookId = kBook;
    draft.sourceDraftId = kDraft;
    tessarine_client::NewChapterRequest chapter;
    chapter.draftId = kDraft;
    chapter.title = "Two";
    chapter.partId = kPartB;
    tessarine_client::NewSceneRequest scene;
    scene.chapterId = kChapter;
    scene.name = "Opening";
    const std::string chapters = "/books/0/drafts/0/chapters/";
    const std::string parts = "/books/0/drafts/0/parts/";
    // Field names in the payload and in the tree can differ. Renaming a book, chapter or scene
    // queues "name" but changes "title" in the tree, while a draft uses "name" in both and a part
    // uses "title" in both. A created part is cached with sortOrder 999999, above the 1 and 2 of
    // the parts already there.
    return {
        {"createBook", [book](auto& s) { return done(ProjectActions::createBook(s, book, kProject)); },
         ManuscriptOp::createBook, "_create_book",
         Json{{"projectId", id(kProject)},
              {"title", "  Arrakis  "},
              {"subtitle", "Desert"},
              {"genre", "Science Fiction"}},
         "/books/1/title", Json("  Arrakis  ")},
        {"renameBook", [](auto& s) { return done(ProjectActions::renameBook(s, kBook, "Dune Messiah")); },
         ManuscriptOp::renameBook, "_" + id(kBook), Json{{"id", id(kBook)}, {"name", "Dune Messiah"}}, "/books/0/title",
         Json("Dune Messiah")},
        {"deleteBook", [](auto& s) { return done(ProjectActions::deleteBook(s, kBook, "Book", "Dune", kProject)); },
         ManuscriptOp::deleteBook, "_" + id(kBook), Json{{"id", id(kBook)}}, "/books/0", std::nullopt},
        {"createDraft", [draft](auto& s) { return done(ProjectActions::createDraft(s, draft)); }, ManuscriptOp::createDraft,
         "_create_draft", Json{{"bookId", id(kBook)}, {"name", "Draft 2"}, {"sourceDraftId", id(kDraft)}},
         "/books/0/drafts/1/name", Json("Draft 2")},
        {"renameDraft", [](auto& s) { return done(ProjectActions::renameDraft(s, kDraft, "First")); },
         ManuscriptOp::renameDraft, "_" + id(kDraft), Json{{"id", id(kDraft)}, {"name", "First"}}, "/books/0/drafts/0/name",
         Json("First")},
        {"deleteDraft", [](auto& s) { return done(ProjectActions::deleteDraft(s, kDraft, "Draft 1")); },
         ManuscriptOp::deleteDraft, "_" + id(kDraft), Json{{"id", id(kDraft)}}, "/books/0/drafts/0", std::nullopt},
        {"createPart", [](auto& s) { return done(ProjectActions::createPart(s, kDraft, "Part C")); },
         ManuscriptOp::createPart, "_create_part", Json{{"draftId", id(kDraft)}, {"title", "Part C"}}, parts + "2/sortOrder",
         Json(999999)},
        {"renamePart",
         [](auto& s) {
             // The subtitle is checked in the payload and the title in the tree. The next row
             // leaves the subtitle out, and the payload then still has the key, with null.
             return done(ProjectActions::renamePart(s, kPartA, "Alpha", std::optional<std::string>("Sub")));
         },
         ManuscriptOp::renamePart, "_" + id(kPartA), Json{{"id", id(kPartA)}, {"title", "Alpha"}, {"subtitle", "Sub"}},
         parts + "0/title", Json("Alpha")},
        {"renamePart without subtitle",
         [](auto& s) { return done(ProjectActions::renamePart(s, kPartA, "Alpha", std::nullopt)); }, ManuscriptOp::renamePart,
         "_" + id(kPartA), Json{{"id", id(kPartA)}, {"title", "Alpha"}, {"subtitle", nullptr}}, parts + "0/title",
         Json("Alpha")},
        {"deletePart", [](auto& s) { return done(ProjectActions::deletePart(s, kPartA)); }, ManuscriptOp::deletePart,
         "_" + id(kPartA), Json{{"id", id(kPartA)}}, parts + "1", std::nullopt},
        {"reorderParts",
         [](auto& s) {
             // The ids are queued in the order given here, and the same order is applied to the
             // cached parts, so B moves from index 1 to index 0.
             return done(ProjectActions::reorderParts(s, {kPartB, kPartA}));
         },
         ManuscriptOp::reorderParts, "_reorder_parts", Json{{"orderedIds", Json::array({id(kPartB), id(kPartA)})}},
         parts + "0/id", Json(id(kPartB))},
        {"moveChapterToPart", [](auto& s) { return done(ProjectActions::moveChapterToPart(s, kChapter, kPartB)); },
         ManuscriptOp::assignChapterToPart, "_" + id(kChapter), Json{{"chapterId", id(kChapter)}, {"partId", id(kPartB)}},
         chapters + "0/partId", Json(id(kPartB))},
        {"moveChapterToPart out of its part",
         [](auto& s) { return done(ProjectActions::moveChapterToPart(s, kChapter, std::nullopt)); },
         ManuscriptOp::assignChapterToPart, "_" + id(kChapter), Json{{"chapterId", id(kChapter)}, {"partId", nullptr}},
         chapters + "0/partId", Json()},
        {"createChapter", [chapter](auto& s) { return done(ProjectActions::createChapter(s, chapter)); },
         ManuscriptOp::createChapter, "_create_chapter",
         Json{{"draftId", id(kDraft)}, {"title", "Two"}, {"partId", id(kPartB)}}, chapters + "1/partId",
         Json(id(kPartB))},
        {"createChapterInPart", [](auto& s) { return done(ProjectActions::createChapterInPart(s, kDraft, kPartA)); },
         ManuscriptOp::createChapter, "_create_chapter",
         Json{{"draftId", id(kDraft)}, {"title", "New Chapter"}, {"partId", id(kPartA)}}, chapters + "1/title",
         Json("New Chapter")},
        {"renameChapter", [](auto& s) { return done(ProjectActions::renameChapter(s, kChapter, "Uno")); },
         ManuscriptOp::renameChapter, "_" + id(kChapter), Json{{"id", id(kChapter)}, {"name", "Uno"}}, chapters + "0/title",
         Json("Uno")},
        {"deleteChapter", [](auto& s) { return done(ProjectActions::deleteChapter(s, kChapter, "One")); },
         ManuscriptOp::deleteChapter, "_" + id(kChapter), Json{{"id", id(kChapter)}}, chapters + "0", std::nullopt},
        {"createScene", [scene](auto& s) { return done(ProjectActions::createScene(s, scene)); }, ManuscriptOp::createScene,
         "_create_scene", Json{{"chapterId", id(kChapter)}, {"name", "Opening"}}, chapters + "0/scenes/1/title",
         Json("Opening")},
        {"renameScene", [](auto& s) { return done(ProjectActions::renameScene(s, kScene, "Prologue")); },
         ManuscriptOp::renameScene, "_" + id(kScene), Json{{"id", id(kScene)}, {"name", "Prologue"}},
         chapters + "0/scenes/0/title", Json("Prologue")},
        {"deleteScene", [](auto& s) { return done(ProjectActions::deleteScene(s, kScene, "S")); }, ManuscriptOp::deleteScene,
         "_" + id(kScene), Json{{"id", id(kScene)}}, chapters + "0/scenes/0", std::nullopt},
    };
}

// Each action runs in a row of its own. The row checks that the server was not called, that
// exactly one entry was queued, that the tree was changed in the cache and that the tree provider
// was built again.
TEST_F(ProjectActionsTest, EachOfflineWritePatchesTheTreeAndQueuesItsPayload) {
    for (const OfflineCase& c : offlineCases()) {
        SCOPED_TRACE(c.name);
        nextRow();
        // nextRow leaves this counter alone, so without the reset the builds of earlier rows would
        // be added to this one.
        treeBuilds = 0;
        startWith(false);
        const auto result = c.run(container());
        ASSERT_FALSE(result.error) << result.message();
        EXPECT_EQ(callsSinceRowStart(), 0u);

        const auto entries = queued();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, c.type);
        // The id is the time followed by the tail: a new book gives 1700000000000000_create_book,
        // while a rename or a deletion ends in the id of the object it concerns.
        EXPECT_EQ(entries[0].id, kMicros + c.idTail);
        Json payload = entries[0].payload;
        // A creation carries a temporary id that differs from run to run. Its form is checked and
        // the key is taken out, so the rest can be compared as a whole and an unexpected extra key
        // would still fail.
        if (std::string(c.type).starts_with("create")) {
            EXPECT_TRUE(isTemporaryId(payload["tempId"])) << payload.dump();
            payload.erase("tempId");
        }
        EXPECT_EQ(payload, c.payload);

        const Json t = tree();
        const Json::json_pointer at(c.pointer);
        // A JSON null counts as a value here. For the chapter that leaves its part the key must
        // exist and hold null, which is not the same as a row without a value, where something was
        // removed.
        if (c.value) {
            ASSERT_TRUE(t.contains(at)) << t.dump();
            EXPECT_EQ(t.at(at), *c.value);
        } else {
            // The removed object is gone: whatever stands there now has another id.
            EXPECT_TRUE(!t.contains(at) || t.at(at)["id"] != cachedTree().at(at)["id"]);
        }
        settle();
        // The first build came from startWith, the second from the write.
        EXPECT_EQ(treeBuilds, 2);
    }
}

// The id given back to the caller, the one in the queue and the one in the cached tree must be the
// same. If they differed, a later change to the new scene could not be matched to the object in
// the tree or to the queued creation.
TEST_F(ProjectActionsTest, OfflineTheCreatedRecordsIdIsTheQueuedTemporaryId) {
    startWith(false);
    tessarine_client::NewSceneRequest request;
    request.chapterId = kChapter;
    request.name = "Opening";
    const auto scene = finish(ProjectActions::createScene(container(), request));
    // Two things are checked: the task finished with a result, and that result holds a scene. An
    // online creation can finish without one.
    ASSERT_TRUE(scene.value && *scene.value);
    EXPECT_EQ((*scene.value)->title, "Opening");
    const auto entries = queued();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].payload["tempId"], (*scene.value)->id.toString());
    // The new scene stands at index 1, after the scene the chapter already had.
    EXPECT_EQ(tree()["books"][0]["drafts"][0]["chapters"][0]["scenes"][1]["id"], (*scene.value)->id.toString());
}

// The scene starts at index 2 and moves by -2, so it ends at 0. The queue gets two entries with
// moveUp true, because an entry holds a direction and no number of places.
TEST_F(ProjectActionsTest, OfflineASceneMovedSeveralPlacesQueuesOneMovePerPlace) {
    const UuidValue second = UuidValue::parse("5c000000-0000-4000-8000-000000000002");
    const UuidValue third = UuidValue::parse("5c000000-0000-4000-8000-000000000003");
    Json start = cachedTree();
    Json& scenes = start["books"][0]["drafts"][0]["chapters"][0]["scenes"];
    scenes.push_back(Json{{"id", id(second)}, {"title", "T"}});
    scenes.push_back(Json{{"id", id(third)}, {"title", "U"}});
    cache->put(CK::currentProject(kAuthor), tessarine_client::dumpJson(start));
    // The tree stored just above has three scenes, so startWith must not put the standard tree
    // over it.
    startWith(false, false);
    ASSERT_FALSE(finishVoid(ProjectActions::moveScene(container(), third, -2)).error);
    EXPECT_EQ(callsSinceRowStart(), 0u);

    const auto entries = queued();
    ASSERT_EQ(entries.size(), 2u);
    // The fixed clock gives both entries the same time, and they concern the same scene, so
    // something else has to make their ids differ.
    EXPECT_NE(entries[0].id, entries[1].id);  // replaying one must not drop the other
    for (const auto& e : entries) {
        EXPECT_EQ(e.type, ManuscriptOp::reorderScene);
        EXPECT_EQ(e.payload, (Json{{"sceneId", id(third)}, {"moveUp", true}}));
    }
    const Json after = tree();
    const Json& moved = after["books"][0]["drafts"][0]["chapters"][0]["scenes"];
    // The order is now third, first, second. The cached scenes had no sortOrder, and the move adds
    // one.
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0]["id"], id(third));
    EXPECT_EQ(moved[1]["id"], id(kScene));
    EXPECT_EQ(moved[0]["sortOrder"], 0);
    settle();
    // Two moves were queued, yet after settling the tree has been built just once more.
    EXPECT_EQ(treeBuilds, 2);
}

// The renames leave the event list empty, and the three deletions add one event each. The
// deletions go from the inside out, scene, draft, then book, so each object is still in the tree
// when its turn comes.
TEST_F(ProjectActionsTest, OfflineOnlyDeletionsFireEvents) {
    startWith(false);
    ASSERT_FALSE(finishVoid(ProjectActions::renameScene(container(), kScene, "Prologue")).error);
    ASSERT_FALSE(finishVoid(ProjectActions::renameChapter(container(), kChapter, "Uno")).error);
    EXPECT_TRUE(fired.empty());
    ASSERT_FALSE(finishVoid(ProjectActions::deleteScene(container(), kScene, "Prologue")).error);
    ASSERT_FALSE(finishVoid(ProjectActions::deleteDraft(container(), kDraft, "Draft 1")).error);
    ASSERT_FALSE(finishVoid(ProjectActions::deleteBook(container(), kBook, "Book", "Dune", kProject)).error);
    // The whole list is compared, so an additional event or a different order would fail too.
    EXPECT_EQ(fired, (std::vector<std::string>{"Deleted scene \"Prologue\"", "Deleted draft \"Draft 1\"",
                                               "Deleted book \"Book\""}));
}

// Three states of the cache are tried: no entry, text that is not JSON, and valid JSON whose root
// is a list. In none of them can the tree be patched, but the author's change must not be lost, so
// it is queued all the same.
TEST_F(ProjectActionsTest, WithoutATreeOrWithACorruptOneTheWriteIsStillQueuedAndTheTextKept) {
    for (const std::optional<std::string>& stored :
         {std::optional<std::string>(), std::optional<std::string>("{not json"),
          std::optional<std::string>("[1, 2]")}) {
        SCOPED_TRACE(stored.value_or("none"));
        nextRow();
        // The text is stored after nextRow, because that call replaces the cache with an empty
        // one.
        if (stored) cache->put(CK::currentProject(kAuthor), *stored);
        startWith(false, false);
        ASSERT_FALSE(finishVoid(ProjectActions::renameChapter(container(), kChapter, "Uno")).error);
        EXPECT_EQ(queued().size(), 1u);
        // Optional values are compared, so a missing entry has to stay missing and a damaged text
        // has to stay the same to the byte.
        EXPECT_EQ(cache->get(CK::currentProject(kAuthor)), stored);
    }
}

TEST_F(ProjectActionsTest, AnUnknownParentLeavesTheTreeAsItWasAndStillQueues) {
    startWith(false);
    tessarine_client::NewBookRequest request;
    request.title = "Elsewhere";
    // The author's id is passed as the project id. No object in the tree has it, so there is no
    // place for the new book, and the entry is still queued.
    ASSERT_FALSE(finish(ProjectActions::createBook(container(), request, kAuthor)).error);
    EXPECT_EQ(tree(), cachedTree());
    EXPECT_EQ(queued().size(), 1u);
}

// ---- online ----

struct FailureCase {
    // The name appears in the trace together with the status, so a failure points to one row and
    // one answer.
    const char* name;
    const char* route;
    Run run;
    bool reloadsTree;  // the tree is reloaded after the failure too
};

// With a connection, a refused write is not put into the queue as an offline one would be. The
// error goes to the caller, no event is fired, and the tree is reloaded or not as the row says.
TEST_F(ProjectActionsTest, AFailedServerCallIsPassedOnAndReloadsWhatItMustAlways) {
    tessarine_client::NewChapterRequest chapter;
    chapter.draftId = kDraft;
    chapter.title = "Two";
    tessarine_client::NewDraftRequest draft;
    draft.name = "Draft 2";
    draft.bookId = kBook;
    // The two chapter creations use the same route but differ after a failure: createChapterInPart
    // reloads the tree and createChapter does not. Deleting a book does not reload it either. The
    // other rows do.
    const std::vector<FailureCase> cases = {
        {"createDraft", "projects.createDraft",
         [draft](auto& s) { return done(ProjectActions::createDraft(s, draft)); }, true},
        {"renameDraft", "projects.renameDraft",
         [](auto& s) { return done(ProjectActions::renameDraft(s, kDraft, "X")); }, true},
        {"setDraftActive", "projects.setDraftActive",
         [](auto& s) { return done(ProjectActions::setDraftActive(s, kDraft)); }, true},
        {"createPart", "bookPart.createPart", [](auto& s) { return done(ProjectActions::createPart(s, kDraft, "P")); },
         true},
        {"reorderParts", "bookPart.reorderParts",
         [](auto& s) { return done(ProjectActions::reorderParts(s, {kPartA})); }, true},
        {"createChapter", "projects.createChapter",
         [chapter](auto& s) { return done(ProjectActions::createChapter(s, chapter)); }, false},
        {"createChapterInPart", "projects.createChapter",
         [](auto& s) { return done(ProjectActions::createChapterInPart(s, kDraft, kPartA)); }, true},
        {"renameScene", "projects.renameScene",
         [](auto& s) { return done(ProjectActions::renameScene(s, kScene, "X")); }, true},
        {"deleteScene", "projects.deleteScene",
         [](auto& s) { return done(ProjectActions::deleteScene(s, kScene, "S")); }, true},
        {"renameBook", "projects.renameBook", [](auto& s) { return done(ProjectActions::renameBook(s, kBook, "X")); },
         true},
        {"deleteBook", "projects.deleteBook",
         [](auto& s) { return done(ProjectActions::deleteBook(s, kBook, "B", "P", kProject)); }, false},
    };
    for (const FailureCase& c : cases) {
        // A refusal, a missing record and a server error are all handled alike, so each action is
        // tried with the three of them.
        for (const int status : {403, 404, 500}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(status));
            nextRow();
            treeBuilds = 0;
            // nextRow does not empty this list, so it is cleared here to keep earlier rows out of
            // the check below.
            fired.clear();
            // The failing answer is set after nextRow, which sets the fixture up again, and before
            // the action runs.
            server.on(c.route, R"({"message":"no"})", status);
            startWith(true);
            const auto result = c.run(container());
            EXPECT_TRUE(result.error);
            // A single request means that the write was not tried a second time after the failure.
            EXPECT_EQ(callsSinceRowStart(), 1u);
            EXPECT_TRUE(queued().empty());
            EXPECT_TRUE(fired.empty());
            settle();
            // One build comes from the start. A second one shows a reload after the failure, and a
            // count of 1 shows that there was none.
            EXPECT_EQ(treeBuilds, c.reloadsTree ? 2 : 1);
        }
    }
}

// The id in the result is the server's kScene and not a temporary one, and unlike offline, the
// creation fires its event at once.
TEST_F(ProjectActionsTest, OnlineCreatesFireTheirEventWithTheServersRecord) {
    tessarine_client::Scene scene;
    scene.id = kScene;
    scene.title = "Opening";
    server.onJson("projects.createScene", scene.toJson());
    startWith(true);
    tessarine_client::NewSceneRequest request;
    request.chapterId = kChapter;
    request.name = "Opening";
    const auto created = finish(ProjectActions::createScene(container(), request));
    ASSERT_FALSE(created.error) << created.message();
    ASSERT_TRUE(*created.value);
    EXPECT_EQ((*created.value)->id, kScene);
    EXPECT_EQ(fired, std::vector<std::string>{"Created scene \"Opening\""});
    const Json body = tessarine_client::parseJson(server.calls("projects.createScene")[0].body);
    // The request travels inside the body under the key "req", so the chapter id is looked up
    // there.
    EXPECT_EQ(body["req"]["chapterId"], id(kChapter));
}

// A move by 2 becomes two requests, each for one place down. The count is sent as asked, although
// the cached chapter holds a single scene, so the limits of the list are not applied here.
TEST_F(ProjectActionsTest, OnlineASceneMovesOnePlacePerServerCallAndTheTreeReloads) {
    server.on("projects.reorderScene", "[]");
    startWith(true);
    ASSERT_FALSE(finishVoid(ProjectActions::moveScene(container(), kScene, 2)).error);
    const auto calls = server.calls("projects.reorderScene");
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        const Json body = tessarine_client::parseJson(call.body);
        EXPECT_EQ(body["sceneId"], id(kScene));
        // A positive number of steps moves the scene down, so moveUp is false in both requests.
        EXPECT_EQ(body["moveUp"], false);
    }
    EXPECT_TRUE(queued().empty());
    settle();
    EXPECT_EQ(treeBuilds, 2);
    // No move: nothing is sent.
    ASSERT_FALSE(finishVoid(ProjectActions::moveScene(container(), kScene, 0)).error);
    EXPECT_EQ(server.calls("projects.reorderScene").size(), 2u);
}

// The server may answer a creation with null. That counts as success without a scene, so callers
// have to check for the scene even when there is no error, and no event is fired because there is
// no record to name.
TEST_F(ProjectActionsTest, ACreateSceneAnsweredWithNothingCompletesWithNothingAndFiresNothing) {
    server.on("projects.createScene", "null");
    startWith(true);
    tessarine_client::NewSceneRequest request;
    request.chapterId = kChapter;
    request.name = "Opening";
    const auto created = finish(ProjectActions::createScene(container(), request));
    ASSERT_FALSE(created.error) << created.message();
    // The outer value is there, since the task finished; it is the scene inside it that is
    // missing.
    EXPECT_FALSE(*created.value);
    EXPECT_TRUE(fired.empty());
}

// Creating a project takes two server calls, and here the second one fails. The project already
// exists by then, so the result carries it along with the failure in currentProjectError.
// Reporting a plain error could lead the caller to create the project again.
TEST_F(ProjectActionsTest, AProjectThatCannotBeMadeCurrentIsStillAnsweredWithTheFailureApart) {
    tessarine_client::Project project;
    project.id = kProject;
    project.name = "Dune";
    server.onJson("projects.createProject", project.toJson());
    server.on("projects.setAuthorCurrentProject", R"({"message":"no"})", 500);
    startWith(true);
    tessarine_client::AuthorProfile author;
    author.id = kAuthor;
    author.authUserId = kUserId;
    // The author is made the current one before the creation and is also given in the request.
    setCurrentAuthor(author);
    tessarine_client::NewProjectRequest request;
    request.authorProfile = author;
    request.name = "Dune";
    const auto created = finish(ProjectActions::createProject(container(), request));
    ASSERT_FALSE(created.error) << created.message();
    EXPECT_EQ(created.value->project.id, kProject);
    EXPECT_TRUE(created.value->currentProjectError);
    EXPECT_EQ(server.calls("projects.createProject").size(), 1u);
    // Just the first event is checked, so others may follow it.
    EXPECT_EQ(fired.front(), "Created project \"Dune\"");
}

// The ids are newly made on each call, so twenty of them are checked instead of one; a wrong
// version or variant digit that turns up now and then is more likely to be caught.
TEST_F(ProjectActionsTest, TemporaryIdsAreLowerCaseVersionFourUuids) {
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(isTemporaryId(Json(newTemporaryId())));
}

}  // namespace
