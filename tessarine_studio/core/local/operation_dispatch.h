#pragma once

// Offline operation types (core): what each kind of queued write is stored as, whether it is
// compacted, and the server call that the write facade would have made online. A type's
// dispatch is the only reader of its payload, so it is also the contract for the facades that
// queue it. Features register their types in the studio's Registries, before any queue is read.

#include "core/local/operation_queue.h"
#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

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

// A queued scene save whose server copy changed after the save's baseline: the content was not
// sent, and the author decides which version wins.
class SceneConflictError : public std::runtime_error {
public:
    explicit SceneConflictError(tessarine_client::UuidValue sceneId);
    const tessarine_client::UuidValue& sceneId() const { return sceneId_; }

private:
    tessarine_client::UuidValue sceneId_;
};

// A queued screenplay save whose document changed on the server since the copy the save was
// made from. It takes the scene conflict's way: the document's id stands where the scene's does.
class ScreenplayConflictError : public SceneConflictError {
public:
    using SceneConflictError::SceneConflictError;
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
    // The time a screenplay save without its own time is stamped with.
    std::function<tessarine_client::DateTime()> now = [] { return tessarine_client::DateTime::now(); };
};

struct DispatchResult {
    // Temporary id -> server id of every record the call created, in order.
    std::vector<std::pair<std::string, std::string>> createdIds;
    // The id the server gave the entry's own new record, if it made one.
    std::optional<std::string> newId;
    // A screenplay document that was saved (its cached copy is stale now).
    std::optional<tessarine_client::UuidValue> savedScreenplayDocument;
    // A scene whose text the server holds now, with the scene's last-updated stamp after it.
    std::optional<std::pair<tessarine_client::UuidValue, std::string>> savedSceneStamp;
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

private:
    std::map<std::string, OperationType, std::less<>> types_;
    std::vector<std::string> order_;
};

// The types the studio shipped with, by the feature that registers them. Each group will move to
// the feature that owns its records.
std::vector<OperationType> manuscriptOperationTypes();
std::vector<OperationType> worldOperationTypes();
std::vector<OperationType> mindMapOperationTypes();
std::vector<OperationType> researchBoardOperationTypes();
std::vector<OperationType> plotOperationTypes();
std::vector<OperationType> taskOperationTypes();
std::vector<OperationType> timelineOperationTypes();
std::vector<OperationType> screenplayOperationTypes();

// Runs the entry's server call. Raises std::invalid_argument for a type the context's types lack. Fails with the call's error,
// a payload error (a missing or mistyped key raises tessarine_client::TypeError), or SceneConflictError.
QCoro::Task<DispatchResult> dispatchOperation(DispatchContext context, OperationEntry entry);

// Sends a queued timeline-event write and gives the server's event (a created event's id is
// the server's). Any other type raises std::invalid_argument.
QCoro::Task<tessarine_client::TimelineEvent> replayTimelineEventOperation(tessarine_client::Client& client,
                                                                          OperationEntry entry);

}  // namespace tessarine_studio
