#include "core/providers/quest_providers.h"

#include "core/providers/client_provider.h"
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

}  // namespace tessarine_studio
