#pragma once

// When a backup schedule runs next, and whether a schedule as sent can run at all.

#include "protocol/json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessarine_server::cloud {

using tessarine_client::Json;

// The first run time strictly after `nowMicros` (UTC): daily at hourUtc:minuteUtc, weekly on
// dayOfWeek (1 = Monday … 7 = Sunday), monthly on dayOfMonth (1 … 28).
std::int64_t nextRunMicros(const Json& schedule, std::int64_t nowMicros);

// The first thing wrong with the schedule's own fields, or none.
std::optional<std::string> scheduleProblem(const Json& schedule);

}  // namespace tessarine_server::cloud
