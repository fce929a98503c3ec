#include "core/navigation/tessarine_section.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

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
    ASSERT_EQ(std::size(cases), kTessarineSections.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SectionCase& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kTessarineSections[i], c.section);
        EXPECT_EQ(sectionLabel(c.section), QString::fromUtf8(c.label));
        EXPECT_EQ(contentPosition(c.section), c.position);
        EXPECT_EQ(sectionAtContentPosition(c.position), c.section);
        EXPECT_EQ(sectionText(c.section), QString::fromUtf8(c.text));
    }
}

TEST(TessarineSectionTest, EveryContentPositionHoldsExactlyOneSection) {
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

}  // namespace
}  // namespace tessarine_studio
