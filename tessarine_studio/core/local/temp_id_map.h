#pragma once
// Temporary ids (core local): offline ids mapped to the server's once a creation replays.

#include "core/local/operation_queue.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarine_studio {

class CacheStore;

// Temporary id -> server id, in the order the server ids were learnt.
using IdPairs = std::vector<std::pair<std::string, std::string>>;

// The server ids learnt by replays that have not yet reached the end of the queue, kept beside
// the queue ("op_queue_ids", which cache clearing keeps) so that a replay that stops half-way —
// or a process that dies — still translates the later entries and the cached copies next time.
//
// Stored as lines, each a JSON list of [temporary id, server id] pairs: a replay appends one
// line per creation instead of rewriting the whole map.
class TempIdMap {
public:
    explicit TempIdMap(std::shared_ptr<CacheStore> store);

    // The stored pairs; nothing when none are stored. An unreadable copy is moved aside. A last
    // line cut short by a crash is dropped (its creation is still queued and is sent again).
    IdPairs load();
    // Replaces the stored pairs atomically.
    void save(const IdPairs& pairs);
    // Adds pairs to those stored (after load or save), synced before it returns.
    void add(const IdPairs& pairs);
    void clear();

private:
    std::shared_ptr<CacheStore> store_;
    IdPairs pairs_;
    bool appendable_ = false;  // the stored text ends with a whole line
};

// Replaces temporary ids by server ids in one pass over a text, however many pairs it holds:
// the replay translates every entry with every id learnt so far. Each occurrence is replaced
// once (a server id is not searched again) and the first pair of a temporary id counts.
class IdTranslator {
public:
    IdTranslator() = default;
    explicit IdTranslator(const IdPairs& pairs);
    // The maps point into texts_: a copy would point into the original.
    IdTranslator(const IdTranslator&) = delete;
    IdTranslator& operator=(const IdTranslator&) = delete;
    IdTranslator(IdTranslator&&) = default;
    IdTranslator& operator=(IdTranslator&&) = default;

    void add(const std::string& from, const std::string& to);
    void add(const IdPairs& pairs);
    bool empty() const { return byLength_.empty(); }

    // Nothing when the text holds no temporary id.
    std::optional<std::string> translate(std::string_view text) const;
    std::string apply(std::string text) const;
    // The entry with its payload translated (id, type and creation time unchanged).
    OperationEntry apply(const OperationEntry& entry) const;

private:
    struct Lengths {
        std::size_t length = 0;
        std::unordered_map<std::string_view, std::string_view> to;
    };
    std::deque<std::string> texts_;  // owns what the maps point into
    std::vector<Lengths> byLength_;  // longest first
    std::array<bool, 256> firstByte_{};
};

}  // namespace tessarine_studio
