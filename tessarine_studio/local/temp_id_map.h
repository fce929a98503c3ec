#pragma once

#include "local/operation_queue.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessarine_studio {

class CacheStore;

// Temporary id -> server id, in the order the server ids were learnt.
using IdPairs = std::vector<std::pair<std::string, std::string>>;

// The server ids learnt by replays that have not yet reached the end of the queue, kept beside
// the queue ("op_queue_ids", which cache clearing keeps) so that a replay that stops half-way —
// or a process that dies — still translates the later entries and the cached copies next time.
class TempIdMap {
public:
    explicit TempIdMap(std::shared_ptr<CacheStore> store);

    // The stored pairs; nothing when none are stored. An unreadable copy is moved aside.
    IdPairs load() const;
    // Replaces the stored pairs atomically.
    void save(const IdPairs& pairs);
    void clear();

private:
    std::shared_ptr<CacheStore> store_;
};

// Plain text replacement of every temporary id by its server id, in the pairs' order.
std::string substituteIds(std::string text, const IdPairs& pairs);
// The entry with its payload translated (id, type and creation time unchanged).
OperationEntry substituteIds(const OperationEntry& entry, const IdPairs& pairs);

}  // namespace tessarine_studio
