#pragma once

// Reading a queued write's payload, for the features' operation types: each key is read as the
// kind of value its facade wrote, and a missing or mistyped one raises tessarine_client::TypeError
// naming the key. Also the two shapes most types take: a write that only calls the server, and a
// creation that gives the server's id.

#include "core/local/operation_dispatch.h"

#include "protocol/json.h"
#include "protocol/uuid_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio::payload {

using tessarine_client::Json;
using tessarine_client::UuidValue;

// The key's value; null for a key that is missing or null.
const Json* field(const Json& payload, const char* key);
[[noreturn]] void mistyped(const char* key, const char* kind);

std::string text(const Json& payload, const char* key);
std::optional<std::string> optionalText(const Json& payload, const char* key);
// Ids are read in any case and kept in lower case.
UuidValue id(const Json& payload, const char* key);
std::optional<UuidValue> optionalId(const Json& payload, const char* key);
std::int64_t integer(const Json& payload, const char* key);
std::optional<bool> optionalBool(const Json& payload, const char* key);
// A missing key is an empty list.
std::vector<UuidValue> idList(const Json& payload, const char* key);
// The record JSON that travels as text under a "...Json" key.
Json recordJson(const Json& payload, const char* key);

template <typename T>
T record(const Json& payload, const char* key) {
    return T::fromJson(recordJson(payload, key));
}

// The record without its id: decoding gives it a new random one, so a temporary id is never sent.
template <typename T>
T withFreshId(Json json) {
    json.erase("id");
    return T::fromJson(json);
}

template <typename T>
std::string idOf(const T& created) {
    return created.id.toString();
}

// The temporary id a creation was queued under.
std::optional<std::string> temporaryId(const OperationEntry& entry);

using Write = QCoro::Task<>;
using Created = QCoro::Task<std::optional<std::string>>;  // the new record's id

namespace detail {
template <typename Run>
QCoro::Task<DispatchResult> runWrite(Run run, const DispatchContext& context, const OperationEntry& entry) {
    co_await run(*context.client, entry.payload);
    co_return DispatchResult{};
}

template <typename Run>
QCoro::Task<DispatchResult> runCreate(Run run, const DispatchContext& context, const OperationEntry& entry) {
    DispatchResult result;
    result.newId = co_await run(*context.client, entry.payload);
    co_return result;
}
}  // namespace detail

// A type whose call needs only the client and the payload; run is a captureless coroutine
// (Client&, const Json&) -> Write.
template <typename Run>
OperationType writeType(const char* name, std::vector<std::string> compactedBy, Run run) {
    return {name, std::move(compactedBy), [run](const DispatchContext& context, const OperationEntry& entry) {
                return detail::runWrite(run, context, entry);
            }};
}

// The same for a creation: run gives the new record's server id (Created).
template <typename Run>
OperationType createType(const char* name, Run run) {
    return {name, {}, [run](const DispatchContext& context, const OperationEntry& entry) {
                return detail::runCreate(run, context, entry);
            }};
}

}  // namespace tessarine_studio::payload
