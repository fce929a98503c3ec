/*
 * Pins down what makes two workspace tabs the same tab, and how a tab goes to and from its stored
 * text. A tab's id joins its kind and its target, and parseId takes that id apart again; toJson
 * and fromJson carry the title and the optional type as well. Icons, stored types and parsing are
 * checked against the registry that testTabKinds builds, so changing a kind there can change the
 * results expected here. Reading is strict: input that does not fit gives no tab, not a
 * half-filled one.
 */
#include "features/workspace/workspace_tab.h"

#include "features/workspace/tests/test_tab_kinds.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace {

// Already in lower case, the form in which fromJson and parseId give targets back, so expectations
// can compare it unchanged.
const QString kTabTestId = QStringLiteral("6f1c2f4e-8a7b-4c55-9e0a-3b2d1c0f9e8d");

// Text that is not a JSON object comes out as an empty object, without an error. A mistyped row
// that expects failure would therefore still pass, but for lack of a kind and not for the reason
// the row was written for.
QJsonObject parseTabJson(const char* json) { return QJsonDocument::fromJson(json).object(); }

// No type (nullopt) is not the same as an empty one: toJson leaves the type member out only when
// none is set.
WorkspaceTab tabOf(const char* kind, const QString& id, QString title = {},
                   std::optional<QString> type = std::nullopt) {
    return WorkspaceTab(QString::fromLatin1(kind), id, std::move(title), std::move(type));
}

}  // namespace

TEST(WorkspaceTabTest, IdIsKindAndTargetSoTheTitleNeverMakesASecondTab) {
    const WorkspaceTab a = tabOf("scene", kTabTestId, QStringLiteral("Opening"));
    const WorkspaceTab b = tabOf("scene", kTabTestId, QStringLiteral("Renamed"));
    EXPECT_EQ(a.id(), QStringLiteral("scene:") + kTabTestId);
    EXPECT_EQ(a.id(), b.id());
    // The capital inside the kind stays in the id. Kinds are matched with their case, as the
    // refusal of "Scene" in the tables below shows; only targets are lowered.
    EXPECT_EQ(tabOf("seaChart", QStringLiteral("x")).id(), QStringLiteral("seaChart:x"));
}

TEST(WorkspaceTabTest, IconFollowsTheTypeTheKindKnowsBeforeTheKind) {
    const auto kinds = workspace_testing::testTabKinds();
    EXPECT_EQ(tabOf("bestiary", kTabTestId).icon(*kinds), QStringLiteral("pets"));
    // Three outcomes for one kind: no type gives the kind's icon, "griffin" has an icon of its
    // own, and "unicorn", which the kind does not know, falls back to the kind's icon.
    EXPECT_EQ(tabOf("bestiary", kTabTestId, {}, QStringLiteral("griffin")).icon(*kinds), QStringLiteral("flight"));
    EXPECT_EQ(tabOf("bestiary", kTabTestId, {}, QStringLiteral("unicorn")).icon(*kinds),
              QStringLiteral("pets"));
    // A type belongs to its kind: other kinds keep their own icon.
    EXPECT_EQ(tabOf("scene", kTabTestId, {}, QStringLiteral("griffin")).icon(*kinds),
              QStringLiteral("description_outlined"));
    EXPECT_EQ(tabOf("chartGrid", kTabTestId).icon(*kinds), QStringLiteral("grid_on_rounded"));
    // An unregistered kind gives an empty name and no failure, so a caller has to cope with a tab
    // that has no icon.
    EXPECT_EQ(tabOf("unknownKind", kTabTestId).icon(*kinds), QString());
}

TEST(WorkspaceTabTest, CopyWithChangesOnlyTheTitle) {
    const WorkspaceTab tab = tabOf("bestiary", kTabTestId, QStringLiteral("Old"), QStringLiteral("kraken"));
    const WorkspaceTab renamed = tab.copyWith(QStringLiteral("New"));
    EXPECT_EQ(renamed.title(), QStringLiteral("New"));
    EXPECT_EQ(renamed.id(), tab.id());
    EXPECT_EQ(renamed.type(), tab.type());
    // Nullopt means "keep the title", so the copy equals the original in full.
    EXPECT_EQ(tab.copyWith(std::nullopt), tab);
}

TEST(WorkspaceTabTest, JsonRoundTripAndTheTypeMemberOnlyWhenSet) {
    const auto kinds = workspace_testing::testTabKinds();
    // Punctuation in a title has to come back unchanged, including the colon that separates kind
    // and target in an id.
    const WorkspaceTab plain = tabOf("chapter", kTabTestId, QStringLiteral("One: (a;b),c"));
    const QJsonObject json = plain.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("bestiaryType")));
    // The three members are kind, targetId and title. The count also rules out a "chapterType"
    // member, the name under which a chapter's type would be kept.
    EXPECT_EQ(json.keys().size(), 3);
    EXPECT_EQ(WorkspaceTab::fromJson(json, *kinds), plain);
    const WorkspaceTab typed = tabOf("bestiary", kTabTestId, QStringLiteral("Ann"), QStringLiteral("griffin"));
    EXPECT_EQ(typed.toJson().value(QStringLiteral("bestiaryType")).toString(), QStringLiteral("griffin"));
    EXPECT_EQ(WorkspaceTab::fromJson(typed.toJson(), *kinds), typed);
}

TEST(WorkspaceTabTest, FromJsonTable) {
    const auto kinds = workspace_testing::testTabKinds();
    struct Case {
        const char* json;
        std::optional<QString> id;  // none: fails
        std::optional<QString> type = std::nullopt;
    };
    // In the accepted rows the target is lowered and may hold a colon itself ("a:B" becomes
    // "memo:a:b"), an empty title is fine, and a null type counts as none. A missing or non-string
    // title or target fails, and so does a type the kind does not know: "unicorn" merely falls
    // back when an icon is asked for, but here it costs the whole tab.
    const Case cases[] = {
        {R"({"kind":"scene","targetId":"ABC-DEF","title":"T"})", QStringLiteral("scene:abc-def")},
        {R"({"kind":"memo","targetId":"a:B","title":""})", QStringLiteral("memo:a:b")},
        {R"({"kind":"blogPost","targetId":"b","title":"Draft"})", QStringLiteral("blogPost:b")},
        {R"({"kind":"bestiary","targetId":"x","title":"T","bestiaryType":"wyrm"})", QStringLiteral("bestiary:x"),
         QStringLiteral("wyrm")},
        {R"({"kind":"bestiary","targetId":"x","title":"T","bestiaryType":null})", QStringLiteral("bestiary:x")},
        {R"({"kind":"Scene","targetId":"x","title":"T"})", std::nullopt},
        {R"({"kind":"sceneX","targetId":"x","title":"T"})", std::nullopt},
        {R"({"kind":"scene","targetId":"x"})", std::nullopt},
        {R"({"kind":"scene","targetId":"x","title":3})", std::nullopt},
        {R"({"kind":"scene","targetId":7,"title":"T"})", std::nullopt},
        {R"({"targetId":"x","title":"T"})", std::nullopt},
        {R"({"kind":"bestiary","targetId":"x","title":"T","bestiaryType":"unicorn"})", std::nullopt},
        {R"({"kind":"bestiary","targetId":"x","title":"T","bestiaryType":5})", std::nullopt},
        // A tab's type is kept under "<kind>Type": a kind without types reads none, and another
        // kind's member is not its own.
        {R"({"kind":"scene","targetId":"x","title":"T","sceneType":"wyrm"})", std::nullopt},
        {R"({"kind":"scene","targetId":"x","title":"T","bestiaryType":"wyrm"})", QStringLiteral("scene:x")},
    };
    for (const Case& c : cases) {
        const auto tab = WorkspaceTab::fromJson(parseTabJson(c.json), *kinds);
        // An assertion, since the lines below dereference both sides: once the two agree and the
        // tab exists, the expected id exists too.
        ASSERT_EQ(tab.has_value(), c.id.has_value()) << c.json;
        if (!tab) continue;
        EXPECT_EQ(tab->id(), *c.id) << c.json;
        EXPECT_EQ(tab->type(), c.type) << c.json;
    }
    // A kind nobody registered is not read, as an unknown kind always was.
    EXPECT_FALSE(WorkspaceTab::fromJson(parseTabJson(R"({"kind":"scene","targetId":"x","title":"T"})"),
                                        Registries()));
}

TEST(WorkspaceTabTest, ParseIdTable) {
    const auto kinds = workspace_testing::testTabKinds();
    struct Case {
        QString id;
        std::optional<ParsedTabId> expected;
    };
    // The first colon ends the kind, so "memo:A:B" gives the kind "memo" and the target "a:b". An
    // empty target is accepted, while an empty kind, a missing colon or a kind in the wrong case
    // is not.
    const Case cases[] = {
        {QStringLiteral("memo:A:B"), ParsedTabId{QStringLiteral("memo"), QStringLiteral("a:b")}},
        {QStringLiteral("scene:ABC"), ParsedTabId{QStringLiteral("scene"), QStringLiteral("abc")}},
        {QStringLiteral("blogPost:"), ParsedTabId{QStringLiteral("blogPost"), QString()}},
        {QStringLiteral("scene"), std::nullopt},
        {QStringLiteral(":scene"), std::nullopt},
        {QStringLiteral("Scene:abc"), std::nullopt},
        {QStringLiteral("unknown:abc"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkspaceTab::parseId(c.id, *kinds), c.expected) << c.id.toStdString();
    // Ties parseId to the ids the constructor builds: a kind added to the test registry is checked
    // here without a table row of its own.
    for (const KindSpec* kind : kinds->kinds()) {
        const WorkspaceTab tab(kind->storedName, QStringLiteral("id"), {});
        const auto parsed = WorkspaceTab::parseId(tab.id(), *kinds);
        ASSERT_TRUE(parsed) << kind->storedName.toStdString();
        EXPECT_EQ(parsed->kind, tab.kind());
    }
}
