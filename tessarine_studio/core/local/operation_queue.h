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
};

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
