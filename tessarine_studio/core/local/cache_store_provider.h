#pragma once
// Cache store provider (core local): the opened cache of the run.

#include "core/local/cache_store.h"
#include "core/state/provider.h"

#include <memory>

namespace tessarine_studio {

// The one cache store of the run. Start-up overrides it with the opened store; reading it from a
// container that was not given one fails with "cacheStoreProvider must be overridden".
extern const Provider<std::shared_ptr<CacheStore>> cacheStoreProvider;

}  // namespace tessarine_studio
