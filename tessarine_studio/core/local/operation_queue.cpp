#include "core/local/operation_queue.h"

#include "core/local/cache_keys.h"
#include "core/local/operation_dispatch.h"
#include "protocol/errors.h"
#include "protocol/value_codec.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace tessarine_studio {

using namespace tessarine_client;

Json OperationEntry::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["type"] = type;
    json["payload"] = payload;
    json["createdAt"] = createdAt;
    return json;
}

OperationEntry OperationEntry::fromJson(const Json& json, const OperationTypes& types) {
    if (!json.is_object()) throwTypeError("Map (an operation entry)", json);
    const auto field = [&](const char* key) -> const Json& {
        static const Json null;
        const auto it = json.find(key);
        return it == json.end() ? null : *it;
    };
    OperationEntry entry;
    entry.id = readString(field("id"));
    entry.type = readString(field("type"));
    if (!types.find(entry.type))
        throw ArgumentError("Value \"" + entry.type + "\" cannot be converted to \"OpType\"");
    const Json& payload = field("payload");
    if (!payload.is_object()) throwTypeError("Map (a payload)", payload);
    entry.payload = payload;
    entry.createdAt = readInt(field("createdAt"));
    return entry;
}

SharedEntries shareEntries(std::vector<OperationEntry> entries) {
    SharedEntries shared;
    shared.reserve(entries.size());
    for (OperationEntry& e : entries) shared.push_back(std::make_shared<const OperationEntry>(std::move(e)));
    return shared;
}

namespace {

constexpr std::string_view kLogKey = "op_queue_log";
// The log is folded into the array once it is larger than the array and than this.
constexpr std::int64_t kLogFoldBytes = 1 << 20;

std::string digestOf(std::string_view text) {
    const auto bytes = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// What a log names its array by: the array's entry ids in order and its size. Any fold that a
// log took part in changes the ids (an add appends one, a remove drops one); a log whose
// changes cancel out leaves them, and reading it again changes nothing. Unlike a digest of the
// text, it costs nothing to make for a large array.
std::string fingerprintOf(const SharedEntries& entries, std::int64_t bytes) {
    std::string ids = std::to_string(entries.size()) + ';' + std::to_string(bytes) + ';';
    for (const SharedEntry& e : entries) {
        ids += e->id;
        ids += '\n';
    }
    return digestOf(ids);
}

Json parseLine(std::string_view line) {
    const Json json = parseJson(line);
    if (!json.is_object()) throwTypeError("Map (a queue change)", json);
    return json;
}

}  // namespace

OperationQueue::OperationQueue(std::shared_ptr<CacheStore> store, std::shared_ptr<const OperationTypes> types)
    : store_(std::move(store)), types_(std::move(types)) {
    if (!types_) throw std::logic_error("An operation queue needs the operation types");
}

void OperationQueue::rememberStamps() {
    arrayStamp_ = store_->stamp(CK::opQueue);
    logStamp_ = store_->stamp(kLogKey);
}

void OperationQueue::sync() {
    // The stamps first: a write of ours that fails after them still shows as ours now.
    const auto array = store_->stamp(CK::opQueue);
    const auto log = store_->stamp(kLogKey);
    // Our own write failed on its way to the disk: what is there is older than what is in
    // memory, which stays the queue of this run, and the next change rewrites it whole.
    const bool arrayFailed = store_->takeFailure(CK::opQueue);
    const bool logFailed = store_->takeFailure(kLogKey);
    if (loaded_ && (arrayFailed || logFailed)) {
        mustRewrite_ = true;
        qWarning().noquote() << QStringLiteral("OperationQueue: the queue could not be written");
        rememberStamps();
        return;
    }
    if (!loaded_ || array != arrayStamp_ || log != logStamp_) readStored();
}

void OperationQueue::quarantine(const QString& reason) {
    // Keep the unreadable queue where no later save can overwrite it.
    const QString arrayAt = store_->moveAside(CK::opQueue);
    const QString logAt = store_->moveAside(kLogKey);
    QStringList kept;
    for (const QString& at : {arrayAt, logAt})
        if (!at.isEmpty()) kept << at;
    lastLoadError_ =
        QStringLiteral("The offline queue could not be read (%1); its text was kept at %2")
            .arg(reason, kept.isEmpty() ? QStringLiteral("its old place") : kept.join(QStringLiteral(" and ")));
    qWarning().noquote() << QStringLiteral("OperationQueue:") << lastLoadError_;
    entries_.clear();
    texts_.clear();
    arrayDigest_.clear();
    arrayBytes_ = logBytes_ = 0;
    mustRewrite_ = false;
    rememberStamps();
}

void OperationQueue::readStored() {
    loaded_ = true;
    entries_.clear();
    texts_.clear();
    arrayDigest_.clear();
    arrayBytes_ = logBytes_ = 0;
    mustRewrite_ = false;
    const auto array = store_->get(CK::opQueue);
    const auto log = store_->get(kLogKey);
    try {
        if (array) {
            const Json json = parseJson(*array);
            if (!json.is_array()) throwTypeError("List (the queue)", json);
            entries_.reserve(json.size());
            for (const Json& element : json)
                entries_.push_back(std::make_shared<const OperationEntry>(OperationEntry::fromJson(element, *types_)));
            arrayBytes_ = static_cast<std::int64_t>(array->size());
            arrayDigest_ = fingerprintOf(entries_, arrayBytes_);
        }
        if (log) {
            // The first line names the array the log follows. Another array means the log was
            // already folded into it when a crash kept the log from being removed; a first line
            // cut short means the log never got a change. Either way it adds nothing, and it is
            // kept aside rather than deleted.
            const std::size_t headEnd = log->find('\n');
            std::optional<Json> head;
            if (headEnd != std::string::npos) {
                try {
                    head = parseLine(std::string_view(*log).substr(0, headEnd));
                } catch (const ProtocolError&) {
                }
            }
            bool follows = false;
            if (array && head) {
                const auto base = head->find("base");
                // Earlier logs named the array by a digest of its text.
                follows = base != head->end() && base->is_string() &&
                          (base->get<std::string>() == arrayDigest_ || base->get<std::string>() == digestOf(*array));
            }
            if (!follows) {
                store_->moveAside(kLogKey);
            } else {
                std::size_t at = headEnd + 1;
                while (at < log->size()) {
                    const std::size_t end = log->find('\n', at);
                    const bool whole = end != std::string::npos;
                    const std::string_view line = std::string_view(*log).substr(at, (whole ? end : log->size()) - at);
                    at = whole ? end + 1 : log->size();
                    Json change;
                    try {
                        change = parseLine(line);
                    } catch (const ProtocolError&) {
                        if (whole) throw;
                        // The tail of an append that a crash cut short: that call never returned.
                        mustRewrite_ = true;
                        break;
                    }
                    if (!whole) mustRewrite_ = true;  // whole, but the next line would join it
                    if (const auto add = change.find("add"); add != change.end()) {
                        entries_.push_back(std::make_shared<const OperationEntry>(OperationEntry::fromJson(*add, *types_)));
                    } else if (const auto gone = change.find("remove"); gone != change.end()) {
                        const std::string id = readString(*gone);
                        std::erase_if(entries_, [&](const SharedEntry& e) { return e->id == id; });
                    } else {
                        throwTypeError("a queue change (add or remove)", change);
                    }
                }
                logBytes_ = static_cast<std::int64_t>(log->size());
            }
        }
    } catch (const ProtocolError& e) {
        quarantine(QString::fromUtf8(e.what()));
        return;
    }
    rememberStamps();
    if (mustRewrite_) rewrite();
}

void OperationQueue::rewrite() {
    auto parts = entryTexts();
    std::int64_t bytes = parts.empty() ? 2 : static_cast<std::int64_t>(parts.size()) + 1;
    for (const auto& part : parts) bytes += static_cast<std::int64_t>(part->size());
    // The array's text is put together on the store's writer: a fold of a queue of many whole
    // scenes costs the caller only this walk. The log goes only once the new array is on disk;
    // a crash between the two leaves a log that names the old array, which the next load sets
    // aside.
    auto make = [parts = std::move(parts), bytes] {
        std::string text;
        text.reserve(static_cast<std::size_t>(bytes));
        text += '[';
        for (const auto& part : parts) {
            if (text.size() > 1) text += ',';
            text += *part;
        }
        text += ']';
        return text;
    };
    if (!store_->putSyncedLater(CK::opQueue, std::move(make), kLogKey)) {
        mustRewrite_ = true;
        qWarning().noquote() << QStringLiteral("OperationQueue: the queue could not be written");
        rememberStamps();
        return;
    }
    arrayDigest_ = fingerprintOf(entries_, bytes);
    arrayBytes_ = bytes;
    logBytes_ = 0;
    mustRewrite_ = false;
    rememberStamps();
}

std::vector<std::shared_ptr<const std::string>> OperationQueue::entryTexts() {
    // Entries written since the last fold already have their text: a fold does not serialise
    // the whole queue again.
    std::unordered_map<const OperationEntry*, EntryText> kept;
    kept.reserve(entries_.size());
    std::vector<std::shared_ptr<const std::string>> parts;
    parts.reserve(entries_.size());
    for (const SharedEntry& e : entries_) {
        const auto found = texts_.find(e.get());
        EntryText entryText = found != texts_.end()
                                  ? std::move(found->second)
                                  : EntryText{e, std::make_shared<const std::string>(dumpJson(e->toJson()))};
        parts.push_back(entryText.text);
        kept.emplace(e.get(), std::move(entryText));
    }
    texts_ = std::move(kept);
    return parts;
}

void OperationQueue::appendChange(const std::string& change) {
    if (mustRewrite_ || !arrayStamp_) {
        rewrite();
        return;
    }
    std::string line;
    if (!logStamp_) line = dumpJson(Json{{"base", arrayDigest_}}) + '\n';
    line += change;
    line += '\n';
    if (!store_->append(kLogKey, line)) {
        // What is in memory stays the queue of this run; the next change tries a whole rewrite.
        mustRewrite_ = true;
        qWarning().noquote() << QStringLiteral("OperationQueue: a change of the queue could not be written");
        rememberStamps();
        return;
    }
    logBytes_ += static_cast<std::int64_t>(line.size());
    logStamp_ = store_->stamp(kLogKey);
    if (logBytes_ > std::max(kLogFoldBytes, arrayBytes_)) rewrite();
}

std::vector<OperationEntry> OperationQueue::load() {
    sync();
    std::vector<OperationEntry> out;
    out.reserve(entries_.size());
    for (const SharedEntry& e : entries_) out.push_back(*e);
    return out;
}

const SharedEntries& OperationQueue::entries() {
    sync();
    return entries_;
}

void OperationQueue::enqueue(const OperationEntry& entry) {
    sync();
    auto shared = std::make_shared<const OperationEntry>(entry);
    std::string text = dumpJson(shared->toJson());
    // The same bytes as the dump of {"add": entry}.
    const std::string change = "{\"add\":" + text + '}';
    texts_[shared.get()] = EntryText{shared, std::make_shared<const std::string>(std::move(text))};
    entries_.push_back(std::move(shared));
    appendChange(change);
}

void OperationQueue::update(const std::function<void(std::vector<OperationEntry>&)>& change) {
    auto entries = load();
    change(entries);
    entries_ = shareEntries(std::move(entries));
    texts_.clear();
    rewrite();
}

void OperationQueue::remove(std::string_view id) {
    sync();
    const auto removed = std::erase_if(entries_, [&](const SharedEntry& e) {
        if (e->id != id) return false;
        texts_.erase(e.get());
        return true;
    });
    if (removed == 0) return;
    // An emptied queue is the cheapest moment to fold the log away.
    if (entries_.empty()) rewrite();
    else appendChange(dumpJson(Json{{"remove", std::string(id)}}));
}

void OperationQueue::clear() {
    store_->remove(CK::opQueue);
    store_->remove(kLogKey);
    loaded_ = true;
    entries_.clear();
    texts_.clear();
    arrayDigest_.clear();
    arrayBytes_ = logBytes_ = 0;
    mustRewrite_ = false;
    rememberStamps();
}

namespace {

std::string dedupeKey(const OperationEntry& entry, const OperationType& type) {
    std::string key = entry.type;
    key += ':';
    for (const std::string& name : type.compactedBy) {
        const auto it = entry.payload.find(name);
        if (it == entry.payload.end() || it->is_null()) continue;
        key += readString(*it);
        return key;
    }
    return key;
}

// The positions that compaction keeps, for any list whose elements `at` reaches.
template <typename At>
std::vector<std::size_t> keptPositions(std::size_t size, At at, const OperationTypes& types) {
    std::unordered_map<std::string, std::size_t> lastPosition;
    std::vector<std::string> keys(size);
    std::vector<bool> compacted(size, false);
    for (std::size_t i = 0; i < size; ++i) {
        const OperationType* type = types.find(at(i).type);
        if (!type || type->compactedBy.empty()) continue;
        compacted[i] = true;
        keys[i] = dedupeKey(at(i), *type);
        lastPosition[keys[i]] = i;
    }
    std::vector<std::size_t> kept;
    kept.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        if (!compacted[i] || lastPosition[keys[i]] == i) kept.push_back(i);
    return kept;
}

}  // namespace

std::vector<OperationEntry> OperationQueue::compact(const std::vector<OperationEntry>& entries,
                                                    const OperationTypes& types) {
    std::vector<OperationEntry> kept;
    for (const std::size_t i :
         keptPositions(entries.size(), [&](std::size_t i) -> const OperationEntry& { return entries[i]; }, types))
        kept.push_back(entries[i]);
    return kept;
}

SharedEntries OperationQueue::compact(const SharedEntries& entries, const OperationTypes& types) {
    SharedEntries kept;
    for (const std::size_t i :
         keptPositions(entries.size(), [&](std::size_t i) -> const OperationEntry& { return *entries[i]; }, types))
        kept.push_back(entries[i]);
    return kept;
}

}  // namespace tessarine_studio
