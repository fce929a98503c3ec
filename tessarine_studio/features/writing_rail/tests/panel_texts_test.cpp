/*
 * Checks the small pure functions that supply the panels with rows, fractions, labels and
 * warnings. Each test builds a plain record, such as a quest board or text statistics, passes it
 * in and compares the result, mostly at the value where the answer changes. No widget or event
 * loop is needed.
 */
#include "features/writing_rail/panel_texts.h"

#include "protocol/definitions/quest_records.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace writing_rail_tests {

namespace {

// Finished quests come first and the amount equals the position. With 10 open and 2 finished, the
// first open quest is number 2 at 2 of 10, hence the 0.2 expected below.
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
    // A next level at 0 points must give 0 progress and not a division by zero. Later 50 of 200
    // gives 0.25, and 900 of 200 is capped at 1.
    board.nextLevelAt = 0;
    EXPECT_EQ(questLevelProgress(board), 0.0);
    board.nextLevelAt = 200;
    EXPECT_DOUBLE_EQ(questLevelProgress(board), 0.25);
    board.questPoints = 900;
    EXPECT_DOUBLE_EQ(questLevelProgress(board), 1.0);
}

TEST(StylePanelTexts, BandsAndWarnings) {
    // The lower edge belongs to the better band: 80, 60 and 30 still get it. 29.6 is compared
    // unrounded, or it would count as 30 and read "Hard".
    const std::pair<double, const char*> bands[] = {{95, "Very easy"},  {80, "Very easy"},   {70, "Easy"},
                                                    {60, "Plain"},      {55, "Fairly hard"}, {30, "Hard"},
                                                    {29.6, "Very hard"}};
    for (const auto& [ease, band] : bands) EXPECT_EQ(readingEaseBand(ease), QString::fromUtf8(band)) << ease;

    TextStats stats;
    stats.wordCount = 100;
    stats.adverbCount = 4;
    // 4 adverbs in 100 words pass and 5 warn. Passive sentences are let through at 2 of 8, a
    // quarter, and warn at 3 of 8.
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
    // The result is a start and a length in the original text. The dotted capital İ in front would
    // shift the 8 if lowercasing made it longer.
    const QString scene = QStringLiteral("İ said: Quickly now. He ran quickly.");
    EXPECT_EQ(findFlaggedText(scene, QStringLiteral("quickly")), std::make_pair(8, 7));
    // The closing ellipsis marks a shortened excerpt and is dropped before the search, leaving the
    // 11 characters of "He ran quic".
    EXPECT_EQ(findFlaggedText(scene, QStringLiteral("He ran quic…")), std::make_pair(21, 11));
    EXPECT_FALSE(findFlaggedText(scene, QStringLiteral("gone")));
    // Nothing is left once the ellipsis and spaces are gone, and an empty excerpt must not match
    // at the start.
    EXPECT_FALSE(findFlaggedText(scene, QStringLiteral(" … ")));
}

TEST(WorldNotes, RichNotesShowTheirTextOthersUnchanged) {
    // The line break that ends a rich text is trimmed. Notes that merely look like JSON, an object
    // or a broken list, are the author's own text and stay as typed.
    EXPECT_EQ(worldNotesText(QStringLiteral(R"([{"insert":"A tall tower.\n"}])")), QStringLiteral("A tall tower."));
    EXPECT_EQ(worldNotesText(QStringLiteral(R"({"insert":"x"})")), QStringLiteral(R"({"insert":"x"})"));
    EXPECT_EQ(worldNotesText(QStringLiteral("[broken")), QStringLiteral("[broken"));
    EXPECT_EQ(worldNotesText(QStringLiteral("plain notes")), QStringLiteral("plain notes"));
}

}  // namespace

}  // namespace writing_rail_tests
