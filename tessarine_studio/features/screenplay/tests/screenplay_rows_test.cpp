// The screenplay rows the project tree shows above the books: the start row, loose screenplays,
// seasons with their episodes' screenplays.

#include "features/screenplay/screenplay_kinds.h"

#include "protocol/definitions/project_record.h"
#include "protocol/definitions/screenplay_records.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

namespace tc = tessarine_client;
using namespace tessarine_studio;

// Pads the number to twelve decimal digits in the last group, so uid(3) ends in 000000000003. The
// same number gives the same id each time, which is how the records below point at one another.
tc::UuidValue uid(int n) {
    return tc::UuidValue::parse(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
}
// Rows carry ids as text without braces, so the expected values go through the same form.
QString idText(int n) { return uid(n).toQUuid().toString(QUuid::WithoutBraces); }

std::vector<TreeBooksRow> rowsOf(const tc::Project& p) { return screenplayRows().rows(p); }

TEST(ScreenplayRows, StartRowLooseScreenplaysAndSeasonsWithTheirEpisodes) {
    tc::Project p;
    p.id = uid(1);
    p.type = tc::ProjectType::screenplay;
    // No screenplays, no seasons: the start row alone.
    auto rows = rowsOf(p);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, QStringLiteral("screenplay-project:") + idText(1));
    EXPECT_EQ(rows[0].nodeKind, QStringLiteral("screenplayProject"));
    EXPECT_EQ(rows[0].tabKind, QStringLiteral("screenplayProject"));
    EXPECT_EQ(rows[0].id, idText(1));
    EXPECT_EQ(rows[0].label, QStringLiteral("Start screenplay"));

    // The season holds its episodes, while a screenplay points at its episode through episodeId.
    // Episode 3 gets two screenplays and episode 4 none, so one season covers both cases.
    tc::ScreenplaySeason season;
    season.id = uid(2);
    season.name = "Season One";
    season.sortOrder = 1;
    tc::ScreenplayEpisode e1, e2;
    e1.id = uid(3);
    e1.code = "E1";
    e1.title = "Arrival";
    e1.seasonId = uid(2);
    e1.sortOrder = 4;
    e2.id = uid(4);
    e2.code = "E2";
    season.episodes = tc::RecordList<tc::ScreenplayEpisode>{e1, e2};
    tc::ScreenplayDocument loose, first, second;
    loose.id = uid(5);
    loose.title = "Pilot notes";
    loose.projectId = uid(1);
    first.id = uid(6);
    first.title = "Old";
    first.episodeId = uid(3);
    second.id = uid(7);
    second.title = "Arrival draft";
    second.episodeId = uid(3);  // the last screenplay of an episode wins; an episode without one is left out
    p.screenplayDocuments = tc::RecordList<tc::ScreenplayDocument>{loose, first, second};
    p.screenplaySeasons = tc::RecordList<tc::ScreenplaySeason>{season};
    // Two rows come back for three screenplays: the start row has gone, the loose screenplay
    // leads, and the two with an episodeId appear under their season only.
    rows = rowsOf(p);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, QStringLiteral("Pilot notes"));
    EXPECT_EQ(rows[0].key, idText(5));
    EXPECT_EQ(rows[0].tabKind, QStringLiteral("screenplayDocument"));
    EXPECT_EQ(rows[0].projectId, idText(1));
    const TreeBooksRow& s = rows[1];
    EXPECT_EQ(s.key, QStringLiteral("season:") + idText(2));
    EXPECT_EQ(s.nodeKind, QStringLiteral("screenplaySeason"));
    EXPECT_TRUE(s.tabKind.isEmpty());  // a season opens nothing
    EXPECT_EQ(s.sortOrder, 1);
    ASSERT_EQ(s.children.size(), 1u);
    const TreeBooksRow& episode = s.children[0];
    EXPECT_EQ(episode.id, idText(7));
    // The label joins the episode's code with the title of the screenplay, not of the episode. The
    // episode's own title, "Arrival", is in name, and its id is in linkedId because id is that of
    // the screenplay.
    EXPECT_EQ(episode.label, QStringLiteral("E1 \u00B7 Arrival draft"));
    EXPECT_EQ(episode.linkedId, idText(3));
    EXPECT_EQ(episode.ownerId, idText(2));
    EXPECT_EQ(episode.name, QStringLiteral("Arrival"));
    EXPECT_EQ(episode.sortOrder, 4);

    // A fiction project never shows the start row.
    p.type = tc::ProjectType::fiction;
    // With both lists reset the project is as bare as at the start of the test, so the project
    // type alone decides that no row is shown.
    p.screenplayDocuments.reset();
    p.screenplaySeasons.reset();
    EXPECT_TRUE(rowsOf(p).empty());
}

}  // namespace
