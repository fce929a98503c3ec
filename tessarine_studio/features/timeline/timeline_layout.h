#pragma once

// Timeline layout (no widgets): one timeline turned into lanes, rows, marker, label and hit
// rectangles, and the axis indicators with which of their labels show. A pure computation; the
// view resolves it on every build, the painter and the hit tests read it.

#include "features/timeline/timeline_coordinate.h"

#include "protocol/definitions/timeline_records.h"
#include "protocol/uuid_value.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

namespace timeline_geometry {
inline constexpr double kAxisInset = 60;
inline constexpr double kAxisBand = 82;
inline constexpr double kLaneHeader = 40;
inline constexpr double kRowHeight = 52;
inline constexpr double kRowCentre = 26;
inline constexpr double kLaneGap = 12;
inline constexpr double kPointSize = 14;
inline constexpr double kBarHeight = 20;
inline constexpr double kMinBarWidth = 8;
inline constexpr double kLabelGap = 4;
inline constexpr double kHitMargin = 7;
inline constexpr double kAxisY = 34;
}  // namespace timeline_geometry

struct TimelineResolvedEvent {
    const tessarine_client::TimelineEvent* event = nullptr;  // owned by the layout's timeline
    QString title;                                           // the event's title, converted once for painting
    TimelineCoordinate start;
    TimelineCoordinate end;     // the stored end, or the start
    bool hasStoredEnd = false;  // a range (a bar), else a point
    double rowTop = 0;          // from the top of the lane area
    double rowHeight = timeline_geometry::kRowHeight;
    QRectF markerRect;
    std::optional<QRectF> labelRect;  // none when the title sits inside the bar
    QRectF hitRect;
    QSizeF labelSize;  // the title's measured size, whatever the zoom
};

struct TimelineResolvedLane {
    std::optional<tessarine_client::UuidValue> id;  // none for "Main"
    QString name;
    QString color;  // as stored; parsed when painted
    double top = 0;
    double height = 0;
    int rowCount = 0;
    std::vector<TimelineResolvedEvent> events;  // in placement order
};

struct TimelineAxisIndicator {
    TimelineCoordinate coordinate;
    double fraction = 0;
    double x = 0;
    QString label;           // empty for a tick whose label is hidden by a neighbour's in any case
    double labelWidth = -1;  // the label's estimated width, or -1 when not measured
    bool showLabel = true;
};

using TimelineLabelWidth = std::function<double(const QString&)>;
using TimelineLabelSize = std::function<QSizeF(const QString&)>;

class TimelineResolvedLayout {
public:
    // Fails (TimelineArgumentError) for a bad axis width, a scale of the other mode, missing
    // bounds, an event without a start of the timeline's mode, or a bad label estimate.
    // With `previous`, a layout of the same timeline record at another width, the lanes, rows,
    // title sizes and axis labels with their widths are taken from it and only what the width moves is placed again:
    // zooming costs what the zoom changes.
    static std::shared_ptr<const TimelineResolvedLayout> resolve(
        std::shared_ptr<const tessarine_client::Timeline> timeline, const TimelineScale& scale, bool showMainRow,
        double axisWidth, const QString& mainLaneColor, const TimelineLabelWidth& estimateLabelWidth,
        const TimelineLabelSize& measureEventLabel, const TimelineResolvedLayout* previous = nullptr);

    const TimelineScale& scale() const { return scale_; }
    double axisInset() const { return timeline_geometry::kAxisInset; }
    double axisWidth() const { return axisWidth_; }
    const std::vector<TimelineResolvedLane>& lanes() const { return lanes_; }
    // Built when first asked for: a zoom step that no one hit-tests never pays for it.
    const std::unordered_map<tessarine_client::UuidValue, const TimelineResolvedEvent*>& eventsById() const;
    const TimelineAxisIndicator& startIndicator() const { return startIndicator_; }
    const TimelineAxisIndicator& endIndicator() const { return endIndicator_; }
    const std::vector<TimelineAxisIndicator>& indicators() const { return indicators_; }
    double contentHeight() const { return contentHeight_; }
    const tessarine_client::Timeline& timeline() const { return *timeline_; }

    // Fails with TimelineStateError "No resolved event for <id>".
    const TimelineResolvedEvent& eventById(const tessarine_client::UuidValue& id) const;
    const TimelineResolvedEvent* findEvent(const tessarine_client::UuidValue& id) const;

    explicit TimelineResolvedLayout(TimelineScale scale) : scale_(std::move(scale)) {}

private:
    std::shared_ptr<const tessarine_client::Timeline> timeline_;
    TimelineScale scale_;
    double axisWidth_ = 0;
    std::vector<TimelineResolvedLane> lanes_;
    mutable std::unordered_map<tessarine_client::UuidValue, const TimelineResolvedEvent*> eventsById_;
    mutable bool eventsIndexed_ = false;
    bool showMainRow_ = false;
    QString mainLaneColor_;
    std::vector<TimelineCoordinate> axisCoordinates_;  // distinct event coordinates, ascending
    TimelineAxisIndicator startIndicator_;
    TimelineAxisIndicator endIndicator_;
    std::vector<TimelineAxisIndicator> indicators_;
    double contentHeight_ = 0;
};

// A label under a marker, kept inside the axis (axisRight = axis width + 60).
QRectF resolveTimelineAdjacentLabelRect(const QRectF& markerRect, const QSizeF& labelSize, double axisRight);

// The event's start in the timeline's mode; fails naming `event` when it has none.
TimelineCoordinate timelineEventStart(const tessarine_client::TimelineEvent& event, bool numeric);
// The stored end, or none.
std::optional<TimelineCoordinate> timelineEventStoredEnd(const tessarine_client::TimelineEvent& event, bool numeric);

// The scale of the timeline's mode; fails naming `timeline` when a bound is missing.
TimelineScale timelineScaleFor(const tessarine_client::Timeline& timeline);

// Why the timeline cannot be laid out (missing or reversed bounds, an event without a start of
// its mode or ending before it), or nothing when it can.
std::optional<QString> timelineLayoutProblem(const tessarine_client::Timeline& timeline);

}  // namespace tessarine_studio
