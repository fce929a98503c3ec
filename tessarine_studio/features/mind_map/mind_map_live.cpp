/*
 * Supplies two callbacks over the mind-map list provider: one invalidates it whole, ignoring the
 * id it is given, the other awaits one project's list.
 */
#include "features/mind_map/mind_map_live.h"

#include "core/providers/project_providers.h"
#include "features/mind_map/mind_map_provider.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

using tessarine_client::UuidValue;

KindLive mindMapLive() {
    return KindLive{QStringLiteral("Mind map"),
                    [](ProviderContainer& c, const UuidValue&) { c.invalidate(mindMapsProvider); },
                    [](ProviderContainer& c, UuidValue, std::optional<UuidValue> projectId) -> QCoro::Task<void> {
                        // Without a project id there is no list to read, so the coroutine ends at
                        // once.
                        if (projectId) co_await c.read(mindMapsProvider(OptionalId(projectId)).future());
                    }};
}

}  // namespace tessarine_studio
