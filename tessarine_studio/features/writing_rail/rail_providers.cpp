#include "features/writing_rail/rail_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"

namespace tessarine_studio {

namespace {

template <typename T, typename Call>
auto listById(Call call) {
    return [call](Ref ref, OptionalId id) -> QCoro::Task<std::vector<T>> {
        std::vector<T> out;
        if (!id) co_return out;
        const auto client = ref.read(clientProvider);
        const auto list = co_await call(*client, *id);
        out.reserve(list.size());
        for (const T& item : list) out.push_back(item);
        co_return out;
    };
}

}  // namespace

const FutureProviderFamily<std::vector<tessarine_client::SceneTag>, OptionalId> sceneTagsProvider{
    "sceneTagsProvider", listById<tessarine_client::SceneTag>([](tessarine_client::Client& c, const tessarine_client::UuidValue& id) {
        return c.sceneTags.getTagsForScene(id);
    }), {kUserDataTag}};

const FutureProviderFamily<std::vector<tessarine_client::SceneTag>, OptionalId> projectTagsProvider{
    "projectTagsProvider", listById<tessarine_client::SceneTag>([](tessarine_client::Client& c, const tessarine_client::UuidValue& id) {
        return c.sceneTags.getAllTags(id);
    }), {kUserDataTag}};

const FutureProviderFamily<std::vector<tessarine_client::SceneComment>, OptionalId> sceneCommentsProvider{
    "sceneCommentsProvider",
    listById<tessarine_client::SceneComment>([](tessarine_client::Client& c, const tessarine_client::UuidValue& id) {
        return c.comment.getCommentsForScene(id);
    }), {kUserDataTag}};

const FutureProvider<tessarine_client::QuestBoard> questBoardProvider{
    "questBoardProvider", [](Ref ref) -> QCoro::Task<tessarine_client::QuestBoard> {
        const auto client = ref.read(clientProvider);
        co_return co_await client->quest.getQuestBoard();
    }, {kUserDataTag}};

void registerRailProviderUpdates() {
    static const bool registered = [] {
        const auto drop = [](auto invalidate) {
            return ProjectUpdateHandler{[invalidate](ProviderContainer& c, const tessarine_client::UuidValue&) { invalidate(c); }, {}};
        };
        const auto dropTags = drop([](ProviderContainer& c) {
            c.invalidate(sceneTagsProvider);
            c.invalidate(projectTagsProvider);
        });
        registerProjectUpdateHandler("sceneTag", dropTags);
        registerProjectUpdateHandler("sceneTagLink", dropTags);
        registerProjectUpdateHandler("sceneComment", drop([](ProviderContainer& c) { c.invalidate(sceneCommentsProvider); }));
        registerProjectUpdateHandler("quest", drop([](ProviderContainer& c) { c.invalidate(questBoardProvider); }));
        return true;
    }();
    (void)registered;
}

}  // namespace tessarine_studio
