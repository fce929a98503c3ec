#pragma once

// Offline operation types (core): what each kind of queued write is stored as, whether it is
// compacted, the server call that the write facade would have made online, and what a conflict
// with the server's copy does. Each feature registers its own types (with its kinds) in the
// studio's Registries, before any queue is read; the queue never names one.

#include "core/local/operation_queue.h"
#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine_client {
class Client;
}

namespace tessarine_studio {

class CacheStore;
class ProviderContainer;

// A queued write whose record changed on the server since the copy the write was made from: it
// was not sent, and the author decides which version wins (OperationConflictPolicy).
class OperationConflictError : public std::runtime_error {
public:
    explicit OperationConflictError(tessarine_client::UuidValue recordId);
    const tessarine_client::UuidValue& recordId() const { return recordId_; }

private:
    tessarine_client::UuidValue recordId_;
};

class OperationTypes;

// What a dispatch needs beyond the entry.
struct DispatchContext {
    tessarine_client::Client* client = nullptr;
    // The types the entry is dispatched by.
    std::shared_ptr<const OperationTypes> types;
    std::shared_ptr<CacheStore> store;
    // The current author's profile id; none while nobody is signed in.
    std::function<std::optional<tessarine_client::UuidValue>()> authorId;
    // The time a write without its own time is stamped with.
    std::function<tessarine_client::DateTime()> now = [] { return tessarine_client::DateTime::now(); };
};

struct DispatchResult {
    // Temporary id -> server id of every record the call created, in order.
    std::vector<std::pair<std::string, std::string>> createdIds;
    // The id the server gave the entry's own new record, if it made one.
    std::optional<std::string> newId;
    // What the studio learns from the answer (a scene's new stamp, a stale cached copy), run once
    // the entry has left the queue.
    std::function<void(ProviderContainer&)> settle;
    // Run once when the replay ends, however many entries asked for it under one key.
    std::map<std::string, std::function<void(ProviderContainer&)>> afterReplay;
};

// How the author's choice in a conflict treats a type's entries. The write's record is named by
// recordKey in the payloads of the type.
struct OperationConflictPolicy {
    std::string recordKey;
    // The payload keys that carry the check against the server's copy; the author's version is
    // sent again without them.
    std::vector<std::string> baselineKeys;
    // A new entry replaces the queued ones of its record, keeping the first one's check (the
    // queue sends only the last, which must still be checked).
    bool replacesQueuedWrites = false;
    // Keeping mine: the later entries of the record hold newer work, so the newest is sent.
    bool mineTakesLaterWrites = false;
    // Taking theirs: every queued entry of the record goes, not only the conflicting one (they
    // build on one another).
    bool theirsDropsEveryWrite = false;
    // Run when the server's version wins; may be empty.
    std::function<void(ProviderContainer&)> afterTheirs;
    // What the conflict dialog calls the record ("A script", a scene's title).
    std::function<QString(ProviderContainer&, const tessarine_client::UuidValue& recordId)> name;
};

// One kind of offline write.
struct OperationType {
    std::string storedName;  // what the queue stores; never changes once shipped
    // Compaction keeps only the latest entry per record, the record being named by the first of
    // these payload keys that the entry holds; empty for a type that is never compacted.
    std::vector<std::string> compactedBy;
    // The server call. A creation gives the server's id as newId; the entry's "tempId" is mapped
    // to it by dispatchOperation. Both arguments outlive the call.
    std::function<QCoro::Task<DispatchResult>(const DispatchContext&, const OperationEntry&)> dispatch;
    // For a type whose dispatch raises OperationConflictError; null for the others.
    std::shared_ptr<const OperationConflictPolicy> conflict;
};

// Operation types kept by stored name in the order they were added. The studio's are kept by its
// Registries, filled from the features' registrations before any queue is read.
class OperationTypes {
public:
    // Raises std::logic_error for an empty name, a missing dispatch, or a name added twice.
    void add(OperationType type);
    const OperationType* find(std::string_view storedName) const;
    const std::vector<std::string>& storedNames() const { return order_; }
    // Whether compaction keeps only the latest entry of this type per record (an unknown type is
    // never compacted).
    bool isCompacted(std::string_view storedName) const;
    // The conflict policy of the type; null for an unknown type or one that never conflicts.
    const OperationConflictPolicy* conflictPolicy(std::string_view storedName) const;

private:
    std::map<std::string, OperationType, std::less<>> types_;
    std::vector<std::string> order_;
};

// Runs the entry's server call. Raises std::invalid_argument for a type the context's types lack. Fails with the call's error,
// a payload error (a missing or mistyped key raises tessarine_client::TypeError), or OperationConflictError.
QCoro::Task<DispatchResult> dispatchOperation(DispatchContext context, OperationEntry entry);

}  // namespace tessarine_studio
