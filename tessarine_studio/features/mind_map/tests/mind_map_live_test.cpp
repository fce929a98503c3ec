// A mind map changed on another device: what the mind-map registration makes live reload do.

#include "features/mind_map/mind_map_live.h"
#include "features/mind_map/register_mind_map.h"

#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "features/mind_map/mind_map_provider.h"
#include "core/providers/tests/studio_test_support.h"
#include "core/registry/registries.h"

#include "protocol/definitions/project_record.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tessarine_studio {
namespace {

using tessarine_client::MindMap;
using tessarine_client::Project;
using tessarine_client::ProjectEntityUpdate;
using tessarine_client::UuidValue;
using testing::finish;
using testing::finishVoid;

// Replaces the project load and the mind-map lists with fakes that need no server, and counts how
// often each project's list is built. Both lists are read once, an update for the open project is
// sent through invalidation and then through the wait, and the counts show which list was rebuilt
// at each point. The invalidation has to come before the wait, which would otherwise find the old
// data still current.
TEST(MindMapLive, AChangeElsewhereDropsEveryListAndWaitsForTheOpenProjectsOne) {
    const UuidValue open = UuidValue::random(), other = UuidValue::random();
    auto regs = std::make_shared<Registries>();
    registerMindMap(*regs);
    auto builds = std::make_shared<std::map<std::string, int>>();
    ProviderContainer c({
        registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(regs)),
        initialLoadProvider.overrideWith([open](Ref) -> QCoro::Task<std::optional<Project>> {
            Project p;
            p.id = open;
            co_return p;
        }),
        mindMapsProvider.overrideWith([builds](Ref, OptionalId id) -> QCoro::Task<std::vector<MindMap>> {
            ++(*builds)[id->toString()];
            co_return std::vector<MindMap>{};
        }),
    });
    // The load is finished first so that the container knows which project is open before the
    // update arrives.
    ASSERT_FALSE(finish(c.read(initialLoadProvider.future())).error);
    // Brings both counts to 1, the baseline for the numbers below.
    for (const UuidValue& id : {open, other}) ASSERT_FALSE(finish(c.read(mindMapsProvider(id).future())).error);

    ProjectEntityUpdate update;
    update.entityType = "mindMap";
    // This id matches no listed map; the type and the project id carry the test.
    update.entityId = UuidValue::random();
    update.projectId = open;
    invalidateProvidersForProjectUpdate(c, update);
    ASSERT_FALSE(finishVoid(awaitFreshDataForProjectUpdate(c, update)).error);
    EXPECT_EQ((*builds)[open.toString()], 2);   // read again and waited for
    EXPECT_EQ((*builds)[other.toString()], 1);  // dropped; read again only when asked
    ASSERT_FALSE(finish(c.read(mindMapsProvider(other).future())).error);
    EXPECT_EQ((*builds)[other.toString()], 2);

    EXPECT_EQ(liveReloadLabelFor(*regs, "mindMap"), QStringLiteral("Mind map"));
}

}  // namespace
}  // namespace tessarine_studio
