/*
 * Checks the section list against a hand-written table, then the request provider and the entries
 * the navigation rail shows. Sections have two orders, their place in the list and their content
 * position, and the table ties each section to both. Rail entries are compared by label for each
 * combination of the two settings.
 */
#include "screens/navigation/navigation_rail.h"
#include "screens/navigation/tessarine_section.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

// A row's index is the section's place in kTessarineSections, and position is held apart because
// the two can differ: Quests is seventh in the list but has position 9, while Tools, the next one,
// has 6.
struct SectionCase {
    TessarineSection section;
    const char* label;
    int position;
    const char* text;
};

TEST(TessarineSectionTest, LabelsPositionsAndTextsFollowTheDeclarationOrder) {
    const SectionCase cases[] = {
        {TessarineSection::dashboard, "Dashboard", 0, "TessarineSection.dashboard"},
        {TessarineSection::projects, "Projects", 1, "TessarineSection.projects"},
        {TessarineSection::workspace, "Workspace", 2, "TessarineSection.workspace"},
        {TessarineSection::tasks, "Tasks", 3, "TessarineSection.tasks"},
        {TessarineSection::collaboration, "Collaboration", 4, "TessarineSection.collaboration"},
        {TessarineSection::social, "Social", 5, "TessarineSection.social"},
        {TessarineSection::quests, "Quests", 9, "TessarineSection.quests"},
        {TessarineSection::tools, "Tools", 6, "TessarineSection.tools"},
        {TessarineSection::importExport, "Import / Export", 7, "TessarineSection.importExport"},
        {TessarineSection::settings, "Settings", 8, "TessarineSection.settings"},
        {TessarineSection::activityLog, "", 10, "TessarineSection.activityLog"},
    };
    // Has to stop the test, not just record a failure, because the loop indexes kTessarineSections
    // by table row.
    ASSERT_EQ(std::size(cases), kTessarineSections.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SectionCase& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kTessarineSections[i], c.section);
        EXPECT_EQ(sectionLabel(c.section), QString::fromUtf8(c.label));
        EXPECT_EQ(contentPosition(c.section), c.position);
        // The reverse lookup must undo contentPosition(), so a change to one mapping needs the
        // same change in the other.
        EXPECT_EQ(sectionAtContentPosition(c.position), c.section);
        EXPECT_EQ(sectionText(c.section), QString::fromUtf8(c.text));
    }
}

TEST(TessarineSectionTest, EveryContentPositionHoldsExactlyOneSection) {
    // The braces start each counter at 0. Afterwards a 0 marks a position without a section and a
    // 2 marks one that is shared.
    std::array<int, kContentPositionCount> seen{};
    for (TessarineSection s : kTessarineSections) ++seen[static_cast<std::size_t>(contentPosition(s))];
    for (int count : seen) EXPECT_EQ(count, 1);
}

TEST(TessarineSectionTest, RequestsAreKeptUntilCleared) {
    ProviderContainer container;
    EXPECT_FALSE(container.read(requestedSectionProvider).has_value());
    container.read(requestedSectionProvider.notifier()).request(TessarineSection::tasks);
    EXPECT_EQ(container.read(requestedSectionProvider), TessarineSection::tasks);
    container.read(requestedSectionProvider.notifier()).clear();
    EXPECT_FALSE(container.read(requestedSectionProvider).has_value());
}

QStringList labels(const std::vector<NavigationEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.label;
    return out;
}

TEST(NavigationEntriesTest, QuestsAndToolsFollowTheAuthorsSettings) {
    const QStringList always = {QStringLiteral("Dashboard"), QStringLiteral("Projects"), QStringLiteral("Workspace"),
                                QStringLiteral("Tasks"), QStringLiteral("Collaboration"), QStringLiteral("Social")};
    struct Case {
        bool quests;
        bool ai;
        // Labels expected between Social and Import / Export, where the optional entries appear in
        // the order Quests, Tools.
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
        // The expected list has no label for activityLog, so that section must not turn up as a
        // rail entry.
        EXPECT_EQ(labels(navigationEntries(c.quests, c.ai)), expected) << c.quests << c.ai;
    }
}

TEST(NavigationEntriesTest, ModeratorsSeeAFourthSocialEntry) {
    EXPECT_EQ(socialSubEntries(false).size(), 3u);
    const auto mod = socialSubEntries(true);
    // Stops here on a wrong size, since the lines below index up to mod[3].
    ASSERT_EQ(mod.size(), 4u);
    EXPECT_EQ(mod[0].label, QStringLiteral("Authors"));
    EXPECT_EQ(mod[1].label, QStringLiteral("Discussions"));
    EXPECT_EQ(mod[2].label, QStringLiteral("My Blog"));
    EXPECT_EQ(mod[3].label, QStringLiteral("Moderation"));
}

}  // namespace
}  // namespace tessarine_studio
