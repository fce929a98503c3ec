// The writing heat map: the levels against the best day, the window of 20 weeks ending in this
// week, days filed on the author's own calendar, and the hover texts.

#include "features/dashboard/heat_map.h"
#include "time_zone_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

namespace tessarine_studio::heat_map_test {

using tessarine_client::AuthorWordGoal;
using tessarine_client::DateTime;

AuthorWordGoal record(std::optional<DateTime> at, std::optional<std::int64_t> words) {
    AuthorWordGoal g;
    g.createdAt = at;
    g.currentWordCount = words;
    return g;
}

using HeatMapZone = tessarine_testing::TimeZoneTest;

TEST(HeatMap, LevelsAreQuartersOfTheBestDay) {
    struct Case {
        std::int64_t words, best;
        int level;
    };
    for (const Case& c : std::vector<Case>{{0, 1000, 0},   {-5, 1000, 0},  {1, 1000, 1},   {250, 1000, 1},
                                           {251, 1000, 2}, {500, 1000, 2}, {501, 1000, 3}, {750, 1000, 3},
                                           {751, 1000, 4}, {1000, 1000, 4}, {1, 1, 4},     {5, 0, 4}})
        EXPECT_EQ(heatLevel(c.words, c.best), c.level) << c.words << " of " << c.best;
    const QColor ink = Qt::black;
    EXPECT_EQ(heatLevelColor(4, ink), QColor::fromRgb(0x4F, 0x46, 0xE5));
    EXPECT_EQ(heatLevelColor(9, ink), QColor::fromRgb(0x4F, 0x46, 0xE5));
    EXPECT_NEAR(heatLevelColor(2, ink).alphaF(), 0.50, 0.01);
    EXPECT_NEAR(heatLevelColor(0, ink).alphaF(), 0.06, 0.01);
}

TEST(HeatMap, TheWindowIsTwentyWeeksEndingInThisWeek) {
    struct Case {
        QDate today;
        QDate start;
    };
    // 2026-06-01 is a Monday, 2026-06-07 a Sunday.
    for (const Case& c : {Case{QDate(2026, 6, 1), QDate(2026, 1, 19)}, Case{QDate(2026, 6, 7), QDate(2026, 1, 19)},
                          Case{QDate(2026, 6, 3), QDate(2026, 1, 19)}})
        EXPECT_EQ(heatWindowStart(c.today), c.start) << c.today.toString(Qt::ISODate).toStdString();

    WritingActivityHeatmap map(false);
    map.resize(map.sizeHint());
    map.setToday(QDate(2026, 6, 1));
    // On a Monday the last column shows Monday and six blanks.
    EXPECT_FALSE(map.squareFor(QDate(2026, 6, 1)).isEmpty());
    EXPECT_FALSE(map.dayAt(map.squareFor(QDate(2026, 6, 2)).center()));
    EXPECT_EQ(map.dayAt(map.squareFor(QDate(2026, 6, 1)).center()), QDate(2026, 6, 1));
    EXPECT_TRUE(map.squareFor(QDate(2026, 1, 18)).isEmpty());
    map.setToday(QDate(2026, 6, 7));
    EXPECT_EQ(map.dayAt(map.squareFor(QDate(2026, 6, 7)).center()), QDate(2026, 6, 7));
}

TEST_F(HeatMapZone, EachRecordCountsOnTheLocalDateOfItsTime) {
    inZone("America/Los_Angeles");
    // Written at 20:00 in Los Angeles: 04:00 the next day in UTC, still today's square here.
    const DateTime evening = DateTime::utc(2026, 6, 2, 4, 0);
    const DayTotals totals = dayTotals({record(evening, 120), record(DateTime::utc(2026, 6, 1, 18), 30),
                                        record(std::nullopt, 999), record(DateTime::utc(2026, 5, 1), std::nullopt),
                                        record(DateTime::utc(2026, 5, 2), -40)});
    EXPECT_EQ(totals.at(QDate(2026, 6, 1)), 150);
    EXPECT_EQ(totals.count(QDate(2026, 6, 2)), 0u);
    EXPECT_EQ(totals.at(QDate(2026, 4, 30)), 0);
    EXPECT_EQ(totals.at(QDate(2026, 5, 1)), 0) << "a negative count is none";

    // Across the change to summer time every square is one calendar day with its own total.
    inZone("Europe/Berlin");
    const DayTotals dst = dayTotals({record(DateTime::local(2026, 3, 28, 23).toUtc(), 10),
                                     record(DateTime::local(2026, 3, 29, 0, 30).toUtc(), 20),
                                     record(DateTime::local(2026, 3, 29, 23, 30).toUtc(), 5),
                                     record(DateTime::local(2026, 3, 30, 0, 10).toUtc(), 7)});
    EXPECT_EQ(dst.at(QDate(2026, 3, 28)), 10);
    EXPECT_EQ(dst.at(QDate(2026, 3, 29)), 25);
    EXPECT_EQ(dst.at(QDate(2026, 3, 30)), 7);
    WritingActivityHeatmap map(true);
    map.resize(map.sizeHint());
    map.setToday(QDate(2026, 4, 1));
    QSet<QString> seen;
    for (QDate d = QDate(2026, 3, 23); d <= QDate(2026, 4, 1); d = d.addDays(1)) {
        const QRect square = map.squareFor(d);
        EXPECT_FALSE(square.isEmpty());
        EXPECT_EQ(map.dayAt(square.center()), d);
        seen.insert(QStringLiteral("%1,%2").arg(square.x()).arg(square.y()));
    }
    EXPECT_EQ(seen.size(), 10);
}

// Years of records, hours apart and out of order, file on the same days as the C library's own
// conversion of each one, in zones with summer time, half-hour shifts and a clock turned back over
// midnight.
TEST_F(HeatMapZone, YearsOfRecordsFileOnTheDaysTheCLibraryGivesEachOne) {
    for (const char* zone : {"UTC", "Europe/Berlin", "America/Los_Angeles", "Australia/Lord_Howe", "America/Havana",
                             "Pacific/Apia", "Asia/Kolkata"}) {
        inZone(zone);
        std::vector<AuthorWordGoal> history;
        std::map<QDate, std::int64_t> expected;
        const std::int64_t first = DateTime::utc(2012, 1, 1).microsecondsSinceEpoch();
        for (int i = 0; i < 3650; ++i) {
            // Every 23 h 17 min, reversed in blocks of ten: lands on every hour of the day in turn.
            const int at = (i / 10) * 10 + (9 - i % 10);
            const std::int64_t us = first + std::int64_t(at) * (23 * 3600 + 17 * 60) * 1'000'000;
            history.push_back(record(DateTime::fromMicrosecondsSinceEpoch(us), at % 50));
            const std::time_t seconds = static_cast<std::time_t>(us / 1'000'000);
            std::tm parts{};
            ASSERT_TRUE(localtime_r(&seconds, &parts));
            expected[QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday)] += at % 50;
        }
        const DayTotals totals = dayTotals(history);
        ASSERT_EQ(totals.size(), expected.size()) << zone;
        for (const auto& [day, words] : expected) {
            ASSERT_EQ(totals.count(day), 1u) << zone << " " << day.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(totals.at(day), words) << zone << " " << day.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(HeatMap, TheBestDayCountsOverTheWholeHistoryAndHintsNameTheDay) {
    const QDate today(2026, 6, 10);
    WritingActivityHeatmap map(false);
    map.setToday(today);
    const DateTime noon = DateTime::local(2026, 6, 9, 12).toUtc();
    map.setHistory({record(DateTime::local(2025, 11, 1, 12).toUtc(), 100), record(noon, 50)});
    EXPECT_EQ(map.levelOf(QDate(2026, 6, 9)), 2) << "the 100 words outside the window set the best day";
    EXPECT_EQ(map.levelOf(today), 0);
    EXPECT_EQ(map.hintFor(today), QStringLiteral("No words \u00b7 Jun 10"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(heatHint(1234, QDate(2026, 3, 4), english), QStringLiteral("1,234 words \u00b7 Mar 4"));
    EXPECT_EQ(heatHint(1, QDate(2026, 3, 4), english), QStringLiteral("1 word \u00b7 Mar 4"));
    // One day with one word: it is the best day, at the top level.
    map.setHistory({record(noon, 1)});
    EXPECT_EQ(map.levelOf(QDate(2026, 6, 9)), 4);
    EXPECT_TRUE(map.totals().size() == 1);
}

}  // namespace tessarine_studio::heat_map_test
