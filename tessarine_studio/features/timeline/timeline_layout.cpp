/*
 * Turns a timeline into positioned geometry for one axis width: lanes stacked downwards, events
 * packed into rows inside them, and axis ticks whose labels do not collide. Sorting and row
 * packing use coordinates alone, while x positions come from the scale and the width. So a
 * previous layout of the same timeline can lend its rows, text sizes and axis coordinates when
 * only the width changes. The result points into the timeline's own events and shares ownership of
 * the timeline to keep them alive. A missing bound or event start throws; timelineLayoutProblem
 * reports such data as a message instead.
 */
#include "features/timeline/timeline_layout.h"

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::TimelineLane;
using tessarine_client::UuidValue;
namespace g = timeline_geometry;

namespace {

// An event ready to be sorted: its coordinates as plain numbers of its mode.
struct SortableEvent {
    // Borrowed from the timeline being resolved, so it is valid only as long as that timeline is.
    const TimelineEvent* event;
    TimelineCoordinate start;
    TimelineCoordinate end;
    bool hasStoredEnd;
    // Only the pair of keys for the timeline's mode is filled; the other stays 0. Timestamps are
    // compared as whole microseconds, without a detour through double.
    double startKey;
    double endKey;
    std::int64_t startUs;
    std::int64_t endUs;
    // Made once per event, so that the sort does not build two strings for every tie it has to
    // break.
    std::string idText;
};

// The horizontal span of an axis label. Both comparisons are strict, so labels that only touch do
// not overlap: 0 to 10 and 10 to 20 may both be shown.
struct LabelBounds {
    double left;
    double right;
    bool overlaps(const LabelBounds& o) const { return left < o.right && o.left < right; }
};

// Picks the bound of the timeline's own mode and throws if it is missing; values stored for the
// other mode are ignored.
TimelineCoordinate timelineBound(const Timeline& t, bool start) {
    if (t.coordinateMode == TimelineCoordinateMode::numeric) {
        const auto& v = start ? t.startValue : t.endValue;
        if (!v)
            throw TimelineArgumentError(
                "timeline", std::string("Numeric timelines require ") + (start ? "start" : "end") + "Value");
        return NumericCoordinate{*v};
    }
    const auto& v = start ? t.startTimestamp : t.endTimestamp;
    if (!v)
        throw TimelineArgumentError(
            "timeline", std::string("Timestamp timelines require ") + (start ? "start" : "end") + "Timestamp");
    return TimestampCoordinate{*v};
}

// Measures the label once: a width kept from the previous step is taken as it stands.
LabelBounds labelBounds(TimelineAxisIndicator& indicator, const TimelineLabelWidth& estimate) {
    // A negative width means "not measured yet". The result is written back into the indicator,
    // which is how it reaches the next layout.
    if (indicator.labelWidth < 0) {
        const double w = estimate(indicator.label);
        if (!std::isfinite(w) || w < 0)
            throw TimelineArgumentError("estimateLabelWidth", "Must be finite and non-negative", timelineDoubleText(w));
        indicator.labelWidth = w;
    }
    const double w = indicator.labelWidth;
    return {indicator.x - w / 2, indicator.x + w / 2};
}

}  // namespace

TimelineCoordinate timelineEventStart(const TimelineEvent& event, bool numeric) {
    if (numeric) {
        if (!event.startValue) throw TimelineArgumentError("event", "Numeric events require startValue");
        return NumericCoordinate{*event.startValue};
    }
    if (!event.startTimestamp) throw TimelineArgumentError("event", "Timestamp events require startTimestamp");
    return TimestampCoordinate{*event.startTimestamp};
}

// No value marks a point event. An end equal to the start is still a stored end and is drawn as a
// bar.
std::optional<TimelineCoordinate> timelineEventStoredEnd(const TimelineEvent& event, bool numeric) {
    if (numeric)
        return event.endValue ? std::optional<TimelineCoordinate>(NumericCoordinate{*event.endValue}) : std::nullopt;
    return event.endTimestamp ? std::optional<TimelineCoordinate>(TimestampCoordinate{*event.endTimestamp})
                              : std::nullopt;
}

TimelineScale timelineScaleFor(const Timeline& t) {
    if (t.coordinateMode == TimelineCoordinateMode::numeric) {
        if (!t.startValue || !t.endValue)
            throw TimelineArgumentError("timeline", "Numeric timelines require startValue and endValue");
        return TimelineScale::numeric(*t.startValue, *t.endValue, QString::fromStdString(t.valuePrefix.value_or("")),
                                      QString::fromStdString(t.valueSuffix.value_or("")));
    }
    if (!t.startTimestamp || !t.endTimestamp)
        throw TimelineArgumentError("timeline", "Timestamp timelines require startTimestamp and endTimestamp");
    return TimelineScale::timestamp(*t.startTimestamp, *t.endTimestamp,
                                    QString::fromStdString(t.eraLabel.value_or("")));
}

// Returns the first problem found, bounds before events. Equal bounds pass, so a timeline of zero
// length is accepted here.
std::optional<QString> timelineLayoutProblem(const Timeline& t) {
    const bool numeric = t.coordinateMode == TimelineCoordinateMode::numeric;
    if (numeric) {
        if (!t.startValue || !t.endValue) return QStringLiteral("This timeline has no start or end value.");
        if (!std::isfinite(*t.startValue) || !std::isfinite(*t.endValue))
            return QStringLiteral("This timeline's start or end value is not a finite number.");
        if (*t.endValue < *t.startValue) return QStringLiteral("This timeline ends before it starts.");
    } else {
        if (!t.startTimestamp || !t.endTimestamp) return QStringLiteral("This timeline has no start or end date.");
        if (*t.endTimestamp < *t.startTimestamp) return QStringLiteral("This timeline ends before it starts.");
    }
    if (t.events)
        for (const TimelineEvent& e : *t.events) {
            const QString title = QString::fromStdString(e.title);
            // Must come before the end check, which dereferences the start and relies on this
            // return when there is none.
            if (numeric ? !e.startValue || !std::isfinite(*e.startValue) : !e.startTimestamp)
                return QStringLiteral("The event \"%1\" has no start.").arg(title);
            // The numeric test is written as a negated >= so that a NaN end fails it too; a plain
            // < would let NaN through.
            if (numeric ? (e.endValue && !(*e.endValue >= *e.startValue))
                        : (e.endTimestamp && *e.endTimestamp < *e.startTimestamp))
                return QStringLiteral("The event \"%1\" ends before it starts.").arg(title);
        }
    return std::nullopt;
}

QRectF resolveTimelineAdjacentLabelRect(const QRectF& markerRect, const QSizeF& labelSize, double axisRight) {
    // A label wider than the axis is cut to the axis width, which also keeps the rightmost allowed
    // left edge from falling before the inset.
    const double width = std::clamp(labelSize.width(), 0.0, std::max(0.0, axisRight - g::kAxisInset));
    const double lo = g::kAxisInset, hi = axisRight - width;
    double left = markerRect.center().x() - width / 2;
    // Slides the centred label back onto the axis. Measured from the inset on an axis 200 wide, a
    // label 80 wide centred at 10 would start at -30 and is moved to 0; centred at 190 it would
    // start at 150 and is moved to 120.
    left = std::max(lo, std::min(left, hi));
    return QRectF(left, markerRect.bottom() + g::kLabelGap, width, labelSize.height());
}

// Built on first use. The pointers lead into lanes_, so the lanes must not change afterwards. If
// an id occurs twice, emplace keeps the first event in lane order.
const std::unordered_map<UuidValue, const TimelineResolvedEvent*>& TimelineResolvedLayout::eventsById() const {
    if (!eventsIndexed_) {
        eventsIndexed_ = true;
        for (const auto& lane : lanes_)
            for (const auto& e : lane.events) eventsById_.emplace(e.event->id, &e);
    }
    return eventsById_;
}

const TimelineResolvedEvent* TimelineResolvedLayout::findEvent(const UuidValue& id) const {
    const auto& index = eventsById();
    const auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

const TimelineResolvedEvent& TimelineResolvedLayout::eventById(const UuidValue& id) const {
    if (const auto* e = findEvent(id)) return *e;
    throw TimelineStateError("No resolved event for " + id.toString());
}

std::shared_ptr<const TimelineResolvedLayout> TimelineResolvedLayout::resolve(
    std::shared_ptr<const Timeline> timeline, const TimelineScale& scale, bool showMainRow, double axisWidth,
    const QString& mainLaneColor, const TimelineLabelWidth& estimateLabelWidth,
    const TimelineLabelSize& measureEventLabel, const TimelineResolvedLayout* previous) {
    // Written to reject NaN and infinity as well as zero and negative widths, any of which would
    // spoil every position below.
    if (!std::isfinite(axisWidth) || axisWidth <= 0)
        throw TimelineArgumentError("axisWidth", "Must be a positive finite value", timelineDoubleText(axisWidth));
    const Timeline& t = *timeline;
    const bool numeric = t.coordinateMode == TimelineCoordinateMode::numeric;
    if (scale.isNumeric() != numeric)
        throw TimelineArgumentError("scale", "The scale mode must match the timeline coordinate mode");

    auto out = std::make_shared<TimelineResolvedLayout>(scale);
    // Shared ownership is needed here: the resolved events hold plain pointers into this timeline.
    out->timeline_ = timeline;
    out->axisWidth_ = axisWidth;
    out->showMainRow_ = showMainRow;
    out->mainLaneColor_ = mainLaneColor;

    const double axisRight = axisWidth + g::kAxisInset;
    // Fraction 0 lands on kAxisInset and fraction 1 on axisRight.
    auto xOf = [&](const TimelineCoordinate& c) { return axisWidth * scale.fractionFor(c) + g::kAxisInset; };
    // Marker, label and hit rectangles: all of an event that depends on the width.
    auto place = [&](TimelineResolvedEvent& r) {
        const double centre = r.rowTop + g::kAxisBand + g::kRowCentre;
        const double x0 = xOf(r.start);
        // Events copied from a previous layout still carry their old label rectangle, which must
        // not survive if the label now fits inside the bar.
        r.labelRect.reset();
        if (r.hasStoredEnd) {
            const double x1 = xOf(r.end);
            const double width = std::max(std::fabs(x1 - x0), g::kMinBarWidth);
            // The bar is built around the midpoint, so one widened to the minimum grows equally to
            // both sides of its true place.
            r.markerRect = QRectF((x0 + x1) / 2 - width / 2, centre - g::kBarHeight / 2, width, g::kBarHeight);
            // The label stays inside the bar only with 12 units to spare. A label 60 wide fits a
            // bar of 72, but at 71 it moves below.
            if (r.labelSize.width() + 12 > width)
                r.labelRect = resolveTimelineAdjacentLabelRect(r.markerRect, r.labelSize, axisRight);
        } else {
            r.markerRect = QRectF(x0 - g::kPointSize / 2, centre - g::kPointSize / 2, g::kPointSize, g::kPointSize);
            r.labelRect = resolveTimelineAdjacentLabelRect(r.markerRect, r.labelSize, axisRight);
        }
        // A label inside the bar adds nothing to the hit area; one below it is joined in, so the
        // gap between the two responds as well.
        const QRectF box = r.labelRect ? r.markerRect.united(*r.labelRect) : r.markerRect;
        r.hitRect = box.adjusted(-g::kHitMargin, -g::kHitMargin, g::kHitMargin, g::kHitMargin);
    };

    // The timeline is compared by pointer, because the copied events point into that very object.
    // Comparing one formatted value catches a scale whose label text differs. The measuring
    // callbacks are not compared, so a previous layout may be passed only while they would still
    // return the same sizes.
    const bool reuse = previous && previous->timeline_ == timeline && previous->showMainRow_ == showMainRow &&
                       previous->mainLaneColor_ == mainLaneColor && previous->scale_.isNumeric() == numeric &&
                       previous->scale_.start() == scale.start() && previous->scale_.end() == scale.end() &&
                       previous->scale_.format(scale.start()) == scale.format(scale.start());
    if (reuse) {
        // Rows and label sizes do not depend on the width, so only the rectangles are placed
        // again. The id index is not carried over, since its pointers lead into the previous
        // layout's lanes.
        out->lanes_ = previous->lanes_;
        for (auto& lane : out->lanes_)
            for (auto& e : lane.events) place(e);
        out->contentHeight_ = previous->contentHeight_;
    } else {
        // Lanes by sortOrder, ties by the id's text.
        std::vector<const TimelineLane*> lanes;
        if (t.lanes)
            for (const TimelineLane& lane : *t.lanes) lanes.push_back(&lane);
        std::vector<std::string> laneIdTexts;
        {
            // Pairs each lane with its id text so that the text is made once, not in every
            // comparison.
            std::vector<std::pair<const TimelineLane*, std::string>> keyed;
            for (const auto* lane : lanes) keyed.emplace_back(lane, lane->id.toString());
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
                if (a.first->sortOrder != b.first->sortOrder) return a.first->sortOrder < b.first->sortOrder;
                return a.second < b.second;
            });
            lanes.clear();
            for (auto& [lane, text] : keyed) lanes.push_back(lane);
        }

        std::unordered_map<UuidValue, std::size_t> laneIndex;
        // emplace keeps the first lane of a repeated id; a later one with the same id stays in the
        // list but receives no events.
        for (std::size_t i = 0; i < lanes.size(); ++i) laneIndex.emplace(lanes[i]->id, i);
        std::vector<std::vector<const TimelineEvent*>> perLane(lanes.size());
        std::vector<const TimelineEvent*> unassigned;
        if (t.events)
            for (const TimelineEvent& e : *t.events) {
                // An event without a lane, or naming a lane the timeline does not have, goes to
                // the main row instead of being lost.
                const auto it = e.laneId ? laneIndex.find(*e.laneId) : laneIndex.end();
                if (it == laneIndex.end()) unassigned.push_back(&e);
                else perLane[it->second].push_back(&e);
            }

        // Sorts one lane's events, assigns them to rows and places them. A missing id marks the
        // main lane. `top` is the lane's upper edge, and all row positions follow from it.
        auto resolveLane = [&](std::optional<UuidValue> id, QString name, QString color,
                               const std::vector<const TimelineEvent*>& events, double top) {
            TimelineResolvedLane lane;
            lane.id = std::move(id);
            lane.name = std::move(name);
            lane.color = std::move(color);
            lane.top = top;
            std::vector<SortableEvent> sortable;
            sortable.reserve(events.size());
            for (const TimelineEvent* e : events) {
                TimelineCoordinate start = timelineEventStart(*e, numeric);
                auto storedEnd = timelineEventStoredEnd(*e, numeric);
                TimelineCoordinate end = storedEnd ? *storedEnd : start;
                SortableEvent s{e, start, end, storedEnd.has_value(), 0, 0, 0, 0, {}};
                if (numeric) {
                    s.startKey = numericValue(start);
                    s.endKey = numericValue(end);
                } else {
                    s.startUs = timestampValue(start).microsecondsSinceEpoch();
                    s.endUs = timestampValue(end).microsecondsSinceEpoch();
                }
                s.idText = e->id.toString();
                sortable.push_back(std::move(s));
            }
            // Start, then end, then id text, so the rows do not depend on the order in which
            // events with different ids are stored. The row search below needs ascending starts.
            auto less = [numeric](const SortableEvent& a, const SortableEvent& b) {
                if (numeric) {
                    if (a.startKey != b.startKey) return a.startKey < b.startKey;
                    if (a.endKey != b.endKey) return a.endKey < b.endKey;
                } else {
                    if (a.startUs != b.startUs) return a.startUs < b.startUs;
                    if (a.endUs != b.endUs) return a.endUs < b.endUs;
                }
                return a.idText < b.idText;
            };
            std::stable_sort(sortable.begin(), sortable.end(), less);

            // Greedy rows: the first row whose last end lies strictly before the event's start.
            std::vector<double> rowEndKey;
            std::vector<std::int64_t> rowEndUs;
            std::vector<int> rows(sortable.size());
            // Events 0-5, 3-4, 5-8 and 6-7 get rows 0, 1, 1, 0: the third cannot follow the first
            // because 5 is not strictly before 5, but row 1 ended at 4; the fourth starts after
            // row 0's end at 5.
            for (std::size_t i = 0; i < sortable.size(); ++i) {
                const auto& s = sortable[i];
                int row = -1;
                const std::size_t count = numeric ? rowEndKey.size() : rowEndUs.size();
                for (std::size_t r = 0; r < count; ++r) {
                    if (numeric ? rowEndKey[r] < s.startKey : rowEndUs[r] < s.startUs) {
                        row = static_cast<int>(r);
                        break;
                    }
                }
                if (row < 0) {
                    row = static_cast<int>(count);
                    // Both lists grow together, whatever the mode, because both are written at
                    // this row index just below.
                    rowEndKey.push_back(0);
                    rowEndUs.push_back(0);
                }
                rowEndKey[static_cast<std::size_t>(row)] = s.endKey;
                rowEndUs[static_cast<std::size_t>(row)] = s.endUs;
                rows[i] = row;
            }
            lane.rowCount = static_cast<int>(numeric ? rowEndKey.size() : rowEndUs.size());
            // A lane without events has no rows and keeps only its header height.
            lane.height = g::kLaneHeader + g::kRowHeight * lane.rowCount;

            lane.events.reserve(sortable.size());
            for (std::size_t i = 0; i < sortable.size(); ++i) {
                auto& s = sortable[i];
                TimelineResolvedEvent r;
                r.event = s.event;
                r.hasStoredEnd = s.hasStoredEnd;
                r.rowTop = top + g::kLaneHeader + g::kRowHeight * rows[i];
                r.title = QString::fromStdString(s.event->title);
                r.labelSize = measureEventLabel(r.title);
                // The coordinates can be moved out because sorting and row packing are done and
                // used the separate keys.
                r.start = std::move(s.start);
                r.end = std::move(s.end);
                // Needs rowTop, labelSize, hasStoredEnd and both coordinates, so it runs after
                // they are set.
                place(r);
                lane.events.push_back(std::move(r));
            }
            return lane;
        };

        double top = 0;
        // The main row appears even when not asked for if there are no lanes, or if some event
        // would otherwise have nowhere to go.
        const bool showMain = showMainRow || lanes.empty() || !unassigned.empty();
        if (showMain) {
            out->lanes_.push_back(resolveLane(std::nullopt, QStringLiteral("Main"), mainLaneColor, unassigned, 0));
            top = out->lanes_.back().height + g::kLaneGap;
        }
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            const TimelineLane& l = *lanes[i];
            out->lanes_.push_back(
                resolveLane(l.id, QString::fromStdString(l.name), QString::fromStdString(l.color), perLane[i], top));
            top += out->lanes_.back().height + g::kLaneGap;
        }
        // Measured to the bottom of the last lane, so the gap added after it is not counted.
        out->contentHeight_ = out->lanes_.empty() ? 0 : out->lanes_.back().top + out->lanes_.back().height;
    }

    // The axis: the timeline's bounds, then every distinct event coordinate between them.
    const TimelineCoordinate timelineStart = timelineBound(t, true);
    const TimelineCoordinate timelineEnd = timelineBound(t, false);
    auto indicatorFor = [&](const TimelineCoordinate& c) {
        TimelineAxisIndicator ind;
        ind.coordinate = c;
        ind.fraction = scale.fractionFor(c);
        ind.x = axisWidth * ind.fraction + g::kAxisInset;
        ind.label = scale.format(c);
        return ind;
    };
    out->startIndicator_ = indicatorFor(scale.start());
    out->endIndicator_ = indicatorFor(scale.end());
    // The bounds' labels are formatted again but not measured again, as the reuse test has
    // established that the scale is the same.
    if (reuse) {
        out->startIndicator_.labelWidth = previous->startIndicator_.labelWidth;
        out->endIndicator_.labelWidth = previous->endIndicator_.labelWidth;
    }

    std::vector<TimelineCoordinate>& coordinates = out->axisCoordinates_;
    if (reuse) {
        coordinates = previous->axisCoordinates_;
    } else if (t.events) {
        coordinates.reserve(t.events->size() * 2);
        for (const TimelineEvent& e : *t.events) {
            coordinates.push_back(timelineEventStart(e, numeric));
            if (auto end = timelineEventStoredEnd(e, numeric)) coordinates.push_back(std::move(*end));
        }
        auto coordLess = [numeric](const TimelineCoordinate& a, const TimelineCoordinate& b) {
            if (numeric) return numericValue(a) < numericValue(b);
            const auto x = timestampValue(a).microsecondsSinceEpoch(), y = timestampValue(b).microsecondsSinceEpoch();
            if (x != y) return x < y;
            // unique only drops neighbours, so timestamps of the same microsecond are ordered by
            // their UTC flag to bring those with the same flag together.
            return timestampValue(a).isUtc() < timestampValue(b).isUtc();
        };
        std::sort(coordinates.begin(), coordinates.end(), coordLess);
        coordinates.erase(std::unique(coordinates.begin(), coordinates.end()), coordinates.end());
    }
    // Labels formatted and measured at another width are the same: kept by the coordinate's place.
    const std::vector<TimelineAxisIndicator>* previousIndicators = reuse ? &previous->indicators_ : nullptr;

    // Earlier labels win; a shown label need only be checked against the bounds' labels and the
    // last shown one, since shown spans never overlap and come in ascending order.
    const LabelBounds startSpan = labelBounds(out->startIndicator_, estimateLabelWidth);
    std::optional<LabelBounds> endSpan;
    // When both bounds coincide, their labels would sit on the same spot, so the start's span
    // stands for both.
    if (!(scale.end() == scale.start())) endSpan = labelBounds(out->endIndicator_, estimateLabelWidth);
    std::optional<LabelBounds> lastShown;
    out->indicators_.reserve(coordinates.size());
    // A tick strictly inside a kept label's span is hidden whatever its own width, so its label
    // is neither formatted nor measured: dense timelines have thousands of them.
    auto surely = [](const LabelBounds& b, double x) { return b.left < x && x < b.right; };
    for (const auto& c : coordinates) {
        // The bounds have their own indicators. Skipping them in every layout also keeps the
        // positions in indicators_ comparable between one layout and the next.
        if (c == timelineStart || c == timelineEnd) continue;
        // The number of indicators so far is the index of this coordinate in the previous list.
        // That holds only because each coordinate past the skip above adds exactly one indicator,
        // hidden label or not.
        const TimelineAxisIndicator* before = previousIndicators && out->indicators_.size() < previousIndicators->size()
                                                  ? &(*previousIndicators)[out->indicators_.size()]
                                                  : nullptr;
        TimelineAxisIndicator ind;
        ind.coordinate = c;
        ind.fraction = scale.fractionFor(c);
        ind.x = axisWidth * ind.fraction + g::kAxisInset;
        // With a start label spanning 0 to 40, a tick at 30 stops here. One at 45 goes on to be
        // measured; a label 20 wide would span 35 to 55 and is hidden below, while at 50 it spans
        // 40 to 60 and is clear of the start label.
        if (surely(startSpan, ind.x) || (endSpan && surely(*endSpan, ind.x)) ||
            (lastShown && surely(*lastShown, ind.x))) {
            ind.showLabel = false;
            out->indicators_.push_back(std::move(ind));
            continue;
        }
        // An empty label means the tick was hidden at the previous width before being formatted,
        // so there is nothing to take over.
        if (before && !before->label.isEmpty()) {
            ind.label = before->label;
            ind.labelWidth = before->labelWidth;
        } else {
            ind.label = scale.format(c);
        }
        const LabelBounds span = labelBounds(ind, estimateLabelWidth);
        ind.showLabel = !span.overlaps(startSpan) && !(endSpan && span.overlaps(*endSpan)) &&
                        !(lastShown && span.overlaps(*lastShown));
        // Only shown labels block later ones; a hidden label leaves its space free for the next
        // tick.
        if (ind.showLabel) lastShown = span;
        out->indicators_.push_back(std::move(ind));
    }
    return out;
}

}  // namespace tessarine_studio
