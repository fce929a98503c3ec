#pragma once

#include "core/local/cache_store.h"
#include "protocol/enum_codec.h"
#include "protocol/json.h"
#include "protocol/records_fwd.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine_studio {

using tessarine_client::Json;

// The kinds of offline write, in their stored order. Stored by name only.
enum class OpType {
    saveSceneContent, renameScene, renameChapter, renameDraft, renameBook, deleteScene,
    deleteChapter, deleteDraft, deleteBook, createScene, createChapter, createDraft, createBook,
    reorderScene, createPart, renamePart, deletePart, assignChapterToPart, reorderParts,
    createWorldNode, updateWorldNode, deleteWorldNode, moveWorldNode, createMindMap,
    updateMindMap, deleteMindMap, createResearchBoard, updateResearchBoard, deleteResearchBoard,
    createPlot, updatePlot, archivePlot, deletePlot, createPlotBook, updatePlotBook,
    deletePlotBook, createPlotChapter, updatePlotChapter, deletePlotChapter, createPlotScene,
    updatePlotScene, deletePlotScene, createPlotPart, updatePlotPart, deletePlotPart,
    assignPlotChapterToPart, createTimeline, updateTimeline, deleteTimeline,
    createTimelineEvent, updateTimelineEvent, deleteTimelineEvent, createTimelineLane,
    updateTimelineLane, deleteTimelineLane, createNote, updateNote, deleteNote,
    createPlanningFolder, updatePlanningFolder, deletePlanningFolder, createTask, updateTask,
    saveScreenplayBlocks,
};
inline constexpr std::size_t kOpTypeCount = 64;

// Whether compaction keeps only the latest entry of this type per record.
bool isCompactedOpType(OpType type);

// One queued offline write.
struct OperationEntry {
    std::string id;       // unique in the queue; opaque
    OpType type{};
    Json payload = Json::object();  // the operation's arguments
    std::int64_t createdAt = 0;     // milliseconds since the epoch

    // {"id", "type", "payload", "createdAt"} in that order.
    Json toJson() const;
    // Raises tessarine_client::ProtocolError when a field is missing or of the wrong kind.
    static OperationEntry fromJson(const Json& json);

    // The entry of a timeline-event write (createTimelineEvent or updateTimelineEvent; any other
    // type raises std::invalid_argument). A creation carries the event's own id as "tempId".
    static OperationEntry timelineEvent(std::string id, OpType type,
                                        const tessarine_client::TimelineEvent& event,
                                        const std::vector<tessarine_client::UuidValue>& sceneIds,
                                        const std::vector<tessarine_client::UuidValue>& worldNodeIds,
                                        std::int64_t createdAt);
};

// The distinct scenes an event refers to: its own scene first, then those of its links in order.
std::vector<tessarine_client::UuidValue> timelineEventSceneIds(const tessarine_client::TimelineEvent& event);

// Entries never change once made: the queue and the states that show it share them.
using SharedEntry = std::shared_ptr<const OperationEntry>;
using SharedEntries = std::vector<SharedEntry>;
SharedEntries shareEntries(std::vector<OperationEntry> entries);

// The persistent queue of offline writes. What is stored is the JSON array of the entries under
// "op_queue", plus a log of the appends and removals made since ("op_queue_log", a line each,
// synced before the call returns), which is folded into the array when it outgrows it. The
// queue is also kept in memory, so an append or a removal costs its own size, not the queue's.
// A change of the files from outside (another queue on the same store) is read before the next
// call. All calls run to their end on the calling thread, so changes never overlap.
class OperationQueue {
public:
    explicit OperationQueue(std::shared_ptr<CacheStore> store);

    // The entries in stored order. A stored queue that cannot be read in full gives no entries;
    // its files are moved aside (kept) so that the next save cannot overwrite them, and the
    // problem is kept in lastLoadError() and printed.
    std::vector<OperationEntry> load();
    // The same entries, not copied.
    const SharedEntries& entries();
    void enqueue(const OperationEntry& entry);
    // One change of the whole queue, after which the array is rewritten: for changes other than
    // appending and removing.
    void update(const std::function<void(std::vector<OperationEntry>&)>& change);
    // Drops every entry with this id.
    void remove(std::string_view id);
    void clear();

    // A new list in which the compacted types keep only the last entry per record, at its place.
    // Raises tessarine_client::TypeError when such an entry's "id" or "sceneId" is not a text.
    static std::vector<OperationEntry> compact(const std::vector<OperationEntry>& entries);
    static SharedEntries compact(const SharedEntries& entries);

    // The last stored queue that could not be read: the reason and where its text was kept.
    const QString& lastLoadError() const { return lastLoadError_; }

private:
    void sync();
    void readStored();
    void quarantine(const QString& reason);
    void appendChange(const Json& change);
    void rewrite();
    void rememberStamps();

    std::shared_ptr<CacheStore> store_;
    QString lastLoadError_;
    SharedEntries entries_;
    bool loaded_ = false;
    bool mustRewrite_ = false;   // the log cannot take more lines: the next change rewrites
    std::string arrayDigest_;    // of the stored array's text; a log names the array it follows
    std::int64_t arrayBytes_ = 0;
    std::int64_t logBytes_ = 0;
    std::optional<CacheStore::FileStamp> arrayStamp_;
    std::optional<CacheStore::FileStamp> logStamp_;
};

}  // namespace tessarine_studio

template <>
struct tessarine_client::EnumTraits<tessarine_studio::OpType> {
    static constexpr EnumNames<tessarine_studio::OpType, tessarine_studio::kOpTypeCount> info{
        "OpType",
        {"saveSceneContent", "renameScene", "renameChapter", "renameDraft", "renameBook",
         "deleteScene", "deleteChapter", "deleteDraft", "deleteBook", "createScene",
         "createChapter", "createDraft", "createBook", "reorderScene", "createPart", "renamePart",
         "deletePart", "assignChapterToPart", "reorderParts", "createWorldNode",
         "updateWorldNode", "deleteWorldNode", "moveWorldNode", "createMindMap", "updateMindMap",
         "deleteMindMap", "createResearchBoard", "updateResearchBoard", "deleteResearchBoard",
         "createPlot", "updatePlot", "archivePlot", "deletePlot", "createPlotBook",
         "updatePlotBook", "deletePlotBook", "createPlotChapter", "updatePlotChapter",
         "deletePlotChapter", "createPlotScene", "updatePlotScene", "deletePlotScene",
         "createPlotPart", "updatePlotPart", "deletePlotPart", "assignPlotChapterToPart",
         "createTimeline", "updateTimeline", "deleteTimeline", "createTimelineEvent",
         "updateTimelineEvent", "deleteTimelineEvent", "createTimelineLane",
         "updateTimelineLane", "deleteTimelineLane", "createNote", "updateNote", "deleteNote",
         "createPlanningFolder", "updatePlanningFolder", "deletePlanningFolder", "createTask",
         "updateTask", "saveScreenplayBlocks"}};
};
