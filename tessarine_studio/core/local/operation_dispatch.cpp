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
#include "protocol/errors.h"
#include "protocol/value_codec.h"

#include <cctype>

namespace tessarine_studio {

using namespace tessarine_client;

SceneConflictError::SceneConflictError(UuidValue sceneId)
    : std::runtime_error("Scene " + sceneId.toString() + " was changed on the server"),
      sceneId_(std::move(sceneId)) {}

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

QCoro::Task<DispatchResult> createTimeline(Client& client, const Json& payload) {
    const Json json = recordJson(payload, "timelineJson");
    const Timeline timeline = Timeline::fromJson(json);
    const Timeline created = co_await client.timeline.createTimeline(withFreshId<Timeline>(json));
    DispatchResult result;
    result.newId = created.id.toString();
    if (!timeline.events) co_return result;
    for (const TimelineEvent& event : *timeline.events) {
        TimelineEvent fresh = withFreshId<TimelineEvent>(event.toJson());
        fresh.timelineId = created.id;
        std::vector<UuidValue> nodes;
        if (event.worldNodeLinks)
            for (const auto& link : *event.worldNodeLinks) nodes.push_back(link.worldNodeId);
        const TimelineEvent stored = co_await client.timeline.createTimelineEvent(
            fresh, timelineEventSceneIds(event), nodes);
        // Later queued writes of these events name their offline ids.
        result.createdIds.emplace_back(event.id.toString(), stored.id.toString());
    }
    co_return result;
}

QCoro::Task<std::optional<std::string>> saveScene(Client& client, const Json& payload) {
    const UuidValue sceneId = id(payload, "sceneId");
    const auto baseline = optionalText(payload, "baseline");
    const std::string content = text(payload, "content");
    const std::int64_t wordCount = integer(payload, "wordCount");
    const std::int64_t wordCountDiff = integer(payload, "wordCountDiff");
    const std::int64_t characterCount = integer(payload, "characterCount");
    if (baseline) {
        const auto stamp = co_await client.projects.getSceneLastUpdated(sceneId);
        if (stamp && *stamp != *baseline) throw SceneConflictError(sceneId);
    }
    co_await client.projects.saveSceneContent(sceneId, content, wordCount, wordCountDiff, characterCount);
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::string>> saveScreenplay(const DispatchContext& context, const Json& payload) {
    const UuidValue documentId = id(payload, "documentId");
    const Json blocksJson = parseJson(text(payload, "blocksJson"));
    if (!blocksJson.is_array()) missing("blocksJson", "the JSON text of a list of blocks");
    RecordList<ScreenplayBlock> blocks;
    for (const Json& block : blocksJson) blocks.push_back(ScreenplayBlock::fromJson(block));
    const auto nowText = optionalText(payload, "now");
    const DateTime now = nowText ? DateTime::parse(*nowText) : context.now();
    // The stored revision token is not sent: the queued save is the author's latest word.
    co_await context.client->screenplay.saveBlocks(documentId, blocks, now, std::nullopt);
    co_return std::nullopt;
}

template <typename T>
std::string idOf(const T& created) {
    return created.id.toString();
}

// The call of one entry: the new record's id for creations, nothing otherwise.
QCoro::Task<std::optional<std::string>> call(const DispatchContext& context, const OperationEntry& entry) {
    Client& c = *context.client;
    const Json& p = entry.payload;
    switch (entry.type) {
    case OpType::saveSceneContent: co_return co_await saveScene(c, p);
    case OpType::renameScene: co_await c.projects.renameScene(id(p, "id"), text(p, "name")); break;
    case OpType::renameChapter: co_await c.projects.renameChapter(id(p, "id"), text(p, "name")); break;
    case OpType::renameDraft: co_await c.projects.renameDraft(id(p, "id"), text(p, "name")); break;
    case OpType::renameBook: co_await c.projects.renameBook(id(p, "id"), text(p, "name")); break;
    case OpType::deleteScene: co_await c.projects.deleteScene(id(p, "id")); break;
    case OpType::deleteChapter: co_await c.projects.deleteChapter(id(p, "id")); break;
    case OpType::deleteDraft: co_await c.projects.deleteDraft(id(p, "id")); break;
    case OpType::deleteBook: co_await c.projects.deleteBook(id(p, "id")); break;
    case OpType::createScene: {
        NewSceneRequest request;
        request.chapterId = id(p, "chapterId");
        request.name = text(p, "name");
        const auto scene = co_await c.projects.createScene(request);
        co_return scene ? std::optional(idOf(*scene)) : std::nullopt;
    }
    case OpType::createChapter: {
        NewChapterRequest request;
        request.draftId = id(p, "draftId");
        request.title = text(p, "title");
        request.partId = optionalId(p, "partId");
        co_return idOf(co_await c.projects.createChapter(request));
    }
    case OpType::createDraft: {
        NewDraftRequest request;
        request.name = text(p, "name");
        request.bookId = id(p, "bookId");
        co_return idOf(co_await c.projects.createDraft(request));
    }
    case OpType::createBook: {
        NewBookRequest request;
        request.title = text(p, "title");
        request.subtitle = text(p, "subtitle");
        request.genre = optionalText(p, "genre");
        request.project = bookProject(context, p);
        co_return idOf(co_await c.projects.createBook(request));
    }
    case OpType::reorderScene:
        co_await c.projects.reorderScene(id(p, "sceneId"), optionalBool(p, "moveUp").value_or(false));
        break;
    case OpType::createPart: co_return idOf(co_await c.bookPart.createPart(id(p, "draftId"), text(p, "title")));
    case OpType::renamePart:
        co_await c.bookPart.renamePart(id(p, "id"), text(p, "title"), optionalText(p, "subtitle"));
        break;
    case OpType::deletePart: co_await c.bookPart.deletePart(id(p, "id")); break;
    case OpType::assignChapterToPart:
        co_await c.bookPart.assignChapterToPart(id(p, "chapterId"), optionalId(p, "partId"));
        break;
    case OpType::reorderParts: {
        const Json* ids = field(p, "orderedIds");
        if (!ids) missing("orderedIds", "a list of id texts");
        co_await c.bookPart.reorderParts(uuidList(p, "orderedIds"));
        break;
    }
    case OpType::createWorldNode: co_return idOf(co_await c.world.createNode(record<WorldNode>(p, "nodeJson")));
    case OpType::updateWorldNode: co_await c.world.updateNode(record<WorldNode>(p, "nodeJson")); break;
    case OpType::deleteWorldNode: co_await c.world.deleteNode(id(p, "id")); break;
    case OpType::moveWorldNode:
        co_await c.world.moveNode(id(p, "id"), optionalId(p, "newParentId"), integer(p, "newSortOrder"));
        break;
    case OpType::createMindMap:
        co_return idOf(co_await c.mindMap.createMindMap(record<MindMap>(p, "mindMapJson")));
    case OpType::updateMindMap: co_await c.mindMap.updateMindMap(record<MindMap>(p, "mindMapJson")); break;
    case OpType::deleteMindMap: co_await c.mindMap.deleteMindMap(id(p, "id")); break;
    case OpType::createResearchBoard:
        co_return idOf(co_await c.researchBoard.createResearchBoard(record<ResearchBoard>(p, "boardJson")));
    case OpType::updateResearchBoard:
        co_await c.researchBoard.updateResearchBoard(record<ResearchBoard>(p, "boardJson"));
        break;
    case OpType::deleteResearchBoard: co_await c.researchBoard.deleteResearchBoard(id(p, "id")); break;
    case OpType::createPlot:
        co_return idOf(co_await c.plot.createPlotFromRequest(record<NewPlotRequest>(p, "requestJson")));
    case OpType::updatePlot: co_await c.plot.updatePlot(record<Plot>(p, "plotJson")); break;
    case OpType::archivePlot: co_await c.plot.archivePlot(id(p, "id")); break;
    case OpType::deletePlot: co_await c.plot.deletePlot(id(p, "id")); break;
    case OpType::createPlotBook:
        co_return idOf(co_await c.plot.createPlotBookFromRequest(record<NewPlotBookRequest>(p, "requestJson")));
    case OpType::updatePlotBook: co_await c.plot.updatePlotBook(record<PlotBook>(p, "bookJson")); break;
    case OpType::deletePlotBook: co_await c.plot.deletePlotBook(id(p, "id")); break;
    case OpType::createPlotChapter:
        co_return idOf(
            co_await c.plot.createPlotChapterFromRequest(record<NewPlotChapterRequest>(p, "requestJson")));
    case OpType::updatePlotChapter:
        co_await c.plot.updatePlotChapter(record<PlotChapter>(p, "chapterJson"));
        break;
    case OpType::deletePlotChapter: co_await c.plot.deletePlotChapter(id(p, "id")); break;
    case OpType::createPlotScene:
        co_return idOf(co_await c.plot.createPlotSceneFromRequest(record<NewPlotSceneRequest>(p, "requestJson")));
    case OpType::updatePlotScene: co_await c.plot.updatePlotScene(record<PlotScene>(p, "sceneJson")); break;
    case OpType::deletePlotScene: co_await c.plot.deletePlotScene(id(p, "id")); break;
    case OpType::createPlotPart:
        co_return idOf(co_await c.plot.createPlotPartFromRequest(record<NewPlotPartRequest>(p, "requestJson")));
    case OpType::updatePlotPart: co_await c.plot.updatePlotPart(record<PlotPart>(p, "partJson")); break;
    case OpType::deletePlotPart: co_await c.plot.deletePlotPart(id(p, "id")); break;
    case OpType::assignPlotChapterToPart:
        co_await c.plot.assignChapterToPart(id(p, "chapterId"), optionalId(p, "partId"));
        break;
    case OpType::createTimeline: break;  // handled by dispatchOperation: it maps several ids
    case OpType::updateTimeline: co_await c.timeline.updateTimeline(record<Timeline>(p, "timelineJson")); break;
    case OpType::deleteTimeline: co_await c.timeline.deleteTimeline(id(p, "id")); break;
    case OpType::createTimelineEvent:
        co_return idOf(co_await replayTimelineEventOperation(c, entry));
    case OpType::updateTimelineEvent: co_await replayTimelineEventOperation(c, entry); break;
    case OpType::deleteTimelineEvent: co_await c.timeline.deleteTimelineEvent(id(p, "id")); break;
    case OpType::createTimelineLane:
        // The server's lane id is kept, so that events queued for the new lane find it.
        co_return idOf(co_await c.timeline.createTimelineLane(
            withFreshId<TimelineLane>(recordJson(p, "laneJson"))));
    case OpType::updateTimelineLane:
        co_await c.timeline.updateTimelineLane(record<TimelineLane>(p, "laneJson"));
        break;
    case OpType::deleteTimelineLane: co_await c.timeline.deleteTimelineLane(id(p, "id")); break;
    case OpType::createNote: co_return idOf(co_await c.note.createNote(record<Note>(p, "noteJson")));
    case OpType::updateNote: co_await c.note.updateNote(record<Note>(p, "noteJson")); break;
    case OpType::deleteNote: co_await c.note.deleteNote(id(p, "id")); break;
    case OpType::createPlanningFolder:
        co_return idOf(co_await c.planningFolder.createFolder(record<PlanningFolder>(p, "folderJson")));
    case OpType::updatePlanningFolder:
        co_await c.planningFolder.updateFolder(record<PlanningFolder>(p, "folderJson"));
        break;
    case OpType::deletePlanningFolder: co_await c.planningFolder.deleteFolder(id(p, "id")); break;
    case OpType::createTask:
        co_return idOf(co_await c.task.createTask(record<Task>(p, "taskJson"), id(p, "profileId")));
    case OpType::updateTask: co_await c.task.updateTask(record<Task>(p, "taskJson")); break;
    case OpType::saveScreenplayBlocks: co_return co_await saveScreenplay(context, p);
    }
    co_return std::nullopt;
}

// The temporary id a creation was queued under.
std::optional<std::string> temporaryId(const OperationEntry& entry) {
    if (const Json* temp = field(entry.payload, "tempId"); temp && temp->is_string())
        return temp->get<std::string>();
    // Lane creations may carry no "tempId": the lane's own offline id is the one to map.
    if (entry.type == OpType::createTimelineLane) {
        const Json lane = recordJson(entry.payload, "laneJson");
        if (const auto it = lane.find("id"); it != lane.end() && it->is_string()) return it->get<std::string>();
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<TimelineEvent> replayTimelineEventOperation(Client& client, OperationEntry entry) {
    if (entry.type != OpType::createTimelineEvent && entry.type != OpType::updateTimelineEvent)
        throw std::invalid_argument("Invalid argument (entry.type): Must be a timeline event write");
    const Json json = recordJson(entry.payload, "eventJson");
    const auto sceneIds = uuidList(entry.payload, "sceneIds");
    const auto worldNodeIds = uuidList(entry.payload, "worldNodeIds");
    if (entry.type == OpType::updateTimelineEvent)
        co_return co_await client.timeline.updateTimelineEvent(TimelineEvent::fromJson(json), sceneIds,
                                                               worldNodeIds);
    co_return co_await client.timeline.createTimelineEvent(withFreshId<TimelineEvent>(json), sceneIds,
                                                           worldNodeIds);
}

QCoro::Task<DispatchResult> dispatchOperation(DispatchContext context, OperationEntry entry) {
    if (!context.client) throw std::logic_error("dispatchOperation needs a client");
    DispatchResult result;
    if (entry.type == OpType::createTimeline)
        result = co_await createTimeline(*context.client, entry.payload);
    else
        result.newId = co_await call(context, entry);
    if (result.newId) {
        if (const auto temp = temporaryId(entry)) result.createdIds.insert(result.createdIds.begin(), std::pair(*temp, *result.newId));
    }
    if (entry.type == OpType::saveScreenplayBlocks) result.savedScreenplayDocument = id(entry.payload, "documentId");
    co_return result;
}

}  // namespace tessarine_studio
