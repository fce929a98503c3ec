/*
 * Pins the text that sceneTimelineCoordinateLabel gives for an event's place on a numeric or a
 * timestamp timeline, and the incomplete or reversed input for which it gives none.
 */
#include "features/timeline/timeline_event_label.h"

#include "protocol/definitions/timeline_records.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;

// The bounds are optional so that a test can leave one out.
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
    // The suffix is trimmed and joined with one space: " years " gives "1200 years".
    EXPECT_EQ(sceneTimelineCoordinateLabel(numericTimeline(0, 5000, " years "), e), QStringLiteral("1200 years"));
    // The event is reused, so it is now a range. Whole values show no decimals, while 1250.5 keeps
    // its fraction.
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
    // The timeline has no bounds, yet a label is expected, unlike on a numeric timeline. Only the
    // day is shown, not the hour.
    e.startTimestamp = DateTime::local(2024, 3, 5, 12);
    EXPECT_EQ(sceneTimelineCoordinateLabel(t, e), QStringLiteral("March 5, 2024"));
    e.endTimestamp = DateTime::local(2024, 3, 9, 12);
    EXPECT_EQ(sceneTimelineCoordinateLabel(t, e), QStringLiteral("March 5, 2024 – March 9, 2024"));
}

}  // namespace
}  // namespace tessarine_studio
