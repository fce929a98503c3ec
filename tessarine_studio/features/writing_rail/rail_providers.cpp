#include "features/writing_rail/rail_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"

namespace tessarine_studio {

const FutureProvider<tessarine_client::QuestBoard> questBoardProvider{
    "questBoardProvider",
    [](Ref ref) -> QCoro::Task<tessarine_client::QuestBoard> {
        const auto client = ref.read(clientProvider);
        co_return co_await client->quest.getQuestBoard();
    },
    {kUserDataTag}};

void registerRailProviderUpdates() {
    static const bool registered = [] {
        const auto drop = [](auto invalidate) {
            return ProjectUpdateHandler{
                [invalidate](ProviderContainer& c, const tessarine_client::UuidValue&) { invalidate(c); }, {}};
        };
        const auto dropTags = drop([](ProviderContainer& c) {
            c.invalidate(sceneTagsProvider);
            c.invalidate(projectTagsProvider);
        });
        registerProjectUpdateHandler("sceneTag", dropTags);
        registerProjectUpdateHandler("sceneTagLink", dropTags);
        registerProjectUpdateHandler("sceneComment",
                                     drop([](ProviderContainer& c) { c.invalidate(sceneCommentsProvider); }));
        registerProjectUpdateHandler("quest", drop([](ProviderContainer& c) { c.invalidate(questBoardProvider); }));
        return true;
    }();
    (void)registered;
}

}  // namespace tessarine_studio
