/*
 * Checks the plain functions that turn values into what the top bar shows, with no widgets,
 * providers or event loop. Several tests run a table of inputs and expected results through one
 * function. The search tests follow the same path as a real search: whether a query is long
 * enough, how its hits are grouped, and which section a hit leads to. The grouping test fills its
 * own Registries, so its result depends on the kinds added there.
 */
#include "core/navigation/tessarine_section.h"
#include "core/registry/registries.h"
#include "shell/top_bar/top_bar_model.h"

#include "protocol/definitions/project_record.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::Project;
using tessarine_client::SearchResult;

// Ages are cut, not rounded: 119 seconds give 1 min and 119 minutes give 1 hr. Hours run on past a
// day, so 24 hours stay "24 hr". The row with -30 puts the save half a minute after `now`, as
// clocks that disagree might, and still reads "just now".
TEST(SaveAgeLabelTest, TruncatesToWholeMinutesAndHours) {
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0, 0));
    struct Case {
        qint64 ageSeconds;
        const char* label;
    } cases[] = {
        {0, "Auto-saved just now"},
        {59, "Auto-saved just now"},
        {-30, "Auto-saved just now"},
        {60, "Auto-saved 1 min ago"},
        {119, "Auto-saved 1 min ago"},
        {120, "Auto-saved 2 min ago"},
        {59 * 60, "Auto-saved 59 min ago"},
        {60 * 60, "Auto-saved 1 hr ago"},
        {119 * 60, "Auto-saved 1 hr ago"},
        {120 * 60, "Auto-saved 2 hr ago"},
        {3 * 3600 + 59 * 60, "Auto-saved 3 hr ago"},
        {24 * 3600, "Auto-saved 24 hr ago"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveAgeLabel(now.addSecs(-c.ageSeconds), now), QString::fromLatin1(c.label)) << c.ageSeconds;
    // With no save time there is no age to add.
    EXPECT_EQ(saveAgeLabel(std::nullopt, now), QStringLiteral("Auto-saved"));
}

// Progress is capped, so 1500 of 1000 gives 1.0 and not 1.5. A goal of zero or no goal gives 0.0,
// which keeps the division from ever seeing a zero. Counts are printed without digit grouping.
TEST(TopBarTextsTest, WordCountAndGoalRing) {
    EXPECT_EQ(wordCountText(1), QStringLiteral("1 words"));
    EXPECT_EQ(wordCountText(12345), QStringLiteral("12345 words"));
    EXPECT_EQ(wordCountText(0), QStringLiteral("0 words"));
    EXPECT_DOUBLE_EQ(dailyGoalProgress(1500, 1000), 1.0);
    EXPECT_DOUBLE_EQ(dailyGoalProgress(250, 1000), 0.25);
    EXPECT_DOUBLE_EQ(dailyGoalProgress(500, 0), 0.0);
    EXPECT_DOUBLE_EQ(dailyGoalProgress(500, std::nullopt), 0.0);
    EXPECT_EQ(cachingTooltip(0, 0), QStringLiteral("Caching offline content (0/0 scenes)"));
    EXPECT_EQ(cachingTooltip(3, 10), QStringLiteral("Caching offline content (3/10 scenes)"));
}

// Sets only the name; the id is the one a default-built Project has, and the selector test needs
// it to be non-empty.
Project project(const char* name) {
    Project p;
    p.name = name;
    return p;
}

// Without team projects the rows are bare. A single team project brings in both headings, even
// when the author's own list is empty: two headings and one project make three rows.
TEST(ProjectSelectorEntriesTest, HeadersOnlyWithTeamProjects) {
    const auto plain = projectSelectorEntries({project("Dune"), project("Emma")}, {});
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_FALSE(plain[0].header);
    EXPECT_EQ(plain[1].text, QStringLiteral("Emma"));

    const auto grouped = projectSelectorEntries({}, {project("Shared")});
    ASSERT_EQ(grouped.size(), 3u);
    EXPECT_TRUE(grouped[0].header);
    EXPECT_EQ(grouped[0].text, QStringLiteral("MY PROJECTS"));
    EXPECT_TRUE(grouped[1].header);
    EXPECT_EQ(grouped[1].text, QStringLiteral("TEAM PROJECTS"));
    EXPECT_TRUE(grouped[2].team);
    EXPECT_FALSE(grouped[2].projectId.isEmpty());
}

// The length is taken after trimming, so " a " counts as one character. It is counted in UTF-16
// units, not bytes: "日本" is six bytes in UTF-8 but passes as two. There is no upper limit.
TEST(SearchQueryTest, TwoCharactersAfterTrimming) {
    struct Case {
        const char* text;
        bool searches;
    } cases[] = {{"", false},   {"a", false},   {" a ", false}, {"ab", true},
                 {" ab", true}, {"   ", false}, {"日本", true}, {"'; DROP TABLE x; --", true}};
    for (const Case& c : cases) EXPECT_EQ(searchableQuery(QString::fromUtf8(c.text)), c.searches) << c.text;
    EXPECT_TRUE(searchableQuery(QString(100000, QLatin1Char('x'))));
}

SearchResult hit(const char* type, const char* title, const char* hint = "projects") {
    SearchResult r;
    r.id = tessarine_client::UuidValue::random();
    r.resultType = type;
    r.title = title;
    r.sectionHint = hint;
    return r;
}

// The opener is left empty, since grouping needs only the heading, the icon and the place.
KindSpec searchedKind(const char* name, const char* heading, const char* icon, int place) {
    KindSpec kind;
    kind.storedName = QString::fromLatin1(name);
    kind.search = {QString::fromLatin1(heading), QString::fromLatin1(icon), place, {}};
    return kind;
}

TEST(SearchGroupingTest, GroupsInKindOrderKeepingTheServersOrderWithin) {
    // Kinds show their hits by place, not in the order they were added; one with no heading
    // shows none.
    Registries kinds;
    kinds.addKind(searchedKind("lore", "Lore", "flask", 20), QStringLiteral("test"));
    kinds.addKind(searchedKind("map", "Maps", "globe", 10), QStringLiteral("test"));
    kinds.addKind(searchedKind("sketch", "", "", 0), QStringLiteral("test"));
    // Of these eight hits two are dropped: "mystery" has no kind and "sketch" has no heading. The
    // other six fall into five groups, as S1 and S2 share one. Maps (10) comes before Lore (20)
    // although its hit arrives later.
    const std::vector<SearchResult> results = {hit("scene", "S1"), hit("project", "P1"), hit("mystery", "X"),
                                               hit("scene", "S2"), hit("lore", "L1"),    hit("sketch", "K1"),
                                               hit("map", "M1"),   hit("chapter", "C1")};
    const auto groups = groupSearchResults(results, kinds);
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].heading, QStringLiteral("Projects"));
    EXPECT_EQ(groups[0].icon, QStringLiteral("leaf"));
    EXPECT_EQ(groups[1].heading, QStringLiteral("Chapters"));
    EXPECT_EQ(groups[2].heading, QStringLiteral("Scenes"));
    ASSERT_EQ(groups[2].hits.size(), 2u);
    EXPECT_EQ(groups[2].hits[0]->title, "S1");
    EXPECT_EQ(groups[2].hits[1]->title, "S2");
    EXPECT_EQ(groups[3].heading, QStringLiteral("Maps"));
    EXPECT_EQ(groups[3].icon, QStringLiteral("globe"));
    EXPECT_EQ(groups[4].heading, QStringLiteral("Lore"));
    ASSERT_EQ(groups[4].hits.size(), 1u);
    EXPECT_EQ(groups[4].hits[0]->title, "L1");
    EXPECT_TRUE(groupSearchResults({}, kinds).empty());
    // With no added kinds only the built-in projects, chapters and scenes are left.
    EXPECT_EQ(groupSearchResults(results, Registries()).size(), 3u);
}

// Hints are matched exactly, including case, and anything unmatched falls back to projects:
// "Manuscript" does not reach the workspace.
TEST(SearchGroupingTest, SectionHintChoosesTheTarget) {
    EXPECT_EQ(searchTargetSection("manuscript"), TessarineSection::workspace);
    EXPECT_EQ(searchTargetSection("worldBuilding"), TessarineSection::workspace);
    EXPECT_EQ(searchTargetSection("planning"), TessarineSection::workspace);
    EXPECT_EQ(searchTargetSection("projects"), TessarineSection::projects);
    EXPECT_EQ(searchTargetSection(""), TessarineSection::projects);
    EXPECT_EQ(searchTargetSection("Manuscript"), TessarineSection::projects);
}

}  // namespace
}  // namespace tessarine_studio
