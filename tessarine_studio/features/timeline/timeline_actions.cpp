#include "features/timeline/timeline_actions.h"

#include "features/timeline/timeline_compatibility.h"
#include "features/timeline/timeline_provider.h"

#include "core/events/app_events.h"
#include "features/timeline/timeline_events.h"
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/write_queue_provider.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <type_traits>
#include <variant>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::Timeline;
using tessarine_client::TimelineEvent;
using tessarine_client::TimelineEventSceneLink;
using tessarine_client::TimelineEventWorldNodeLink;
using tessarine_client::TimelineLane;
using tessarine_client::UuidValue;

namespace {

void markSelfSaved(ProviderContainer& scope, const UuidValue& timelineId) {
    scope.read(recordWriteServicesProvider).markSelfSaved(scope, timelineId);
}

bool online(ProviderContainer& scope) {
    const auto value = scope.read(connectivityProvider);
    return isOnlineValue(&value);
}

void refresh(ProviderContainer& scope, const UuidValue& projectId) { scope.invalidate(timelinesProvider(projectId)); }

// Awaits one online write: whatever its outcome the project's timelines reload, and a failure
// reaches the caller, printed first as "Error <what> timeline" when `what` is given. The call is a
// named task: GCC 12 can destroy a temporary in a co_await twice.
template <typename R>
QCoro::Task<R> writeOnline(ProviderContainer& scope, UuidValue projectId, const char* what, QCoro::Task<R> call) {
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<R>, std::monostate, R> result{};
    try {
        if constexpr (std::is_void_v<R>) co_await std::move(call);
        else result = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && what) printRecordWriteError(std::string(what) + " timeline", failure);
    refresh(scope, projectId);
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<R>) co_return result;
}

// An offline write of an event, with its scene and world-node links, in the queue's own form.
void enqueueEventWrite(ProviderContainer& scope, std::string_view type, const TimelineEvent& event,
                       const TimelineIds& sceneIds, const TimelineIds& worldNodeIds) {
    const auto services = scope.read(recordWriteServicesProvider);
    const std::int64_t now = services.nowMicroseconds();
    services.enqueue(scope, OperationEntry::timelineEvent(std::to_string(now) + "_" + std::string(type), type, event,
                                                          sceneIds, worldNodeIds, now / 1000));
}

QCoro::Task<void> updateTimelineOnServer(ProviderContainer& scope, Timeline t) {
    const auto client = scope.read(clientProvider);
    co_await client->timeline.updateTimeline(t);
    AppEvent::fire(scope, std::make_shared<TimelineUpdatedEvent>(t));
}

QCoro::Task<void> deleteTimelineOnServer(ProviderContainer& scope, UuidValue timelineId, QString name) {
    const auto client = scope.read(clientProvider);
    co_await client->timeline.deleteTimeline(timelineId);
    AppEvent::fire(scope, std::make_shared<TimelineDeletedEvent>(name));
}

// The cached list, decoded and normalised; none when nothing is cached.
std::optional<std::vector<Timeline>> readCachedList(CacheStore& store, const UuidValue& projectId) {
    const auto text = store.get(CK::timelines(projectId));
    if (!text) return std::nullopt;
    std::vector<Timeline> out;
    const Json array = tessarine_client::parseJson(*text);
    if (!array.is_array()) return out;
    for (const Json& element : array) out.push_back(normalizeTimelineForStudio(Timeline::fromJson(element)));
    return out;
}

void writeCachedList(CacheStore& store, const UuidValue& projectId, const std::vector<Timeline>& list) {
    Json array = Json::array();
    for (const Timeline& t : list) array.push_back(t.toJson());
    store.put(CK::timelines(projectId), tessarine_client::dumpJson(array));
}

// Each patch reads, changes and writes the cached list with no suspension in between (the
// store is synchronous), so two patches started together cannot lose each other's change.
void patchTimelineList(ProviderContainer& scope, const UuidValue& projectId,
                       const std::function<void(std::vector<Timeline>&)>& change) {
    auto store = scope.read(cacheStoreProvider);
    if (!store) return;
    std::vector<Timeline> list;
    try {
        list = readCachedList(*store, projectId).value_or(std::vector<Timeline>());
    } catch (const std::exception&) {
        return;  // an unreadable entry is left as it is rather than replaced by less
    }
    change(list);
    writeCachedList(*store, projectId, list);
}

void patchTimelineChildren(ProviderContainer& scope, const UuidValue& projectId, const UuidValue& timelineId,
                           const std::function<void(Timeline&)>& change) {
    auto store = scope.read(cacheStoreProvider);
    if (!store) return;
    std::optional<std::vector<Timeline>> list;
    try {
        list = readCachedList(*store, projectId);
    } catch (const std::exception&) {
        return;
    }
    if (!list) return;
    for (Timeline& t : *list)
        if (t.id == timelineId) {
            change(t);
            writeCachedList(*store, projectId, *list);
            return;
        }
}

TimelineEvent withRelationshipLinks(TimelineEvent event, const TimelineIds& sceneIds, const TimelineIds& worldNodeIds) {
    const DateTime now = DateTime::now().toUtc();
    RecordList<TimelineEventSceneLink> scenes;
    for (const auto& id : sceneIds) {
        TimelineEventSceneLink link;
        link.eventId = event.id;
        link.sceneId = id;
        link.createdAt = now;
        scenes.push_back(std::move(link));
    }
    RecordList<TimelineEventWorldNodeLink> nodes;
    for (const auto& id : worldNodeIds) {
        TimelineEventWorldNodeLink link;
        link.eventId = event.id;
        link.worldNodeId = id;
        link.createdAt = now;
        nodes.push_back(std::move(link));
    }
    event.sceneLinks = std::move(scenes);
    event.worldNodeLinks = std::move(nodes);
    return event;
}

TimelineEvent eventWithFreshId(const TimelineEvent& event, const UuidValue& timelineId) {
    Json json = event.toJson();
    for (const char* key : {"id", "sceneId", "scene", "sceneLinks", "worldNodeLinks"}) json.erase(key);
    json["timelineId"] = timelineId.toString();
    return TimelineEvent::fromJson(json);
}

template <typename T>
void eraseById(RecordList<T>& list, const UuidValue& id) {
    for (auto it = list.begin(); it != list.end();) {
        if (it->id == id) it = list.erase(it);
        else ++it;
    }
}

}  // namespace

Timeline replaceTimelineEvent(const Timeline& timeline, const TimelineEvent& event) {
    Timeline out = timeline;
    RecordList<TimelineEvent> events = timeline.events ? *timeline.events : RecordList<TimelineEvent>();
    bool replaced = false;
    for (auto& e : events)
        if (e.id == event.id) {
            e = event;
            replaced = true;
            break;
        }
    if (!replaced) events.push_back(event);
    out.events = std::move(events);
    return out;
}

QCoro::Task<Timeline> TimelineActions::addTimeline(ProviderContainer& scope, UuidValue projectId, Timeline timeline) {
    const Timeline t = normalizeTimelineForStudio(timeline);
    if (online(scope)) {
        const auto client = scope.read(clientProvider);
        std::optional<UuidValue> createdId;
        std::exception_ptr failure;
        Timeline created;
        // The server keeps the timeline's own id and announces the creation, and then each lane and
        // event, as a change of that timeline: marked, so that the tab just opened on it is not
        // reloaded as if it had been changed elsewhere.
        markSelfSaved(scope, t.id);
        try {
            Timeline answer = co_await client->timeline.createTimeline(t);
            created = normalizeTimelineForStudio(answer);
            createdId = created.id;
            if (created.id != t.id) markSelfSaved(scope, created.id);
            if (t.lanes)
                for (const TimelineLane& lane : *t.lanes) {
                    TimelineLane sent = lane;
                    sent.timelineId = created.id;
                    co_await client->timeline.createTimelineLane(sent);
                }
            if (t.events)
                for (const TimelineEvent& event : *t.events) {
                    TimelineEvent sent = event;
                    sent.timelineId = created.id;
                    TimelineIds nodes;
                    if (event.worldNodeLinks)
                        for (const auto& link : *event.worldNodeLinks) nodes.push_back(link.worldNodeId);
                    const TimelineIds scenes = timelineEventSceneIds(event);
                    co_await client->timeline.createTimelineEvent(sent, scenes, nodes);
                }
            AppEvent::fire(scope, std::make_shared<TimelineCreatedEvent>(created));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            printRecordWriteError("adding timeline", failure);
            // The part already on the server would be duplicated by a retry.
            if (createdId) {
                try {
                    co_await client->timeline.deleteTimeline(*createdId);
                } catch (...) {
                }
            }
            refresh(scope, projectId);
            std::rethrow_exception(failure);
        }
        refresh(scope, projectId);
        co_return created;
    }
    const std::string tempId = UuidValue::random().toString();
    Json json = t.toJson();
    json["id"] = tempId;
    const Timeline local = normalizeTimelineForStudio(Timeline::fromJson(json));
    patchTimelineList(scope, projectId, [&](std::vector<Timeline>& list) { list.push_back(local); });
    enqueueRecordWrite(scope, "create_timeline", OpType::createTimeline,
                       Json{{"tempId", tempId},
                            {"projectId", projectId.toString()},
                            {"timelineJson", tessarine_client::dumpJson(json)}});
    refresh(scope, projectId);
    co_return local;
}

QCoro::Task<void> TimelineActions::updateTimeline(ProviderContainer& scope, UuidValue projectId, Timeline timeline) {
    const Timeline t = normalizeTimelineForStudio(timeline);
    markSelfSaved(scope, t.id);
    if (online(scope)) {
        auto call = updateTimelineOnServer(scope, t);
        co_await writeOnline(scope, projectId, "updating", std::move(call));
        co_return;
    }
    patchTimelineList(scope, projectId, [&](std::vector<Timeline>& list) {
        for (auto& existing : list)
            if (existing.id == t.id) {
                existing = t;
                break;
            }
    });
    enqueueRecordWrite(scope, "update_timeline", OpType::updateTimeline,
                       Json{{"id", t.id.toString()},
                            {"projectId", projectId.toString()},
                            {"timelineJson", tessarine_client::dumpJson(t.toJson())}});
    refresh(scope, projectId);
}

QCoro::Task<void> TimelineActions::deleteTimeline(ProviderContainer& scope, UuidValue projectId, UuidValue timelineId) {
    if (online(scope)) {
        QString name;
        const auto current = scope.read(timelinesProvider(projectId));
        if (const auto* list = current.valueOrNull())
            for (const auto& t : *list)
                if (t.id == timelineId) {
                    name = QString::fromStdString(t.name);
                    break;
                }
        auto call = deleteTimelineOnServer(scope, timelineId, name);
        co_await writeOnline(scope, projectId, "deleting", std::move(call));
        co_return;
    }
    patchTimelineList(scope, projectId, [&](std::vector<Timeline>& list) {
        std::erase_if(list, [&](const Timeline& t) { return t.id == timelineId; });
    });
    enqueueRecordWrite(scope, "delete_timeline", OpType::deleteTimeline,
                       Json{{"id", timelineId.toString()}, {"projectId", projectId.toString()}});
    refresh(scope, projectId);
}

QCoro::Task<TimelineEvent> TimelineActions::addEvent(ProviderContainer& scope, UuidValue projectId,
                                                     UuidValue timelineId, TimelineEvent event, TimelineIds sceneIds,
                                                     TimelineIds worldNodeIds) {
    markSelfSaved(scope, timelineId);
    if (online(scope)) {
        const TimelineEvent sent = eventWithFreshId(event, timelineId);
        const auto client = scope.read(clientProvider);
        auto call = client->timeline.createTimelineEvent(sent, sceneIds, worldNodeIds);
        co_return co_await writeOnline(scope, projectId, nullptr, std::move(call));
    }
    TimelineEvent base = event;
    base.id = UuidValue::random();
    base.timelineId = timelineId;
    const TimelineEvent local = withRelationshipLinks(base, sceneIds, worldNodeIds);
    patchTimelineChildren(scope, projectId, timelineId, [&](Timeline& t) {
        RecordList<TimelineEvent> events = t.events ? *t.events : RecordList<TimelineEvent>();
        events.push_back(local);
        t.events = std::move(events);
    });
    enqueueEventWrite(scope, OpType::createTimelineEvent, local, sceneIds, worldNodeIds);
    refresh(scope, projectId);
    co_return local;
}

QCoro::Task<TimelineEvent> TimelineActions::updateEvent(ProviderContainer& scope, UuidValue projectId,
                                                        TimelineEvent event, TimelineIds sceneIds,
                                                        TimelineIds worldNodeIds) {
    markSelfSaved(scope, event.timelineId);
    if (online(scope)) {
        const auto client = scope.read(clientProvider);
        auto call = client->timeline.updateTimelineEvent(event, sceneIds, worldNodeIds);
        co_return co_await writeOnline(scope, projectId, nullptr, std::move(call));
    }
    const TimelineEvent local = withRelationshipLinks(event, sceneIds, worldNodeIds);
    patchTimelineChildren(scope, projectId, event.timelineId, [&](Timeline& t) { t = replaceTimelineEvent(t, local); });
    enqueueEventWrite(scope, OpType::updateTimelineEvent, local, sceneIds, worldNodeIds);
    refresh(scope, projectId);
    co_return local;
}

QCoro::Task<void> TimelineActions::deleteEvent(ProviderContainer& scope, UuidValue projectId, UuidValue timelineId,
                                               UuidValue eventId) {
    markSelfSaved(scope, timelineId);
    if (online(scope)) {
        const auto client = scope.read(clientProvider);
        auto call = client->timeline.deleteTimelineEvent(eventId);
        co_await writeOnline(scope, projectId, nullptr, std::move(call));
        co_return;
    }
    patchTimelineChildren(scope, projectId, timelineId, [&](Timeline& t) {
        RecordList<TimelineEvent> events = t.events ? *t.events : RecordList<TimelineEvent>();
        eraseById(events, eventId);
        t.events = std::move(events);
    });
    // The server announces the deletion as the timeline's change: with the timeline's id beside
    // the event's, the replay knows the echo for its own.
    enqueueRecordWrite(scope, OpType::deleteTimelineEvent, OpType::deleteTimelineEvent,
                       Json{{"id", eventId.toString()}, {"timelineId", timelineId.toString()}});
    refresh(scope, projectId);
}

QCoro::Task<TimelineLane> TimelineActions::addLane(ProviderContainer& scope, UuidValue projectId, UuidValue timelineId,
                                                   TimelineLane lane) {
    markSelfSaved(scope, timelineId);
    if (online(scope)) {
        TimelineLane sent = lane;
        sent.timelineId = timelineId;
        const auto client = scope.read(clientProvider);
        auto call = client->timeline.createTimelineLane(sent);
        co_return co_await writeOnline(scope, projectId, nullptr, std::move(call));
    }
    TimelineLane local = lane;
    local.id = UuidValue::random();
    local.timelineId = timelineId;
    patchTimelineChildren(scope, projectId, timelineId, [&](Timeline& t) {
        RecordList<TimelineLane> lanes = t.lanes ? *t.lanes : RecordList<TimelineLane>();
        lanes.push_back(local);
        t.lanes = std::move(lanes);
    });
    enqueueRecordWrite(scope, OpType::createTimelineLane, OpType::createTimelineLane,
                       Json{{"laneJson", tessarine_client::dumpJson(local.toJson())}});
    refresh(scope, projectId);
    co_return local;
}

QCoro::Task<void> TimelineActions::updateLane(ProviderContainer& scope, UuidValue projectId, TimelineLane lane) {
    markSelfSaved(scope, lane.timelineId);
    if (online(scope)) {
        const auto client = scope.read(clientProvider);
        auto call = client->timeline.updateTimelineLane(lane);
        co_await writeOnline(scope, projectId, nullptr, std::move(call));
        co_return;
    }
    patchTimelineChildren(scope, projectId, lane.timelineId, [&](Timeline& t) {
        RecordList<TimelineLane> lanes = t.lanes ? *t.lanes : RecordList<TimelineLane>();
        for (auto& l : lanes)
            if (l.id == lane.id) {
                l = lane;
                break;
            }
        t.lanes = std::move(lanes);
    });
    enqueueRecordWrite(scope, OpType::updateTimelineLane, OpType::updateTimelineLane,
                       Json{{"laneJson", tessarine_client::dumpJson(lane.toJson())}});
    refresh(scope, projectId);
}

QCoro::Task<void> TimelineActions::deleteLane(ProviderContainer& scope, UuidValue projectId, UuidValue timelineId,
                                              UuidValue laneId) {
    markSelfSaved(scope, timelineId);
    if (online(scope)) {
        const auto client = scope.read(clientProvider);
        auto call = client->timeline.deleteTimelineLane(laneId);
        co_await writeOnline(scope, projectId, nullptr, std::move(call));
        co_return;
    }
    patchTimelineChildren(scope, projectId, timelineId, [&](Timeline& t) {
        RecordList<TimelineLane> lanes = t.lanes ? *t.lanes : RecordList<TimelineLane>();
        eraseById(lanes, laneId);
        t.lanes = std::move(lanes);
    });
    enqueueRecordWrite(scope, OpType::deleteTimelineLane, OpType::deleteTimelineLane,
                       Json{{"id", laneId.toString()}, {"timelineId", timelineId.toString()}});
    refresh(scope, projectId);
}

}  // namespace tessarine_studio
