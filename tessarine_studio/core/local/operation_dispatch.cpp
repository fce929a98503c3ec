/*
 * Keeps the operation types by stored name and runs a queued entry through the one matching its
 * type. Lookups go through find, which gives null for an unknown name; dispatchOperation turns
 * that into an exception, the other queries into false or null.
 */
#include "core/local/operation_dispatch.h"

#include "core/local/operation_payload.h"

namespace tessarine_studio {

using namespace tessarine_client;

// The base is built first, so the message reads the id before it is moved into the member.
OperationConflictError::OperationConflictError(UuidValue recordId)
    : std::runtime_error("Record " + recordId.toString() + " was changed on the server"), recordId_(std::move(recordId)) {}

void OperationTypes::add(OperationType type) {
    if (type.storedName.empty()) throw std::logic_error("An operation type needs a stored name");
    if (!type.dispatch) throw std::logic_error("Operation type " + type.storedName + " has no dispatch");
    if (types_.count(type.storedName)) throw std::logic_error("Operation type " + type.storedName + " added twice");
    order_.push_back(type.storedName);
    // The key is copied out first because the type, its name included, is moved in the same call.
    std::string name = type.storedName;
    types_.emplace(std::move(name), std::move(type));
}

const OperationType* OperationTypes::find(std::string_view storedName) const {
    const auto it = types_.find(storedName);
    return it == types_.end() ? nullptr : &it->second;
}

bool OperationTypes::isCompacted(std::string_view storedName) const {
    const OperationType* type = find(storedName);
    return type && !type->compactedBy.empty();
}

const OperationConflictPolicy* OperationTypes::conflictPolicy(std::string_view storedName) const {
    const OperationType* type = find(storedName);
    return type ? type->conflict.get() : nullptr;
}

QCoro::Task<DispatchResult> dispatchOperation(DispatchContext context, OperationEntry entry) {
    if (!context.client) throw std::logic_error("dispatchOperation needs a client");
    if (!context.types) throw std::logic_error("dispatchOperation needs the operation types");
    const OperationType* type = context.types->find(entry.type);
    if (!type) throw std::invalid_argument("No operation type \"" + entry.type + "\" is registered");
    // Context and entry are held by value in this coroutine, so these references stay valid while
    // the call is suspended.
    DispatchResult result = co_await type->dispatch(context, entry);
    if (result.newId) {
        // The entry's own record goes first: temporary id "t1" with newId "7" puts ("t1", "7")
        // ahead of the pairs the call listed.
        if (const auto temp = payload::temporaryId(entry))
            result.createdIds.insert(result.createdIds.begin(), std::pair(*temp, *result.newId));
    }
    co_return result;
}

}  // namespace tessarine_studio
