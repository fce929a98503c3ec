/*
 * Defines the provider with a mustOverride default in place of a store of its own.
 */
#include "core/local/cache_store_provider.h"

namespace tessarine_studio {

const Provider<std::shared_ptr<CacheStore>> cacheStoreProvider{
    "cacheStoreProvider", Provider<std::shared_ptr<CacheStore>>::mustOverride("cacheStoreProvider")};

}  // namespace tessarine_studio
