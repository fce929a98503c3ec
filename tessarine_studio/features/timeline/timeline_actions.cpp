/*
 * Creates, changes and deletes timelines and their events and lanes, both against the server and
 * while offline. Each action builds two closures, one that sends the request and one that patches
 * the cached list and builds a queue entry, and hands both to the writes object made by
 * timelineWrites, which decides what runs. The offline closures share the cached list of the
 * project: whole timelines go through patchTimelineList, events and lanes through
 * patchTimelineChildren. Actions that mark a timeline as self-saved do so before their request
 * starts. The closures capture locals of the action by reference, so the action must await the
 * write before it ends.
 */
#include "features/timeline/timeline_actions.h"
#include "features/timeline/timeline_operations.h"

#include "features/timeline/timeline_compatibility.h"
#include "features/timeline/timeline_provider.h"

#include "core/events/app_events.h"
#include "features/timeline/timeline_events.h"
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/open_editors.h"
#include "core/providers/record_writes.h"
#include "core/state/container_lifetime.h"
#include "core/state/signal_wait.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <QPointer>

#include <memory>
#include <stdexcept>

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

// Whatever the outcome of a call the project's timelines reload; a failure reaches the caller,
// printed first as "Error <action>" when `action` is given.
RecordWrites timelineWrites(ProviderContainer& scope, const UuidValue& projectId, std::string action = {}) {
    // The project id is copied into the closure, but the container is held by reference and has to
    // be there whenever the reload runs.
    return RecordWrites(
        scope, [&scope, projectId] { scope.invalidate(timelinesProvider(projectId)); },
        {.printFailureAs = std::move(action)});
}

// An offline write of an event, with its scene and world-node links, in the queue's own form.
OperationEntry eventWrite(ProviderContainer& scope, std::string_view type, const TimelineEvent& event,
                          const TimelineIds& sceneIds, const TimelineIds& worldNodeIds) {
    // One clock reading serves twice, so the entry's key and its time always agree. A reading of
    // 1700000000123456 gives a key starting "1700000000123456_" and, divided by 1000, the time
    // 1700000000123 in milliseconds.
    const std::int64_t now = scope.read(recordWriteServicesProvider).nowMicroseconds();
    return timelineEventEntry(std::to_string(now) + "_" + std::string(type), type, event, sceneIds,
                                         worldNodeIds, now / 1000);
}

// The cached list, decoded and normalised; none when nothing is cached.
std::optional<std::vector<Timeline>> readCachedList(CacheStore& store, const UuidValue& projectId) {
    // Tells two kinds of empty apart: no entry gives nullopt, while an entry that parses to
    // something other than an array gives an empty list. Text that can't be parsed or decoded
    // throws, and both patch functions catch that around this call.
    const auto text = store.get(CK::timelines(projectId));
    if (!text) return std::nullopt;
    std::vector<Timeline> out;
    const Json array = tessarine_client::parseJson(*text);
    if (!array.is_array()) return out;
    for (const Json& element : array) out.push_back(normalizeTimelineForStudio(Timeline::fromJson(element)));
    return out;
}

// Replaces the whole entry, so the list passed in must hold all the project's timelines and not
// just the changed one.
void writeCachedList(CacheStore& store, const UuidValue& projectId, const std::vector<Timeline>& list) {
    Json array = Json::array();
    for (const Timeline& t : list) array.push_back(t.toJson());
    store.put(CK::timelines(projectId), tessarine_client::dumpJson(array));
}

// Each patch reads, changes and writes the cached list with no suspension in between (the
// store is synchronous), so two patches started together cannot lose each other's change.
void patchTimelineList(ProviderContainer& scope, const UuidValue& projectId,
                       const std::function<void(std::vector<Timeline>&)>& change) {
    // Without a store there is nothing to patch. The offline closures still go on to build their
    // queue entry, so the write itself does not depend on the cache.
    auto store = scope.read(cacheStoreProvider);
    if (!store) return;
    std::vector<Timeline> list;
    try {
        // With nothing cached the change starts from an empty list, so a timeline made offline can
        // become the first entry.
        list = readCachedList(*store, projectId).value_or(std::vector<Timeline>());
    } catch (const std::exception&) {
        return;  // an unreadable entry is left as it is rather than replaced by less
    }
    change(list);
    writeCachedList(*store, projectId, list);
}

// Applies a change to one cached timeline. Unlike patchTimelineList it never starts a list: if
// nothing is cached, or the timeline is not in the list, nothing is written and the change is not
// called.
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
            // The change works on the element in place, and then the full list is written back,
            // because the cache keeps all timelines of a project under one key.
            change(t);
            writeCachedList(*store, projectId, *list);
            return;
        }
}

// Builds the links an event would have from plain ids, so that the local copy shows its scenes and
// world nodes without a server answer. All links of one call share a single creation time.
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
    // Both lists are replaced, not extended. An event that had two scene links and is passed no
    // scene ids ends with an empty list, which is how links are removed.
    event.sceneLinks = std::move(scenes);
    event.worldNodeLinks = std::move(nodes);
    return event;
}

// Finishes when the watched object is destroyed, or at once if it is already gone. The QPointer is
// taken by value so that the coroutine's frame keeps its own copy while suspended.
QCoro::Task<void> untilGone(QPointer<QObject> running) {
    if (running) co_await SignalOrTimeout(running.data(), &QObject::destroyed);
}

// While a timeline is being made, closing the studio waits for it as it waits for an editor's
// save, so that the server is left with the whole timeline, lanes and events included.
class CloseWaitsForThis {
public:
    explicit CloseWaitsForThis(ProviderContainer& scope) : editors_(scope.read(openEditorsProvider)) {
        const auto registry = editors_.lock();
        if (!registry) return;
        // The callbacks capture a QPointer and not this object, so one that is called after the
        // guard has gone sees null and reports that nothing is running.
        QPointer<QObject> running(running_.get());
        key_ = registry->add({[running] { return !running.isNull(); }, [running] { return untilGone(running); }, {}});
    }
    ~CloseWaitsForThis() {
        // The body runs before the members are destroyed: the registration goes first, then
        // running_ is destroyed and its destroyed signal wakes a close that is waiting in
        // untilGone. If the registry was already gone at construction, the weak pointer is still
        // expired here and key_ is not used.
        if (const auto registry = editors_.lock()) registry->remove(key_);
    }
    CloseWaitsForThis(const CloseWaitsForThis&) = delete;
    CloseWaitsForThis& operator=(const CloseWaitsForThis&) = delete;

private:
    std::weak_ptr<OpenEditors> editors_;
    // A bare QObject used only for its lifetime: it exists as long as the guard does.
    std::unique_ptr<QObject> running_ = std::make_unique<QObject>();
    int key_ = 0;
};

// Goes through JSON so that the id can be left out altogether instead of being copied from the
// given event. The scene and link fields are dropped too, since addEvent passes those ids beside
// the event in the same request.
TimelineEvent eventWithFreshId(const TimelineEvent& event, const UuidValue& timelineId) {
    Json json = event.toJson();
    for (const char* key : {"id", "sceneId", "scene", "sceneLinks", "worldNodeLinks"}) json.erase(key);
    json["timelineId"] = timelineId.toString();
    return TimelineEvent::fromJson(json);
}

// Removes every element with the id, not just the first: with ids 1, 2, 2, 3 and id 2 the list
// becomes 1, 3. The iterator returned by erase is already at the next element, so it is advanced
// only when nothing was erased.
template <typename T>
void eraseById(RecordList<T>& list, const UuidValue& id) {
    for (auto it = list.begin(); it != list.end();) {
        if (it->id == id) it = list.erase(it);
        else ++it;
    }
}

}  // namespace

// Returns a changed copy and leaves the given timeline as it was. With events A and B, a new
// version of B takes B's place and keeps the order, while an unknown C is appended. A timeline
// with no event list gets one holding just this event.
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

// Creates the timeline first and then its lanes and events one request at a time, because each of
// them needs the id the server answered with. The result is all or nothing as far as possible: a
// failure on the way leads to a deletion, and the first error goes to the caller.
QCoro::Task<Timeline> TimelineActions::addTimeline(ProviderContainer& scope, UuidValue projectId, Timeline timeline) {
    const Timeline t = normalizeTimelineForStudio(timeline);
    RecordWrites writes = timelineWrites(scope, projectId, "adding timeline");
    auto call = [&]() -> QCoro::Task<Timeline> {
        // Read once before anything is awaited, so the later requests, and the deletion after a
        // failure, need not go back to the container.
        const auto client = scope.read(clientProvider);
        // Stays empty until the server has answered the first request. This separates a failure
        // with nothing to take back from one that leaves a partial timeline.
        std::optional<UuidValue> createdId;
        // C++ does not allow co_await inside a catch handler, so the exception is stored here and
        // the deletion is awaited after the handler has ended.
        std::exception_ptr failure;
        Timeline created;
        // The server keeps the timeline's own id and announces the creation, and then each lane and
        // event, as a change of that timeline: marked, so that the tab just opened on it is not
        // reloaded as if it had been changed elsewhere.
        markSelfSaved(scope, t.id);
        // The studio may close while the calls run: its container is not read after that, and
        // a timeline still missing lanes or events is taken back rather than left half made.
        const auto lifetime = containerLifetime(scope);
        // Lives until this closure ends, so a close waits for the deletion after a failure as well
        // as for the creation.
        const CloseWaitsForThis closing(scope);
        // Throws inside the try block, so a closed studio takes the same way out as a failed
        // request. It is asked before each lane and event: if the studio closes during the last
        // request, the timeline is complete and is kept.
        auto studioStillOpen = [&lifetime] {
            if (lifetime.expired()) throw std::runtime_error("The studio closed before the timeline was made.");
        };
        try {
            Timeline answer = co_await client->timeline.createTimeline(t);
            created = normalizeTimelineForStudio(answer);
            createdId = created.id;
            // Should the server answer with another id, the lanes and events below are sent under
            // that one, so it has to be marked before they go out.
            if (created.id != t.id && !lifetime.expired()) markSelfSaved(scope, created.id);
            if (t.lanes)
                for (const TimelineLane& lane : *t.lanes) {
                    studioStillOpen();
                    TimelineLane sent = lane;
                    // Tied to the id from the answer, whatever timeline the given lane named.
                    sent.timelineId = created.id;
                    co_await client->timeline.createTimelineLane(sent);
                }
            if (t.events)
                for (const TimelineEvent& event : *t.events) {
                    studioStillOpen();
                    TimelineEvent sent = event;
                    sent.timelineId = created.id;
                    TimelineIds nodes;
                    if (event.worldNodeLinks)
                        for (const auto& link : *event.worldNodeLinks) nodes.push_back(link.worldNodeId);
                    // Scene and world-node ids travel beside the event as separate lists. An event
                    // without world-node links sends an empty one.
                    const TimelineIds scenes = timelineEventSceneIds(event);
                    co_await client->timeline.createTimelineEvent(sent, scenes, nodes);
                }
            if (!lifetime.expired()) AppEvent::fire(scope, std::make_shared<TimelineCreatedEvent>(created));
        } catch (...) {
            failure = std::current_exception();
        }
        // The part already on the server would be duplicated by a retry.
        if (failure && createdId) {
            // An error from the deletion is swallowed so that it can't hide the first one. For
            // example, if the second of three events fails, the third is never sent, the timeline
            // is deleted and the caller gets the second event's error.
            try {
                co_await client->timeline.deleteTimeline(*createdId);
            } catch (...) {
            }
        }
        if (failure) std::rethrow_exception(failure);
        co_return created;
    };
    auto offline = [&] {
        // Offline the timeline gets a random id in place of its own. The cached copy and the
        // queued JSON both come from the same json object, so they carry the same id, and tempId
        // repeats it in the entry.
        const std::string tempId = UuidValue::random().toString();
        Json json = t.toJson();
        json["id"] = tempId;
        const Timeline local = normalizeTimelineForStudio(Timeline::fromJson(json));
        patchTimelineList(scope, projectId, [&](std::vector<Timeline>& list) { list.push_back(local); });
        // Pairs the value the caller receives with the entry to be queued. The timeline is stored
        // as JSON text inside the entry, not as a nested object.
        return OfflineWrite<Timeline>{local, recordWriteEntry(scope, "create_timeline", TimelineOp::createTimeline,
                                                              Json{{"tempId", tempId},
                                                                   {"projectId", projectId.toString()},
                                                                   {"timelineJson", tessarine_client::dumpJson(json)}})};
    };
    co_return co_await writes.write<Timeline>(call, offline);
}

// Replaces the timeline as a whole. The normalised copy is what is sent, cached, queued and
// announced, so all four agree.
QCoro::Task<void> TimelineActions::updateTimeline(ProviderContainer& scope, UuidValue projectId, Timeline timeline) {
    const Timeline t = normalizeTimelineForStudio(timeline);
    markSelfSaved(scope, t.id);
    RecordWrites writes = timelineWrites(scope, projectId, "updating timeline");
    auto call = [&]() -> QCoro::Task<void> {
        // Taken before the request because the container may be gone when it returns; the event is
        // then skipped, though the server has the change.
        const auto lifetime = containerLifetime(scope);
        co_await scope.read(clientProvider)->timeline.updateTimeline(t);
        if (!lifetime.expired()) AppEvent::fire(scope, std::make_shared<TimelineUpdatedEvent>(t));
    };
    auto offline = [&] {
        patchTimelineList(scope, projectId, [&](std::vector<Timeline>& list) {
            // Only a timeline already in the list is replaced. One that is not cached is not
            // added, but its update is still queued.
            for (auto& existing : list)
                if (existing.id == t.id) {
                    existing = t;
                    break;
                }
        });
        return recordWriteEntry(scope, "update_timeline", TimelineOp::updateTimeline,
                                Json{{"id", t.id.toString()},
                                     {"projectId", projectId.toString()},
                                     {"timelineJson", tessarine_client::dumpJson(t.toJson())}});
    };
    co_await writes.write<void>(call, offline);
}

QCoro::Task<void> TimelineActions::deleteTimeline(ProviderContainer& scope, UuidValue projectId, UuidValue timelineId) {
    RecordWrites writes = timelineWrites(scope, projectId, "deleting timeline");
    auto call = [&]() -> QCoro::Task<void> {
        // The name is looked up before the request, while the timeline can still be in the loaded
        // list. It stays empty if the list has no value yet or does not hold the timeline.
        QString name;
        const auto current = scope.read(timelinesProvider(projectId));
        if (const auto* list = current.valueOrNull())
            for (const auto& t : *list)
                if (t.id == timelineId) {
                    name = QString::fromStdString(t.name);
                    break;
                }
        const auto lifetime = containerLifetime(scope);
        co_await scope.read(clientProvider)->timeline.deleteTimeline(timelineId);
        if (!lifetime.expired()) AppEvent::fire(scope, std::make_shared<TimelineDeletedEvent>(name));
    };
    auto offline = [&] {
        patchTimelineList(scope, projectId, [&](std::vector<Timeline>& list) {
            // A timeline that is not in the list is no error: the list is written back unchanged
            // and the deletion is queued all the same.
            std::erase_if(list, [&](const Timeline& t) { return t.id == timelineId; });
        });
        return recordWriteEntry(scope, "delete_timeline", TimelineOp::deleteTimeline,
                                Json{{"id", timelineId.toString()}, {"projectId", projectId.toString()}});
    };
    co_await writes.write<void>(call, offline);
}

// The timeline id passed in decides where the event goes, whatever timeline the event itself
// names. The mark uses that id and not the event's, because changes to events are announced as
// changes of their timeline.
QCoro::Task<TimelineEvent> TimelineActions::addEvent(ProviderContainer& scope, UuidValue projectId,
                                                     UuidValue timelineId, TimelineEvent event, TimelineIds sceneIds,
                                                     TimelineIds worldNodeIds) {
    markSelfSaved(scope, timelineId);
    // No action name is given here, so a failure reaches the caller without being printed first.
    RecordWrites writes = timelineWrites(scope, projectId);
    auto call = [&]() -> QCoro::Task<TimelineEvent> {
        const TimelineEvent sent = eventWithFreshId(event, timelineId);
        co_return co_await scope.read(clientProvider)->timeline.createTimelineEvent(sent, sceneIds, worldNodeIds);
    };
    auto offline = [&] {
        TimelineEvent base = event;
        // Online the request leaves the id out, but the local copy needs one now so that later
        // offline edits can find it. The cache, the queue entry and the returned event all share
        // it.
        base.id = UuidValue::random();
        base.timelineId = timelineId;
        const TimelineEvent local = withRelationshipLinks(base, sceneIds, worldNodeIds);
        patchTimelineChildren(scope, projectId, timelineId, [&](Timeline& t) {
            RecordList<TimelineEvent> events = t.events ? *t.events : RecordList<TimelineEvent>();
            events.push_back(local);
            t.events = std::move(events);
        });
        return OfflineWrite<TimelineEvent>{
            local, eventWrite(scope, TimelineOp::createTimelineEvent, local, sceneIds, worldNodeIds)};
    };
    co_return co_await writes.write<TimelineEvent>(call, offline);
}

// Takes the timeline from the event itself, so its timelineId must be set: it selects both what is
// marked and which cached timeline is patched.
QCoro::Task<TimelineEvent> TimelineActions::updateEvent(ProviderContainer& scope, UuidValue projectId,
                                                        TimelineEvent event, TimelineIds sceneIds,
                                                        TimelineIds worldNodeIds) {
    markSelfSaved(scope, event.timelineId);
    RecordWrites writes = timelineWrites(scope, projectId);
    auto call = [&]() -> QCoro::Task<TimelineEvent> {
        co_return co_await scope.read(clientProvider)->timeline.updateTimelineEvent(event, sceneIds, worldNodeIds);
    };
    auto offline = [&] {
        // The id lists are what counts: link lists already on the event are replaced here, so a
        // caller has to pass all the links to keep and not only new ones.
        const TimelineEvent local = withRelationshipLinks(event, sceneIds, worldNodeIds);
        patchTimelineChildren(scope, projectId, event.timelineId,
                              [&](Timeline& t) { t = replaceTimelineEvent(t, local); });
        return OfflineWrite<TimelineEvent>{
            local, eventWrite(scope, TimelineOp::updateTimelineEvent, local, sceneIds, worldNodeIds)};
    };
    co_return co_await writes.write<TimelineEvent>(call, offline);
}

// Removes one event. The timeline id is not part of the request, but the mark, the cache patch and
// the queue entry all need it.
QCoro::Task<void> TimelineActions::deleteEvent(ProviderContainer& scope, UuidValue projectId, UuidValue timelineId,
                                               UuidValue eventId) {
    markSelfSaved(scope, timelineId);
    RecordWrites writes = timelineWrites(scope, projectId);
    // Nothing here touches the container after the await, so no lifetime check is needed as in
    // deleteTimeline. An event fired after the request would need one.
    auto call = [&]() -> QCoro::Task<void> { co_await scope.read(clientProvider)->timeline.deleteTimelineEvent(eventId); };
    auto offline = [&] {
        patchTimelineChildren(scope, projectId, timelineId, [&](Timeline& t) {
            RecordList<TimelineEvent> events = t.events ? *t.events : RecordList<TimelineEvent>();
            eraseById(events, eventId);
            t.events = std::move(events);
        });
        // The server announces the deletion as the timeline's change: with the timeline's id beside
        // the event's, the replay knows the echo for its own.
        return recordWriteEntry(scope, TimelineOp::deleteTimelineEvent, TimelineOp::deleteTimelineEvent,
                                Json{{"id", eventId.toString()}, {"timelineId", timelineId.toString()}});
    };
    co_await writes.write<void>(call, offline);
}

// Works like addEvent, except that a lane has no links, so the lane alone is sent and queued.
QCoro::Task<TimelineLane> TimelineActions::addLane(ProviderContainer& scope, UuidValue projectId, UuidValue timelineId,
                                                   TimelineLane lane) {
    markSelfSaved(scope, timelineId);
    RecordWrites writes = timelineWrites(scope, projectId);
    auto call = [&]() -> QCoro::Task<TimelineLane> {
        // A copy, because the given lane is const to neither closure and its timelineId is
        // overwritten with the one passed in.
        TimelineLane sent = lane;
        sent.timelineId = timelineId;
        co_return co_await scope.read(clientProvider)->timeline.createTimelineLane(sent);
    };
    auto offline = [&] {
        TimelineLane local = lane;
        // Set before both the patch and the entry, so the cached lane and the queued JSON have the
        // same id.
        local.id = UuidValue::random();
        local.timelineId = timelineId;
        patchTimelineChildren(scope, projectId, timelineId, [&](Timeline& t) {
            RecordList<TimelineLane> lanes = t.lanes ? *t.lanes : RecordList<TimelineLane>();
            lanes.push_back(local);
            t.lanes = std::move(lanes);
        });
        return OfflineWrite<TimelineLane>{
            local, recordWriteEntry(scope, TimelineOp::createTimelineLane, TimelineOp::createTimelineLane,
                                    Json{{"laneJson", tessarine_client::dumpJson(local.toJson())}})};
    };
    co_return co_await writes.write<TimelineLane>(call, offline);
}

// As with updateEvent, the lane's own timelineId must be set, since no other argument names the
// timeline.
QCoro::Task<void> TimelineActions::updateLane(ProviderContainer& scope, UuidValue projectId, TimelineLane lane) {
    markSelfSaved(scope, lane.timelineId);
    RecordWrites writes = timelineWrites(scope, projectId);
    auto call = [&]() -> QCoro::Task<void> { co_await scope.read(clientProvider)->timeline.updateTimelineLane(lane); };
    auto offline = [&] {
        patchTimelineChildren(scope, projectId, lane.timelineId, [&](Timeline& t) {
            RecordList<TimelineLane> lanes = t.lanes ? *t.lanes : RecordList<TimelineLane>();
            // Only a lane already there is replaced. Unlike updateEvent, an unknown lane is not
            // appended; it is still queued.
            for (auto& l : lanes)
                if (l.id == lane.id) {
                    l = lane;
                    break;
                }
            t.lanes = std::move(lanes);
        });
        return recordWriteEntry(scope, TimelineOp::updateTimelineLane, TimelineOp::updateTimelineLane,
                                Json{{"laneJson", tessarine_client::dumpJson(lane.toJson())}});
    };
    co_await writes.write<void>(call, offline);
}

// Removes a lane by id. In the cache only the lane goes; the events of the cached timeline are
// left as they are.
QCoro::Task<void> TimelineActions::deleteLane(ProviderContainer& scope, UuidValue projectId, UuidValue timelineId,
                                              UuidValue laneId) {
    markSelfSaved(scope, timelineId);
    RecordWrites writes = timelineWrites(scope, projectId);
    auto call = [&]() -> QCoro::Task<void> { co_await scope.read(clientProvider)->timeline.deleteTimelineLane(laneId); };
    auto offline = [&] {
        patchTimelineChildren(scope, projectId, timelineId, [&](Timeline& t) {
            RecordList<TimelineLane> lanes = t.lanes ? *t.lanes : RecordList<TimelineLane>();
            eraseById(lanes, laneId);
            t.lanes = std::move(lanes);
        });
        // The timeline's id goes along for the same reason as in deleteEvent: the lane's id alone
        // does not say which timeline changes.
        return recordWriteEntry(scope, TimelineOp::deleteTimelineLane, TimelineOp::deleteTimelineLane,
                                Json{{"id", laneId.toString()}, {"timelineId", timelineId.toString()}});
    };
    co_await writes.write<void>(call, offline);
}

}  // namespace tessarine_studio
