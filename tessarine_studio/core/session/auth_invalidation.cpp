#include "core/session/auth_invalidation.h"

#include "core/state/provider_container.h"

namespace tessarine_studio {

void invalidateAllProviders(ProviderContainer& container) { container.resetTagged(kUserDataTag); }

}  // namespace tessarine_studio
