#pragma once
// Offline write queue (core local): the entries written while offline, kept on disk until replayed.

#include "core/local/cache_store.h"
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
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

using tessarine_client::Json;

// The stored names of the offline writes the studio shipped with, in the order they were
// introduced. Queues on disk name them, so they never change; a feature adds its own through
// OperationTypes (operation_dispatch.h).
namespace OpType {
inline constexpr char saveSceneContent[] = "saveSceneContent";
inline constexpr char renameScene[] = "renameScene";
inline constexpr char renameChapter[] = "renameChapter";
inline constexpr char renameDraft[] = "renameDraft";
inline constexpr char renameBook[] = "renameBook";
inline constexpr char deleteScene[] = "deleteScene";
inline constexpr char deleteChapter[] = "deleteChapter";
inline constexpr char deleteDraft[] = "deleteDraft";
inline constexpr char deleteBook[] = "deleteBook";
inline constexpr char createScene[] = "createScene";
inline constexpr char createChapter[] = "createChapter";
inline constexpr char createDraft[] = "createDraft";
inline constexpr char createBook[] = "createBook";
inline constexpr char reorderScene[] = "reorderScene";
inline constexpr char createPart[] = "createPart";
inline constexpr char renamePart[] = "renamePart";
inline constexpr char deletePart[] = "deletePart";
inline constexpr char assignChapterToPart[] = "assignChapterToPart";
inline constexpr char reorderParts[] = "reorderParts";
inline constexpr char createWorldNode[] = "createWorldNode";
inline constexpr char updateWorldNode[] = "updateWorldNode";
inline constexpr char deleteWorldNode[] = "deleteWorldNode";
inline constexpr char moveWorldNode[] = "moveWorldNode";
inline constexpr char createMindMap[] = "createMindMap";
inline constexpr char updateMindMap[] = "updateMindMap";
inline constexpr char deleteMindMap[] = "deleteMindMap";
inline constexpr char createResearchBoard[] = "createResearchBoard";
inline constexpr char updateResearchBoard[] = "updateResearchBoard";
inline constexpr char deleteResearchBoard[] = "deleteResearchBoard";
inline constexpr char createPlot[] = "createPlot";
inline constexpr char updatePlot[] = "updatePlot";
inline constexpr char archivePlot[] = "archivePlot";
inline constexpr char deletePlot[] = "deletePlot";
inline constexpr char createPlotBook[] = "createPlotBook";
inline constexpr char updatePlotBook[] = "updatePlotBook";
inline constexpr char deletePlotBook[] = "deletePlotBook";
inline constexpr char createPlotChapter[] = "createPlotChapter";
inline constexpr char updatePlotChapter[] = "updatePlotChapter";
inline constexpr char deletePlotChapter[] = "deletePlotChapter";
inline constexpr char createPlotScene[] = "createPlotScene";
inline constexpr char updatePlotScene[] = "updatePlotScene";
inline constexpr char deletePlotScene[] = "deletePlotScene";
inline constexpr char createPlotPart[] = "createPlotPart";
inline constexpr char updatePlotPart[] = "updatePlotPart";
inline constexpr char deletePlotPart[] = "deletePlotPart";
inline constexpr char assignPlotChapterToPart[] = "assignPlotChapterToPart";
inline constexpr char createTimeline[] = "createTimeline";
inline constexpr char updateTimeline[] = "updateTimeline";
inline constexpr char deleteTimeline[] = "deleteTimeline";
inline constexpr char createTimelineEvent[] = "createTimelineEvent";
inline constexpr char updateTimelineEvent[] = "updateTimelineEvent";
inline constexpr char deleteTimelineEvent[] = "deleteTimelineEvent";
inline constexpr char createTimelineLane[] = "createTimelineLane";
inline constexpr char updateTimelineLane[] = "updateTimelineLane";
inline constexpr char deleteTimelineLane[] = "deleteTimelineLane";
inline constexpr char createNote[] = "createNote";
inline constexpr char updateNote[] = "updateNote";
inline constexpr char deleteNote[] = "deleteNote";
inline constexpr char createPlanningFolder[] = "createPlanningFolder";
inline constexpr char updatePlanningFolder[] = "updatePlanningFolder";
inline constexpr char deletePlanningFolder[] = "deletePlanningFolder";
inline constexpr char createTask[] = "createTask";
inline constexpr char updateTask[] = "updateTask";
inline constexpr char saveScreenplayBlocks[] = "saveScreenplayBlocks";
}  // namespace OpType

class OperationTypes;

// One queued offline write.
struct OperationEntry {
    std::string id;                 // unique in the queue; opaque
    std::string type;               // the stored name of a registered operation type
    Json payload = Json::object();  // the operation's arguments
    std::int64_t createdAt = 0;     // milliseconds since the epoch

    // {"id", "type", "payload", "createdAt"} in that order.
    Json toJson() const;
    // Raises tessarine_client::ProtocolError when a field is missing or of the wrong kind, or the
    // type is not one of `types`.
    static OperationEntry fromJson(const Json& json, const OperationTypes& types);

    // The entry of a timeline-event write (createTimelineEvent or updateTimelineEvent; any other
    // type raises std::invalid_argument). A creation carries the event's own id as "tempId".
    static OperationEntry timelineEvent(std::string id, std::string_view type,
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
// in the kernel before the call returns and synced in order behind it), which is folded into
// the array when it outgrows it. The queue is also kept in memory, so an append or a removal
// costs its own size, not the queue's.
// A change of the files from outside (another queue on the same store) is read before the next
// call. All calls run to their end on the calling thread, so changes never overlap; the store
// finishes their syncs in order behind them, and a write it could not finish makes the next
// change rewrite the whole queue from memory.
class OperationQueue {
public:
    // Stored entries are read as `types` (never null) know them.
    OperationQueue(std::shared_ptr<CacheStore> store, std::shared_ptr<const OperationTypes> types);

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
    // Raises tessarine_client::TypeError when the key naming such an entry's record is not a text.
    static std::vector<OperationEntry> compact(const std::vector<OperationEntry>& entries,
                                               const OperationTypes& types);
    static SharedEntries compact(const SharedEntries& entries, const OperationTypes& types);

    // The last stored queue that could not be read: the reason and where its text was kept.
    const QString& lastLoadError() const { return lastLoadError_; }

private:
    void sync();
    void readStored();
    void quarantine(const QString& reason);
    void appendChange(const std::string& change);
    void rewrite();
    std::vector<std::shared_ptr<const std::string>> entryTexts();
    void rememberStamps();

    // The stored text of an entry, kept from its append to the next fold; the entry is held so
    // that its address is never another's meanwhile. Shared with the writer of a fold.
    struct EntryText {
        SharedEntry entry;
        std::shared_ptr<const std::string> text;
    };

    std::shared_ptr<CacheStore> store_;
    std::shared_ptr<const OperationTypes> types_;
    QString lastLoadError_;
    SharedEntries entries_;
    std::unordered_map<const OperationEntry*, EntryText> texts_;
    bool loaded_ = false;
    bool mustRewrite_ = false;  // the log cannot take more lines: the next change rewrites
    std::string arrayDigest_;   // of the stored array (its ids and size); a log names the array it follows
    std::int64_t arrayBytes_ = 0;
    std::int64_t logBytes_ = 0;
    std::optional<CacheStore::FileStamp> arrayStamp_;
    std::optional<CacheStore::FileStamp> logStamp_;
};

}  // namespace tessarine_studio
