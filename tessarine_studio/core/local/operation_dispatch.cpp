#include "core/local/operation_dispatch.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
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
#include "protocol/endpoint_call_exception.h"
#include "protocol/errors.h"
#include "protocol/value_codec.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <map>
#include <set>

namespace tessarine_studio {

using namespace tessarine_client;

SceneConflictError::SceneConflictError(UuidValue sceneId)
    : std::runtime_error("Scene " + sceneId.toString() + " was changed on the server"), sceneId_(std::move(sceneId)) {}

namespace {

// ---- payload readers ----

const Json* field(const Json& payload, const char* key) {
    const auto it = payload.find(key);
    return it == payload.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void missing(const char* key, const char* kind) {
    throw TypeError(std::string("Payload key \"") + key + "\" must be " + kind);
}

std::string text(const Json& payload, const char* key) {
    const Json* v = field(payload, key);
    if (!v || !v->is_string()) missing(key, "a text");
    return v->get<std::string>();
}

std::optional<std::string> optionalText(const Json& payload, const char* key) {
    const Json* v = field(payload, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) missing(key, "a text or none");
    return v->get<std::string>();
}

UuidValue uuidOf(const std::string& value) {
    std::string lower = value;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return UuidValue::parse(lower);
}

UuidValue id(const Json& payload, const char* key) { return uuidOf(text(payload, key)); }

std::optional<UuidValue> optionalId(const Json& payload, const char* key) {
    const auto value = optionalText(payload, key);
    return value ? std::optional(uuidOf(*value)) : std::nullopt;
}

std::int64_t integer(const Json& payload, const char* key) {
    const Json* v = field(payload, key);
    if (!v || !v->is_number_integer()) missing(key, "an integer");
    return v->get<std::int64_t>();
}

std::optional<bool> optionalBool(const Json& payload, const char* key) {
    const Json* v = field(payload, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) missing(key, "a boolean or none");
    return v->get<bool>();
}

// The record JSON that travels as text under a "...Json" key.
Json recordJson(const Json& payload, const char* key) {
    Json json = parseJson(text(payload, key));
    if (!json.is_object()) missing(key, "the JSON text of a record");
    return json;
}

template <typename T>
T record(const Json& payload, const char* key) {
    return T::fromJson(recordJson(payload, key));
}

// The record without its id: decoding gives it a new random one, so a temporary id is never sent.
template <typename T>
T withFreshId(Json json) {
    json.erase("id");
    return T::fromJson(json);
}

std::vector<UuidValue> uuidList(const Json& payload, const char* key) {
    std::vector<UuidValue> out;
    const Json* v = field(payload, key);
    if (!v) return out;
    if (!v->is_array()) missing(key, "a list of id texts");
    for (const Json& element : *v) {
        if (!element.is_string()) missing(key, "a list of id texts");
        out.push_back(uuidOf(element.get<std::string>()));
    }
    return out;
}

// The project a queued book creation belongs in. A payload that names its project gets that
// project or fails: a book must never land in whichever project happens to be current.
Project bookProject(const DispatchContext& context, const Json& payload) {
    const auto author = context.authorId ? context.authorId() : std::nullopt;
    if (!author) throw std::runtime_error("No profile for createBook");
    const auto wanted = optionalId(payload, "projectId");
    const auto cached = context.store->get(CK::currentProject(*author));
    if (cached) {
        Project current = Project::fromJson(parseJson(*cached));
        if (!wanted || current.id == *wanted) return current;
    }
    if (wanted) {
        if (const auto list = context.store->get(CK::projectList(*author))) {
            const Json array = parseJson(*list);
            if (array.is_array())
                for (const Json& element : array)
                    if (element.is_object() && element.value("id", std::string()) == wanted->toString())
                        return Project::fromJson(element);
        }
    }
    throw std::runtime_error("No cached project for createBook");
}

// The timeline's lanes are created before its events, so that each event names its lane's new
// id; later queued writes name the offline ids of both, hence every pair is mapped.
QCoro::Task<DispatchResult> createTimeline(Client& client, const Json& payload) {
    const Json json = recordJson(payload, "timelineJson");
    const Timeline timeline = Timeline::fromJson(json);
    const Timeline created = co_await client.timeline.createTimeline(withFreshId<Timeline>(json));
    DispatchResult result;
    result.newId = created.id.toString();
    std::map<UuidValue, UuidValue> laneIds;
    if (timeline.lanes)
        for (const TimelineLane& lane : *timeline.lanes) {
            TimelineLane fresh = withFreshId<TimelineLane>(lane.toJson());
            fresh.timelineId = created.id;
            const TimelineLane stored = co_await client.timeline.createTimelineLane(fresh);
            laneIds[lane.id] = stored.id;
            result.createdIds.emplace_back(lane.id.toString(), stored.id.toString());
        }
    if (!timeline.events) co_return result;
    for (const TimelineEvent& event : *timeline.events) {
        TimelineEvent fresh = withFreshId<TimelineEvent>(event.toJson());
        fresh.timelineId = created.id;
        if (fresh.laneId)
            if (const auto it = laneIds.find(*fresh.laneId); it != laneIds.end()) fresh.laneId = it->second;
        std::vector<UuidValue> nodes;
        if (event.worldNodeLinks)
            for (const auto& link : *event.worldNodeLinks) nodes.push_back(link.worldNodeId);
        const TimelineEvent stored =
            co_await client.timeline.createTimelineEvent(fresh, timelineEventSceneIds(event), nodes);
        // Later queued writes of these events name their offline ids.
        result.createdIds.emplace_back(event.id.toString(), stored.id.toString());
    }
    co_return result;
}

QCoro::Task<DispatchResult> saveScene(Client& client, const Json& payload) {
    const UuidValue sceneId = id(payload, "sceneId");
    const auto baseline = optionalText(payload, "baseline");
    const std::string content = text(payload, "content");
    const std::int64_t wordCount = integer(payload, "wordCount");
    const std::int64_t wordCountDiff = integer(payload, "wordCountDiff");
    const std::int64_t characterCount = integer(payload, "characterCount");
    DispatchResult result;
    if (baseline) {
        const auto stamp = co_await client.projects.getSceneLastUpdated(sceneId);
        if (stamp && *stamp != *baseline) {
            // A save queued after it got no answer may have landed after all: a server copy
            // equal to this text is that save, not another device's change. It is not sent
            // again, so its word count is not counted twice.
            const auto current = co_await client.projects.getSceneContent(sceneId);
            if (!current || *current != content) throw SceneConflictError(sceneId);
            result.savedSceneStamp.emplace(sceneId, *stamp);
            co_return result;
        }
    }
    const auto saved =
        co_await client.projects.saveSceneContent(sceneId, content, wordCount, wordCountDiff, characterCount);
    if (saved) result.savedSceneStamp.emplace(sceneId, saved->toIso8601Utc());
    co_return result;
}

QCoro::Task<DispatchResult> saveScreenplay(const DispatchContext& context, const Json& payload) {
    const UuidValue documentId = id(payload, "documentId");
    const Json blocksJson = parseJson(text(payload, "blocksJson"));
    if (!blocksJson.is_array()) missing("blocksJson", "the JSON text of a list of blocks");
    RecordList<ScreenplayBlock> blocks;
    for (const Json& block : blocksJson) blocks.push_back(ScreenplayBlock::fromJson(block));
    const auto nowText = optionalText(payload, "now");
    const DateTime now = nowText ? DateTime::parse(*nowText) : context.now();
    // The token of the copy the save was made from: a document changed elsewhere since is not
    // overwritten unasked.
    const auto token = optionalText(payload, "expectedRevisionToken");
    bool refused = false;
    try {
        co_await context.client->screenplay.saveBlocks(documentId, blocks, now, token);
    } catch (const EndpointCallException& e) {
        if (!token || e.statusCode() != 409) throw;
        refused = true;
    }
    if (refused) {
        // A save queued after it got no answer may have landed after all: a server copy holding
        // exactly these blocks is that save, not another device's change.
        const ScreenplayDocument current = co_await context.client->screenplay.getDocument(documentId);
        const auto fields = [](const ScreenplayBlock& b) { return std::tie(b.elementType, b.text, b.metadataJson); };
        const RecordList<ScreenplayBlock> held = current.blocks.value_or(RecordList<ScreenplayBlock>{});
        const bool same =
            held.size() == blocks.size() &&
            std::equal(held.begin(), held.end(), blocks.begin(),
                       [&](const ScreenplayBlock& a, const ScreenplayBlock& b) { return fields(a) == fields(b); });
        if (!same) throw ScreenplayConflictError(documentId);
    }
    DispatchResult result;
    result.savedScreenplayDocument = documentId;
    co_return result;
}

template <typename T>
std::string idOf(const T& created) {
    return created.id.toString();
}

// The server's lane id is kept, so that events queued for the new lane find it. A lane creation
// may carry no "tempId": then the lane's own offline id is the one to map.
QCoro::Task<DispatchResult> createTimelineLane(Client& client, const Json& payload) {
    const Json lane = recordJson(payload, "laneJson");
    DispatchResult result;
    result.newId = idOf(co_await client.timeline.createTimelineLane(withFreshId<TimelineLane>(lane)));
    if (!field(payload, "tempId"))
        if (const auto it = lane.find("id"); it != lane.end() && it->is_string())
            result.createdIds.emplace_back(it->get<std::string>(), *result.newId);
    co_return result;
}

// The payload keys naming the record of a shipped type whose latest entry per record is the only
// one kept; none for the others.
std::vector<std::string> shippedCompactedBy(std::string_view name) {
    const std::set<std::string_view> compacted = {
        OpType::saveSceneContent, OpType::updateWorldNode,   OpType::updateMindMap,        OpType::updateResearchBoard,
        OpType::updatePlot,       OpType::updatePlotChapter, OpType::updatePlotScene,      OpType::updatePlotPart,
        OpType::updateTimeline,   OpType::updateNote,        OpType::updatePlanningFolder, OpType::updateTask};
    if (!compacted.count(name)) return {};
    if (name == OpType::saveSceneContent) return {"sceneId"};
    return {"id"};
}

// The temporary id a creation was queued under.
std::optional<std::string> temporaryId(const OperationEntry& entry) {
    if (const Json* temp = field(entry.payload, "tempId"); temp && temp->is_string()) return temp->get<std::string>();
    return std::nullopt;
}

// ---- the types the studio shipped with ----

using Write = QCoro::Task<>;
using Id = QCoro::Task<std::optional<std::string>>;  // the new record's id

template <typename Run>
QCoro::Task<DispatchResult> runWrite(Run run, const DispatchContext& context, const OperationEntry& entry) {
    co_await run(*context.client, entry.payload);
    co_return DispatchResult{};
}

template <typename Run>
QCoro::Task<DispatchResult> runCreate(Run run, const DispatchContext& context, const OperationEntry& entry) {
    DispatchResult result;
    result.newId = co_await run(*context.client, entry.payload);
    co_return result;
}

// A type whose call needs only the client and the payload; run is a captureless coroutine.
template <typename Run>
void write(std::vector<OperationType>& types, const char* name, Run run) {
    types.push_back({name, shippedCompactedBy(name), [run](const DispatchContext& context, const OperationEntry& entry) {
                   return runWrite(run, context, entry);
               }});
}

template <typename Run>
void create(std::vector<OperationType>& types, const char* name, Run run) {
    types.push_back({name, shippedCompactedBy(name), [run](const DispatchContext& context, const OperationEntry& entry) {
                   return runCreate(run, context, entry);
               }});
}

}  // namespace

QCoro::Task<TimelineEvent> replayTimelineEventOperation(Client& client, OperationEntry entry) {
    if (entry.type != OpType::createTimelineEvent && entry.type != OpType::updateTimelineEvent)
        throw std::invalid_argument("Invalid argument (entry.type): Must be a timeline event write");
    const Json json = recordJson(entry.payload, "eventJson");
    const auto sceneIds = uuidList(entry.payload, "sceneIds");
    const auto worldNodeIds = uuidList(entry.payload, "worldNodeIds");
    if (entry.type == OpType::updateTimelineEvent)
        co_return co_await client.timeline.updateTimelineEvent(TimelineEvent::fromJson(json), sceneIds, worldNodeIds);
    co_return co_await client.timeline.createTimelineEvent(withFreshId<TimelineEvent>(json), sceneIds, worldNodeIds);
}

namespace {

QCoro::Task<DispatchResult> createBook(const DispatchContext& context, const Json& p) {
    NewBookRequest request;
    request.title = text(p, "title");
    request.subtitle = text(p, "subtitle");
    request.genre = optionalText(p, "genre");
    request.project = bookProject(context, p);
    DispatchResult result;
    result.newId = idOf(co_await context.client->projects.createBook(request));
    co_return result;
}

QCoro::Task<DispatchResult> replayTimelineEvent(Client& client, const OperationEntry& entry) {
    const TimelineEvent event = co_await replayTimelineEventOperation(client, entry);
    DispatchResult result;
    if (entry.type == OpType::createTimelineEvent) result.newId = idOf(event);
    co_return result;
}

}  // namespace

std::vector<OperationType> manuscriptOperationTypes() {
    std::vector<OperationType> types;
    types.push_back({OpType::saveSceneContent, shippedCompactedBy(OpType::saveSceneContent),
               [](const DispatchContext& context, const OperationEntry& entry) {
                   return saveScene(*context.client, entry.payload);
               }});
    write(types, OpType::renameScene,
          [](Client& c, const Json& p) -> Write { co_await c.projects.renameScene(id(p, "id"), text(p, "name")); });
    write(types, OpType::renameChapter,
          [](Client& c, const Json& p) -> Write { co_await c.projects.renameChapter(id(p, "id"), text(p, "name")); });
    write(types, OpType::renameDraft,
          [](Client& c, const Json& p) -> Write { co_await c.projects.renameDraft(id(p, "id"), text(p, "name")); });
    write(types, OpType::renameBook,
          [](Client& c, const Json& p) -> Write { co_await c.projects.renameBook(id(p, "id"), text(p, "name")); });
    write(types, OpType::deleteScene,
          [](Client& c, const Json& p) -> Write { co_await c.projects.deleteScene(id(p, "id")); });
    write(types, OpType::deleteChapter,
          [](Client& c, const Json& p) -> Write { co_await c.projects.deleteChapter(id(p, "id")); });
    write(types, OpType::deleteDraft,
          [](Client& c, const Json& p) -> Write { co_await c.projects.deleteDraft(id(p, "id")); });
    write(types, OpType::deleteBook,
          [](Client& c, const Json& p) -> Write { co_await c.projects.deleteBook(id(p, "id")); });
    create(types, OpType::createScene, [](Client& c, const Json& p) -> Id {
        NewSceneRequest request;
        request.chapterId = id(p, "chapterId");
        request.name = text(p, "name");
        const auto scene = co_await c.projects.createScene(request);
        co_return scene ? std::optional(idOf(*scene)) : std::nullopt;
    });
    create(types, OpType::createChapter, [](Client& c, const Json& p) -> Id {
        NewChapterRequest request;
        request.draftId = id(p, "draftId");
        request.title = text(p, "title");
        request.partId = optionalId(p, "partId");
        co_return idOf(co_await c.projects.createChapter(request));
    });
    create(types, OpType::createDraft, [](Client& c, const Json& p) -> Id {
        NewDraftRequest request;
        request.name = text(p, "name");
        request.bookId = id(p, "bookId");
        // Optional: queues written before it was carried still replay.
        request.sourceDraftId = optionalId(p, "sourceDraftId");
        co_return idOf(co_await c.projects.createDraft(request));
    });
    types.push_back({OpType::createBook, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                   return createBook(context, entry.payload);
               }});
    write(types, OpType::reorderScene, [](Client& c, const Json& p) -> Write {
        co_await c.projects.reorderScene(id(p, "sceneId"), optionalBool(p, "moveUp").value_or(false));
    });
    create(types, OpType::createPart, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.bookPart.createPart(id(p, "draftId"), text(p, "title")));
    });
    write(types, OpType::renamePart, [](Client& c, const Json& p) -> Write {
        co_await c.bookPart.renamePart(id(p, "id"), text(p, "title"), optionalText(p, "subtitle"));
    });
    write(types, OpType::deletePart,
          [](Client& c, const Json& p) -> Write { co_await c.bookPart.deletePart(id(p, "id")); });
    write(types, OpType::assignChapterToPart, [](Client& c, const Json& p) -> Write {
        co_await c.bookPart.assignChapterToPart(id(p, "chapterId"), optionalId(p, "partId"));
    });
    write(types, OpType::reorderParts, [](Client& c, const Json& p) -> Write {
        const Json* ids = field(p, "orderedIds");
        if (!ids) missing("orderedIds", "a list of id texts");
        co_await c.bookPart.reorderParts(uuidList(p, "orderedIds"));
    });
    return types;
}

std::vector<OperationType> worldOperationTypes() {
    std::vector<OperationType> types;
    create(types, OpType::createWorldNode, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.world.createNode(record<WorldNode>(p, "nodeJson")));
    });
    write(types, OpType::updateWorldNode,
          [](Client& c, const Json& p) -> Write { co_await c.world.updateNode(record<WorldNode>(p, "nodeJson")); });
    write(types, OpType::deleteWorldNode,
          [](Client& c, const Json& p) -> Write { co_await c.world.deleteNode(id(p, "id")); });
    write(types, OpType::moveWorldNode, [](Client& c, const Json& p) -> Write {
        co_await c.world.moveNode(id(p, "id"), optionalId(p, "newParentId"), integer(p, "newSortOrder"));
    });
    create(types, OpType::createNote, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.note.createNote(record<Note>(p, "noteJson")));
    });
    write(types, OpType::updateNote,
          [](Client& c, const Json& p) -> Write { co_await c.note.updateNote(record<Note>(p, "noteJson")); });
    write(types, OpType::deleteNote,
          [](Client& c, const Json& p) -> Write { co_await c.note.deleteNote(id(p, "id")); });
    create(types, OpType::createPlanningFolder, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.planningFolder.createFolder(record<PlanningFolder>(p, "folderJson")));
    });
    write(types, OpType::updatePlanningFolder, [](Client& c, const Json& p) -> Write {
        co_await c.planningFolder.updateFolder(record<PlanningFolder>(p, "folderJson"));
    });
    write(types, OpType::deletePlanningFolder,
          [](Client& c, const Json& p) -> Write { co_await c.planningFolder.deleteFolder(id(p, "id")); });
    return types;
}

std::vector<OperationType> mindMapOperationTypes() {
    std::vector<OperationType> types;
    create(types, OpType::createMindMap, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.mindMap.createMindMap(record<MindMap>(p, "mindMapJson")));
    });
    write(types, OpType::updateMindMap, [](Client& c, const Json& p) -> Write {
        co_await c.mindMap.updateMindMap(record<MindMap>(p, "mindMapJson"));
    });
    write(types, OpType::deleteMindMap,
          [](Client& c, const Json& p) -> Write { co_await c.mindMap.deleteMindMap(id(p, "id")); });
    return types;
}

std::vector<OperationType> researchBoardOperationTypes() {
    std::vector<OperationType> types;
    create(types, OpType::createResearchBoard, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.researchBoard.createResearchBoard(record<ResearchBoard>(p, "boardJson")));
    });
    write(types, OpType::updateResearchBoard, [](Client& c, const Json& p) -> Write {
        co_await c.researchBoard.updateResearchBoard(record<ResearchBoard>(p, "boardJson"));
    });
    write(types, OpType::deleteResearchBoard,
          [](Client& c, const Json& p) -> Write { co_await c.researchBoard.deleteResearchBoard(id(p, "id")); });
    return types;
}

std::vector<OperationType> plotOperationTypes() {
    std::vector<OperationType> types;
    create(types, OpType::createPlot, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.plot.createPlotFromRequest(record<NewPlotRequest>(p, "requestJson")));
    });
    write(types, OpType::updatePlot,
          [](Client& c, const Json& p) -> Write { co_await c.plot.updatePlot(record<Plot>(p, "plotJson")); });
    write(types, OpType::archivePlot,
          [](Client& c, const Json& p) -> Write { co_await c.plot.archivePlot(id(p, "id")); });
    write(types, OpType::deletePlot,
          [](Client& c, const Json& p) -> Write { co_await c.plot.deletePlot(id(p, "id")); });
    create(types, OpType::createPlotBook, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.plot.createPlotBookFromRequest(record<NewPlotBookRequest>(p, "requestJson")));
    });
    write(types, OpType::updatePlotBook,
          [](Client& c, const Json& p) -> Write { co_await c.plot.updatePlotBook(record<PlotBook>(p, "bookJson")); });
    write(types, OpType::deletePlotBook,
          [](Client& c, const Json& p) -> Write { co_await c.plot.deletePlotBook(id(p, "id")); });
    create(types, OpType::createPlotChapter, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.plot.createPlotChapterFromRequest(record<NewPlotChapterRequest>(p, "requestJson")));
    });
    write(types, OpType::updatePlotChapter, [](Client& c, const Json& p) -> Write {
        co_await c.plot.updatePlotChapter(record<PlotChapter>(p, "chapterJson"));
    });
    write(types, OpType::deletePlotChapter,
          [](Client& c, const Json& p) -> Write { co_await c.plot.deletePlotChapter(id(p, "id")); });
    create(types, OpType::createPlotScene, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.plot.createPlotSceneFromRequest(record<NewPlotSceneRequest>(p, "requestJson")));
    });
    write(types, OpType::updatePlotScene, [](Client& c, const Json& p) -> Write {
        co_await c.plot.updatePlotScene(record<PlotScene>(p, "sceneJson"));
    });
    write(types, OpType::deletePlotScene,
          [](Client& c, const Json& p) -> Write { co_await c.plot.deletePlotScene(id(p, "id")); });
    create(types, OpType::createPlotPart, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.plot.createPlotPartFromRequest(record<NewPlotPartRequest>(p, "requestJson")));
    });
    write(types, OpType::updatePlotPart,
          [](Client& c, const Json& p) -> Write { co_await c.plot.updatePlotPart(record<PlotPart>(p, "partJson")); });
    write(types, OpType::deletePlotPart,
          [](Client& c, const Json& p) -> Write { co_await c.plot.deletePlotPart(id(p, "id")); });
    write(types, OpType::assignPlotChapterToPart, [](Client& c, const Json& p) -> Write {
        co_await c.plot.assignChapterToPart(id(p, "chapterId"), optionalId(p, "partId"));
    });
    return types;
}

std::vector<OperationType> taskOperationTypes() {
    std::vector<OperationType> types;
    create(types, OpType::createTask, [](Client& c, const Json& p) -> Id {
        co_return idOf(co_await c.task.createTask(record<Task>(p, "taskJson"), id(p, "profileId")));
    });
    write(types, OpType::updateTask,
          [](Client& c, const Json& p) -> Write { co_await c.task.updateTask(record<Task>(p, "taskJson")); });
    return types;
}

std::vector<OperationType> timelineOperationTypes() {
    std::vector<OperationType> types;
    // Its events are created one by one, so it maps several ids.
    types.push_back({OpType::createTimeline, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                   return createTimeline(*context.client, entry.payload);
               }});
    write(types, OpType::updateTimeline, [](Client& c, const Json& p) -> Write {
        co_await c.timeline.updateTimeline(record<Timeline>(p, "timelineJson"));
    });
    write(types, OpType::deleteTimeline,
          [](Client& c, const Json& p) -> Write { co_await c.timeline.deleteTimeline(id(p, "id")); });
    for (const char* name : {OpType::createTimelineEvent, OpType::updateTimelineEvent})
        types.push_back({name, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                       return replayTimelineEvent(*context.client, entry);
                   }});
    write(types, OpType::deleteTimelineEvent,
          [](Client& c, const Json& p) -> Write { co_await c.timeline.deleteTimelineEvent(id(p, "id")); });
    types.push_back({OpType::createTimelineLane, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                   return createTimelineLane(*context.client, entry.payload);
               }});
    write(types, OpType::updateTimelineLane, [](Client& c, const Json& p) -> Write {
        co_await c.timeline.updateTimelineLane(record<TimelineLane>(p, "laneJson"));
    });
    write(types, OpType::deleteTimelineLane,
          [](Client& c, const Json& p) -> Write { co_await c.timeline.deleteTimelineLane(id(p, "id")); });
    return types;
}

std::vector<OperationType> screenplayOperationTypes() {
    std::vector<OperationType> types;
    types.push_back({OpType::saveScreenplayBlocks, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                   return saveScreenplay(context, entry.payload);
               }});
    return types;
}

void OperationTypes::add(OperationType type) {
    if (type.storedName.empty()) throw std::logic_error("An operation type needs a stored name");
    if (!type.dispatch) throw std::logic_error("Operation type " + type.storedName + " has no dispatch");
    if (types_.count(type.storedName)) throw std::logic_error("Operation type " + type.storedName + " added twice");
    order_.push_back(type.storedName);
    std::string name = type.storedName;
    types_.emplace(std::move(name), std::move(type));
}

const OperationType* OperationTypes::find(std::string_view storedName) const {
    const auto it = types_.find(storedName);
    return it == types_.end() ? nullptr : &it->second;
}

bool OperationTypes::isCompacted(std::string_view storedName) const {
    const OperationType* type = find(storedName);
    return type && !type->compactedBy.empty();
}

QCoro::Task<DispatchResult> dispatchOperation(DispatchContext context, OperationEntry entry) {
    if (!context.client) throw std::logic_error("dispatchOperation needs a client");
    if (!context.types) throw std::logic_error("dispatchOperation needs the operation types");
    const OperationType* type = context.types->find(entry.type);
    if (!type) throw std::invalid_argument("No operation type \"" + entry.type + "\" is registered");
    DispatchResult result = co_await type->dispatch(context, entry);
    if (result.newId) {
        if (const auto temp = temporaryId(entry))
            result.createdIds.insert(result.createdIds.begin(), std::pair(*temp, *result.newId));
    }
    co_return result;
}

}  // namespace tessarine_studio
