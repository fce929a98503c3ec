#pragma once

// The offline patches of cached lists (world nodes, notes, planning folders and the planning
// items filed in folders). The cache store is synchronous and every patch reads, changes and
// writes its key with nothing awaited in between, so two patches that overlap in time both keep
// their change. A list that cannot be read is moved aside (kept for recovery) and the write
// fails with a message rather than overwriting it.

#include "protocol/json.h"

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine_studio {

class CacheStore;

namespace world_cache {

using tessarine_client::Json;

// A cached list that is not a JSON array of readable records.
class UnreadableCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One change of a list of records: append, replace the first with the same id, or remove every
// element whose id is in the set.
struct ListChange {
    enum class Kind { add, update, removeIds };
    Kind kind = Kind::add;
    Json record;                // add and update
    std::set<std::string> ids;  // removeIds

    static ListChange add(Json record) { return {Kind::add, std::move(record), {}}; }
    static ListChange update(Json record) { return {Kind::update, std::move(record), {}}; }
    static ListChange remove(std::set<std::string> ids) { return {Kind::removeIds, Json(), std::move(ids)}; }
};

// The array under the key: an empty one when there is none. An entry that is not a JSON array
// is moved aside and raises UnreadableCacheError naming `label` and where the file went.
Json readList(CacheStore& store, const std::string& key, std::string_view label);

// Applies the change to the array in place.
void applyChange(Json& list, const ListChange& change);

// Reads the list, checks every element with `decode` (which throws on a record it cannot read),
// applies the change and writes the list back as the decoded records encode again. Raises
// UnreadableCacheError (the file moved aside) when the list or one of its records cannot be read.
template <typename R>
void patchRecordList(CacheStore& store, const std::string& key, std::string_view label, const ListChange& change);

// The id of the root and of every element below it through `parentKey`, found in list order.
// Each element is visited once, so parent links that form a loop end the walk.
std::set<std::string> subtreeIds(const Json& list, const std::string& rootId, std::string_view parentKey = "parentId");

// The elements of a JSON array as the exact bytes they have in the text; nothing when the text
// is not one well-formed array.
std::optional<std::vector<std::string_view>> splitArray(std::string_view text);

// Drops from the list under the key every object whose "folderId" is one of the ids; the others
// keep their stored text byte for byte. Nothing happens when the key has no entry; an entry that
// is not a JSON array is moved aside (its items are then fetched again). Gives how many left.
int purgeItemsInFolders(CacheStore& store, const std::string& key, const std::set<std::string>& folderIds);

// Raises UnreadableCacheError after moving the key's file aside.
[[noreturn]] void failUnreadable(CacheStore& store, const std::string& key, std::string_view label,
                                 std::string_view why);

}  // namespace world_cache
}  // namespace tessarine_studio

#include "core/local/cache_store.h"

namespace tessarine_studio::world_cache {

template <typename R>
void patchRecordList(CacheStore& store, const std::string& key, std::string_view label, const ListChange& change) {
    Json list = readList(store, key, label);
    std::vector<R> records;
    records.reserve(list.size() + 1);
    try {
        for (const Json& element : list) records.push_back(R::fromJson(element));
    } catch (const std::exception& e) {
        failUnreadable(store, key, label, e.what());
    }
    const auto idOf = [](const R& r) { return r.id.toString(); };
    switch (change.kind) {
    case ListChange::Kind::add:
        records.push_back(R::fromJson(change.record));
        break;
    case ListChange::Kind::update: {
        R updated = R::fromJson(change.record);
        for (R& r : records)
            if (idOf(r) == idOf(updated)) {
                r = std::move(updated);
                break;
            }
        break;
    }
    case ListChange::Kind::removeIds:
        std::erase_if(records, [&](const R& r) { return change.ids.contains(idOf(r)); });
        break;
    }
    Json out = Json::array();
    for (const R& r : records) out.push_back(r.toJson());
    store.put(key, tessarine_client::dumpJson(out));
}

}  // namespace tessarine_studio::world_cache
