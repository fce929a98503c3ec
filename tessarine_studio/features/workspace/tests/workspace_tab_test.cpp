#include "features/workspace/workspace_tab.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace {

const QString kTabTestId = QStringLiteral("6f1c2f4e-8a7b-4c55-9e0a-3b2d1c0f9e8d");

QJsonObject parseTabJson(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

TEST(WorkspaceTabTest, IdIsKindAndTargetSoTheTitleNeverMakesASecondTab) {
    const WorkspaceTab a(WorkspaceTabKind::scene, kTabTestId, QStringLiteral("Opening"));
    const WorkspaceTab b(WorkspaceTabKind::scene, kTabTestId, QStringLiteral("Renamed"));
    EXPECT_EQ(a.id(), QStringLiteral("scene:") + kTabTestId);
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(WorkspaceTab(WorkspaceTabKind::screenplayProject, QStringLiteral("x"), {}).id(),
              QStringLiteral("screenplayProject:x"));
}

TEST(WorkspaceTabTest, IconFollowsTheWorldNodeTypeBeforeTheKind) {
    EXPECT_EQ(WorkspaceTab(WorkspaceTabKind::worldNode, kTabTestId, {}).icon(), QStringLiteral("public_rounded"));
    EXPECT_EQ(WorkspaceTab(WorkspaceTabKind::worldNode, kTabTestId, {}, QStringLiteral("character")).icon(),
              QStringLiteral("person"));
    EXPECT_EQ(WorkspaceTab(WorkspaceTabKind::scene, kTabTestId, {}, QStringLiteral("sport")).icon(),
              QStringLiteral("sports_basketball"));
    EXPECT_EQ(WorkspaceTab(WorkspaceTabKind::plotGrid, kTabTestId, {}).icon(), QStringLiteral("grid_on_rounded"));
    for (int k = 0; k < kWorkspaceTabKindCount; ++k)
        EXPECT_FALSE(workspaceTabKindIcon(WorkspaceTabKind(k)).isEmpty()) << k;
}

TEST(WorkspaceTabTest, CopyWithChangesOnlyTheTitle) {
    const WorkspaceTab tab(WorkspaceTabKind::worldNode, kTabTestId, QStringLiteral("Old"), QStringLiteral("flora"));
    const WorkspaceTab renamed = tab.copyWith(QStringLiteral("New"));
    EXPECT_EQ(renamed.title(), QStringLiteral("New"));
    EXPECT_EQ(renamed.id(), tab.id());
    EXPECT_EQ(renamed.worldNodeType(), tab.worldNodeType());
    EXPECT_EQ(tab.copyWith(std::nullopt), tab);
}

TEST(WorkspaceTabTest, JsonRoundTripAndTheTypeMemberOnlyWhenSet) {
    const WorkspaceTab plain(WorkspaceTabKind::chapter, kTabTestId, QStringLiteral("One: (a;b),c"));
    const QJsonObject json = plain.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("worldNodeType")));
    EXPECT_EQ(json.keys().size(), 3);
    EXPECT_EQ(WorkspaceTab::fromJson(json), plain);
    const WorkspaceTab typed(WorkspaceTabKind::worldNode, kTabTestId, QStringLiteral("Ann"),
                             QStringLiteral("character"));
    EXPECT_EQ(typed.toJson().value(QStringLiteral("worldNodeType")).toString(), QStringLiteral("character"));
    EXPECT_EQ(WorkspaceTab::fromJson(typed.toJson()), typed);
}

TEST(WorkspaceTabTest, FromJsonTable) {
    struct Case {
        const char* json;
        std::optional<QString> id;  // none: fails
        std::optional<QString> worldNodeType = std::nullopt;
    };
    const Case cases[] = {
        {R"({"kind":"scene","targetId":"ABC-DEF","title":"T"})", QStringLiteral("scene:abc-def")},
        {R"({"kind":"note","targetId":"a:B","title":""})", QStringLiteral("note:a:b")},
        {R"({"kind":"worldNode","targetId":"x","title":"T","worldNodeType":"magic"})", QStringLiteral("worldNode:x"),
         QStringLiteral("magic")},
        {R"({"kind":"worldNode","targetId":"x","title":"T","worldNodeType":null})", QStringLiteral("worldNode:x")},
        {R"({"kind":"Scene","targetId":"x","title":"T"})", std::nullopt},
        {R"({"kind":"sceneX","targetId":"x","title":"T"})", std::nullopt},
        {R"({"kind":"scene","targetId":"x"})", std::nullopt},
        {R"({"kind":"scene","targetId":"x","title":3})", std::nullopt},
        {R"({"kind":"scene","targetId":7,"title":"T"})", std::nullopt},
        {R"({"targetId":"x","title":"T"})", std::nullopt},
        {R"({"kind":"worldNode","targetId":"x","title":"T","worldNodeType":"dragon"})", std::nullopt},
        {R"({"kind":"worldNode","targetId":"x","title":"T","worldNodeType":5})", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto tab = WorkspaceTab::fromJson(parseTabJson(c.json));
        ASSERT_EQ(tab.has_value(), c.id.has_value()) << c.json;
        if (!tab) continue;
        EXPECT_EQ(tab->id(), *c.id) << c.json;
        EXPECT_EQ(tab->worldNodeType(), c.worldNodeType) << c.json;
    }
}

TEST(WorkspaceTabTest, ParseIdTable) {
    struct Case {
        QString id;
        std::optional<ParsedTabId> expected;
    };
    const Case cases[] = {
        {QStringLiteral("note:A:B"), ParsedTabId{WorkspaceTabKind::note, QStringLiteral("a:b")}},
        {QStringLiteral("scene:ABC"), ParsedTabId{WorkspaceTabKind::scene, QStringLiteral("abc")}},
        {QStringLiteral("blogPost:"), ParsedTabId{WorkspaceTabKind::blogPost, QString()}},
        {QStringLiteral("scene"), std::nullopt},
        {QStringLiteral(":scene"), std::nullopt},
        {QStringLiteral("Scene:abc"), std::nullopt},
        {QStringLiteral("unknown:abc"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkspaceTab::parseId(c.id), c.expected) << c.id.toStdString();
    for (int k = 0; k < kWorkspaceTabKindCount; ++k) {
        const WorkspaceTab tab(WorkspaceTabKind(k), QStringLiteral("id"), {});
        ASSERT_TRUE(WorkspaceTab::parseId(tab.id())) << k;
        EXPECT_EQ(WorkspaceTab::parseId(tab.id())->kind, tab.kind());
    }
}
