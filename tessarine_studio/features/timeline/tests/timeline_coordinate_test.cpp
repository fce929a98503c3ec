/*
 * Pins down timeline coordinates, scales, ranges, labels, parsing and lane colours with exact
 * expected values. Coordinates are either numeric or timestamps, and comparing or scaling across
 * the two must raise a TimelineArgumentError, whose name and message are checked word for word
 * through timelineArgumentErrorOf. Tests that name a zone use TimelineZoneScope, which changes TZ
 * for the whole process, so they must not share a process with threads that read local time
 * meanwhile.
 */
#include "features/timeline/timeline_colors.h"
#include "features/timeline/timeline_coordinate.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>

namespace tessarine_studio {
namespace {

// Runs the test body in the named zone, the previous zone restored after.
class TimelineZoneScope {
public:
    explicit TimelineZoneScope(const char* zone) {
        // The old value is copied before setenv, since the pointer from getenv may not survive a
        // change to the environment.
        if (const char* old = std::getenv("TZ")) old_ = old;
        hadOld_ = std::getenv("TZ") != nullptr;
        setenv("TZ", zone, 1);
        // The C library keeps its own parsed zone, so it has to be told to read TZ again, here and
        // after the restore.
        tzset();
    }
    ~TimelineZoneScope() {
        // A variable that was unset is removed rather than set to an empty string, because the two
        // can select different zones.
        if (hadOld_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

// The argument error a call raises, or a failed expectation.
TimelineArgumentError timelineArgumentErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const TimelineArgumentError& e) {
        return e;
    }
    // This records a failure without stopping, so the function can still return a blank error and
    // the caller's own comparisons run on. Exceptions of other types are not caught and pass to
    // the caller.
    ADD_FAILURE() << "no argument error";
    return TimelineArgumentError("", "");
}

TEST(TimelineCoordinateTest, EqualityKeepsModesAndUtcMarkingApart) {
    const DateTime instant = DateTime::utc(2024, 3, 5, 9, 7);
    EXPECT_EQ(TimelineCoordinate(NumericCoordinate{3}), TimelineCoordinate(NumericCoordinate{3}));
    // Numbers compare as IEEE doubles, so a coordinate holding NaN is not equal even to its twin.
    EXPECT_NE(TimelineCoordinate(NumericCoordinate{std::nan("")}), TimelineCoordinate(NumericCoordinate{std::nan("")}));
    EXPECT_EQ(TimelineCoordinate(TimestampCoordinate{instant}), TimelineCoordinate(TimestampCoordinate{instant}));
    // The same instant marked local is another coordinate, though it compares equal in time.
    const TimelineCoordinate local = TimestampCoordinate{instant.toLocal()};
    EXPECT_NE(TimelineCoordinate(TimestampCoordinate{instant}), local);
    EXPECT_EQ(compareCoordinates(TimestampCoordinate{instant}, local), 0);
    // Equality across modes is simply false, whereas compareCoordinates throws for the same mix.
    EXPECT_NE(TimelineCoordinate(NumericCoordinate{0}), TimelineCoordinate(TimestampCoordinate{DateTime()}));
    EXPECT_EQ(coordinateToString(NumericCoordinate{12}), "NumericCoordinate(12.0)");
}

TEST(TimelineCoordinateTest, MixingModesFailsWithTheExactTexts) {
    const TimelineCoordinate n = NumericCoordinate{1};
    const TimelineCoordinate t = TimestampCoordinate{DateTime::utc(2024)};
    auto e = timelineArgumentErrorOf([&] { compareCoordinates(n, t); });
    EXPECT_EQ(e.name(), "other");
    EXPECT_EQ(e.message(), "Timeline coordinates from different modes cannot be compared");
    // The numeric value comes first in one call and second in the other, so the refusal is shown
    // not to depend on operand order.
    EXPECT_THROW(coordinateLess(n, t), TimelineArgumentError);
    EXPECT_THROW(coordinateGreater(t, n), TimelineArgumentError);
    const auto scale = TimelineScale::numeric(0, 10);
    for (auto call : std::vector<std::function<void()>>{[&] { scale.format(t); }, [&] { scale.fractionFor(t); }}) {
        e = timelineArgumentErrorOf(call);
        EXPECT_EQ(e.name(), "coordinate");
        EXPECT_EQ(e.message(), "Timeline coordinates from different modes cannot be mixed");
    }
}

TEST(TimelineCoordinateTest, ConstructorsCheckTheirArguments) {
    struct Case {
        std::function<void()> call;
        const char* name;
        const char* message;
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // The error names the argument at fault: a NaN start is blamed on "start", while a reversed
    // pair such as 10 to 5 is blamed on "end". The last case builds a valid scale first, so its
    // error can only come from the fraction.
    const std::vector<Case> cases = {
        {[&] { TimelineScale::numeric(nan, 5); }, "start", "Must be finite"},
        {[&] { TimelineScale::numeric(0, inf); }, "end", "Must be finite"},
        {[] { TimelineScale::numeric(10, 5); }, "end", "A timeline scale end cannot precede its start"},
        {[] { TimelineScale::timestamp(DateTime::utc(2024, 2), DateTime::utc(2024, 1)); }, "end",
         "A timeline scale end cannot precede its start"},
        {[] { TimelineRange::numeric(3, 2); }, "end", "A timeline range end cannot precede its start"},
        {[&] { TimelineRange::numeric(nan, 2); }, "start", "Must be finite"},
        {[] { TimelineScale::numeric(0, 1).coordinateForFraction(std::nan("")); }, "fraction", "Must be finite"},
    };
    for (const auto& c : cases) {
        const auto e = timelineArgumentErrorOf(c.call);
        EXPECT_EQ(e.name(), c.name);
        EXPECT_EQ(e.message(), c.message);
    }
    // Equal ends are allowed: the scale has zero span and the range counts as a point.
    EXPECT_NO_THROW(TimelineScale::numeric(5, 5));
    EXPECT_TRUE(TimelineRange::numeric(4, 4).isPoint());
    EXPECT_FALSE(TimelineRange::numeric(4, 5).isPoint());
    // The full text joins the argument name, the message and the rejected value, here the end 5
    // written as 5.0.
    EXPECT_STREQ(timelineArgumentErrorOf([] { TimelineScale::numeric(10, 5); }).what(),
                 "Invalid argument (end): A timeline scale end cannot precede its start: 5.0");
}

TEST(TimelineCoordinateTest, FractionsAndTheirInverse) {
    // A scale with zero span cannot divide by it, so a coordinate as far off as -40 still maps to
    // the middle, 0.5, and fraction 0.9 maps back to the single value 0.
    const auto flat = TimelineScale::numeric(0, 0);
    EXPECT_EQ(flat.fractionFor(NumericCoordinate{-40}), 0.5);
    EXPECT_EQ(flat.coordinateForFraction(0.9), TimelineCoordinate(NumericCoordinate{0}));
    const auto scale = TimelineScale::numeric(0, 200);
    // Fractions are not clamped to the scale: on 0 to 200, -100 gives -100 / 200 = -0.5 and 300
    // gives 1.5. These fractions are exact in binary, which is why plain equality works in both
    // directions.
    for (auto [value, fraction] : std::vector<std::pair<double, double>>{{50, 0.25}, {-100, -0.5}, {300, 1.5}}) {
        EXPECT_EQ(scale.fractionFor(NumericCoordinate{value}), fraction);
        EXPECT_EQ(scale.coordinateForFraction(fraction), TimelineCoordinate(NumericCoordinate{value}));
    }
    const auto days = TimelineScale::timestamp(DateTime::utc(2024, 1, 1), DateTime::utc(2024, 1, 3));
    EXPECT_EQ(days.coordinateForFraction(0.5), TimelineCoordinate(TimestampCoordinate{DateTime::utc(2024, 1, 2)}));
    // Noon on the first day is 12 of 48 hours, hence 0.25.
    EXPECT_EQ(days.fractionFor(TimestampCoordinate{DateTime::utc(2024, 1, 1, 12)}), 0.25);
    // Half a microsecond rounds away from zero.
    const auto tiny =
        TimelineScale::timestamp(DateTime::fromMicrosecondsSinceEpoch(0), DateTime::fromMicrosecondsSinceEpoch(1));
    EXPECT_EQ(timestampValue(tiny.coordinateForFraction(0.5)).microsecondsSinceEpoch(), 1);
    // The negative side tells this rounding apart from others: truncating, or adding a half and
    // flooring, would give 0 here instead of -1.
    EXPECT_EQ(timestampValue(tiny.coordinateForFraction(-0.5)).microsecondsSinceEpoch(), -1);
}

TEST(TimelineCoordinateTest, MovingARangeKeepsItsDurationInsideTheScale) {
    const auto scale = TimelineScale::numeric(0, 100);
    const auto range = TimelineRange::numeric(10, 20);
    // The range is 10 long. Moved to 95 it would end at 105, so its start is pulled back to 100 -
    // 10 = 90. Moved to -5 it starts at 0, and at 40 it fits as asked.
    for (auto [to, start, end] :
         std::vector<std::tuple<double, double, double>>{{95, 90, 100}, {-5, 0, 10}, {40, 40, 50}})
        EXPECT_EQ(scale.moveRangePreservingDuration(range, NumericCoordinate{to}), TimelineRange::numeric(start, end));
    // A range longer than the scale fits nowhere, so the move is refused rather than the range
    // shortened.
    auto e = timelineArgumentErrorOf(
        [&] { scale.moveRangePreservingDuration(TimelineRange::numeric(0, 150), NumericCoordinate{3}); });
    EXPECT_EQ(e.name(), "range");
    EXPECT_EQ(e.message(), "Range duration (150.0) exceeds scale span (100.0)");

    const auto hours = TimelineScale::timestamp(DateTime::utc(2024, 1, 1), DateTime::utc(2024, 1, 2));
    e = timelineArgumentErrorOf([&] {
        hours.moveRangePreservingDuration(
            TimelineRange::timestamp(DateTime::utc(2024, 1, 1), DateTime::utc(2024, 1, 2, 2)),
            TimestampCoordinate{DateTime::utc(2024, 1, 1)});
    });
    // Hours run on past a day instead of wrapping, so one day and two hours reads 26:00:00 with
    // six decimals for the microseconds.
    EXPECT_EQ(e.message(), "Range duration (26:00:00.000000) exceeds scale span (24:00:00.000000)");
    // Two hours starting at 23:00 would run to 01:00 the next day, so the start slides back to
    // 22:00 and the end meets the scale's end exactly.
    const auto moved = hours.moveRangePreservingDuration(
        TimelineRange::timestamp(DateTime::utc(2024, 1, 1, 1), DateTime::utc(2024, 1, 1, 3)),
        TimestampCoordinate{DateTime::utc(2024, 1, 1, 23)});
    EXPECT_EQ(moved, TimelineRange::timestamp(DateTime::utc(2024, 1, 1, 22), DateTime::utc(2024, 1, 2)));
}

TEST(TimelineCoordinateTest, NumericLabels) {
    const auto plain = TimelineScale::numeric(-10, 2000);
    // Whole numbers lose their decimal part, thousands get no separator, and negative zero drops
    // its sign.
    for (auto [value, text] : std::vector<std::pair<double, const char*>>{
             {7.0, "7"}, {7.5, "7.5"}, {-3.0, "-3"}, {1200, "1200"}, {0.125, "0.125"}, {-0.0, "0"}})
        EXPECT_EQ(plain.format(NumericCoordinate{value}), QString::fromLatin1(text));
    // Prefix and suffix are trimmed and then set off by one space. A prefix of nothing but blanks
    // adds neither text nor a space.
    const auto years = TimelineScale::numeric(0, 100, QStringLiteral("  Year "), QStringLiteral("AD"));
    EXPECT_EQ(years.format(NumericCoordinate{12}), QStringLiteral("Year 12 AD"));
    EXPECT_EQ(TimelineScale::numeric(0, 1, QStringLiteral("   ")).format(NumericCoordinate{1}), QStringLiteral("1"));
}

TEST(TimelineCoordinateTest, TheTwoNumberFormatsDiffer) {
    // In doubles this sum is slightly above 0.3. The first format keeps the digits that show it,
    // while the pattern rounds them off, just as it turns 1e-13 into 0.
    const double sum = 0.1 + 0.2;
    EXPECT_EQ(formatTimelineValue(sum), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(formatTimelineNumberPattern(sum), QStringLiteral("0.3"));
    for (auto [value, pattern] : std::vector<std::pair<double, const char*>>{
             {100, "100"}, {2.5, "2.5"}, {-3, "-3"}, {1e-13, "0"}, {123456789012.0, "123456789012"}})
        EXPECT_EQ(formatTimelineNumberPattern(value), QString::fromLatin1(pattern)) << value;
    // This third form keeps ".0" on whole numbers, the same style the error messages and
    // coordinateToString use.
    EXPECT_EQ(timelineDoubleText(12), "12.0");
    EXPECT_EQ(timelineDoubleText(2.5), "2.5");
}

TEST(TimelineCoordinateTest, StrictNumberParsing) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The whole text must be one finite decimal number, with blanks allowed around it. 1e400 is
    // refused because it overflows a double. Hex, "inf" and "nan" are refused although strtod
    // would accept them, so a parser built directly on it would fail here.
    for (const Case& c : std::vector<Case>{{"1e3", 1000.0},
                                           {" -2.5 ", -2.5},
                                           {"+4", 4.0},
                                           {".5", 0.5},
                                           {"0", 0.0},
                                           {"Infinity", std::nullopt},
                                           {"inf", std::nullopt},
                                           {"nan", std::nullopt},
                                           {"abc", std::nullopt},
                                           {"", std::nullopt},
                                           {"1e400", std::nullopt},
                                           {"12abc", std::nullopt},
                                           {"1 2", std::nullopt},
                                           {"+-1", std::nullopt},
                                           {"0x10", std::nullopt}})
        EXPECT_EQ(parseTimelineNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(TimelineCoordinateTest, TimestampLabelsInTwoZones) {
    for (const char* zone : {"UTC", "America/New_York"}) {
        TimelineZoneScope scope(zone);
        // The local time is built after the scope has set the zone, because the same fields name a
        // different instant in each zone.
        const DateTime wall = DateTime::local(2024, 3, 5, 9, 7);
        EXPECT_EQ(formatTimelineTimestamp(wall), QStringLiteral("Mar 5, 2024 09:07")) << zone;
        const auto scale = TimelineScale::timestamp(wall, DateTime::local(2024, 12, 1), QStringLiteral("BCE"));
        // The coordinate goes in as UTC and must come out in local time, so the label reads 09:07
        // in both zones. "BCE" is appended as plain text and does not alter the year.
        EXPECT_EQ(scale.format(TimestampCoordinate{wall.toUtc()}), QStringLiteral("Mar 5, 2024 09:07 BCE")) << zone;
        // Year 0 and years before it keep the ISO numbering.
        EXPECT_EQ(formatTimelineDate(DateTime::local(0, 1, 1)), QStringLiteral("Jan 1, 0000")) << zone;
        // Years are padded to four digits with the minus sign in front, so -499 becomes -0499.
        EXPECT_EQ(formatTimelineDate(DateTime::local(-499, 7, 4, 12)), QStringLiteral("Jul 4, -0499")) << zone;
    }
    TimelineZoneScope scope("America/New_York");
    // 14:00 UTC is 09:00 in New York in winter.
    EXPECT_EQ(formatTimelineTimestamp(DateTime::utc(2024, 1, 10, 14)), QStringLiteral("Jan 10, 2024 09:00"));
}

TEST(TimelineCoordinateTest, PickerDatesConvertAroundYearZero) {
    struct Case {
        std::int64_t iso;
        int qYear;
    };
    // QDate has no year zero and goes from -1 straight to 1, so ISO years from 0 downwards sit one
    // lower in Qt: 0 becomes -1 and -9999 becomes -10000. Both directions are checked, since a
    // slip in one would move a date by a year.
    for (const Case& c : std::vector<Case>{{2024, 2024}, {1, 1}, {0, -1}, {-1, -2}, {-9999, -10000}}) {
        const QDate date = timelineQDateFor(c.iso, 2, 28);
        EXPECT_EQ(date.year(), c.qYear);
        EXPECT_EQ(timelineIsoYearOf(date), c.iso);
    }
    TimelineZoneScope scope("Europe/Berlin");
    const DateTime old = DateTime::local(2024, 3, 5, 9, 7, 33);
    // The new date replaces year, month and day while hour and minute come from the old value.
    // Seconds are dropped, so 09:07:33 becomes 09:07:00.
    const DateTime moved = timelineWithDate(old, timelineQDateFor(-499, 6, 1));
    const auto f = timelineLocalFields(moved);
    EXPECT_EQ(f.year, -499);
    EXPECT_EQ(f.month, 6);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.hour, 9);
    EXPECT_EQ(f.minute, 7);
    EXPECT_EQ(f.second, 0);
    // Setting the time works the other way round: the day stays 5, the clock becomes 18:45, and
    // the old 33 seconds are cleared as well.
    const auto timed = timelineLocalFields(timelineWithTime(old, 18, 45));
    EXPECT_EQ(timed.day, 5);
    EXPECT_EQ(timed.hour, 18);
    EXPECT_EQ(timed.minute, 45);
    EXPECT_EQ(timed.second, 0);
    EXPECT_EQ(timelineLocalFields(timelineFirstDate()).year, -9999);
    EXPECT_EQ(timelineLocalFields(timelineLastDate()).year, 9999);
    EXPECT_EQ(timelineLocalFields(timelineLastDate()).month, 12);
}

TEST(TimelineColorTest, LaneColourTexts) {
    struct Case {
        const char* text;
        QRgb argb;
    };
    // Six digits get full opacity, and eight are read with alpha first, so 807C9C74 has alpha
    // 0x80. One leading # is optional and outer blanks are ignored. The three-digit short form, a
    // second # and non-hex letters fall back to the default lane colour.
    for (const Case& c : std::vector<Case>{{"#7C9C74", 0xFF7C9C74},
                                           {"7C9C74", 0xFF7C9C74},
                                           {" #807C9C74 ", 0x807C9C74},
                                           {"#abc", kTimelineDefaultLaneColor},
                                           {"", kTimelineDefaultLaneColor},
                                           {"#GG9C7400", kTimelineDefaultLaneColor},
                                           {"##7C9C74", kTimelineDefaultLaneColor}})
        EXPECT_EQ(parseTimelineLaneColor(QString::fromLatin1(c.text)).rgba(), c.argb) << c.text;
    // Here the caller supplies the fallback, unlike the lane parser with its fixed default.
    EXPECT_EQ(parseTimelineColor(QStringLiteral("nope"), QColor(Qt::red)), QColor(Qt::red));
    // The hex text is lower case and puts alpha first, matching the eight-digit form the parser
    // reads.
    EXPECT_EQ(timelineColorHex(QColor::fromRgba(0x0A0B0C0D)), QStringLiteral("#0a0b0c0d"));
    // A bound instead of equality with 1 leaves room for floating-point rounding.
    EXPECT_GT(timelineRelativeLuminance(Qt::white), 0.99);
    EXPECT_LT(timelineRelativeLuminance(QColor(0x26, 0x2A, 0x3C)), 0.179);
}

}  // namespace
}  // namespace tessarine_studio
