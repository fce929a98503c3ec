/*
 * Checks the geometry that TimelineResolvedLayout computes from a timeline: lanes, rows, markers,
 * labels and axis indicators. LayoutFixture builds the record, resolve turns it into a layout with
 * made-up text widths, and the tests compare exact pixels. Bad input is tested twice, once as the
 * error that resolving throws and once as the problem timelineLayoutProblem finds beforehand. The
 * last test resolves from an earlier layout and compares the result with a fresh one.
 */
#include "features/timeline/timeline_layout.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace tessarine_studio {
namespace {

using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::TimelineLane;
using tessarine_client::UuidValue;

// A numeric timeline 0..100 on an axis 1000 wide: one unit is 10 pixels.
struct LayoutFixture {
    Timeline timeline;
    double labelWidth = 10;  // every title's measured width
    // Stands in for measuring an axis label, so overlaps can be worked out by hand: 20 wide means
    // 10 to either side of its position.
    std::function<double(const QString&)> axisWidthOf = [](const QString&) { return 20.0; };

    LayoutFixture() {
        timeline.coordinateMode = TimelineCoordinateMode::numeric;
        timeline.name = "T";
        timeline.startValue = 0;
        timeline.endValue = 100;
        // The event list is present from the start because event() appends to it without checking;
        // the lane list is created by the first call of lane().
        timeline.events.emplace();
    }
    // Returns the new lane's id for use in event(). Pass an id text when the order of lanes with
    // equal sortOrder matters, as a tie is settled by that text.
    UuidValue lane(std::int64_t sortOrder, const char* id = nullptr) {
        if (!timeline.lanes) timeline.lanes.emplace();
        TimelineLane l;
        if (id) l.id = UuidValue::parse(id);
        l.name = "Lane " + std::to_string(sortOrder);
        l.color = "#7C9C74";
        l.sortOrder = sortOrder;
        timeline.lanes->push_back(l);
        return l.id;
    }
    // Nothing is checked here, so a test can store a reversed range or a lane id that does not
    // exist.
    UuidValue event(double start, std::optional<double> end = {}, std::optional<UuidValue> laneId = {},
                    const char* title = "E") {
        TimelineEvent e;
        e.title = title;
        e.startValue = start;
        e.endValue = end;
        e.laneId = laneId;
        timeline.events->push_back(e);
        return e.id;
    }
    // Copies the timeline into a new record on each call, so changes made between two calls are
    // seen and earlier layouts keep their own data. The axis runs over 1000 pixels and starts at x
    // = 60, which puts the value 50 at 560.
    std::shared_ptr<const TimelineResolvedLayout> resolve(bool showMainRow = false) {
        const double w = labelWidth;
        return TimelineResolvedLayout::resolve(std::make_shared<const Timeline>(timeline), timelineScaleFor(timeline),
                                               showMainRow, 1000, QStringLiteral("#ff000000"), axisWidthOf,
                                               [w](const QString&) { return QSizeF(w, 15); });
    }
};

TEST(TimelineLayoutTest, AnEmptyTimelineHasOnlyTheMainLane) {
    LayoutFixture f;
    const auto layout = f.resolve();
    ASSERT_EQ(layout->lanes().size(), 1u);
    EXPECT_EQ(layout->lanes()[0].name, QStringLiteral("Main"));
    EXPECT_FALSE(layout->lanes()[0].id);
    // A lane without rows is 40 high, and a row adds 52 to that: one row gives 92, two give 144.
    EXPECT_EQ(layout->lanes()[0].height, 40);
    EXPECT_EQ(layout->lanes()[0].rowCount, 0);
    EXPECT_EQ(layout->contentHeight(), 40);
    EXPECT_TRUE(layout->indicators().empty());
}

TEST(TimelineLayoutTest, MainLaneShowsWhenAskedOrWhenItHoldsEvents) {
    LayoutFixture f;
    const auto lane = f.lane(0);
    f.event(10, {}, lane);
    // The only event sits in the added lane, so Main is left out unless asked for.
    EXPECT_EQ(f.resolve(false)->lanes().size(), 1u);
    const auto shown = f.resolve(true);
    ASSERT_EQ(shown->lanes().size(), 2u);
    // Main comes first and is empty, hence 40 high, with a gap of 12 before the next lane.
    EXPECT_EQ(shown->lanes()[1].top, 40 + 12);
    // An event whose lane was deleted goes to Main.
    const auto orphan = f.event(20, {}, UuidValue::random());
    const auto layout = f.resolve(false);
    ASSERT_EQ(layout->lanes().size(), 2u);
    ASSERT_EQ(layout->lanes()[0].events.size(), 1u);
    EXPECT_EQ(layout->lanes()[0].events[0].event->id, orphan);
}

TEST(TimelineLayoutTest, LanesOrderBySortOrderThenIdText) {
    LayoutFixture f;
    // Has the lowest id text but the highest sortOrder, which shows that the id decides only
    // between equals. The two lanes after it are stored in reverse, so keeping the stored order
    // would fail as well.
    const auto two = f.lane(2, "00000000-0000-4000-8000-000000000001");
    const auto oneB = f.lane(1, "00000000-0000-4000-8000-00000000000b");
    const auto oneA = f.lane(1, "00000000-0000-4000-8000-00000000000a");
    const auto layout = f.resolve();
    ASSERT_EQ(layout->lanes().size(), 3u);  // no Main: there are lanes and nothing unassigned
    EXPECT_EQ(layout->lanes()[0].id, oneA);
    EXPECT_EQ(layout->lanes()[1].id, oneB);
    EXPECT_EQ(layout->lanes()[2].id, two);
    EXPECT_EQ(layout->lanes()[1].top, 52);
    EXPECT_EQ(layout->contentHeight(), 3 * 40 + 2 * 12);
}

TEST(TimelineLayoutTest, GreedyRows) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, std::optional<double>>> events;
        std::vector<double> rowTops;  // per event in stored order, from the top of the lane area
        double laneHeight;
    };
    // An event takes the first row where it does not collide. With points at 10, 10 and 20 the
    // second is pushed to row 1, at 40 + 52 = 92, and the third fits into row 0 again. Ranges that
    // meet at 10 share an edge and need two rows, whereas a gap of one unit, 10 pixels, is enough
    // to share a row.
    const std::vector<Case> cases = {
        {"points at 10, 10 and 20", {{10, {}}, {10, {}}, {20, {}}}, {40, 92, 40}, 144},
        {"touching ranges", {{0, 10}, {10, 20}}, {40, 92}, 144},
        {"separate ranges", {{0, 10}, {11, 20}}, {40, 40}, 92},
    };
    for (const Case& c : cases) {
        LayoutFixture f;
        std::vector<UuidValue> ids;
        for (auto [start, end] : c.events) ids.push_back(f.event(start, end));
        // Equal coordinates order by the id's text: ascending ids keep the stored order.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // The number is a single digit for these short cases, which keeps the last group of
            // the id at its twelve characters.
            ids[i] = UuidValue::parse("00000000-0000-4000-8000-00000000000" + std::to_string(i + 1));
            (*f.timeline.events)[i].id = ids[i];
        }
        const auto layout = f.resolve();
        EXPECT_EQ(layout->lanes()[0].height, c.laneHeight) << c.name;
        for (std::size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(layout->eventById(ids[i]).rowTop, c.rowTops[i]) << c.name << " event " << i;
    }
}

TEST(TimelineLayoutTest, MarkersAndLabels) {
    LayoutFixture f;
    const auto point = f.event(50);
    const auto flat = f.event(70, 70.0);
    auto layout = f.resolve();
    const auto& p = layout->eventById(point);
    // Row 0 of Main: centre line at 0 + 40 + 82 + 26 = 148; x = 1000 * 0.5 + 60.
    EXPECT_EQ(p.markerRect, QRectF(553, 141, 14, 14));
    ASSERT_TRUE(p.labelRect);
    // The label is centred under the marker: 560 - 5 = 555, and its top lies 4 below the marker's
    // bottom at 155.
    EXPECT_EQ(*p.labelRect, QRectF(555, 159, 10, 15));
    // The hit area encloses marker and label, 553 to 567 across and 141 to 174 down, widened by 7
    // on each side.
    EXPECT_EQ(p.hitRect, QRectF(546, 134, 28, 47));
    // A range that ends where it starts is an 8-wide bar, not a point.
    const auto& bar = layout->eventById(flat);
    EXPECT_TRUE(bar.hasStoredEnd);
    EXPECT_EQ(bar.markerRect.width(), 8);
    EXPECT_EQ(bar.markerRect.height(), 20);

    // A bar 100 wide keeps a 60-wide title inside, puts a 95-wide one under it.
    LayoutFixture g;
    const auto wide = g.event(10, 20.0);
    g.labelWidth = 60;
    EXPECT_FALSE(g.resolve()->eventById(wide).labelRect);
    // The title is narrower than the bar and still does not go inside, so part of the bar's 100
    // pixels must stay free around it.
    g.labelWidth = 95;
    EXPECT_TRUE(g.resolve()->eventById(wide).labelRect);

    // A point near the axis start keeps its label on the axis.
    LayoutFixture h;
    const auto nearStart = h.event(0.2);  // x = 62
    h.labelWidth = 120;
    // Centred on 62, a label 120 wide would begin at 2; it is moved right to the axis start at 60.
    EXPECT_EQ(h.resolve()->eventById(nearStart).labelRect->left(), 60);
}

TEST(TimelineLayoutTest, AxisLabelsHideWhenTheyOverlap) {
    LayoutFixture f;
    f.event(0);     // at the start: no extra indicator
    f.event(40);    // x = 460
    f.event(41);    // x = 470: overlaps 40's label (20 wide)
    f.event(43);    // x = 490: clear of 40's
    f.event(99.5);  // x = 1055: overlaps the end label at 1060
    f.event(100);   // at the end
    const auto layout = f.resolve();
    // Six events give four indicators, since those at 0 and 100 coincide with the start and end
    // indicators.
    ASSERT_EQ(layout->indicators().size(), 4u);
    std::vector<bool> shown;
    for (const auto& i : layout->indicators()) shown.push_back(i.showLabel);
    // The label at 40 covers 450 to 470 and the one at 41 covers 460 to 480, so the second is
    // hidden. The one at 43 starts at 480 and is shown. The one at 99.5 reaches 1065, into the end
    // label that begins at 1050, and the end label takes precedence.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(layout->startIndicator().showLabel);
    EXPECT_TRUE(layout->endIndicator().showLabel);
    EXPECT_EQ(layout->startIndicator().label, QStringLiteral("0"));
}

TEST(TimelineLayoutTest, BadInputFailsWithItsMessage) {
    struct Case {
        const char* name;
        std::function<void(LayoutFixture&)> change;
        // The name that the error reports for the offending input, which is compared along with
        // its message.
        const char* argument;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no start value", [](LayoutFixture& f) { f.timeline.startValue.reset(); }, "timeline",
         "Numeric timelines require startValue"},
        {"event without start",
         [](LayoutFixture& f) {
             f.event(1);
             f.timeline.events->back().startValue.reset();
         },
         "event", "Numeric events require startValue"},
        {"negative label", [](LayoutFixture& f) { f.axisWidthOf = [](const QString&) { return -1.0; }; },
         "estimateLabelWidth", "Must be finite and non-negative"},
    };
    for (const Case& c : cases) {
        LayoutFixture f;
        c.change(f);
        try {
            auto t = std::make_shared<const Timeline>(f.timeline);
            // The scale is given outright instead of being derived from the timeline, so the
            // checks met here are those of resolve itself, even in the case without a startValue.
            TimelineResolvedLayout::resolve(t, TimelineScale::numeric(0, 100), false, 1000, QString(), f.axisWidthOf,
                                            [](const QString&) { return QSizeF(1, 1); });
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << c.name;
        } catch (const TimelineArgumentError& e) {
            EXPECT_EQ(e.name(), c.argument) << c.name;
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
    LayoutFixture f;
    // An axis width of 0 is refused, although the timeline and its scale are sound.
    EXPECT_THROW(
        TimelineResolvedLayout::resolve(std::make_shared<const Timeline>(f.timeline), TimelineScale::numeric(0, 1),
                                        false, 0, QString(), f.axisWidthOf, [](const QString&) { return QSizeF(); }),
        TimelineArgumentError);
    // eventById throws for an unknown id, so it suits only ids known to be in the layout.
    EXPECT_THROW(f.resolve()->eventById(UuidValue::random()), TimelineStateError);
}

TEST(TimelineLayoutTest, ProblemsAreFoundBeforeLayout) {
    struct Case {
        const char* name;
        std::function<void(LayoutFixture&)> change;
        bool problem;
    };
    const std::vector<Case> cases = {
        {"sound", [](LayoutFixture&) {}, false},
        {"missing end", [](LayoutFixture& f) { f.timeline.endValue.reset(); }, true},
        {"reversed", [](LayoutFixture& f) { f.timeline.endValue = -1; }, true},
        {"event without start",
         [](LayoutFixture& f) {
             f.event(1);
             f.timeline.events->back().startValue.reset();
         },
         true},
        {"event ending before it starts", [](LayoutFixture& f) { f.event(5, 4.0); }, true},
        {"timestamp without bounds",
         [](LayoutFixture& f) { f.timeline.coordinateMode = TimelineCoordinateMode::timestamp; }, true},
    };
    // Only the presence of a problem is compared, not its text. Unlike resolving, the function
    // reports by its return value, so no case here needs a catch.
    for (const Case& c : cases) {
        LayoutFixture f;
        c.change(f);
        EXPECT_EQ(timelineLayoutProblem(f.timeline).has_value(), c.problem) << c.name;
    }
}

// A zoom step resolves from the previous layout of the same record: the result is the one a fresh
// layout at that width gives, without measuring titles again; another record is laid out afresh.
TEST(TimelineLayoutTest, AZoomStepFromThePreviousLayoutMatchesAFreshOne) {
    LayoutFixture f;
    const auto a = f.lane(1);
    f.event(10, 30, a, "Long title of a short bar");
    f.event(20, std::nullopt, a, "Point");
    // Belongs to no lane, so Main appears beside lane a and the comparison covers more than one
    // lane.
    f.event(25, 26, std::nullopt, "Unassigned");
    f.event(50, 90, a, "Wide");
    const auto record = std::make_shared<const Timeline>(f.timeline);
    int measured = 0;
    auto measure = [&](const QString& title) {
        ++measured;
        return QSizeF(title.size() * 7.0, 15);
    };
    QStringList axisMeasured;  // the axis labels measured by the latest resolve
    auto measureAxis = [&](const QString& label) {
        axisMeasured << label;
        return label.size() * 6.0;
    };
    // Clears the list first, so axisMeasured holds only the labels of the latest call and has to
    // be read before the next one.
    auto resolveAt = [&](std::shared_ptr<const Timeline> t, double width, const TimelineResolvedLayout* previous) {
        axisMeasured.clear();
        return TimelineResolvedLayout::resolve(t, timelineScaleFor(*t), false, width, QStringLiteral("#ff000000"),
                                               measureAxis, measure, previous);
    };
    auto previous = resolveAt(record, 1000, nullptr);
    // One measurement for each of the four events.
    EXPECT_EQ(measured, 4);
    // Zooms out, then far in, then back to the first width. Each step starts from the layout of
    // the step before, so errors that build up along the way would show.
    for (const double width : {250.0, 4000.0, 1000.0}) {
        const auto stepped = resolveAt(record, width, previous.get());
        EXPECT_EQ(measured, 4) << width;  // titles are not measured again
        // Nor are the axis labels the previous step measured.
        QStringList measuredBefore;
        // A negative labelWidth marks a label that was not measured, so only the others count as
        // known from the previous step.
        for (const auto* ind : {&previous->startIndicator(), &previous->endIndicator()})
            if (ind->labelWidth >= 0) measuredBefore << ind->label;
        for (const auto& ind : previous->indicators())
            if (ind.labelWidth >= 0) measuredBefore << ind.label;
        EXPECT_FALSE(measuredBefore.isEmpty());
        for (const QString& label : axisMeasured)
            EXPECT_FALSE(measuredBefore.contains(label)) << width << " " << label.toStdString();
        const auto fresh = resolveAt(record, width, nullptr);
        // The fresh layout measured the four titles again, so the counter is set back for the
        // check in the next pass.
        measured = 4;
        ASSERT_EQ(stepped->lanes().size(), fresh->lanes().size());
        for (std::size_t l = 0; l < fresh->lanes().size(); ++l) {
            const auto& x = stepped->lanes()[l];
            const auto& y = fresh->lanes()[l];
            EXPECT_EQ(x.rowCount, y.rowCount);
            ASSERT_EQ(x.events.size(), y.events.size());
            for (std::size_t i = 0; i < y.events.size(); ++i) {
                EXPECT_EQ(x.events[i].event->id, y.events[i].event->id);
                EXPECT_EQ(x.events[i].markerRect, y.events[i].markerRect) << width;
                EXPECT_EQ(x.events[i].labelRect, y.events[i].labelRect) << width;
                EXPECT_EQ(x.events[i].hitRect, y.events[i].hitRect) << width;
                // Compares addresses: the lookup has to lead into the new layout's own lanes and
                // not into those of the previous one.
                EXPECT_EQ(stepped->findEvent(y.events[i].event->id), &x.events[i]);
            }
        }
        ASSERT_EQ(stepped->indicators().size(), fresh->indicators().size());
        for (std::size_t i = 0; i < fresh->indicators().size(); ++i) {
            EXPECT_EQ(stepped->indicators()[i].x, fresh->indicators()[i].x);
            EXPECT_EQ(stepped->indicators()[i].showLabel, fresh->indicators()[i].showLabel) << width << " " << i;
            // Text and width are compared for shown labels only; for a hidden one the two layouts
            // may differ there.
            if (fresh->indicators()[i].showLabel) {
                EXPECT_EQ(stepped->indicators()[i].label, fresh->indicators()[i].label);
                EXPECT_EQ(stepped->indicators()[i].labelWidth, fresh->indicators()[i].labelWidth);
            }
        }
        // Replaces the older layout, which is freed if nothing else holds it, so a stepped layout
        // must not depend on it.
        previous = stepped;
    }
    // A new record (an event moved) is not taken from the old layout.
    f.timeline.events->front().startValue = 5;
    const auto moved = resolveAt(std::make_shared<const Timeline>(f.timeline), 1000, previous.get());
    // The counter stood at 4, and four more measurements show that the titles of the new record
    // were not taken from the old layout.
    EXPECT_EQ(measured, 8);
    // Lane a comes last because Main is first, and the moved event leads it since 5 is now the
    // lowest start there.
    EXPECT_EQ(moved->lanes().back().events.front().start, TimelineCoordinate(NumericCoordinate{5}));
}

}  // namespace
}  // namespace tessarine_studio
