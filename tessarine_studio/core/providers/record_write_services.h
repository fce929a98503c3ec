#pragma once

// What the write facades of the planning records (boards, mind maps) take from the rest of the
// studio: the self-save mark, the offline queue and the clock. Tests give recording stand-ins.

#include "core/local/operation_queue.h"
#include "core/state/provider.h"

#include "protocol/json.h"
#include "protocol/uuid_value.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

namespace tessarine_studio {

class ProviderContainer;

struct RecordWriteServices {
    std::function<void(ProviderContainer&, const tessarine_client::UuidValue&)> markSelfSaved;
    std::function<void(ProviderContainer&, OperationEntry)> enqueue;
    std::function<std::int64_t()> nowMicroseconds;
};
extern const Provider<RecordWriteServices> recordWriteServicesProvider;

// One offline write to queue: its id is the time in microseconds, "_" and `suffix`.
OperationEntry recordWriteEntry(ProviderContainer& scope, std::string_view suffix, std::string_view type,
                                tessarine_client::Json payload);

// "Error <action>: <what>" on the console, for a write that failed online.
void printRecordWriteError(std::string_view action, const std::exception_ptr& error);

}  // namespace tessarine_studio
