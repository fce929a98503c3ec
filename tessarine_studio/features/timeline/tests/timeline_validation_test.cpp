/*
 * Pins down the timeline validators and the export file name by example. A validator returns
 * nullopt for acceptable input and otherwise the exact message for the user, so the tests compare
 * whole texts through expectedMessage. The cases also fix which values are allowed at a limit and
 * which checks are skipped when an end is switched off.
 */
#include "features/timeline/timeline_validation.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessarine_studio {
namespace {

std::optional<QString> expectedMessage(const char* s) { return s ? std::optional(QString::fromUtf8(s)) : std::nullopt; }

TEST(TimelineValidationTest, NamesAndNumbers) {
    EXPECT_EQ(validateTimelineName(QStringLiteral("   ")), expectedMessage("Please enter a name"));
    EXPECT_EQ(validateTimelineName(QStringLiteral(" Arc ")), std::nullopt);
    struct Case {
        const char* input;
        const char* message;
    };
    // Infinity is refused like unreadable text because the number has to be finite. Blank text,
    // with or without spaces, gets its own message.
    for (const Case& c : std::vector<Case>{{"1e3", nullptr},
                                           {"abc", "Enter a finite number"},
                                           {"Infinity", "Enter a finite number"},
                                           {"", "Enter a number"},
                                           {"  ", "Enter a number"},
                                           {"-2.5", nullptr}})
        EXPECT_EQ(validateTimelineNumber(QString::fromLatin1(c.input)), expectedMessage(c.message)) << c.input;
    struct EndCase {
        const char* start;
        const char* end;
        const char* message;
    };
    // An equal end is allowed. With the start unreadable there is nothing to compare with, so the
    // end 4 passes here, while an empty end still gets the plain number message.
    for (const EndCase& c : std::vector<EndCase>{{"5", "5", nullptr},
                                                 {"5", "4", "End value must be greater than or equal to start value"},
                                                 {"abc", "4", nullptr},
                                                 {"5", "", "Enter a number"}})
        EXPECT_EQ(validateTimelineEndValue(QString::fromLatin1(c.start), QString::fromLatin1(c.end)),
                  expectedMessage(c.message))
            << c.start << ".." << c.end;
}

TEST(TimelineValidationTest, EventValues) {
    EXPECT_EQ(validateEventStartValue(QStringLiteral("150"), 0, 100),
              expectedMessage("Start must be between 0 and 100"));
    EXPECT_EQ(validateEventStartValue(QStringLiteral("abc"), 0, 100), expectedMessage("Enter a finite start value"));
    EXPECT_EQ(validateEventStartValue(QStringLiteral("100"), 0, 100), std::nullopt);
    EXPECT_EQ(validateEventStartValue(QStringLiteral("-1"), 0.5, 2.25),
              expectedMessage("Start must be between 0.5 and 2.25"));
    // The end comes before the start in this call, the reverse of validateTimelineEndValue: 5 is
    // inside 0 to 100 but lies before the start 10.
    EXPECT_EQ(validateEventEndValue(true, QStringLiteral("5"), QStringLiteral("10"), 0, 100),
              expectedMessage("End must be greater than or equal to start"));
    EXPECT_EQ(validateEventEndValue(true, QStringLiteral("10"), QStringLiteral("10"), 0, 100), std::nullopt);
    // With the flag off the end is ignored, so even junk passes.
    EXPECT_EQ(validateEventEndValue(false, QStringLiteral("junk"), QStringLiteral("10"), 0, 100), std::nullopt);
    EXPECT_EQ(validateEventEndValue(true, QStringLiteral("x"), QStringLiteral("10"), 0, 100),
              expectedMessage("Enter a finite end value"));
    EXPECT_EQ(validateEventEndValue(true, QStringLiteral("101"), QStringLiteral("10"), 0, 100),
              expectedMessage("End must be between 0 and 100"));
}

TEST(TimelineValidationTest, EventTimestamps) {
    const DateTime from = DateTime::utc(2024, 1, 1, 9);
    // The bounds count to the hour: 18:00 on 31 January is past this limit, though the day is the
    // same.
    const DateTime to = DateTime::utc(2024, 1, 31, 17);
    struct Case {
        const char* name;
        DateTime start;
        std::optional<DateTime> end;
        bool hasEnd;
        const char* message;
    };
    // 4 January is inside the bounds, so only its place before the 5th can produce the order
    // message; 4 February is after the start and fails on the bounds alone. The same early end
    // passes once hasEnd is false.
    const std::vector<Case> cases = {
        {"inside", DateTime::utc(2024, 1, 2), std::nullopt, false, nullptr},
        {"late on the last day", DateTime::utc(2024, 1, 31, 18), std::nullopt, false,
         "Start must be within the timeline bounds"},
        {"end missing", DateTime::utc(2024, 1, 2), std::nullopt, true, "Choose an end date and time"},
        {"end before start", DateTime::utc(2024, 1, 5), DateTime::utc(2024, 1, 4), true,
         "End must be greater than or equal to start"},
        {"end outside", DateTime::utc(2024, 1, 5), DateTime::utc(2024, 2, 4), true,
         "End must be within the timeline bounds"},
        {"end ignored when off", DateTime::utc(2024, 1, 5), DateTime::utc(2024, 1, 4), false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validateEventTimestamps(c.start, c.end, c.hasEnd, from, to), expectedMessage(c.message)) << c.name;
}

TEST(TimelineValidationTest, ExportFileNames) {
    // The colon and the slash are dropped, not replaced, so the space after the colon stays while
    // Rise and Fall join.
    EXPECT_EQ(timelineExportFileName(QStringLiteral("Act 1: Rise/Fall")), QStringLiteral("Act 1 RiseFall.png"));
    // Nothing is left of this title, so the fallback name is used.
    EXPECT_EQ(timelineExportFileName(QStringLiteral("<>:\"/\\|?*")), QStringLiteral("timeline.png"));
    // Control characters go too, and no outer spaces remain.
    EXPECT_EQ(timelineExportFileName(QStringLiteral(" Saga\x01\x1f ")), QStringLiteral("Saga.png"));
    EXPECT_EQ(timelineExportFileName(QStringLiteral("Été")), QStringLiteral("Été.png"));
}

}  // namespace
}  // namespace tessarine_studio
