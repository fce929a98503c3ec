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

// Reads the list, checks that every element decodes as a record, applies the change and writes
// the list back: the changed or added record as it encodes again, every other element with its
// stored text byte for byte (re-encoding the untouched thousands would cost most of the patch).
// Raises UnreadableCacheError (the file moved aside) when the list or one of its records cannot
// be read.
template <typename R>
void patchRecordList(CacheStore& store, const std::string& key, std::string_view label, const ListChange& change);

// Removes the root and every element below it through `parentKey` from the list, as
// patchRecordList does; gives the ids it took (the root's always among them).
template <typename R>
std::set<std::string> removeSubtree(CacheStore& store, const std::string& key, std::string_view label,
                                    const std::string& rootId, std::string_view parentKey = "parentId");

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

namespace tessarine_studio::world_cache {

// The untemplated body of the patches: `decodeId` reads one element as a record (throwing when
// it cannot) and gives its id; `encode` gives a record's text as the record type writes it.
struct RecordCodec {
    std::string (*decodeId)(const Json&);
    std::string (*encode)(const Json&);
};

void patchList(CacheStore& store, const std::string& key, std::string_view label, const ListChange& change,
               const RecordCodec& codec);
std::set<std::string> removeSubtreeFromList(CacheStore& store, const std::string& key, std::string_view label,
                                            const std::string& rootId, std::string_view parentKey,
                                            const RecordCodec& codec);

template <typename R>
RecordCodec recordCodec() {
    return {[](const Json& j) { return R::fromJson(j).id.toString(); },
            [](const Json& j) { return tessarine_client::dumpJson(R::fromJson(j).toJson()); }};
}

template <typename R>
void patchRecordList(CacheStore& store, const std::string& key, std::string_view label, const ListChange& change) {
    patchList(store, key, label, change, recordCodec<R>());
}

template <typename R>
std::set<std::string> removeSubtree(CacheStore& store, const std::string& key, std::string_view label,
                                    const std::string& rootId, std::string_view parentKey) {
    return removeSubtreeFromList(store, key, label, rootId, parentKey, recordCodec<R>());
}

}  // namespace tessarine_studio::world_cache
