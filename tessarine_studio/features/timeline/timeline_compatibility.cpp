/*
 * Copies a timeline and rewrites the copy into one shape, leaving the input untouched. The
 * coordinate mode decides, for the timeline and for each of its events, whether timestamps or
 * values survive. Older date and scene fields are read first as substitutes and then cleared, so
 * normalizing a result again finds nothing more to convert.
 */
#include "features/timeline/timeline_compatibility.h"

#include "protocol/definitions/drafts_chapters_and_scenes.h"

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::RecordList;
using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::TimelineEventSceneLink;

namespace {

std::optional<DateTime> storageTimestamp(const std::optional<DateTime>& value) {
    return value ? std::optional<DateTime>(value->toUtc()) : std::nullopt;
}

TimelineEvent normalizeEvent(const TimelineEvent& e, bool isTimestamp) {
    TimelineEvent out = e;
    RecordList<TimelineEventSceneLink> links = e.sceneLinks ? *e.sceneLinks : RecordList<TimelineEventSceneLink>();
    // A missing list and an empty one count alike. The older single scene becomes a link only in
    // that case; an event that already has links keeps them as they are.
    if (links.empty() && e.sceneId) {
        TimelineEventSceneLink link;
        link.eventId = e.id;
        link.sceneId = *e.sceneId;
        link.scene = e.scene;
        link.createdAt = e.createdAt;
        links.push_back(std::move(link));
    }
    out.sceneLinks = std::move(links);
    if (isTimestamp) {
        // The older date is only a substitute: an event carrying both keeps startTimestamp, and
        // one with neither keeps an empty start.
        out.startTimestamp = storageTimestamp(e.startTimestamp ? e.startTimestamp : e.date);
        // An older event may carry its end beside its single date: kept while it does not
        // precede the start, so a range is not silently cut to a point.
        out.endTimestamp = storageTimestamp(e.endTimestamp);
        if (out.endTimestamp && out.startTimestamp && *out.endTimestamp < *out.startTimestamp) out.endTimestamp.reset();
        out.startValue.reset();
        out.endValue.reset();
    } else {
        out.startTimestamp.reset();
        out.endTimestamp.reset();
    }
    // Cleared in both modes, after the reads above. A numeric event's date is dropped without
    // being converted.
    out.date.reset();
    out.sceneId.reset();
    out.scene.reset();
    return out;
}

}  // namespace

Timeline normalizeTimelineForStudio(const Timeline& t) {
    Timeline out = t;
    const bool isTimestamp = t.coordinateMode == TimelineCoordinateMode::timestamp;
    if (isTimestamp) {
        out.startTimestamp = storageTimestamp(t.startTimestamp ? t.startTimestamp : t.startDate);
        out.endTimestamp = storageTimestamp(t.endTimestamp ? t.endTimestamp : t.endDate);
        out.startValue.reset();
        out.endValue.reset();
    } else {
        out.startTimestamp.reset();
        out.endTimestamp.reset();
    }
    RecordList<TimelineEvent> events;
    if (t.events) {
        events.reserve(t.events->size());
        for (const TimelineEvent& e : *t.events) events.push_back(normalizeEvent(e, isTimestamp));
    }
    out.events = std::move(events);
    out.startDate.reset();
    out.endDate.reset();
    return out;
}

}  // namespace tessarine_studio
