#pragma once

// The timelines' offline writes (timelines, their events and lanes): their stored names, which
// queues on disk hold, the entry of an event write, and the types the timeline kind carries.

#include "protocol/records_fwd.h"
#include "protocol/uuid_value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine_studio {

struct OperationEntry;
struct OperationType;

namespace TimelineOp {
inline constexpr char createTimeline[] = "createTimeline";
inline constexpr char updateTimeline[] = "updateTimeline";
inline constexpr char deleteTimeline[] = "deleteTimeline";
inline constexpr char createTimelineEvent[] = "createTimelineEvent";
inline constexpr char updateTimelineEvent[] = "updateTimelineEvent";
inline constexpr char deleteTimelineEvent[] = "deleteTimelineEvent";
inline constexpr char createTimelineLane[] = "createTimelineLane";
inline constexpr char updateTimelineLane[] = "updateTimelineLane";
inline constexpr char deleteTimelineLane[] = "deleteTimelineLane";
}  // namespace TimelineOp

// The entry of an event write (createTimelineEvent or updateTimelineEvent; any other type raises
// std::invalid_argument). A creation carries the event's own id as "tempId".
OperationEntry timelineEventEntry(std::string id, std::string_view type, const tessarine_client::TimelineEvent& event,
                                  const std::vector<tessarine_client::UuidValue>& sceneIds,
                                  const std::vector<tessarine_client::UuidValue>& worldNodeIds,
                                  std::int64_t createdAt);

// The distinct scenes an event refers to: its own scene first, then those of its links in order.
std::vector<tessarine_client::UuidValue> timelineEventSceneIds(const tessarine_client::TimelineEvent& event);

std::vector<OperationType> timelineOperationTypes();

}  // namespace tessarine_studio
