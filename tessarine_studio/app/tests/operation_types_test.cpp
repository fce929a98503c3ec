// Replaying one queued write: every operation type reaches its endpoint with the payload's
// arguments, creations give the server's id, and the special rows (scene conflicts, book
// creation, timelines, lanes, screenplay saves).
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/operation_dispatch.h"
#include "core/local/operation_queue.h"
#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"
#include "registered_operation_types.h"
#include "features/boards/research_board_operations.h"
#include "features/structure/manuscript_operations.h"
#include "features/mind_map/mind_map_operations.h"
#include "features/plot/plot_operations.h"
#include "features/screenplay/screenplay_operations.h"
#include "features/tasks/task_operations.h"
#include "features/timeline/timeline_operations.h"
#include "features/world/world_operations.h"

#include "tessarine_client/tests/loopback_peer.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/plot_records.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/screenplay_records.h"
#include "protocol/definitions/task_record.h"
#include "protocol/definitions/timeline_records.h"
#include "protocol/definitions/world_building_records.h"

#include <QFile>
#include <QTemporaryDir>

#include "test_task.h"
#include "test_wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;

namespace {

// The peer gives this id to created records. It differs from kTempId, so a result that merely
// repeats the temporary id does not pass.
const std::string kServerId = "5e5e5e5e-0000-4000-8000-000000000001";
const std::string kTempId = "7a7a7a7a-0000-4000-8000-0000000000aa";
const std::string kOther = "0b0b0b0b-0000-4000-8000-0000000000bb";
// The same id as kOther in capitals. Payloads that hold kUpper must reach the server as kOther,
// which shows that ids are parsed and written again in lower case instead of being passed on as
// text.
const std::string kUpper = "0B0B0B0B-0000-4000-8000-0000000000BB";
const std::string kAuthor = "a0a0a0a0-0000-4000-8000-0000000000a0";
const std::string kProject = "c0c0c0c0-0000-4000-8000-0000000000c0";

// Takes the record by value and changes only its id, so the other fields keep their defaults and
// the caller's record is untouched.
template <typename T>
Json withId(T record, const std::string& id) {
    record.id = UuidValue::parse(id);
    return record.toJson();
}
// The queue stores whole records as JSON text inside the payload, not as nested objects. This
// gives that text for keys such as "nodeJson", and it serves as a reply body too.
template <typename T>
std::string textOf(T record, const std::string& id) {
    return dumpJson(withId(std::move(record), id));
}

// The fixed id is enough because tests dispatch one entry at a time; the fields not set here keep
// their defaults.
OperationEntry entry(std::string type, Json payload) {
    OperationEntry e;
    e.id = "1_op";
    e.type = type;
    e.payload = std::move(payload);
    return e;
}

// The peer stands in for the server: a created record comes back under kServerId.
class Server {
public:
    Server() {
        // The client sends the endpoint as the path and the method in the body, and both are
        // joined to one key: "/projects" with the method "createScene" becomes
        // "projects.createScene".
        peer.setHandler([this](const PeerRequest& r) -> std::optional<PeerResponse> {
            const Json body = parseJson(r.body);
            const std::string key = r.path.substr(1) + "." + body.value("method", std::string());
            // Recorded before an answer is looked up, so a call without a prepared answer is
            // listed as well.
            calls.push_back({key, body});
            // The lookup happens on each request, so a test can exchange an entry of answers
            // between two runs, as SceneSaveChecksItsBaseline does.
            if (const auto it = answers.find(key); it != answers.end()) return PeerResponse{200, it->second};
            // Methods without an entry succeed with null, among them the scene save, the renames
            // and deletes of "projects", and task.updateTask.
            return PeerResponse{200, "null"};
        });
        // Creations are answered with kServerId, and updates with kOther, the id their payloads
        // name.
        const auto answer = [&](const std::string& key, Json json) { answers[key] = dumpJson(json); };
        answer("projects.createScene", withId(Scene{}, kServerId));
        answer("projects.createChapter", withId(Chapter{}, kServerId));
        answer("projects.createDraft", withId(Draft{}, kServerId));
        answer("projects.createBook", withId(Book{}, kServerId));
        answer("projects.reorderScene", Json::array());
        answer("bookPart.createPart", withId(BookPart{}, kServerId));
        answer("bookPart.renamePart", withId(BookPart{}, kOther));
        answer("bookPart.assignChapterToPart", withId(Chapter{}, kOther));
        answer("world.createNode", withId(WorldNode{}, kServerId));
        answer("world.updateNode", withId(WorldNode{}, kOther));
        answer("mindMap.createMindMap", withId(MindMap{}, kServerId));
        answer("mindMap.updateMindMap", withId(MindMap{}, kOther));
        answer("researchBoard.createResearchBoard", withId(ResearchBoard{}, kServerId));
        answer("researchBoard.updateResearchBoard", withId(ResearchBoard{}, kOther));
        answer("plot.createPlotFromRequest", withId(Plot{}, kServerId));
        answer("plot.updatePlot", withId(Plot{}, kOther));
        answer("plot.archivePlot", withId(Plot{}, kOther));
        answer("plot.createPlotBookFromRequest", withId(PlotBook{}, kServerId));
        answer("plot.updatePlotBook", withId(PlotBook{}, kOther));
        answer("plot.createPlotChapterFromRequest", withId(PlotChapter{}, kServerId));
        answer("plot.updatePlotChapter", withId(PlotChapter{}, kOther));
        answer("plot.assignChapterToPart", withId(PlotChapter{}, kOther));
        answer("plot.createPlotSceneFromRequest", withId(PlotScene{}, kServerId));
        answer("plot.updatePlotScene", withId(PlotScene{}, kOther));
        answer("plot.createPlotPartFromRequest", withId(PlotPart{}, kServerId));
        answer("plot.updatePlotPart", withId(PlotPart{}, kOther));
        answer("timeline.createTimeline", withId(Timeline{}, kServerId));
        answer("timeline.updateTimeline", withId(Timeline{}, kOther));
        answer("timeline.createTimelineEvent", withId(TimelineEvent{}, kServerId));
        answer("timeline.updateTimelineEvent", withId(TimelineEvent{}, kOther));
        answer("timeline.createTimelineLane", withId(TimelineLane{}, kServerId));
        answer("timeline.updateTimelineLane", withId(TimelineLane{}, kOther));
        answer("note.createNote", withId(Note{}, kServerId));
        answer("note.updateNote", withId(Note{}, kOther));
        answer("planningFolder.createFolder", withId(PlanningFolder{}, kServerId));
        answer("planningFolder.updateFolder", withId(PlanningFolder{}, kOther));
        answer("task.createTask", withId(Task{}, kServerId));
        answer("screenplay.saveBlocks", withId(ScreenplayDocument{}, kOther));
        // These reply with a plain true. In spite of the variable's name, world.moveNode is among
        // them.
        for (const char* del :
             {"world.deleteNode", "world.moveNode", "mindMap.deleteMindMap", "researchBoard.deleteResearchBoard",
              "plot.deletePlot", "plot.deletePlotBook", "plot.deletePlotChapter", "plot.deletePlotScene",
              "plot.deletePlotPart", "timeline.deleteTimeline", "timeline.deleteTimelineEvent",
              "timeline.deleteTimelineLane", "note.deleteNote", "planningFolder.deleteFolder"})
            answers[del] = "true";
    }

    LoopbackPeer peer;
    std::map<std::string, std::string> answers;
    // Kept in order of arrival, each with its whole body: the arguments of a call stand in it next
    // to "method". Tests clear the list before a run when they look at that run alone.
    std::vector<std::pair<std::string, Json>> calls;
};

// After capture() exactly one of the two is set, so a test must check error before it reads
// result.
struct Outcome {
    std::optional<DispatchResult> result;
    std::exception_ptr error;
};

// Turns an exception of the dispatch into a value, so tests for failures can look at it after the
// wait instead of having it thrown through the event loop. The task is a parameter by value and so
// lives in this coroutine's frame until it has finished.
QCoro::Task<Outcome> capture(QCoro::Task<DispatchResult> task) {
    Outcome out;
    try {
        out.result = co_await std::move(task);
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

// An exception_ptr gives access to its message only by being thrown again. Without an error the
// text is empty, so it can be streamed into any failed check. Something not derived from
// std::exception would leave this function.
std::string errorOf(const Outcome& o) {
    if (!o.error) return "";
    try {
        std::rethrow_exception(o.error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Each test gets its own cache directory, server and client, so nothing cached or answered in one
// test is seen by another.
class DispatchTest : public ::testing::Test {
protected:
    // Makes a new context for each entry and waits until the dispatch is over. The context and the
    // entry can thus be passed on although they belong to this call or to its caller.
    Outcome run(const OperationEntry& e) {
        DispatchContext context;
        context.client = &client;
        context.store = store;
        context.types = shippedOperationTypes();
        // Reads the member when it is called, so a test can sign the author out and in again
        // between two runs.
        context.authorId = [this] { return author; };
        // A fixed clock, so that the time a screenplay save sends can be compared exactly: it
        // appears as "2026-03-04T05:06:07.000Z" in the row of that type.
        context.now = [] { return DateTime::utc(2026, 3, 4, 5, 6, 7); };
        return tessarine_testing::waitForTask(capture(dispatchOperation(context, e)));
    }

    // The order of the members matters: the store needs the directory's path and the client the
    // address of the running peer. Destruction goes the other way, so the client is gone before
    // its server and the store before its directory.
    QTemporaryDir tmp;
    std::shared_ptr<CacheStore> store = std::make_shared<CacheStore>(tmp.path());
    Server server;
    Client client{server.peer.address()};
    // An empty value means that nobody is signed in.
    std::optional<UuidValue> author = UuidValue::parse(kAuthor);
};

namespace {

// Only the arguments listed in args are compared, so an empty list checks the endpoint alone.
// newId says that the operation creates a record and must report which server id replaced the
// temporary one.
struct Row {
    std::string type;
    Json payload;
    std::string call;                                // endpoint.method of the (last) call
    std::vector<std::pair<std::string, Json>> args;  // arguments checked
    bool newId;
};

// One entry of every operation type, with the call it must make.
std::vector<Row> everyTypeRows() {
    const Json blocks = Json::array({withId(ScreenplayBlock{}, kOther)});
    // The order is part of the data: AStoredQueueOfEveryTypeReplays compares these rows with its
    // stored file position by position. A new operation type needs a row here, or the count in
    // EveryTypeReachesItsEndpoint fails.
    return {
        {ManuscriptOp::saveSceneContent,
         {{"sceneId", kUpper}, {"content", "[]"}, {"wordCount", 3}, {"wordCountDiff", 1}, {"characterCount", 9}},
         "projects.saveSceneContent",
         {{"sceneId", kOther}, {"content", "[]"}, {"wordCountDiff", 1}},
         false},
        {ManuscriptOp::renameScene,
         {{"id", kOther}, {"name", "N"}},
         "projects.renameScene",
         {{"sceneId", kOther}, {"newName", "N"}},
         false},
        {ManuscriptOp::renameChapter,
         {{"id", kOther}, {"name", "N"}},
         "projects.renameChapter",
         {{"chapterId", kOther}, {"newTitle", "N"}},
         false},
        {ManuscriptOp::renameDraft,
         {{"id", kOther}, {"name", "N"}},
         "projects.renameDraft",
         {{"draftId", kOther}, {"newTitle", "N"}},
         false},
        {ManuscriptOp::renameBook,
         {{"id", kOther}, {"name", "N"}},
         "projects.renameBook",
         {{"bookId", kOther}, {"newTitle", "N"}},
         false},
        {ManuscriptOp::deleteScene, {{"id", kUpper}}, "projects.deleteScene", {{"sceneId", kOther}}, false},
        {ManuscriptOp::deleteChapter, {{"id", kOther}}, "projects.deleteChapter", {{"chapterId", kOther}}, false},
        {ManuscriptOp::deleteDraft, {{"id", kOther}}, "projects.deleteDraft", {{"draftId", kOther}}, false},
        {ManuscriptOp::deleteBook, {{"id", kOther}}, "projects.deleteBook", {{"bookId", kOther}}, false},
        {ManuscriptOp::createScene,
         {{"tempId", kTempId}, {"chapterId", kOther}, {"name", "S"}},
         "projects.createScene",
         {},
         true},
        {ManuscriptOp::createChapter,
         {{"tempId", kTempId}, {"draftId", kOther}, {"title", "C"}},
         "projects.createChapter",
         {},
         true},
        {ManuscriptOp::createDraft,
         {{"tempId", kTempId}, {"bookId", kOther}, {"name", "D"}},
         "projects.createDraft",
         {},
         true},
        {ManuscriptOp::createBook, {{"tempId", kTempId}, {"title", "B"}, {"subtitle", ""}}, "projects.createBook", {}, true},
        {ManuscriptOp::reorderScene,
         {{"sceneId", kOther}, {"moveUp", true}},
         "projects.reorderScene",
         {{"sceneId", kOther}, {"moveUp", true}},
         false},
        {ManuscriptOp::createPart,
         {{"tempId", kTempId}, {"draftId", kOther}, {"title", "P"}},
         "bookPart.createPart",
         {{"draftId", kOther}, {"title", "P"}},
         true},
        {ManuscriptOp::renamePart,
         {{"id", kOther}, {"title", "P"}},
         "bookPart.renamePart",
         {{"partId", kOther}, {"title", "P"}},
         false},
        {ManuscriptOp::deletePart, {{"id", kOther}}, "bookPart.deletePart", {{"partId", kOther}}, false},
        {ManuscriptOp::assignChapterToPart,
         {{"chapterId", kOther}},
         "bookPart.assignChapterToPart",
         {{"chapterId", kOther}},
         false},
        {ManuscriptOp::reorderParts,
         {{"orderedIds", Json::array({kUpper, kServerId})}},
         "bookPart.reorderParts",
         {{"orderedPartIds", Json::array({kOther, kServerId})}},
         false},
        {WorldOp::createWorldNode,
         {{"tempId", kTempId}, {"nodeJson", textOf(WorldNode{}, kTempId)}},
         "world.createNode",
         {},
         true},
        {WorldOp::updateWorldNode, {{"nodeJson", textOf(WorldNode{}, kOther)}}, "world.updateNode", {}, false},
        {WorldOp::deleteWorldNode, {{"id", kOther}}, "world.deleteNode", {{"nodeId", kOther}}, false},
        {WorldOp::moveWorldNode,
         {{"id", kOther}, {"newSortOrder", 4}},
         "world.moveNode",
         {{"nodeId", kOther}, {"newSortOrder", 4}},
         false},
        {MindMapOp::createMindMap,
         {{"tempId", kTempId}, {"mindMapJson", textOf(MindMap{}, kTempId)}},
         "mindMap.createMindMap",
         {},
         true},
        {MindMapOp::updateMindMap, {{"mindMapJson", textOf(MindMap{}, kOther)}}, "mindMap.updateMindMap", {}, false},
        {MindMapOp::deleteMindMap, {{"id", kOther}}, "mindMap.deleteMindMap", {{"mindMapId", kOther}}, false},
        {BoardOp::createResearchBoard,
         {{"tempId", kTempId}, {"boardJson", textOf(ResearchBoard{}, kTempId)}},
         "researchBoard.createResearchBoard",
         {},
         true},
        {BoardOp::updateResearchBoard,
         {{"boardJson", textOf(ResearchBoard{}, kOther)}},
         "researchBoard.updateResearchBoard",
         {},
         false},
        {BoardOp::deleteResearchBoard,
         {{"id", kOther}},
         "researchBoard.deleteResearchBoard",
         {{"researchBoardId", kOther}},
         false},
        {PlotOp::createPlot,
         {{"tempId", kTempId}, {"requestJson", dumpJson(NewPlotRequest{}.toJson())}},
         "plot.createPlotFromRequest",
         {},
         true},
        {PlotOp::updatePlot, {{"plotJson", textOf(Plot{}, kOther)}}, "plot.updatePlot", {}, false},
        {PlotOp::archivePlot, {{"id", kOther}}, "plot.archivePlot", {{"plotId", kOther}}, false},
        {PlotOp::deletePlot, {{"id", kOther}}, "plot.deletePlot", {{"plotId", kOther}}, false},
        {PlotOp::createPlotBook,
         {{"tempId", kTempId}, {"requestJson", dumpJson(NewPlotBookRequest{}.toJson())}},
         "plot.createPlotBookFromRequest",
         {},
         true},
        {PlotOp::updatePlotBook, {{"bookJson", textOf(PlotBook{}, kOther)}}, "plot.updatePlotBook", {}, false},
        {PlotOp::deletePlotBook, {{"id", kOther}}, "plot.deletePlotBook", {{"bookId", kOther}}, false},
        {PlotOp::createPlotChapter,
         {{"tempId", kTempId}, {"requestJson", dumpJson(NewPlotChapterRequest{}.toJson())}},
         "plot.createPlotChapterFromRequest",
         {},
         true},
        {PlotOp::updatePlotChapter,
         {{"chapterJson", textOf(PlotChapter{}, kOther)}},
         "plot.updatePlotChapter",
         {},
         false},
        {PlotOp::deletePlotChapter, {{"id", kOther}}, "plot.deletePlotChapter", {{"chapterId", kOther}}, false},
        {PlotOp::createPlotScene,
         {{"tempId", kTempId}, {"requestJson", dumpJson(NewPlotSceneRequest{}.toJson())}},
         "plot.createPlotSceneFromRequest",
         {},
         true},
        {PlotOp::updatePlotScene, {{"sceneJson", textOf(PlotScene{}, kOther)}}, "plot.updatePlotScene", {}, false},
        {PlotOp::deletePlotScene, {{"id", kOther}}, "plot.deletePlotScene", {{"sceneId", kOther}}, false},
        {PlotOp::createPlotPart,
         {{"tempId", kTempId}, {"requestJson", dumpJson(NewPlotPartRequest{}.toJson())}},
         "plot.createPlotPartFromRequest",
         {},
         true},
        {PlotOp::updatePlotPart, {{"partJson", textOf(PlotPart{}, kOther)}}, "plot.updatePlotPart", {}, false},
        {PlotOp::deletePlotPart, {{"id", kOther}}, "plot.deletePlotPart", {{"partId", kOther}}, false},
        {PlotOp::assignPlotChapterToPart,
         {{"chapterId", kOther}, {"partId", kServerId}},
         "plot.assignChapterToPart",
         {{"chapterId", kOther}, {"partId", kServerId}},
         false},
        {TimelineOp::createTimeline,
         {{"tempId", kTempId}, {"timelineJson", textOf(Timeline{}, kTempId)}},
         "timeline.createTimeline",
         {},
         true},
        {TimelineOp::updateTimeline, {{"timelineJson", textOf(Timeline{}, kOther)}}, "timeline.updateTimeline", {}, false},
        {TimelineOp::deleteTimeline, {{"id", kOther}}, "timeline.deleteTimeline", {{"timelineId", kOther}}, false},
        {TimelineOp::createTimelineEvent,
         {{"tempId", kTempId}, {"eventJson", textOf(TimelineEvent{}, kTempId)}, {"sceneIds", Json::array({kUpper})}},
         "timeline.createTimelineEvent",
         {{"sceneIds", Json::array({kOther})}, {"worldNodeIds", Json::array()}},
         true},
        {TimelineOp::updateTimelineEvent,
         {{"eventJson", textOf(TimelineEvent{}, kOther)}},
         "timeline.updateTimelineEvent",
         {},
         false},
        {TimelineOp::deleteTimelineEvent, {{"id", kOther}}, "timeline.deleteTimelineEvent", {{"eventId", kOther}}, false},
        {TimelineOp::createTimelineLane,
         {{"laneJson", textOf(TimelineLane{}, kTempId)}},
         "timeline.createTimelineLane",
         {},
         true},
        {TimelineOp::updateTimelineLane,
         {{"laneJson", textOf(TimelineLane{}, kOther)}},
         "timeline.updateTimelineLane",
         {},
         false},
        {TimelineOp::deleteTimelineLane, {{"id", kOther}}, "timeline.deleteTimelineLane", {{"laneId", kOther}}, false},
        {WorldOp::createNote, {{"tempId", kTempId}, {"noteJson", textOf(Note{}, kTempId)}}, "note.createNote", {}, true},
        {WorldOp::updateNote, {{"noteJson", textOf(Note{}, kOther)}}, "note.updateNote", {}, false},
        {WorldOp::deleteNote, {{"id", kOther}}, "note.deleteNote", {{"noteId", kOther}}, false},
        {WorldOp::createPlanningFolder,
         {{"tempId", kTempId}, {"folderJson", textOf(PlanningFolder{}, kTempId)}},
         "planningFolder.createFolder",
         {},
         true},
        {WorldOp::updatePlanningFolder,
         {{"folderJson", textOf(PlanningFolder{}, kOther)}},
         "planningFolder.updateFolder",
         {},
         false},
        {WorldOp::deletePlanningFolder, {{"id", kOther}}, "planningFolder.deleteFolder", {{"folderId", kOther}}, false},
        {TaskOp::createTask,
         {{"tempId", kTempId}, {"taskJson", textOf(Task{}, kTempId)}, {"profileId", kAuthor}},
         "task.createTask",
         {{"authorProfileId", kAuthor}},
         true},
        {TaskOp::updateTask, {{"taskJson", textOf(Task{}, kOther)}}, "task.updateTask", {}, false},
        {ScreenplayOp::saveScreenplayBlocks,
         {{"documentId", kOther}, {"blocksJson", dumpJson(blocks)}, {"expectedRevisionToken", "r1"}},
         "screenplay.saveBlocks",
         {{"documentId", kOther}, {"now", "2026-03-04T05:06:07.000Z"}, {"expectedRevisionToken", "r1"}},
         false},
    };
}

}  // namespace

TEST_F(DispatchTest, EveryTypeReachesItsEndpoint) {
    // Needed by the createBook row alone: its payload names no project, so the dispatch falls back
    // to the cached current one and fails without it.
    Project project;
    project.id = UuidValue::parse(kProject);
    store->put(CK::currentProject(kAuthor), dumpJson(project.toJson()));

    const std::vector<Row> rows = everyTypeRows();
    // Ties the table to the registered types: a type added without a row makes the counts differ
    // and stops the test before the loop.
    ASSERT_EQ(rows.size(), (*shippedOperationTypes()).storedNames().size());

    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Without this, a row that sends nothing would be judged by the call of the row before it.
        server.calls.clear();
        const Outcome out = run(entry(row.type, row.payload));
        ASSERT_FALSE(out.error) << errorOf(out);
        ASSERT_FALSE(server.calls.empty());
        // The last call is compared because an operation may make others first; a scene save with
        // a baseline, for instance, asks for the server's time stamp before it saves.
        const auto& [call, body] = server.calls.back();
        EXPECT_EQ(call, row.call);
        // A missing argument is read as null, so it shows up as a difference under its key instead
        // of throwing.
        for (const auto& [key, value] : row.args) EXPECT_EQ(body.value(key, Json()), value) << key;
        if (row.newId) {
            EXPECT_EQ(out.result->newId, kServerId);
            ASSERT_FALSE(out.result->createdIds.empty());
            // The first pair belongs to the record of the entry itself. The createTimelineLane row
            // has no "tempId" in its payload, so there the temporary id must come from the record
            // inside "laneJson".
            EXPECT_EQ(out.result->createdIds.front(), (std::pair{kTempId, kServerId}));
        } else {
            // An operation on an existing record must report no ids at all, neither a new one nor
            // a pair to replace.
            EXPECT_FALSE(out.result->newId.has_value());
            EXPECT_TRUE(out.result->createdIds.empty());
        }
    }
}

// A queue written before the operation types became registrable, one entry of every type, still
// loads and replays: the stored names and the file format are the queue's contract.
TEST_F(DispatchTest, AStoredQueueOfEveryTypeReplays) {
    // The stored createBook entry names no project either, so the current one has to be cached
    // here as well.
    Project project;
    project.id = UuidValue::parse(kProject);
    store->put(CK::currentProject(kAuthor), dumpJson(project.toJson()));
    QFile fixture(QStringLiteral(TESSARINE_STUDIO_SOURCE_DIR "/app/tests/data/queue_every_type.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The text goes into the cache as it stands, under the queue's own key, so load() reads it the
    // way it reads a queue left by an earlier run.
    store->put(CK::opQueue, fixture.readAll().toStdString());

    OperationQueue queue(store, shippedOperationTypes());
    const std::vector<OperationEntry> entries = queue.load();
    // load() returns its list even when something went wrong; a problem with the file shows only
    // here.
    EXPECT_TRUE(queue.lastLoadError().isEmpty()) << queue.lastLoadError().toStdString();
    const std::vector<Row> rows = everyTypeRows();
    // Must stop the test on a difference, because the loop uses one index for both lists.
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(entries[i].toJson().dump());
        EXPECT_EQ(entries[i].type, rows[i].type);
        // Compares the entire payload, so a key that is dropped, renamed or converted while
        // loading is noticed even when the call would still succeed.
        EXPECT_EQ(entries[i].payload, rows[i].payload);
        server.calls.clear();
        // Dispatches the entry that was loaded, not one built from the row, so the stored form
        // itself has to be sufficient.
        const Outcome out = run(entries[i]);
        ASSERT_FALSE(out.error) << errorOf(out);
        ASSERT_FALSE(server.calls.empty());
        EXPECT_EQ(server.calls.back().first, rows[i].call);
    }
}

// A queue as the studio's write facades stored it before the operation types moved into their
// features: one entry of every type, with the payloads the facades really composed. Every entry
// loads and reaches its endpoint; a creation maps its temporary id to the server's.
TEST_F(DispatchTest, AQueueWrittenByTheFacadesReplays) {
    QFile fixture(QStringLiteral(TESSARINE_STUDIO_SOURCE_DIR "/app/tests/data/queue_written_by_facades.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    store->put(CK::opQueue, fixture.readAll().toStdString());

    OperationQueue queue(store, shippedOperationTypes());
    const std::vector<OperationEntry> entries = queue.load();
    EXPECT_TRUE(queue.lastLoadError().isEmpty()) << queue.lastLoadError().toStdString();

    // Looked up by type because this file, unlike the other one, need not follow the order of the
    // table and may hold several entries of one type.
    std::map<std::string, Row> rows;
    for (Row& row : everyTypeRows()) rows.emplace(row.type, std::move(row));
    std::set<std::string> seen;
    for (const OperationEntry& e : entries) {
        SCOPED_TRACE(e.toJson().dump());
        seen.insert(e.type);
        const auto row = rows.find(e.type);
        ASSERT_NE(row, rows.end());
        if (e.type == ManuscriptOp::createBook) {
            // A book goes into the project its entry names, which the cache must hold.
            Project project;
            // Overwrites the current project for each such entry, so two books of different
            // projects would both find theirs.
            project.id = UuidValue::parse(e.payload.at("projectId").get<std::string>());
            store->put(CK::currentProject(kAuthor), dumpJson(project.toJson()));
        }
        server.calls.clear();
        const Outcome out = run(e);
        ASSERT_FALSE(out.error) << errorOf(out);
        std::vector<std::string> calls;
        for (const auto& call : server.calls) calls.push_back(call.first);
        // Looks for the expected call anywhere in the list. Real payloads can cause further calls
        // before or after it: a timeline that carries events, for example, is followed by one
        // createTimelineEvent for each.
        EXPECT_THAT(calls, ::testing::Contains(row->second.call));
        // Both conditions are needed: an entry without "tempId" has nothing to compare with here,
        // and only rows with newId report a pair.
        if (const auto temp = e.payload.find("tempId"); temp != e.payload.end() && row->second.newId) {
            ASSERT_FALSE(out.result->createdIds.empty());
            EXPECT_EQ(out.result->createdIds.front(), (std::pair{temp->get<std::string>(), kServerId}));
        }
    }
    // A type without a row has already stopped the loop, so equal counts prove that the file holds
    // at least one entry of each type in the table.
    EXPECT_EQ(seen.size(), rows.size());
}

TEST_F(DispatchTest, MissingOrMistypedPayloadKeysFail) {
    // In turn: no id, a number where a text is expected, no word and character counts, a record
    // that does not parse as JSON, and no list of ids.
    const std::vector<std::pair<std::string, Json>> cases = {
        {ManuscriptOp::deleteScene, Json::object()},
        {ManuscriptOp::renameScene, {{"id", kOther}, {"name", 3}}},
        {ManuscriptOp::saveSceneContent, {{"sceneId", kOther}, {"content", "x"}}},
        {WorldOp::createNote, {{"noteJson", "not json"}}},
        {ManuscriptOp::reorderParts, Json::object()},
    };
    for (const auto& [type, payload] : cases) {
        const Outcome out = run(entry(type, payload));
        EXPECT_TRUE(out.error) << type;
    }
    // Checked after all the cases: a payload is read completely before a request goes out, so a
    // bad entry fails without having changed anything on the server.
    EXPECT_TRUE(server.calls.empty());
}

TEST_F(DispatchTest, SceneSaveChecksItsBaseline) {
    // serverContent stands last and has a default, so that a case which does not depend on the
    // server's text can leave it out.
    struct Case {
        std::optional<std::string> baseline;
        // Sent as the raw reply body, so a text carries its own quotes, while null means that the
        // server has no time for the scene.
        std::string serverStamp;  // JSON answer of getSceneLastUpdated
        bool conflict;
        std::vector<std::string> calls;
        std::string serverContent = "null";  // JSON answer of getSceneContent
    };
    // The queued text is "[]" throughout. Equal stamps save at once. With a later stamp the
    // server's text is fetched: null and "[{}]" differ from "[]" and give a conflict, while "[]"
    // counts as done without a save. A null stamp saves after the question, and an entry without a
    // baseline saves without asking.
    const Case cases[] = {
        {"2026-01-01T00:00:00.000Z",
         "\"2026-01-01T00:00:00.000Z\"",
         false,
         {"projects.getSceneLastUpdated", "projects.saveSceneContent"}},
        {"2026-01-01T00:00:00.000Z",
         "\"2026-02-02T00:00:00.000Z\"",
         true,
         {"projects.getSceneLastUpdated", "projects.getSceneContent"}},
        {"2026-01-01T00:00:00.000Z",
         "\"2026-02-02T00:00:00.000Z\"",
         true,
         {"projects.getSceneLastUpdated", "projects.getSceneContent"},
         "\"[{}]\""},
        // The server holds exactly the queued text: an earlier attempt landed; nothing is sent.
        {"2026-01-01T00:00:00.000Z",
         "\"2026-02-02T00:00:00.000Z\"",
         false,
         {"projects.getSceneLastUpdated", "projects.getSceneContent"},
         "\"[]\""},
        {"2026-01-01T00:00:00.000Z", "null", false, {"projects.getSceneLastUpdated", "projects.saveSceneContent"}},
        {std::nullopt, "\"2026-02-02T00:00:00.000Z\"", false, {"projects.saveSceneContent"}},
    };
    for (const Case& c : cases) {
        server.calls.clear();
        server.answers["projects.getSceneLastUpdated"] = c.serverStamp;
        server.answers["projects.getSceneContent"] = c.serverContent;
        Json payload = {
            {"sceneId", kOther}, {"content", "[]"}, {"wordCount", 1}, {"wordCountDiff", 0}, {"characterCount", 1}};
        // The key is left out, not set to null, when the case has no baseline; that is how the
        // entry says there is nothing to compare.
        if (c.baseline) payload["baseline"] = *c.baseline;
        const Outcome out = run(entry(ManuscriptOp::saveSceneContent, payload));
        std::vector<std::string> calls;
        for (const auto& call : server.calls) calls.push_back(call.first);
        // Compares the whole sequence, so it also proves what was not sent: in a conflict the
        // server's text is read but never overwritten.
        EXPECT_EQ(calls, c.calls);
        if (c.conflict) {
            ASSERT_TRUE(out.error);
            try {
                std::rethrow_exception(out.error);
            } catch (const OperationConflictError& e) {
                EXPECT_EQ(e.recordId().toString(), kOther);
            }
        } else {
            EXPECT_FALSE(out.error) << errorOf(out);
        }
    }
}

TEST_F(DispatchTest, ADraftCopiesItsSourceDraftWhenTheEntryNamesOne) {
    struct Case {
        Json payload;
        // What the request must carry: the id in lower case although the entry holds kUpper, or
        // null when the entry names no source.
        Json sentSource;
    };
    const Case cases[] = {
        {{{"tempId", kTempId}, {"bookId", kOther}, {"name", "D"}, {"sourceDraftId", kUpper}}, Json(kOther)},
        // Queues written before the source draft was carried.
        {{{"tempId", kTempId}, {"bookId", kOther}, {"name", "D"}}, Json()},
    };
    for (const Case& c : cases) {
        server.calls.clear();
        const Outcome out = run(entry(ManuscriptOp::createDraft, c.payload));
        ASSERT_FALSE(out.error) << errorOf(out);
        // One request is all: the source's id is sent along, and the dispatch reads or copies no
        // chapters itself.
        ASSERT_EQ(server.calls.size(), 1u);
        const Json& request = server.calls[0].second["req"];
        // A key that is absent and one that is null both read as null here, so the request may use
        // either form for a draft without a source.
        EXPECT_EQ(request.value("sourceDraftId", Json()), c.sentSource);
        EXPECT_EQ(request["name"], "D");
    }
}

TEST_F(DispatchTest, BookCreationGoesToItsOwnProject) {
    Project current;
    current.id = UuidValue::parse(kProject);
    current.name = "Current";
    Project other;
    other.id = UuidValue::parse(kOther);
    other.name = "Other";
    // Names no project on purpose; the last part of the test adds "projectId" to a copy.
    const Json payload = {{"tempId", kTempId}, {"title", "B"}, {"subtitle", "s"}, {"genre", "fantasy"}};

    // Nobody signed in, then no cached project.
    author.reset();
    // Neither an author nor a project is there yet. The message shows that the author is checked
    // first, which has to be so because the cache keys contain the author's id.
    EXPECT_EQ(errorOf(run(entry(ManuscriptOp::createBook, payload))), "No profile for createBook");
    author = UuidValue::parse(kAuthor);
    EXPECT_EQ(errorOf(run(entry(ManuscriptOp::createBook, payload))), "No cached project for createBook");

    // Without "projectId": the cached current project.
    store->put(CK::currentProject(kAuthor), dumpJson(current.toJson()));
    ASSERT_FALSE(run(entry(ManuscriptOp::createBook, payload)).error);
    // The request carries the project as a whole record, taken from the cache, and not just its
    // id.
    EXPECT_EQ(server.calls.back().second["req"]["project"]["id"], kProject);
    EXPECT_EQ(server.calls.back().second["req"]["genre"], "fantasy");

    // A book queued for another project never lands in the current one.
    Json forOther = payload;
    forOther["projectId"] = kUpper;
    // Only the current project is cached at this point, and it is not the one named. The dispatch
    // must fail instead of falling back to it, so the book stays out of a project it was not
    // written for.
    EXPECT_EQ(errorOf(run(entry(ManuscriptOp::createBook, forOther))), "No cached project for createBook");
    // The list of projects is the second place searched. The entry asks for kUpper and the list
    // holds kOther, so this also needs the ids to be compared as ids, not as text.
    store->put(CK::projectList(kAuthor), dumpJson(Json::array({current.toJson(), other.toJson()})));
    ASSERT_FALSE(run(entry(ManuscriptOp::createBook, forOther)).error);
    EXPECT_EQ(server.calls.back().second["req"]["project"]["id"], kOther);
}

TEST_F(DispatchTest, TimelineCreationCreatesItsEventsAndMapsTheirIds) {
    const std::string eventA = "e1e1e1e1-0000-4000-8000-0000000000e1";
    const std::string eventB = "e2e2e2e2-0000-4000-8000-0000000000e2";
    Timeline timeline;
    timeline.id = UuidValue::parse(kTempId);
    timeline.name = "T";
    RecordList<TimelineEvent> events;
    for (const auto& [id, title] : {std::pair{eventA, "first"}, std::pair{eventB, "second"}}) {
        TimelineEvent e;
        e.id = UuidValue::parse(id);
        e.timelineId = timeline.id;
        e.title = title;
        // Only the single scene field is set and no links, yet the request must name this scene in
        // its "sceneIds" list, as checked below.
        e.sceneId = UuidValue::parse(kOther);
        events.push_back(e);
    }
    timeline.events = events;
    int eventsAnswered = 0;
    // Replaces the handler of Server, which would answer both events with kServerId; with two
    // different ids the test can see whether each event is paired with its own.
    server.peer.setHandler([&](const PeerRequest& r) -> std::optional<PeerResponse> {
        const Json body = parseJson(r.body);
        server.calls.push_back({r.path.substr(1) + "." + body.value("method", std::string()), body});
        if (body["method"] == "createTimeline") return PeerResponse{200, textOf(Timeline{}, kServerId)};
        const std::string ids[] = {"f1f1f1f1-0000-4000-8000-0000000000f1", "f2f2f2f2-0000-4000-8000-0000000000f2"};
        // The counter moves on after each use, so the first event created gets the id that begins
        // with f1 and the second the one with f2.
        return PeerResponse{200, textOf(TimelineEvent{}, ids[eventsAnswered++])};
    });

    const Outcome out =
        run(entry(TimelineOp::createTimeline, {{"tempId", kTempId}, {"timelineJson", dumpJson(timeline.toJson())}}));
    ASSERT_FALSE(out.error) << errorOf(out);
    // One call for the timeline and one for each of its two events, in that order.
    ASSERT_EQ(server.calls.size(), 3u);
    EXPECT_EQ(server.calls[0].first, "timeline.createTimeline");
    // The temporary id stays local: the timeline is sent under another id, and so are the events
    // below.
    EXPECT_NE(server.calls[0].second["timeline"]["id"], kTempId);
    for (int i : {1, 2}) {
        const Json& event = server.calls[i].second["event"];
        EXPECT_EQ(server.calls[i].first, "timeline.createTimelineEvent");
        // The events were queued with the temporary timeline id. They must point at the id the
        // server returned, which is why the timeline has to be created before them.
        EXPECT_EQ(event["timelineId"], kServerId);
        EXPECT_EQ(event["title"], i == 1 ? "first" : "second");
        EXPECT_NE(event["id"], i == 1 ? eventA : eventB);
        EXPECT_EQ(server.calls[i].second["sceneIds"], Json::array({kOther}));
    }
    EXPECT_EQ(out.result->newId, kServerId);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kTempId, kServerId},
        {eventA, "f1f1f1f1-0000-4000-8000-0000000000f1"},
        {eventB, "f2f2f2f2-0000-4000-8000-0000000000f2"}};
    // Compared in order: the timeline's pair first, then the events as they stood in the list.
    // Later queue entries that still use one of the temporary ids can be translated only with a
    // complete list of pairs.
    EXPECT_EQ(out.result->createdIds, expected);
}

TEST_F(DispatchTest, TimelineCreationCreatesItsLanesFirstAndPointsEventsAtThem) {
    const std::string laneA = "a1a1a1a1-0000-4000-8000-0000000000a1";
    const std::string serverLane = "b1b1b1b1-0000-4000-8000-0000000000b1";
    const std::string serverEvent = "f1f1f1f1-0000-4000-8000-0000000000f1";
    Timeline timeline;
    timeline.id = UuidValue::parse(kTempId);
    timeline.name = "T";
    TimelineLane lane;
    lane.id = UuidValue::parse(laneA);
    lane.timelineId = timeline.id;
    lane.name = "Ana";
    lane.color = "#7C9C74";
    timeline.lanes = RecordList<TimelineLane>{lane};
    // No id is assigned, so the record keeps the one it was constructed with; the expected pairs
    // at the end read it from here.
    TimelineEvent inLane;
    inLane.timelineId = timeline.id;
    inLane.title = "in lane";
    // Points at the lane's temporary id, which the server does not know and which must be replaced
    // before the event is sent.
    inLane.laneId = lane.id;
    timeline.events = RecordList<TimelineEvent>{inLane};
    server.peer.setHandler([&](const PeerRequest& r) -> std::optional<PeerResponse> {
        const Json body = parseJson(r.body);
        server.calls.push_back({r.path.substr(1) + "." + body.value("method", std::string()), body});
        if (body["method"] == "createTimeline") return PeerResponse{200, textOf(Timeline{}, kServerId)};
        if (body["method"] == "createTimelineLane") return PeerResponse{200, textOf(TimelineLane{}, serverLane)};
        return PeerResponse{200, textOf(TimelineEvent{}, serverEvent)};
    });

    const Outcome out =
        run(entry(TimelineOp::createTimeline, {{"tempId", kTempId}, {"timelineJson", dumpJson(timeline.toJson())}}));
    ASSERT_FALSE(out.error) << errorOf(out);
    // The order is forced by the references: a lane needs the timeline's server id and an event
    // needs both, so the timeline comes first, then the lane, then the event.
    ASSERT_EQ(server.calls.size(), 3u);
    EXPECT_EQ(server.calls[1].first, "timeline.createTimelineLane");
    EXPECT_EQ(server.calls[1].second["lane"]["timelineId"], kServerId);
    EXPECT_EQ(server.calls[1].second["lane"]["name"], "Ana");
    EXPECT_EQ(server.calls[2].first, "timeline.createTimelineEvent");
    // The event was queued with laneA and must arrive with the id the server gave to that lane, so
    // the pair has to be known before the event is sent.
    EXPECT_EQ(server.calls[2].second["event"]["laneId"], serverLane);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kTempId, kServerId}, {laneA, serverLane}, {inLane.id.toString(), serverEvent}};
    // The lane's pair stands between the other two, in the order in which the records were
    // created.
    EXPECT_EQ(out.result->createdIds, expected);
}

TEST_F(DispatchTest, ScreenplaySaveWithoutTimeUsesNowAndNamesTheDocument) {
    const Json blocks = Json::array({withId(ScreenplayBlock{}, kOther)});
    // This entry carries its own "now", which must win over the clock of run(); the row in
    // everyTypeRows() has none and gets the clock's time.
    const Outcome stamped =
        run(entry(ScreenplayOp::saveScreenplayBlocks,
                  {{"documentId", kOther}, {"blocksJson", dumpJson(blocks)}, {"now", "2025-01-02T03:04:05.000Z"}}));
    ASSERT_FALSE(stamped.error) << errorOf(stamped);
    EXPECT_EQ(server.calls.back().second["now"], "2025-01-02T03:04:05.000Z");
    // The entry has no token, so the request must hold none, or null; both read as null here.
    EXPECT_EQ(server.calls.back().second.value("expectedRevisionToken", Json()), Json());
    EXPECT_EQ(server.calls.back().second["documentId"], kOther);
    EXPECT_TRUE(stamped.result->settle);  // the cached document is read again
}

TEST(TimelineEventEntries, PackAndUnpack) {
    TimelineEvent event;
    event.id = UuidValue::parse(kTempId);
    event.title = "Battle";
    event.sceneId = UuidValue::parse(kOther);
    RecordList<TimelineEventSceneLink> links;
    // The event's own scene is kOther as well, so four mentions stand for two scenes. The result
    // keeps the order of first appearance: kOther, then kServerId.
    for (const std::string& id : {kOther, kServerId, kServerId}) {
        TimelineEventSceneLink link;
        link.sceneId = UuidValue::parse(id);
        links.push_back(link);
    }
    event.sceneLinks = links;
    const auto sceneIds = timelineEventSceneIds(event);
    ASSERT_EQ(sceneIds.size(), 2u);
    EXPECT_EQ(sceneIds[0].toString(), kOther);
    EXPECT_EQ(sceneIds[1].toString(), kServerId);

    // The two lists of ids are handed over next to the event and become keys of their own in the
    // payload; 42 is the creation time and has to come back unchanged.
    const auto created = timelineEventEntry("9_createTimelineEvent", TimelineOp::createTimelineEvent, event, sceneIds,
                                            {UuidValue::parse(kAuthor)}, 42);
    // This is not alphabetical order, so the comparison below holds only while Json keeps its keys
    // in the order of insertion and the function writes them in this one.
    const std::vector<std::string> keys = {"tempId", "eventJson", "sceneIds", "worldNodeIds"};
    std::vector<std::string> seen;
    for (const auto& [key, value] : created.payload.items()) seen.push_back(key);
    EXPECT_EQ(seen, keys);
    EXPECT_EQ(created.payload["tempId"], kTempId);
    EXPECT_EQ(created.payload["worldNodeIds"], Json::array({kAuthor}));
    EXPECT_EQ(created.createdAt, 42);
    // An update concerns a record that already has its lasting id, so there is no temporary one to
    // replace later.
    EXPECT_FALSE(
        timelineEventEntry("u", TimelineOp::updateTimelineEvent, event, {}, {}, 1).payload.contains("tempId"));
    // A delete stores only an id. Packing a whole event under that type is refused with an
    // exception instead of queuing an entry its reader does not expect.
    EXPECT_THROW(timelineEventEntry("x", TimelineOp::deleteTimelineEvent, event, {}, {}, 1),
                 std::invalid_argument);
}

// The conflict dialog names the record as the type that met the server's change says: a scene
// save by the scene's title, a script save never as a scene.
TEST(ConflictPolicies, TheDialogNamesTheRecordAsItsTypeSays) {
    // The scenes are put into a complete project of one book, draft and chapter, because the name
    // is found by searching the loaded project for the id.
    Scene titled;
    titled.title = "The Storm";
    Scene untitled;
    Chapter chapter;
    chapter.scenes = RecordList<Scene>{titled, untitled};
    Draft draft;
    draft.chapters = RecordList<Chapter>{chapter};
    Book book;
    book.drafts = RecordList<Draft>{draft};
    Project project;
    project.books = RecordList<Book>{book};
    // The override supplies the project directly, so no server or cache is needed. The lambda
    // keeps a copy, as it may run after this statement.
    ProviderContainer container({initialLoadProvider.overrideWith(
        [project](Ref) -> QCoro::Task<std::optional<Project>> { co_return project; })});
    // The first read starts the load, which finishes later in the event loop; the names can be
    // checked only once the project has arrived.
    container.read(initialLoadProvider);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return container.read(initialLoadProvider).valueOrNull(); }));

    const auto types = shippedOperationTypes();
    const OperationConflictPolicy* scene = types->conflictPolicy(ManuscriptOp::saveSceneContent);
    const OperationConflictPolicy* script = types->conflictPolicy(ScreenplayOp::saveScreenplayBlocks);
    // A policy may exist without a name function, so both are tested before they are called below.
    ASSERT_TRUE(scene && scene->name && script && script->name);
    EXPECT_EQ(scene->name(container, titled.id), QStringLiteral("The Storm"));
    // An empty title and an id the project does not hold both fall back to the same general name,
    // so the dialog never shows an empty one.
    EXPECT_EQ(scene->name(container, untitled.id), QStringLiteral("A scene"));
    EXPECT_EQ(scene->name(container, UuidValue::random()), QStringLiteral("A scene"));
    // Given the id of a scene that has a title, the script's policy still answers "A script": it
    // does not look among the scenes.
    EXPECT_EQ(script->name(container, titled.id), QStringLiteral("A script"));

    // Only the two saves that check the server's copy first can meet a conflict.
    std::vector<std::string> conflicting;
    for (const std::string& name : types->storedNames())
        if (types->conflictPolicy(name)) conflicting.push_back(name);
    // The order counts too: it follows storedNames(). Another type that gains a conflict policy
    // has to be added here.
    EXPECT_EQ(conflicting, (std::vector<std::string>{ManuscriptOp::saveSceneContent, ScreenplayOp::saveScreenplayBlocks}));
}

}  // namespace
