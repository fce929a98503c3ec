#pragma once
// Fetch retry delay (core): how cached fetches wait between attempts.

#include "core/local/fetch_with_cache.h"
#include "core/state/provider.h"

namespace tessarine_studio {

// How fetch-with-cache providers wait between attempts: a timer on the event loop; tests give a
// delay that returns at once.
extern const Provider<RetryDelay> fetchRetryDelayProvider;

}  // namespace tessarine_studio
