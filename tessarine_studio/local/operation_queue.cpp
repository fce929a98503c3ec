/*
 * Stores pending operations as one JSON list under a single cache key and converts them to and
 * from their stored form. Adding, updating and removing go the same way: the whole list is loaded,
 * altered in memory and written back, so no list is held between calls. Loading is strict, and one
 * bad entry sets the whole list aside. Compaction works on a list given by the caller and writes
 * nothing itself.
 */
#include "local/operation_queue.h"

#include "local/cache_keys.h"
#include "protocol/definitions/timeline_records.h"
#include "protocol/errors.h"
#include "protocol/value_codec.h"

#include <QDebug>

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace tessarine_studio {

using namespace tessarine_client;

// Says whether a later operation of this type replaces an earlier one for the same record. Types
// that fall to the default, such as updatePlotBook and updateTimelineEvent, are kept in full by
// compact(), so adding a type here lets its earlier entries be dropped.
bool isCompactedOpType(OpType type) {
    switch (type) {
    case OpType::saveSceneContent:
    case OpType::updateWorldNode:
    case OpType::updateMindMap:
    case OpType::updateResearchBoard:
    case OpType::updatePlot:
    case OpType::updatePlotChapter:
    case OpType::updatePlotScene:
    case OpType::updatePlotPart:
    case OpType::updateTimeline:
    case OpType::updateNote:
    case OpType::updatePlanningFolder:
    case OpType::updateTask:
        return true;
    default:
        return false;
    }
}

Json OperationEntry::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["type"] = std::string(enumToJson(type));
    json["payload"] = payload;
    json["createdAt"] = createdAt;
    return json;
}

OperationEntry OperationEntry::fromJson(const Json& json) {
    if (!json.is_object()) throwTypeError("Map (an operation entry)", json);
    // Gives a shared null for an absent key, so a missing field and an explicit null look alike to
    // the readers below. The null is static because the lambda returns a reference.
    const auto field = [&](const char* key) -> const Json& {
        static const Json null;
        const auto it = json.find(key);
        return it == json.end() ? null : *it;
    };
    OperationEntry entry;
    entry.id = readString(field("id"));
    entry.type = readEnum<OpType>(field("type"));
    const Json& payload = field("payload");
    if (!payload.is_object()) throwTypeError("Map (a payload)", payload);
    entry.payload = payload;
    entry.createdAt = readInt(field("createdAt"));
    return entry;
}

OperationEntry OperationEntry::timelineEvent(std::string id, OpType type, const TimelineEvent& event,
                                             const std::vector<UuidValue>& sceneIds,
                                             const std::vector<UuidValue>& worldNodeIds,
                                             std::int64_t createdAt) {
    if (type != OpType::createTimelineEvent && type != OpType::updateTimelineEvent)
        throw std::invalid_argument("Invalid argument (type): Must be a timeline event write");
    OperationEntry entry;
    entry.id = std::move(id);
    entry.type = type;
    if (type == OpType::createTimelineEvent) entry.payload["tempId"] = event.id.toString();
    // The event is stored as JSON text inside the payload, not as a nested object, so a reader has
    // to parse it a second time.
    entry.payload["eventJson"] = dumpJson(event.toJson());
    Json scenes = Json::array();
    for (const UuidValue& sceneId : sceneIds) scenes.push_back(sceneId.toString());
    entry.payload["sceneIds"] = std::move(scenes);
    Json nodes = Json::array();
    for (const UuidValue& nodeId : worldNodeIds) nodes.push_back(nodeId.toString());
    entry.payload["worldNodeIds"] = std::move(nodes);
    entry.createdAt = createdAt;
    return entry;
}

std::vector<UuidValue> timelineEventSceneIds(const TimelineEvent& event) {
    std::vector<UuidValue> out;
    std::unordered_set<UuidValue> seen;
    // The event's own scene comes first, then its links, and repeats are dropped: scene A with
    // links B, A, C gives A, B, C.
    const auto add = [&](const UuidValue& id) {
        if (seen.insert(id).second) out.push_back(id);
    };
    if (event.sceneId) add(*event.sceneId);
    if (event.sceneLinks)
        for (const auto& link : *event.sceneLinks) add(link.sceneId);
    return out;
}

OperationQueue::OperationQueue(std::shared_ptr<CacheStore> store) : store_(std::move(store)) {}

std::vector<OperationEntry> OperationQueue::load() {
    const auto text = store_->get(CK::opQueue);
    if (!text) return {};
    std::vector<OperationEntry> entries;
    try {
        const Json array = parseJson(*text);
        if (!array.is_array()) throwTypeError("List (the queue)", array);
        entries.reserve(array.size());
        // An entry that fails here abandons the good ones before it too, since the catch returns
        // an empty list.
        for (const Json& element : array) entries.push_back(OperationEntry::fromJson(element));
        return entries;
    } catch (const ProtocolError& e) {
        // Keep the unreadable queue where no later save can overwrite it.
        const QString keptAt = store_->moveAside(CK::opQueue);
        lastLoadError_ = QStringLiteral("The offline queue could not be read (%1); its text was kept at %2")
                             .arg(QString::fromUtf8(e.what()),
                                  keptAt.isEmpty() ? QStringLiteral("its old place") : keptAt);
        qWarning().noquote() << QStringLiteral("OperationQueue:") << lastLoadError_;
        return {};
    }
}

void OperationQueue::save(const std::vector<OperationEntry>& entries) {
    Json array = Json::array();
    for (const OperationEntry& entry : entries) array.push_back(entry.toJson());
    store_->put(CK::opQueue, dumpJson(array));
}

void OperationQueue::enqueue(const OperationEntry& entry) {
    auto entries = load();
    entries.push_back(entry);
    save(entries);
}

void OperationQueue::update(const std::function<void(std::vector<OperationEntry>&)>& change) {
    auto entries = load();
    // If change throws, save() is not reached and the altered list is not written.
    change(entries);
    save(entries);
}

void OperationQueue::remove(std::string_view id) {
    update([&](std::vector<OperationEntry>& entries) {
        std::erase_if(entries, [&](const OperationEntry& e) { return e.id == id; });
    });
}

// Removes the key itself, whereas save() with an empty list would leave "[]" stored.
void OperationQueue::clear() { store_->remove(CK::opQueue); }

namespace {

// Builds the type name, a colon and the first non-null of id and sceneId, for example
// "saveSceneContent:s". With neither, the key is just "updateTask:", so such entries of one type
// count as the same record. An id that isn't text makes readString throw.
std::string dedupeKey(const OperationEntry& entry) {
    std::string key(enumToJson(entry.type));
    key += ':';
    for (const char* name : {"id", "sceneId"}) {
        const auto it = entry.payload.find(name);
        if (it == entry.payload.end() || it->is_null()) continue;
        key += readString(*it);
        return key;
    }
    return key;
}

}  // namespace

std::vector<OperationEntry> OperationQueue::compact(const std::vector<OperationEntry>& entries) {
    std::unordered_map<std::string, std::size_t> lastPosition;
    std::vector<std::string> keys(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!isCompactedOpType(entries[i].type)) continue;
        keys[i] = dedupeKey(entries[i]);
        // Later entries overwrite the position, so after the loop each key maps to its last index.
        // With n1 updated at 0, 1 and 4, only 4 stays, and the survivor keeps its own place among
        // the other entries.
        lastPosition[keys[i]] = i;
    }
    std::vector<OperationEntry> kept;
    kept.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!isCompactedOpType(entries[i].type) || lastPosition[keys[i]] == i)
            kept.push_back(entries[i]);
    return kept;
}

}  // namespace tessarine_studio
