/*
 * Packs timeline edits into queued entries and replays queued entries against the client.
 * timelineEventEntry stores an event as JSON text with two arrays of id strings beside it, and
 * replayTimelineEvent reads the same payload keys back, so the two must change together.
 * timelineOperationTypes ties the stored names to their handlers. Updates and deletions are a
 * single client call, while creations go out under a fresh id and report the id that came back.
 * Creating a whole timeline takes many calls, in the order timeline, lanes, events, because each
 * step needs ids returned by the earlier ones.
 */
#include "features/timeline/timeline_operations.h"

#include "core/local/operation_payload.h"

#include "protocol/client.h"
#include "protocol/definitions/timeline_records.h"

#include <map>
#include <stdexcept>
#include <unordered_set>

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

OperationEntry timelineEventEntry(std::string id, std::string_view type, const TimelineEvent& event,
                                  const std::vector<UuidValue>& sceneIds, const std::vector<UuidValue>& worldNodeIds,
                                  std::int64_t createdAt) {
    // Checked before anything is built: replayTimelineEvent takes whatever is not
    // updateTimelineEvent for a creation, so a stray name let through here would create an event.
    if (type != TimelineOp::createTimelineEvent && type != TimelineOp::updateTimelineEvent)
        throw std::invalid_argument("Invalid argument (type): Must be a timeline event write");
    OperationEntry entry;
    entry.id = std::move(id);
    entry.type = type;
    // An update leaves the key out, since its replay returns no new id to map it to.
    if (type == TimelineOp::createTimelineEvent) entry.payload["tempId"] = event.id.toString();
    entry.payload["eventJson"] = dumpJson(event.toJson());
    // An explicit array, so that an event without scenes is stored as an empty array and not as
    // null.
    Json scenes = Json::array();
    for (const UuidValue& sceneId : sceneIds) scenes.push_back(sceneId.toString());
    entry.payload["sceneIds"] = std::move(scenes);
    Json nodes = Json::array();
    for (const UuidValue& nodeId : worldNodeIds) nodes.push_back(nodeId.toString());
    entry.payload["worldNodeIds"] = std::move(nodes);
    entry.createdAt = createdAt;
    return entry;
}

std::vector<UuidValue> timelineEventSceneIds(const TimelineEvent& event) {
    std::vector<UuidValue> out;
    // The set answers whether an id was met before, the vector keeps the order. An event with
    // sceneId A and links to B, A and B gives A, B.
    std::unordered_set<UuidValue> seen;
    const auto add = [&](const UuidValue& id) {
        if (seen.insert(id).second) out.push_back(id);
    };
    if (event.sceneId) add(*event.sceneId);
    if (event.sceneLinks)
        for (const auto& link : *event.sceneLinks) add(link.sceneId);
    return out;
}

namespace {

// The timeline's lanes are created before its events, so that each event names its lane's new
// id; later queued writes name the offline ids of both, hence every pair is mapped.
QCoro::Task<DispatchResult> dispatchTimelineCreation(Client& client, const Json& p) {
    const Json json = recordJson(p, "timelineJson");
    const Timeline timeline = Timeline::fromJson(json);
    // Lanes and events are attached to the id in the returned record, not to the one that was
    // sent.
    const Timeline created = co_await client.timeline.createTimeline(withFreshId<Timeline>(json));
    DispatchResult result;
    result.newId = created.id.toString();
    // From a lane's offline id to its stored one, read below to redirect the events.
    std::map<UuidValue, UuidValue> laneIds;
    if (timeline.lanes)
        for (const TimelineLane& lane : *timeline.lanes) {
            TimelineLane fresh = withFreshId<TimelineLane>(lane.toJson());
            // The copy still carries the parent id it was queued with, so that is replaced before
            // sending.
            fresh.timelineId = created.id;
            const TimelineLane stored = co_await client.timeline.createTimelineLane(fresh);
            laneIds[lane.id] = stored.id;
            result.createdIds.emplace_back(lane.id.toString(), stored.id.toString());
        }
    if (!timeline.events) co_return result;
    for (const TimelineEvent& event : *timeline.events) {
        TimelineEvent fresh = withFreshId<TimelineEvent>(event.toJson());
        fresh.timelineId = created.id;
        // An event without a lane stays without one, and a lane id that is not among this
        // timeline's own lanes is sent unchanged.
        if (fresh.laneId)
            if (const auto it = laneIds.find(*fresh.laneId); it != laneIds.end()) fresh.laneId = it->second;
        // The create call takes the links as lists of ids beside the record, so they are gathered
        // from the queued event.
        std::vector<UuidValue> nodes;
        if (event.worldNodeLinks)
            for (const auto& link : *event.worldNodeLinks) nodes.push_back(link.worldNodeId);
        const TimelineEvent stored =
            co_await client.timeline.createTimelineEvent(fresh, timelineEventSceneIds(event), nodes);
        // Later queued writes of these events name their offline ids.
        result.createdIds.emplace_back(event.id.toString(), stored.id.toString());
    }
    co_return result;
}

// A created event's id is the server's.
QCoro::Task<DispatchResult> replayTimelineEvent(Client& client, const OperationEntry& entry) {
    const Json json = recordJson(entry.payload, "eventJson");
    const auto sceneIds = idList(entry.payload, "sceneIds");
    const auto worldNodeIds = idList(entry.payload, "worldNodeIds");
    DispatchResult result;
    // An update keeps the record's id, so its result goes back empty.
    if (entry.type == TimelineOp::updateTimelineEvent) {
        co_await client.timeline.updateTimelineEvent(TimelineEvent::fromJson(json), sceneIds, worldNodeIds);
        co_return result;
    }
    const TimelineEvent created =
        co_await client.timeline.createTimelineEvent(withFreshId<TimelineEvent>(json), sceneIds, worldNodeIds);
    result.newId = idOf(created);
    co_return result;
}

// The server's lane id is kept, so that events queued for the new lane find it. A lane creation
// may carry no "tempId": then the lane's own offline id is the one to map.
QCoro::Task<DispatchResult> dispatchLaneCreation(Client& client, const Json& p) {
    const Json lane = recordJson(p, "laneJson");
    DispatchResult result;
    result.newId = idOf(co_await client.timeline.createTimelineLane(withFreshId<TimelineLane>(lane)));
    // With a "tempId" in the payload newId is enough. Without one the pair is added here, provided
    // the record holds its id as a string.
    if (!field(p, "tempId"))
        if (const auto it = lane.find("id"); it != lane.end() && it->is_string())
            result.createdIds.emplace_back(it->get<std::string>(), *result.newId);
    co_return result;
}

}  // namespace

std::vector<OperationType> timelineOperationTypes() {
    using namespace TimelineOp;
    std::vector<OperationType> types;
    // Its events are created one by one, so it maps several ids.
    types.push_back({createTimeline, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                         // The task keeps references to the client and the payload, so both must
                         // live until it ends.
                         return dispatchTimelineCreation(*context.client, entry.payload);
                     }});
    types.push_back(writeType(updateTimeline, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.timeline.updateTimeline(record<Timeline>(p, "timelineJson"));
    }));
    types.push_back(writeType(deleteTimeline, {}, [](Client& c, const Json& p) -> Write {
        co_await c.timeline.deleteTimeline(id(p, "id"));
    }));
    // One handler serves both names and tells them apart by entry.type, which is why it gets the
    // whole entry and not just the payload.
    for (const char* name : {createTimelineEvent, updateTimelineEvent})
        types.push_back({name, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                             return replayTimelineEvent(*context.client, entry);
                         }});
    types.push_back(writeType(deleteTimelineEvent, {}, [](Client& c, const Json& p) -> Write {
        co_await c.timeline.deleteTimelineEvent(id(p, "id"));
    }));
    types.push_back({createTimelineLane, {}, [](const DispatchContext& context, const OperationEntry& entry) {
                         return dispatchLaneCreation(*context.client, entry.payload);
                     }});
    types.push_back(writeType(updateTimelineLane, {}, [](Client& c, const Json& p) -> Write {
        co_await c.timeline.updateTimelineLane(record<TimelineLane>(p, "laneJson"));
    }));
    types.push_back(writeType(deleteTimelineLane, {}, [](Client& c, const Json& p) -> Write {
        co_await c.timeline.deleteTimelineLane(id(p, "id"));
    }));
    return types;
}

}  // namespace tessarine_studio
