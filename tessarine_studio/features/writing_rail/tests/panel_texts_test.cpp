#include "features/writing_rail/panel_texts.h"

#include "protocol/definitions/quest_records.h"
#include "protocol/definitions/timeline_records.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace writing_rail_tests {
using tessarine_client::DateTime;

namespace {

tessarine_client::Timeline numericTimeline(std::optional<double> start, std::optional<double> end,
                                           std::optional<std::string> suffix) {
    tessarine_client::Timeline t;
    t.coordinateMode = tessarine_client::TimelineCoordinateMode::numeric;
    t.startValue = start;
    t.endValue = end;
    t.valueSuffix = std::move(suffix);
    return t;
}

TEST(CoordinateLabel, NumericTimelines) {
    tessarine_client::TimelineEvent e;
    e.startValue = 1200;
    EXPECT_EQ(sceneTimelineCoordinateLabel(numericTimeline(0, 5000, " years "), e), QStringLiteral("1200 years"));
    e.endValue = 1250.5;
    EXPECT_EQ(sceneTimelineCoordinateLabel(numericTimeline(0, 5000, "years"), e),
              QStringLiteral("1200 years – 1250.5 years"));
    // No end on the timeline, or no start on the event: no label.
    EXPECT_FALSE(sceneTimelineCoordinateLabel(numericTimeline(0, std::nullopt, "years"), e));
    tessarine_client::TimelineEvent bare;
    EXPECT_FALSE(sceneTimelineCoordinateLabel(numericTimeline(0, 10, std::nullopt), bare));
    // A timeline that cannot form a scale gives no label rather than a failed card.
    EXPECT_FALSE(sceneTimelineCoordinateLabel(numericTimeline(10, 0, std::nullopt), e));
}

TEST(CoordinateLabel, DateTimelines) {
    tessarine_client::Timeline t;
    t.coordinateMode = tessarine_client::TimelineCoordinateMode::timestamp;
    tessarine_client::TimelineEvent e;
    EXPECT_FALSE(sceneTimelineCoordinateLabel(t, e));
    e.startTimestamp = DateTime::local(2024, 3, 5, 12);
    EXPECT_EQ(sceneTimelineCoordinateLabel(t, e), QStringLiteral("March 5, 2024"));
    e.endTimestamp = DateTime::local(2024, 3, 9, 12);
    EXPECT_EQ(sceneTimelineCoordinateLabel(t, e), QStringLiteral("March 5, 2024 – March 9, 2024"));
}

tessarine_client::QuestBoard boardWith(int open, int finished) {
    tessarine_client::QuestBoard board;
    for (int i = 0; i < open + finished; ++i) {
        tessarine_client::Quest quest;
        quest.name = "Quest " + std::to_string(i);
        quest.goalAmount = 10;
        quest.repeatable = 1;
        tessarine_client::QuestBoardEntry entry;
        entry.quest = quest;
        entry.currentAmount = i;
        entry.completionsThisPeriod = i < finished ? 1 : 0;
        board.entries.push_back(entry);
    }
    return board;
}

TEST(QuestRows, TenOpenShowEightAndFinishedOnesAreLeftOut) {
    const auto board = boardWith(10, 2);
    const auto rows = openQuestRows(board);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.front()->quest->name, "Quest 2");
    EXPECT_DOUBLE_EQ(questRowProgress(*rows.front()), 0.2);
    EXPECT_TRUE(openQuestRows(boardWith(0, 3)).empty());
}

TEST(QuestRows, LevelProgress) {
    tessarine_client::QuestBoard board;
    board.questPoints = 50;
    board.nextLevelAt = 0;
    EXPECT_EQ(questLevelProgress(board), 0.0);
    board.nextLevelAt = 200;
    EXPECT_DOUBLE_EQ(questLevelProgress(board), 0.25);
    board.questPoints = 900;
    EXPECT_DOUBLE_EQ(questLevelProgress(board), 1.0);
}

TEST(StylePanelTexts, BandsAndWarnings) {
    const std::pair<double, const char*> bands[] = {{95, "Very easy"},  {80, "Very easy"},   {70, "Easy"},
                                                    {60, "Plain"},      {55, "Fairly hard"}, {30, "Hard"},
                                                    {29.6, "Very hard"}};
    for (const auto& [ease, band] : bands) EXPECT_EQ(readingEaseBand(ease), QString::fromUtf8(band)) << ease;

    TextStats stats;
    stats.wordCount = 100;
    stats.adverbCount = 4;
    EXPECT_FALSE(adverbsWarn(stats));
    stats.adverbCount = 5;
    EXPECT_TRUE(adverbsWarn(stats));
    stats.sentenceCount = 8;
    stats.passiveCount = 2;
    EXPECT_FALSE(passiveWarns(stats));
    stats.passiveCount = 3;
    EXPECT_TRUE(passiveWarns(stats));
    EXPECT_EQ(adverbPillText({QStringLiteral("softly"), 1}), QStringLiteral("softly"));
    EXPECT_EQ(adverbPillText({QStringLiteral("softly"), 3}), QStringLiteral("softly ×3"));
}

TEST(StylePanelTexts, FlaggedTextIsFoundWhateverItsCase) {
    const QString scene = QStringLiteral("İ said: Quickly now. He ran quickly.");
    EXPECT_EQ(findFlaggedText(scene, QStringLiteral("quickly")), std::make_pair(8, 7));
    EXPECT_EQ(findFlaggedText(scene, QStringLiteral("He ran quic…")), std::make_pair(21, 11));
    EXPECT_FALSE(findFlaggedText(scene, QStringLiteral("gone")));
    EXPECT_FALSE(findFlaggedText(scene, QStringLiteral(" … ")));
}

TEST(WorldNotes, RichNotesShowTheirTextOthersUnchanged) {
    EXPECT_EQ(worldNotesText(QStringLiteral(R"([{"insert":"A tall tower.\n"}])")), QStringLiteral("A tall tower."));
    EXPECT_EQ(worldNotesText(QStringLiteral(R"({"insert":"x"})")), QStringLiteral(R"({"insert":"x"})"));
    EXPECT_EQ(worldNotesText(QStringLiteral("[broken")), QStringLiteral("[broken"));
    EXPECT_EQ(worldNotesText(QStringLiteral("plain notes")), QStringLiteral("plain notes"));
}

}  // namespace

}  // namespace writing_rail_tests
