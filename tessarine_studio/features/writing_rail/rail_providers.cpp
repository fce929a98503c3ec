#include "features/writing_rail/rail_providers.h"

#include "core/providers/client_provider.h"
#include "core/session/auth_invalidation.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

namespace tessarine_studio {

const FutureProvider<tessarine_client::QuestBoard> questBoardProvider{
    "questBoardProvider",
    [](Ref ref) -> QCoro::Task<tessarine_client::QuestBoard> {
        const auto client = ref.read(clientProvider);
        co_return co_await client->quest.getQuestBoard();
    },
    {kUserDataTag}};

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

KindLive questLive() {
    return KindLive{
        {}, [](ProviderContainer& c, const tessarine_client::UuidValue&) { c.invalidate(questBoardProvider); }, {}};
}

}  // namespace tessarine_studio
