#pragma once

// Turns one queued offline write into the server call that the write facade would have made
// online. This is the only reader of each operation type's payload, so it is also the contract
// for the facades that queue them.

#include "core/local/operation_queue.h"
#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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

// What a dispatch needs beyond the entry.
struct DispatchContext {
    tessarine_client::Client* client = nullptr;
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
};

// Runs the entry's server call. Fails with the call's error, a payload error (a missing or
// mistyped key raises tessarine_client::TypeError), or SceneConflictError.
QCoro::Task<DispatchResult> dispatchOperation(DispatchContext context, OperationEntry entry);

// Sends a queued timeline-event write and gives the server's event (a created event's id is
// the server's). Any other type raises std::invalid_argument.
QCoro::Task<tessarine_client::TimelineEvent> replayTimelineEventOperation(tessarine_client::Client& client,
                                                                          OperationEntry entry);

}  // namespace tessarine_studio
