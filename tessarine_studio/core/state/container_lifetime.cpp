#include "core/state/container_lifetime.h"

#include "core/state/provider.h"

namespace tessarine_studio {

namespace {
// Untagged, so nothing invalidates it: the value goes only with the container.
const Provider<std::shared_ptr<const int>> lifetimeProvider{"containerLifetimeProvider",
                                                            [](Ref) { return std::make_shared<const int>(0); }};
}  // namespace

std::weak_ptr<const void> containerLifetime(ProviderContainer& container) { return container.read(lifetimeProvider); }

}  // namespace tessarine_studio
