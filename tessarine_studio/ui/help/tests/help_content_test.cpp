/*
 * Pins down the help content as data: topic order, titles, section counts, shortcut tables and the
 * results of the two filters, AI and placeholder. Tests either read the shared full list, directly
 * or through topicById, or ask visibleHelpTopics for a filtered one. Many checks use fixed
 * positions, so inserting a topic, section or shortcut before them shifts what they look at.
 */
#include "ui/help/help_content.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

TEST(HelpContentTest, SixteenTopicsInOrderWithExactTitles) {
    const auto& topics = helpTopics();
    // ASSERT rather than EXPECT: the lines below index into the vector, which must not happen if
    // it is shorter than expected.
    ASSERT_EQ(topics.size(), 16u);
    EXPECT_EQ(topics.front().id, QStringLiteral("dashboard"));
    EXPECT_EQ(topics[11].id, QStringLiteral("tools"));
    EXPECT_TRUE(topics[11].requiresAi);
    EXPECT_EQ(topics.back().title, QStringLiteral("Activity Log"));
    for (const auto& t : topics) {
        EXPECT_FALSE(t.summary.isEmpty()) << t.id.toStdString();
        EXPECT_FALSE(t.sections.empty()) << t.id.toStdString();
    }
}

TEST(HelpContentTest, AiSettingFiltersTopicsAndSections) {
    // No placeholder test is passed here, so the AI setting is the only filter at work: 16 topics
    // with AI, 15 once tools is dropped.
    EXPECT_EQ(visibleHelpTopics(true).size(), 16u);
    const auto off = visibleHelpTopics(false);
    EXPECT_EQ(off.size(), 15u);
    for (const auto& t : off) {
        EXPECT_NE(t.id, QStringLiteral("tools"));
        for (const auto& s : t.sections) EXPECT_FALSE(s.requiresAi);
        if (t.id == QStringLiteral("workspace")) {
            EXPECT_EQ(t.sections.size(), 6u);
        }
    }
    // Filtering must leave the shared list alone: workspace had 6 sections in the filtered result
    // above, yet still has all 7 here.
    EXPECT_EQ(topicById(QStringLiteral("workspace")).sections.size(), 7u);
}

TEST(HelpContentTest, TopicsOfPlaceholderSectionsAreLeftOut) {
    // The sections this build shows only as placeholders.
    const SectionPlaceholderTest placeholders = [](TessarineSection s) {
        // Six sections count as placeholders and each takes one topic with it, so 16 topics become
        // 10.
        return s == TessarineSection::dashboard || s == TessarineSection::social || s == TessarineSection::quests ||
               s == TessarineSection::tools || s == TessarineSection::settings ||
               s == TessarineSection::activityLog;
    };
    QStringList ids;
    for (const auto& t : visibleHelpTopics(true, placeholders)) ids << t.id;
    // Comparing the joined ids checks both which topics remain and that their order is kept.
    EXPECT_EQ(ids.join(u','), QStringLiteral("projects,storybook,comic-book,screenplay,workspace,tasks,planning,"
                                             "collaboration,import_export,profile"));
    // With every section built, every topic shows; the AI filter still applies.
    EXPECT_EQ(visibleHelpTopics(true, [](TessarineSection) { return false; }).size(), 16u);
    // Still 10, not 9: tools is ruled out by both filters but can only be removed once.
    EXPECT_EQ(visibleHelpTopics(false, placeholders).size(), 10u);
    EXPECT_EQ(helpTopicSection(QStringLiteral("import_export")), TessarineSection::importExport);
    // A topic without a section of its own has nothing to hand to the placeholder test, so
    // planning stays in the list above.
    EXPECT_EQ(helpTopicSection(QStringLiteral("planning")), std::nullopt);
}

TEST(HelpContentTest, TopicByIdFallsBackToTheDashboard) {
    EXPECT_EQ(topicById(QStringLiteral("activity_log")).title, QStringLiteral("Activity Log"));
    EXPECT_EQ(topicById(QStringLiteral("tools")).title, QStringLiteral("Tools"));
    // The match is case-sensitive: "Workspace" differs from "workspace" and so lands on the first
    // topic, as does a null id.
    EXPECT_EQ(topicById(QStringLiteral("Workspace")).id, QStringLiteral("dashboard"));
    EXPECT_EQ(topicById(QString()).id, QStringLiteral("dashboard"));
}

TEST(HelpContentTest, ShortcutTablesAndStepsAreExact) {
    const auto& ws = topicById(QStringLiteral("workspace"));
    ASSERT_EQ(ws.shortcuts.size(), 33u);
    // Both keys of the command palette: input methods often keep Ctrl + Space for themselves.
    EXPECT_EQ(ws.shortcuts[0].keys, QStringLiteral("Ctrl / ⌘ + Space"));
    EXPECT_EQ(ws.shortcuts[1].keys, QStringLiteral("Ctrl / ⌘ + Shift + P"));
    EXPECT_EQ(ws.shortcuts[2].keys, QStringLiteral("Ctrl / ⌘ + \\"));
    EXPECT_EQ(ws.shortcuts[11].keys, QStringLiteral("Ctrl / ⌘ + Alt + \\"));
    EXPECT_EQ(topicById(QStringLiteral("planning")).shortcuts.size(), 10u);
    const auto& projects = topicById(QStringLiteral("projects"));
    EXPECT_EQ(projects.sections[1].steps.size(), 5);
    EXPECT_EQ(projects.sections[1].steps[1], QStringLiteral("Click \"New Project\"."));
    // The screenshot is optional, and an empty optional never equals a string, so this also proves
    // that one is set.
    EXPECT_EQ(projects.sections[0].screenshot, QStringLiteral("projects_library.png"));
}

}  // namespace
}  // namespace tessarine_studio
