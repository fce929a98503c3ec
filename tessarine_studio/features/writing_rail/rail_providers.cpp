/*
 * Live-update handlers that ignore the id they are handed and invalidate the tag or comment
 * providers without an argument, so no single scene is picked out for reloading.
 */
#include "features/writing_rail/rail_providers.h"

#include "core/state/provider_container.h"

namespace tessarine_studio {

KindLive sceneTagLive() {
    return KindLive{{},
                    [](ProviderContainer& c, const tessarine_client::UuidValue&) {
                        c.invalidate(sceneTagsProvider);
                        c.invalidate(projectTagsProvider);
                    },
                    {}};
}

KindLive sceneCommentLive() {
    return KindLive{
        {}, [](ProviderContainer& c, const tessarine_client::UuidValue&) { c.invalidate(sceneCommentsProvider); }, {}};
}

}  // namespace tessarine_studio
