#include "features/world/world_node_kind.h"

#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"
#include "core/registry/registries.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_tab.h"
#include "features/world/world_builder_provider.h"

#include <QJsonObject>

#include <gtest/gtest.h>
#include <test_wait.h>

using namespace tessarine_studio;

namespace {

TEST(WorldNodeKind, TypesHaveTheirIconsAndTabsOfAKnownTypeAreRead) {
    Registries kinds;
    kinds.addKind(worldNodeKind(), QStringLiteral("world"));
    EXPECT_EQ(worldNodeTypeIcon(u"character"), QStringLiteral("person"));
    EXPECT_EQ(worldNodeTypeIcon(u"sport"), QStringLiteral("sports_basketball"));
    EXPECT_EQ(worldNodeTypeIcon(tessarine_client::WorldNodeType::folder), QStringLiteral("folder"));
    EXPECT_EQ(worldNodeTypeIcon(u"dragon"), QString());
    EXPECT_EQ(worldNodeTypeIcon(u"Character"), QString());

    const WorkspaceTab typed(QStringLiteral("worldNode"), QStringLiteral("x"), QStringLiteral("Ann"),
                             QStringLiteral("flora"));
    EXPECT_EQ(typed.icon(kinds), QStringLiteral("grass"));
    EXPECT_EQ(WorkspaceTab::fromJson(typed.toJson(), kinds), typed);
    QJsonObject unknownType = typed.toJson();
    unknownType.insert(QStringLiteral("worldNodeType"), QStringLiteral("dragon"));
    EXPECT_FALSE(WorkspaceTab::fromJson(unknownType, kinds));
}

// What the shell shows of the kind: the context bar beside its tab says where its parts are
// edited; its search hits group under "World Building", and choosing one asks the workspace for
// the node.
TEST(WorldNodeKind, TheShellsContextBarAndSearchShowIt) {
    const KindSpec kind = worldNodeKind();
    EXPECT_EQ(kind.contextIcon, QStringLiteral("public"));
    EXPECT_EQ(kind.contextText, QStringLiteral("World node fields, tags and notes are edited in the main panel."));
    EXPECT_EQ(kind.search.heading, QStringLiteral("World Building"));
    EXPECT_EQ(kind.search.icon, QStringLiteral("globe"));
    ASSERT_TRUE(kind.search.chosen);
    ProviderContainer container;
    const auto id = tessarine_client::UuidValue::random();
    kind.search.chosen(container, id);
    const auto requested = container.read(requestedWorldNodeProvider);
    ASSERT_TRUE(requested.has_value());
    EXPECT_EQ(*requested, id);
}

}  // namespace

// A world node asked for by another screen opens under its name when the project's world nodes
// hold it, and as "World Node" otherwise (unknown id, list not available).
TEST(WorldNodeKind, AnOpenedTabIsTitledWithTheNodesNameWhenItIsKnown) {
    using namespace tessarine_client;
    Project project;
    project.id = UuidValue::random();
    WorldNode ada;
    ada.id = UuidValue::random();
    ada.name = "Ada Lovelace";
    ada.type = WorldNodeType::character;
    ada.projectId = project.id;
    const auto load =
        initialLoadProvider.overrideWith([project](Ref) -> QCoro::Task<std::optional<Project>> { co_return project; });
    const QString adaId = QString::fromStdString(ada.id.toString()).toUpper();
    const auto loaded = [&](ProviderContainer& c) {
        return tessarine_testing::waitUntil([&] {
            const auto p = c.read(initialLoadProvider);
            const auto nodes = c.read(worldNodesProvider(project.id));
            return p.valueOrNull() && !nodes.isLoading();
        });
    };

    auto controller = std::make_shared<WorkspaceController>();
    ProviderContainer container(
        {load, worldNodesProvider.overrideWith([ada](Ref, UuidValue) -> QCoro::Task<std::vector<WorldNode>> {
             co_return std::vector<WorldNode>{ada};
         })});
    ASSERT_TRUE(loaded(container));
    openWorldNodeTab(container, *controller, adaId);
    EXPECT_EQ(controller->activeTabId(), QStringLiteral("worldNode:") + adaId.toLower());
    EXPECT_EQ(controller->activeTab()->title(), QStringLiteral("Ada Lovelace"));
    openWorldNodeTab(container, *controller, QString::fromStdString(UuidValue::random().toString()));
    EXPECT_EQ(controller->activeTab()->title(), QStringLiteral("World Node"));

    auto other = std::make_shared<WorkspaceController>();
    ProviderContainer failing(
        {load, worldNodesProvider.overrideWith([](Ref, UuidValue) -> QCoro::Task<std::vector<WorldNode>> {
             throw std::runtime_error("offline, nothing cached");
             co_return std::vector<WorldNode>();
         })});
    ASSERT_TRUE(loaded(failing));
    openWorldNodeTab(failing, *other, adaId);
    EXPECT_EQ(other->activeTab()->title(), QStringLiteral("World Node"));
}
