/*
 * Pins down the arithmetic and wording behind the goals panel without building a widget. The
 * deadline summary and the sprint clock take the current date or time as an argument, so each
 * expected figure follows from fixed inputs and not from the machine's clock. The sprint tests
 * drive one object through choosing a length, starting, ticking and cancelling, and hand it the
 * total word count with each tick.
 */
#include "features/writing_rail/goals_model.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace writing_rail_tests {

namespace {

// The detail lines expect "80,000" with a comma; a fixed locale keeps that grouping on a machine
// set to another language.
const QLocale kRailEnglish(QLocale::English, QLocale::UnitedStates);

TEST(GoalsModel, ReadingTime) {
    // Words are divided by 250: 333 / 250 gives 1.332 and 12345 / 250 gives 49.38. A whole result
    // keeps one decimal, and 249 words still fall short of the first minute.
    const std::pair<qint64, const char*> cases[] = {{0, "Less than 1 min"}, {249, "Less than 1 min"}, {250, "1.0 min"},
                                                    {333, "1.332 min"},     {600, "2.4 min"},         {1000, "4.0 min"},
                                                    {12345, "49.38 min"}};
    for (const auto& [words, text] : cases) EXPECT_EQ(readingTimeText(words), QString::fromUtf8(text)) << words;
}

TEST(GoalsModel, StoredDeadlineIsLocalMidnight) {
    EXPECT_EQ(deadlineStoredText(QDate(2026, 3, 1)), QStringLiteral("2026-03-01T00:00:00.000"));
    EXPECT_EQ(parseDeadlineStoredText(QStringLiteral("2026-03-01T00:00:00.000")), QDate(2026, 3, 1));
    EXPECT_FALSE(parseDeadlineStoredText(QStringLiteral("next tuesday")));
    EXPECT_FALSE(parseDeadlineStoredText(QString()));
    EXPECT_EQ(deadlineDateKey(QStringLiteral("global")), QStringLiteral("deadline_date_global"));
    EXPECT_EQ(deadlineTargetKey(QStringLiteral("p1")), QStringLiteral("deadline_target_p1"));
}

TEST(GoalsModel, DeadlineHeadlinePaceAndDays) {
    const QDate today(2026, 1, 30);
    struct Case {
        QDate deadline;
        qint64 target;
        qint64 written;
        DeadlineSummary::Tone tone;
        const char* headline;
        const char* detail;
    };
    // The pace is rounded up: 80000 words over 30 days is 2666.67 a day and asks for 2667. Thirty
    // days after 30 January 2026 is 1 March, as February has 28 days.
    const Case cases[] = {
        {today.addDays(30), 80000, 0, DeadlineSummary::Tone::pace, "2667 words/day to finish",
         "2026-03-01 · 30 days left · 80,000 words to go"},
        {today.addDays(30), 80000, 20000, DeadlineSummary::Tone::pace, "2000 words/day to finish",
         "2026-03-01 · 30 days left · 60,000 words to go"},
        // Due today: all remaining words in one day.
        {today, 5000, 1000, DeadlineSummary::Tone::pace, "4000 words/day to finish",
         "2026-01-30 · 0 days left · 4,000 words to go"},
        {today.addDays(-3), 5000, 1000, DeadlineSummary::Tone::passed, "Deadline passed",
         "2026-01-27 · 0 days left · 4,000 words to go"},
        // Reached wins over a passed deadline.
        {today.addDays(-3), 5000, 7000, DeadlineSummary::Tone::reached, "Target reached! 🎉",
         "2026-01-27 · 0 days left · 0 words to go"},
    };
    for (const Case& c : cases) {
        const DeadlineSummary s = summarizeDeadline(c.deadline, c.target, c.written, today, kRailEnglish);
        EXPECT_EQ(s.tone, c.tone) << c.headline;
        EXPECT_EQ(s.headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(s.detail, QString::fromUtf8(c.detail));
    }
    // The count keeps its sign here, while the detail text above shows a past deadline as 0 days
    // left.
    EXPECT_EQ(daysUntil(today, today.addDays(-3)), -3);
}

TEST(SprintModel, CountsTheWordsSavedDuringItAndCompletesOnce) {
    SprintModel sprint;
    const QDateTime t0(QDate(2026, 1, 1), QTime(9, 0));
    sprint.chooseLength(5);
    EXPECT_EQ(sprint.clockText(t0), QStringLiteral("05:00"));
    sprint.start(1200, t0);
    EXPECT_TRUE(sprint.running());
    // 61 of the 300 seconds are gone, so 239 remain, shown as 03:59. tick returns true just for
    // the call that completes the sprint.
    EXPECT_FALSE(sprint.tick(1250, t0.addSecs(61)));
    EXPECT_EQ(sprint.wordsWritten(), 50);
    EXPECT_EQ(sprint.clockText(t0.addSecs(61)), QStringLiteral("03:59"));
    EXPECT_NEAR(sprint.progress(t0.addSecs(150)), 0.5, 1e-9);
    EXPECT_TRUE(sprint.tick(1340, t0.addSecs(300)));
    EXPECT_FALSE(sprint.running());
    EXPECT_TRUE(sprint.done());
    EXPECT_EQ(sprint.wordsWritten(), 140);
    EXPECT_FALSE(sprint.tick(1400, t0.addSecs(301)));  // over: no second completion
    // A chip hides the result and shows its length.
    sprint.chooseLength(25);
    EXPECT_FALSE(sprint.done());
    EXPECT_EQ(sprint.clockText(t0), QStringLiteral("25:00"));
}

TEST(SprintModel, FewerWordsThanAtTheStartCountAsNoneAndStopCancels) {
    SprintModel sprint;
    const QDateTime t0(QDate(2026, 1, 1), QTime(9, 0));
    sprint.start(500, t0);
    // 420 is 80 below the starting 500, and the count is held at 0 instead of turning negative.
    EXPECT_FALSE(sprint.tick(420, t0.addSecs(10)));
    EXPECT_EQ(sprint.wordsWritten(), 0);
    sprint.cancel();
    EXPECT_FALSE(sprint.running());
    EXPECT_FALSE(sprint.done());
    // After a cancel the clock shows the full length again, even for a time 600 seconds past the
    // start. No length was chosen, so this is the default of 15 minutes.
    EXPECT_EQ(sprint.clockText(t0.addSecs(600)), QStringLiteral("15:00"));
}

}  // namespace

}  // namespace writing_rail_tests
