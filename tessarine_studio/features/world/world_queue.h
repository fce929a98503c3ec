#pragma once

// Offline queue entries of world building, notes and planning folders, and the mark that tells
// the live-update stream to ignore the echo of this client's own save.

#include "core/state/provider.h"

#include "protocol/json.h"
#include "protocol/uuid_value.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessarine_studio {

struct OperationEntry;

namespace world_queue {

// "<microseconds since the epoch><suffix>"; never repeats within a run, so two entries made in
// the same microsecond keep apart (the queue removes entries by id).
std::string entryId(std::string_view suffix);
// An entry of the type with the payload, stamped now in milliseconds.
OperationEntry entry(std::string_view type, std::string_view suffix, tessarine_client::Json payload);
// A new random version-4 UUID in lower case.
std::string temporaryId();
// Whether writes take the online road: true, or no connectivity value yet.
bool online(ProviderContainer& container);
void enqueue(ProviderContainer& container, OperationEntry entry);
// Prints "<what> <error>, <stack trace>" for the failure under way (there is no stack trace to
// give in this build, so the line ends at the comma's place).
void logFailure(std::string_view what, const std::exception_ptr& error);

}  // namespace world_queue

// Marks a world node or note as saved by this client. The live-reload notifier's mark by
// default; tests record the calls instead.
using SelfSaveMark = std::function<void(ProviderContainer&, const tessarine_client::UuidValue& id)>;
extern const Provider<SelfSaveMark> worldSelfSaveMarkProvider;

}  // namespace tessarine_studio
