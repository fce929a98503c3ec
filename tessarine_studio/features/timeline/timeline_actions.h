#pragma once

// TimelineActions: the one way the studio changes timelines, their events and their lanes.
// Online each operation calls the server; offline it patches the cached list and queues the
// write. Either way it refreshes timelinesProvider(projectId) when it ends. What it takes from the
// rest of the studio (self-save marks, the queue, the clock) comes from recordWriteServicesProvider.

#include "core/providers/record_write_services.h"

#include "protocol/definitions/timeline_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;

using TimelineIds = std::vector<tessarine_client::UuidValue>;

class TimelineActions {
public:
    // Online, a failure after the timeline was created deletes it again (best effort) before
    // the error reaches the caller, so a retry does not leave a duplicate behind. Closing the
    // studio waits for the creation; a studio gone before the lanes and events are all sent
    // counts as such a failure ("The studio closed before the timeline was made.").
    static QCoro::Task<tessarine_client::Timeline> addTimeline(ProviderContainer& scope,
                                                               tessarine_client::UuidValue projectId,
                                                               tessarine_client::Timeline timeline);
    static QCoro::Task<void> updateTimeline(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                            tessarine_client::Timeline timeline);
    static QCoro::Task<void> deleteTimeline(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                            tessarine_client::UuidValue timelineId);
    static QCoro::Task<tessarine_client::TimelineEvent> addEvent(ProviderContainer& scope,
                                                                 tessarine_client::UuidValue projectId,
                                                                 tessarine_client::UuidValue timelineId,
                                                                 tessarine_client::TimelineEvent event,
                                                                 TimelineIds sceneIds, TimelineIds worldNodeIds);
    static QCoro::Task<tessarine_client::TimelineEvent> updateEvent(ProviderContainer& scope,
                                                                    tessarine_client::UuidValue projectId,
                                                                    tessarine_client::TimelineEvent event,
                                                                    TimelineIds sceneIds, TimelineIds worldNodeIds);
    static QCoro::Task<void> deleteEvent(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                         tessarine_client::UuidValue timelineId, tessarine_client::UuidValue eventId);
    static QCoro::Task<tessarine_client::TimelineLane> addLane(ProviderContainer& scope,
                                                               tessarine_client::UuidValue projectId,
                                                               tessarine_client::UuidValue timelineId,
                                                               tessarine_client::TimelineLane lane);
    static QCoro::Task<void> updateLane(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                        tessarine_client::TimelineLane lane);
    static QCoro::Task<void> deleteLane(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                        tessarine_client::UuidValue timelineId, tessarine_client::UuidValue laneId);
};

// The timeline with the event in place of the one with its id, or appended.
tessarine_client::Timeline replaceTimelineEvent(const tessarine_client::Timeline& timeline,
                                                const tessarine_client::TimelineEvent& event);

}  // namespace tessarine_studio
