#include "local/operation_queue.h"

#include "local/cache_keys.h"
#include "protocol/errors.h"
#include "protocol/value_codec.h"

#include <QDebug>

#include <unordered_map>

namespace tessarine_studio {

using namespace tessarine_client;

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

OperationQueue::OperationQueue(std::shared_ptr<CacheStore> store) : store_(std::move(store)) {}

std::vector<OperationEntry> OperationQueue::load() {
    const auto text = store_->get(CK::opQueue);
    if (!text) return {};
    std::vector<OperationEntry> entries;
    try {
        const Json array = parseJson(*text);
        if (!array.is_array()) throwTypeError("List (the queue)", array);
        entries.reserve(array.size());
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

void OperationQueue::remove(std::string_view id) {
    auto entries = load();
    std::erase_if(entries, [&](const OperationEntry& e) { return e.id == id; });
    save(entries);
}

void OperationQueue::clear() { store_->remove(CK::opQueue); }

namespace {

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
