#include "shell/navigation/navigation_rail.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

QStringList labels(const std::vector<NavigationEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.label;
    return out;
}

TEST(NavigationEntriesTest, QuestsAndToolsFollowTheAuthorsSettings) {
    const QStringList always = {QStringLiteral("Dashboard"),     QStringLiteral("Projects"),
                                QStringLiteral("Workspace"),     QStringLiteral("Tasks"),
                                QStringLiteral("Collaboration"), QStringLiteral("Social")};
    struct Case {
        bool quests;
        bool ai;
        QStringList middle;
    } cases[] = {
        {true, true, {QStringLiteral("Quests"), QStringLiteral("Tools")}},
        {true, false, {QStringLiteral("Quests")}},
        {false, true, {QStringLiteral("Tools")}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        QStringList expected = always + c.middle;
        expected << QStringLiteral("Import / Export") << QStringLiteral("Settings");
        EXPECT_EQ(labels(navigationEntries(c.quests, c.ai)), expected) << c.quests << c.ai;
    }
}

TEST(NavigationEntriesTest, ModeratorsSeeAFourthSocialEntry) {
    EXPECT_EQ(socialSubEntries(false).size(), 3u);
    const auto mod = socialSubEntries(true);
    ASSERT_EQ(mod.size(), 4u);
    EXPECT_EQ(mod[0].label, QStringLiteral("Authors"));
    EXPECT_EQ(mod[1].label, QStringLiteral("Discussions"));
    EXPECT_EQ(mod[2].label, QStringLiteral("My Blog"));
    EXPECT_EQ(mod[3].label, QStringLiteral("Moderation"));
}

}  // namespace
}  // namespace tessarine_studio
