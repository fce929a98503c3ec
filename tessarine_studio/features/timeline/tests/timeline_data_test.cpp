/*
 * Covers a timeline from its stored form to the server. The first tests call
 * normalizeTimelineForStudio directly. The fixture tests then prepare cache and server answers,
 * choose the connection state with startWith, run a TimelineActions call to its end and look at
 * what it left behind: the cached list, the queued entries, the marked ids, the event bus or the
 * requests the server received. Offline writes are expected to patch the cache and queue an entry,
 * online ones to send requests and undo a half-made timeline. Several tests also close the studio
 * or queue a write in the middle of a request, so the order of their steps is part of what they
 * check.
 */
#include "features/timeline/timeline_actions.h"
#include "features/timeline/timeline_operations.h"
#include "features/timeline/timeline_compatibility.h"
#include "features/timeline/timeline_provider.h"

#include "features/timeline/timeline_events.h"
#include "core/events/tests/event_texts.h"
#include "core/local/cache_keys.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/open_editors.h"
#include "core/providers/tests/record_write_fixture.h"
#include "core/providers/write_queue_provider.h"

#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::TimelineEventSceneLink;
using tessarine_client::TimelineLane;
using tessarine_client::UuidValue;
using testing::finish;
using testing::finishVoid;

// Has neither a start nor scene links, so a test adds only the older field it is about. The fixed
// creation time lets a later check tell a copied time from the current one.
TimelineEvent legacyTimelineEvent() {
    TimelineEvent e;
    e.title = "Old";
    e.createdAt = DateTime::utc(2020, 1, 1);
    return e;
}

// Leaves the bounds unset; normalising accepts that, and the event tests below rely on it.
Timeline timestampModeTimeline() {
    Timeline t;
    t.name = "Dates";
    t.coordinateMode = TimelineCoordinateMode::timestamp;
    return t;
}

// ---- normaliser ----

TEST(TimelineNormalizerTest, OlderDatesBecomeUtcTimestamps) {
    Timeline t = timestampModeTimeline();
    // A local time with an hour in it, so that the checks cover the conversion to UTC and not just
    // the calendar day.
    t.startDate = DateTime::local(2024, 1, 1, 8);
    t.endDate = DateTime::local(2024, 2, 1);
    // A leftover from the other coordinate mode: a timestamp timeline must come out without it.
    t.startValue = 3;
    const Timeline n = normalizeTimelineForStudio(t);
    ASSERT_TRUE(n.startTimestamp && n.endTimestamp);
    EXPECT_TRUE(n.startTimestamp->isIdenticalTo(DateTime::local(2024, 1, 1, 8).toUtc()));
    EXPECT_TRUE(n.startTimestamp->isUtc());
    EXPECT_FALSE(n.startDate || n.endDate || n.startValue || n.endValue);
    // The input has no event list at all. It comes out as an empty list, so code after the
    // normaliser can dereference events, whereas lanes may still be absent.
    ASSERT_TRUE(n.events);
    EXPECT_TRUE(n.events->empty());
    EXPECT_FALSE(n.lanes);  // lanes stay as they were
}

TEST(TimelineNormalizerTest, NumericTimelinesLoseTimestamps) {
    Timeline t;
    t.coordinateMode = TimelineCoordinateMode::numeric;
    // Zero is a real start value and must survive; a check that took 0 for "not set" would fail
    // below.
    t.startValue = 0;
    t.endValue = 10;
    // The stray timestamp is set on the timeline and again on its event, because the two are
    // cleaned separately and both must lose it.
    t.startTimestamp = DateTime::utc(2024);
    TimelineEvent e = legacyTimelineEvent();
    e.startValue = 2;
    e.startTimestamp = DateTime::utc(2024);
    t.events = RecordList<TimelineEvent>{e};
    const Timeline n = normalizeTimelineForStudio(t);
    EXPECT_FALSE(n.startTimestamp);
    EXPECT_EQ(n.startValue, 0);
    EXPECT_FALSE((*n.events)[0].startTimestamp);
    EXPECT_EQ((*n.events)[0].startValue, 2);
}

TEST(TimelineNormalizerTest, EventCases) {
    // An empty start or end means that the normalised event must not have that field, not that the
    // field goes unchecked.
    struct Case {
        const char* name;
        std::function<void(TimelineEvent&)> make;
        std::optional<DateTime> start;
        std::optional<DateTime> end;
    };
    // The cases depend on day lying before later: the order of the two decides whether an end is
    // kept.
    const DateTime day = DateTime::utc(2024, 5, 1);
    const DateTime later = DateTime::utc(2024, 5, 3);
    const std::vector<Case> cases = {
        {"only date", [&](TimelineEvent& e) { e.date = day.toLocal(); }, day, std::nullopt},
        // An older event's end beside its date is kept (it used to be dropped).
        {"date and end",
         [&](TimelineEvent& e) {
             e.date = day;
             e.endTimestamp = later;
         },
         day, later},
        {"date and an end before it",
         [&](TimelineEvent& e) {
             // The end, 1 May, lies before the start, 3 May. The start is kept and the end
             // dropped, so the event becomes a point rather than a reversed range.
             e.date = later;
             e.endTimestamp = day;
         },
         later, std::nullopt},
        {"typed start wins over date",
         [&](TimelineEvent& e) {
             // Both starts are present and disagree. The typed one, 3 May, is kept, and the older
             // date is cleared even though it was not used.
             e.startTimestamp = later;
             e.date = day;
         },
         later, std::nullopt},
    };
    for (const Case& c : cases) {
        TimelineEvent e = legacyTimelineEvent();
        c.make(e);
        Timeline t = timestampModeTimeline();
        t.events = RecordList<TimelineEvent>{e};
        // Copied by value, since the normalised timeline is a temporary that is gone after this
        // statement; a reference to its event would dangle.
        const TimelineEvent n = (*normalizeTimelineForStudio(t).events)[0];
        // Presence is compared first, and the values only when both sides have one, so a missing
        // timestamp is reported under its case name instead of being dereferenced.
        EXPECT_EQ(n.startTimestamp.has_value(), c.start.has_value()) << c.name;
        if (c.start && n.startTimestamp) {
            EXPECT_TRUE(n.startTimestamp->isIdenticalTo(*c.start)) << c.name;
        }
        EXPECT_EQ(n.endTimestamp.has_value(), c.end.has_value()) << c.name;
        if (c.end && n.endTimestamp) {
            EXPECT_TRUE(n.endTimestamp->isIdenticalTo(*c.end)) << c.name;
        }
        EXPECT_FALSE(n.date) << c.name;
    }
}

TEST(TimelineNormalizerTest, OlderSceneIdBecomesALinkOnlyWithoutLinks) {
    const UuidValue scene = UuidValue::random();
    const UuidValue other = UuidValue::random();
    TimelineEvent e = legacyTimelineEvent();
    e.sceneId = scene;
    Timeline t = timestampModeTimeline();
    t.events = RecordList<TimelineEvent>{e};
    const Timeline once = normalizeTimelineForStudio(t);
    // A reference is enough here because once is a named value, which is also needed whole for the
    // second normalising below.
    const TimelineEvent& n = (*once.events)[0];
    ASSERT_EQ(n.sceneLinks->size(), 1u);
    EXPECT_EQ((*n.sceneLinks)[0].sceneId, scene);
    // The new link is filled from the event itself, its id and its creation time. A link stamped
    // with the current time would fail the next check, as the event dates from 2020.
    EXPECT_EQ((*n.sceneLinks)[0].eventId, e.id);
    EXPECT_TRUE((*n.sceneLinks)[0].createdAt.isIdenticalTo(e.createdAt));
    EXPECT_FALSE(n.sceneId);
    // Normalising again changes nothing.
    EXPECT_EQ(normalizeTimelineForStudio(once).toJson(), once.toJson());

    // The event still has its older sceneId from above and now gets a link to another scene as
    // well. The existing link wins, and the older id is not added as a second one.
    TimelineEventSceneLink link;
    link.eventId = e.id;
    link.sceneId = other;
    e.sceneLinks = RecordList<TimelineEventSceneLink>{link};
    t.events = RecordList<TimelineEvent>{e};
    const TimelineEvent kept = (*normalizeTimelineForStudio(t).events)[0];
    ASSERT_EQ(kept.sceneLinks->size(), 1u);
    EXPECT_EQ((*kept.sceneLinks)[0].sceneId, other);
}

// ---- write facade ----

class TimelineActionsTest : public testing::RecordWriteFixture {
protected:
    // Reads the stored text itself, without going through the provider, so a test sees exactly
    // what a write left in the cache. A missing entry and a stored empty list both give an empty
    // vector; a test that must tell them apart asks the cache directly.
    std::vector<Timeline> cached() {
        const auto text = cache->get(CK::timelines(projectId));
        std::vector<Timeline> out;
        if (!text) return out;
        for (const Json& j : tessarine_client::parseJson(*text)) out.push_back(Timeline::fromJson(j));
        return out;
    }
    // Replaces the project's whole entry with this list. Nothing is normalised on the way in.
    void cacheList(const std::vector<Timeline>& list) {
        Json a = Json::array();
        for (const auto& t : list) a.push_back(t.toJson());
        cache->put(CK::timelines(projectId), tessarine_client::dumpJson(a));
    }
    // Has bounds and a project but no events and no lanes, so tests that need children add them
    // and the offline writes have to create the lists.
    Timeline numericTimeline() {
        Timeline t;
        t.projectId = projectId;
        t.name = "Story";
        t.coordinateMode = TimelineCoordinateMode::numeric;
        t.startValue = 0;
        t.endValue = 100;
        t.createdAt = DateTime::utc(2024);
        return t;
    }

    // GoogleTest builds a new fixture object for each test, so the tests do not share a project id
    // or its cache key.
    UuidValue projectId = UuidValue::random();
};

TEST_F(TimelineActionsTest, OfflineAddTimelineQueuesItUnderATemporaryId) {
    startWith(false);
    const Timeline t = numericTimeline();
    const auto result = finish(TimelineActions::addTimeline(container(), projectId, t));
    ASSERT_FALSE(result.error) << result.message();
    // The id the caller passed in is replaced by a temporary one. Result, cache, tempId and the
    // queued record must agree on it, or a replay could not match its entry to the cached
    // timeline.
    EXPECT_NE(result.value->id, t.id);
    ASSERT_EQ(cached().size(), 1u);
    EXPECT_EQ(cached()[0].id, result.value->id);
    ASSERT_EQ(queued.size(), 1u);
    // The type part of this id is spelled with underscores, unlike the ids of the event and lane
    // entries in the next test.
    EXPECT_EQ(queued[0].id, "1700000000000000_create_timeline");
    EXPECT_EQ(queued[0].type, TimelineOp::createTimeline);
    EXPECT_EQ(queued[0].payload["tempId"], result.value->id.toString());
    EXPECT_EQ(queued[0].payload["projectId"], projectId.toString());
    // The record travels as a string of JSON inside the payload, so it has to be parsed a second
    // time before its fields can be read.
    const Json sent = tessarine_client::parseJson(queued[0].payload["timelineJson"].get<std::string>());
    EXPECT_EQ(sent["id"], result.value->id.toString());
    // Making a timeline offline marks nothing, whereas the online test below expects its id to be
    // marked.
    EXPECT_TRUE(marked.empty());
}

TEST_F(TimelineActionsTest, OfflineWritesQueueTheirPayloads) {
    startWith(false);
    Timeline t = numericTimeline();
    // The timeline has to be cached beforehand, because the end of the test checks that the five
    // writes were applied to it one after the other.
    cacheList({t});
    const UuidValue scene = UuidValue::random();
    const UuidValue node = UuidValue::random();
    TimelineEvent e;
    e.title = "Rise";
    e.startValue = 10;
    e.createdAt = DateTime::utc(2024);
    const auto added = finish(TimelineActions::addEvent(container(), projectId, t.id, e, {scene}, {node}));
    ASSERT_FALSE(added.error) << added.message();
    const TimelineEvent local = *added.value;
    // The event gets a new local id, and the links built from the two id lists come back with it.
    // The next line holds the id to lower case by comparing it with its own lower-cased text.
    EXPECT_NE(local.id, e.id);
    EXPECT_EQ(local.id.toString(), QString::fromStdString(local.id.toString()).toLower().toStdString());
    ASSERT_EQ(local.sceneLinks->size(), 1u);
    EXPECT_EQ((*local.sceneLinks)[0].sceneId, scene);
    EXPECT_EQ((*local.worldNodeLinks)[0].worldNodeId, node);

    // Built from the event that addEvent returned, not from e, since the cached event and the
    // queued entry go by the local id.
    TimelineEvent moved = local;
    moved.startValue = 20;
    ASSERT_FALSE(finish(TimelineActions::updateEvent(container(), projectId, moved, {}, {})).error);
    ASSERT_FALSE(finishVoid(TimelineActions::deleteEvent(container(), projectId, t.id, local.id)).error);
    TimelineLane lane;
    lane.name = "Ana";
    lane.color = "#7C9C74";
    const auto laneAdded = finish(TimelineActions::addLane(container(), projectId, t.id, lane));
    ASSERT_FALSE(laneAdded.error);
    ASSERT_FALSE(finishVoid(TimelineActions::deleteLane(container(), projectId, t.id, laneAdded.value->id)).error);

    // The keys are in payload order, which is not alphabetical. They are compared as a sequence,
    // so writing the same keys in another order fails the test.
    struct Expect {
        const char* id;
        const char* type;
        std::vector<const char*> keys;
    };
    const std::vector<Expect> expected = {
        {"1700000000000000_createTimelineEvent",
         TimelineOp::createTimelineEvent,
         {"tempId", "eventJson", "sceneIds", "worldNodeIds"}},
        {"1700000000000000_updateTimelineEvent",
         TimelineOp::updateTimelineEvent,
         {"eventJson", "sceneIds", "worldNodeIds"}},
        {"1700000000000000_deleteTimelineEvent", TimelineOp::deleteTimelineEvent, {"id", "timelineId"}},
        {"1700000000000000_createTimelineLane", TimelineOp::createTimelineLane, {"laneJson"}},
        {"1700000000000000_deleteTimelineLane", TimelineOp::deleteTimelineLane, {"id", "timelineId"}},
    };
    // Asserted rather than expected, because the loops below index queued by the positions of
    // expected.
    ASSERT_EQ(queued.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(queued[i].id, expected[i].id);
        EXPECT_EQ(queued[i].type, expected[i].type);
        std::vector<std::string> keys;
        for (auto it = queued[i].payload.begin(); it != queued[i].payload.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, std::vector<std::string>(expected[i].keys.begin(), expected[i].keys.end())) << expected[i].id;
        EXPECT_GT(queued[i].createdAt, 0);
    }
    EXPECT_EQ(queued[0].payload["tempId"], local.id.toString());
    EXPECT_EQ(queued[0].payload["sceneIds"], Json::array({scene.toString()}));
    // Like the timeline, a lane is queued as text and not as a nested object.
    EXPECT_EQ(queued[3].payload["laneJson"].is_string(), true);
    // Five marks for the five writes above: create, update and delete of the event, then create
    // and delete of the lane.
    EXPECT_EQ(marked.size(), 5u);
    // The replay marks what each entry writes and the timeline the server announces it as; the
    // deletions name their timeline too.
    const std::vector<std::vector<UuidValue>> announced = {
        {t.id}, {t.id}, {local.id, t.id}, {t.id}, {laneAdded.value->id, t.id}};
    // The order inside a list counts: a deletion gives the deleted record's id first and the
    // timeline's second. Creations and updates give only the timeline's id.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(recordsAnnouncedFor(queued[i]), announced[i]) << expected[i].id;
    // The cache holds the timeline without the deleted event and lane.
    ASSERT_EQ(cached().size(), 1u);
    // The lists stay present but empty after the deletions; an absent list would make the
    // dereference invalid.
    EXPECT_TRUE(cached()[0].events->empty());
    EXPECT_TRUE(cached()[0].lanes->empty());
}

TEST_F(TimelineActionsTest, OfflineChildWritesWithoutACachedTimelineStillQueue) {
    startWith(false);
    TimelineEvent e;
    e.title = "x";
    e.startValue = 1;
    // No timeline with this id was ever cached, so there is nothing to patch. The write must still
    // succeed and be queued, or the author's work would be lost.
    ASSERT_FALSE(finish(TimelineActions::addEvent(container(), projectId, UuidValue::random(), e, {}, {})).error);
    // Asks the cache itself, because cached() would give an empty vector for an empty list too.
    EXPECT_FALSE(cache->get(CK::timelines(projectId)));
    EXPECT_EQ(queued.size(), 1u);
    // An update of a timeline missing from the cache writes the list it found (none: empty).
    ASSERT_FALSE(finishVoid(TimelineActions::updateTimeline(container(), projectId, numericTimeline())).error);
    EXPECT_TRUE(cached().empty());
    EXPECT_EQ(queued.size(), 2u);
}

TEST_F(TimelineActionsTest, OnlineAddEventSendsAFreshIdWithoutLinks) {
    Timeline t = numericTimeline();
    // The server's answer differs from the sent event in its title, which shows below that the
    // caller gets the answer and not the local copy.
    TimelineEvent answer;
    answer.title = "server";
    answer.timelineId = t.id;
    answer.startValue = 1;
    server.onJson("timeline.createTimelineEvent", answer.toJson());
    startWith(std::nullopt);  // not known yet: online
    TimelineEvent e;
    e.title = "Rise";
    e.startValue = 10;
    // An older field given together with empty link lists: it must not reach the server.
    e.sceneId = UuidValue::random();
    const auto result = finish(TimelineActions::addEvent(container(), projectId, t.id, e, {}, {}));
    ASSERT_FALSE(result.error) << result.message();
    EXPECT_EQ(result.value->title, "server");
    const auto calls = server.calls("timeline.createTimelineEvent");
    ASSERT_EQ(calls.size(), 1u);
    const Json sent = tessarine_client::parseJson(calls[0].body)["event"];
    // The id is replaced before sending, and timelineId is taken from the argument, since e itself
    // never had it set.
    EXPECT_NE(sent["id"], e.id.toString());
    EXPECT_EQ(sent["timelineId"], t.id.toString());
    // Passes both when the key is left out and when it is sent as null; only a real scene id
    // fails.
    EXPECT_FALSE(sent.contains("sceneId") && !sent["sceneId"].is_null());
    EXPECT_TRUE(queued.empty());
}

TEST_F(TimelineActionsTest, OnlineAddTimelineFailingHalfWayDeletesWhatItCreated) {
    Timeline t = numericTimeline();
    TimelineLane lane;
    lane.timelineId = t.id;
    lane.name = "Ana";
    lane.color = "#7C9C74";
    t.lanes = RecordList<TimelineLane>{lane};
    server.onJson("timeline.createTimeline", t.toJson());
    // The timeline itself is created, and then its first lane is refused. That leaves a timeline
    // on the server without its lane, which the action has to delete again.
    server.on("timeline.createTimelineLane", R"({"message":"boom"})", 500);
    server.on("timeline.deleteTimeline", "true");
    startWith(true);
    const auto result = finish(TimelineActions::addTimeline(container(), projectId, t));
    // The cleanup succeeds, yet the caller must still get the lane's failure and not a success.
    EXPECT_TRUE(result.error);
    const auto deletes = server.calls("timeline.deleteTimeline");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(tessarine_client::parseJson(deletes[0].body)["timelineId"], t.id.toString());
}

// The server announces a new timeline (and each of its lanes) as a change of that timeline: the
// echo must not reload the tab the author has just opened on it.
TEST_F(TimelineActionsTest, OnlineAddTimelineMarksTheTimelineAsItsOwnWrite) {
    Timeline t = numericTimeline();
    server.onJson("timeline.createTimeline", t.toJson());
    startWith(true);
    const auto result = finish(TimelineActions::addTimeline(container(), projectId, t));
    ASSERT_FALSE(result.error) << result.message();
    EXPECT_EQ(result.value->id, t.id);
    // Compares the whole list, so a second mark or the mark of another id fails as well as a
    // missing one.
    EXPECT_EQ(marked, std::vector<UuidValue>{t.id});
}

// A write answered after the studio closed (a tab's last save leaves as it closes) fires no
// event and reads nothing of the closed container.
TEST_F(TimelineActionsTest, WritesAnsweredAfterTheStudioClosedTouchNothingOfIt) {
    const Timeline t = numericTimeline();
    // The write takes the container as an argument because each pass of the loop starts a new
    // studio and closes it while the route is being answered.
    struct Case {
        const char* route;
        std::string answer;
        std::function<QCoro::Task<void>(ProviderContainer&)> write;
    };
    // The closures stay in this vector for the whole loop. Captures of a coroutine lambda live in
    // the closure and not in the coroutine's frame, so a closure has to exist for as long as its
    // task runs.
    const std::vector<Case> cases{
        {"timeline.createTimeline", tessarine_client::dumpJson(t.toJson()),
         [&](ProviderContainer& c) -> QCoro::Task<void> { (void)co_await TimelineActions::addTimeline(c, projectId, t); }},
        {"timeline.updateTimeline", tessarine_client::dumpJson(t.toJson()),
         [&](ProviderContainer& c) { return TimelineActions::updateTimeline(c, projectId, t); }},
        {"timeline.deleteTimeline", "true",
         [&](ProviderContainer& c) { return TimelineActions::deleteTimeline(c, projectId, t.id); }},
    };
    server.onJson("timeline.getTimelinesForProject", Json::array({t.toJson()}));
    std::vector<QString> texts;
    auto sub = appEventBus.listen([&](const AppEventPtr& e) { texts.push_back(e->toString()); });
    for (const Case& c : cases) {
        server.on(c.route, c.answer);
        startWith(true);
        const auto failure = closeWhileAnswering(c.route, c.write);
        EXPECT_FALSE(failure) << c.route << ": " << failure.value_or("");
        EXPECT_TRUE(texts.empty()) << c.route << ": an event was fired on the closed studio's container";
        // Emptied so that an event fired in one case is not counted against the next one too.
        texts.clear();
    }
}

// The studio closes while a timeline with lanes and an event is being made: nothing more of it
// is sent, and what the server already holds is deleted again instead of staying half made.
TEST_F(TimelineActionsTest, ATimelineMadeAsTheStudioClosesIsTakenBackRatherThanLeftHalfMade) {
    Timeline t = numericTimeline();
    TimelineLane ana;
    ana.timelineId = t.id;
    ana.name = "Ana";
    TimelineLane politics = ana;
    // The lane was copied from ana, so it needs an id of its own to be a second lane.
    politics.id = UuidValue::random();
    politics.name = "Politics";
    t.lanes = RecordList<TimelineLane>{ana, politics};
    TimelineEvent rise;
    rise.timelineId = t.id;
    // The event belongs to the first lane, so the timeline has all three kinds of record to send:
    // itself, lanes and an event.
    rise.laneId = ana.id;
    rise.title = "Rise";
    rise.startValue = 10;
    rise.createdAt = DateTime::utc(2024);
    t.events = RecordList<TimelineEvent>{rise};
    server.onJson("timeline.createTimeline", t.toJson());
    server.onJson("timeline.createTimelineLane", ana.toJson());
    server.onJson("timeline.createTimelineEvent", rise.toJson());
    server.on("timeline.deleteTimeline", "true");
    server.onJson("timeline.getTimelinesForProject", Json::array());
    // Closing during the timeline's own request means that no lane is sent. Closing during the
    // first lane's request means that this one lane was sent and the second is not.
    const struct {
        const char* closedDuring;
        std::size_t lanesSent;
    } cases[] = {{"timeline.createTimeline", 0}, {"timeline.createTimelineLane", 1}};
    for (const auto& c : cases) {
        // The server's record of calls grows over both passes, so a pass is judged by the
        // difference. The second pass starts with one delete already recorded and ends with two,
        // which counts as one.
        const std::size_t lanesBefore = server.calls("timeline.createTimelineLane").size();
        const std::size_t deletesBefore = server.calls("timeline.deleteTimeline").size();
        startWith(true);
        const auto failure = closeWhileAnswering(c.closedDuring, [&](ProviderContainer& scope) -> QCoro::Task<void> {
            (void)co_await TimelineActions::addTimeline(scope, projectId, t);
        });
        EXPECT_EQ(failure, std::optional<std::string>("The studio closed before the timeline was made."))
            << c.closedDuring;
        EXPECT_EQ(server.calls("timeline.createTimelineLane").size() - lanesBefore, c.lanesSent) << c.closedDuring;
        // No difference is needed here: the event must not be sent in either pass, so the total
        // stays at zero.
        EXPECT_TRUE(server.calls("timeline.createTimelineEvent").empty()) << c.closedDuring;
        const auto deletes = server.calls("timeline.deleteTimeline");
        ASSERT_EQ(deletes.size() - deletesBefore, 1u) << c.closedDuring;
        EXPECT_EQ(tessarine_client::parseJson(deletes.back().body)["timelineId"], t.id.toString());
    }
}

// Closing the window flushes the open editors first; a timeline being made is waited for as they
// are, so that it reaches the server whole.
TEST_F(TimelineActionsTest, ClosingTheStudioWaitsForATimelineBeingMade) {
    Timeline t = numericTimeline();
    TimelineLane lane;
    lane.timelineId = t.id;
    lane.name = "Ana";
    t.lanes = RecordList<TimelineLane>{lane};
    TimelineEvent rise;
    rise.timelineId = t.id;
    rise.title = "Rise";
    rise.startValue = 10;
    rise.createdAt = DateTime::utc(2024);
    t.events = RecordList<TimelineEvent>{rise};
    server.onJson("timeline.createTimeline", t.toJson());
    server.onJson("timeline.createTimelineLane", lane.toJson());
    server.onJson("timeline.createTimelineEvent", rise.toJson());
    server.onJson("timeline.getTimelinesForProject", Json::array());
    startWith(true);
    const auto editors = container().read(openEditorsProvider);
    // The baseline for the counts below: the one editor seen later is the timeline being made, and
    // it must be gone again at the end.
    ASSERT_EQ(editors->size(), 0);
    // Holds back the answer so that the making stands still in the middle, with the timeline
    // requested and its lane and event not yet sent.
    server.hold("timeline.createTimeline");
    std::optional<std::string> failure;
    bool made = false;
    // A QCoro task starts running as soon as it is called, so the request leaves here without an
    // await. The exception is kept as text, to be reported after the wait.
    auto making = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await TimelineActions::addTimeline(container(), projectId, t);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // Set after the try block, on success and on failure alike; otherwise a failed making
        // would show up only as a timeout of the wait below.
        made = true;
    }();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !server.calls("timeline.createTimeline").empty(); }));
    // The making is registered among the open editors as one with unsaved changes, and that is
    // what lets flushAll wait for it.
    EXPECT_EQ(editors->size(), 1);
    EXPECT_TRUE(editors->hasUnsavedChanges());
    // The counts are taken at the moment the flush returns. Read later, they would also include
    // requests sent after it, and the test would pass even if the flush had not waited.
    bool flushed = false;
    std::size_t lanesWhenFlushed = 0;
    std::size_t eventsWhenFlushed = 0;
    // Has to start while the answer is still held; after the release the making might already be
    // finished and there would be nothing to wait for.
    auto flushing = [&]() -> QCoro::Task<void> {
        co_await editors->flushAll();
        lanesWhenFlushed = server.calls("timeline.createTimelineLane").size();
        eventsWhenFlushed = server.calls("timeline.createTimelineEvent").size();
        flushed = true;
    }();
    server.release("timeline.createTimeline");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return flushed && made; }));
    // The text is dereferenced only when the check fails, and then failure holds a value.
    EXPECT_FALSE(failure) << *failure;
    EXPECT_EQ(lanesWhenFlushed, 1u);
    EXPECT_EQ(eventsWhenFlushed, 1u);
    EXPECT_EQ(editors->size(), 0);
}

TEST_F(TimelineActionsTest, DeletingAnUnknownTimelineNamesNothing) {
    // The list is empty, so the deleted timeline's name cannot be looked up. The deletion still
    // succeeds, and its event shows an empty name between the quotes.
    server.onJson("timeline.getTimelinesForProject", Json::array());
    server.on("timeline.deleteTimeline", "true");
    startWith(true);
    std::vector<QString> texts;
    auto sub = appEventBus.listen([&](const AppEventPtr& e) { texts.push_back(e->toString()); });
    ASSERT_FALSE(finishVoid(TimelineActions::deleteTimeline(container(), projectId, UuidValue::random())).error);
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("Deleted timeline \"\"")});
    EXPECT_EQ(timelineDeletedText(QStringLiteral("Saga")), QStringLiteral("Deleted timeline \"Saga\""));
}

TEST_F(TimelineActionsTest, ProviderNormalisesFetchedAndCachedTimelines) {
    Timeline t = timestampModeTimeline();
    t.projectId = projectId;
    // Older date fields, as in the normaliser tests, this time arriving in the server's answer.
    t.startDate = DateTime::utc(2024, 1, 1);
    t.endDate = DateTime::utc(2024, 2, 1);
    t.createdAt = DateTime::utc(2024);
    server.onJson("timeline.getTimelinesForProject", Json::array({t.toJson()}));
    startWith(true);
    const auto list = tessarine_testing::waitForTask(container().read(timelinesProvider(projectId).future()));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].startTimestamp);
    EXPECT_FALSE(list[0].startDate);
    // The cache holds the normalised form.
    ASSERT_EQ(cached().size(), 1u);
    // cached() parses without normalising, so a missing startDate here means that the stored text
    // itself was already converted.
    EXPECT_FALSE(cached()[0].startDate);
}

// The list is being read from the server when an offline write of the timeline is queued (the
// connection dropped meanwhile): the server's answer predates that write, so the read gives the
// cached list that carries it and leaves the cache as it was, for the next patch to start from.
TEST_F(TimelineActionsTest, AServerAnswerOlderThanAQueuedWriteKeepsTheCachedWork) {
    Timeline onServer = numericTimeline();
    onServer.projectId = projectId;
    TimelineEvent rise;
    rise.timelineId = onServer.id;
    rise.title = "Rise";
    rise.startValue = 10;
    rise.createdAt = DateTime::utc(2024);
    onServer.events = RecordList<TimelineEvent>{rise};
    // Copied from rise, so it needs its own id; with the same id it would replace rise in the list
    // instead of joining it.
    TimelineEvent exile = rise;
    exile.id = UuidValue::random();
    exile.title = "Exile";
    exile.startValue = 40;
    // The server's timeline plus the event it does not know yet: this is the cached state that the
    // read must not overwrite.
    const Timeline local = replaceTimelineEvent(onServer, exile);
    server.onJson("timeline.getTimelinesForProject", testing::jsonList(std::vector<Timeline>{onServer}));
    // Being offline does not keep the list from being requested; one call to the server is
    // expected below.
    startWith(false);
    cacheList({local});

    // The read has to begin before the entry is queued. In the other order the test would no
    // longer cover an answer that is overtaken by a write.
    auto reading = container().read(timelinesProvider(projectId).future());
    container()
        .read(writeQueueProvider.notifier())
        .enqueue(timelineEventEntry("1_createTimelineEvent", TimelineOp::createTimelineEvent, exile, {}, {}, 1));
    const auto list = tessarine_testing::waitForTask(std::move(reading));

    // Shows that the server was really asked, so the cached list was given in spite of its answer
    // and not for lack of one.
    EXPECT_EQ(server.calls("timeline.getTimelinesForProject").size(), 1u);
    // Dereferences events, so it suits only timelines whose event list is present, as both are
    // here.
    auto titles = [](const Timeline& t) {
        std::vector<std::string> out;
        for (const auto& e : *t.events) out.push_back(e.title);
        return out;
    };
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(titles(list[0]), (std::vector<std::string>{"Rise", "Exile"}));
    ASSERT_EQ(cached().size(), 1u);
    EXPECT_EQ(titles(cached()[0]), (std::vector<std::string>{"Rise", "Exile"}));
}

TEST_F(TimelineActionsTest, MainRowPreferencePersists) {
    startWith(true);
    EXPECT_FALSE(container().read(timelineShowMainRowProvider));
    container().read(timelineShowMainRowProvider.notifier()).setShowMainRow(true);
    EXPECT_TRUE(container().read(timelineShowMainRowProvider));
    // Reads the stored preference as well, since the provider's own state would look right even if
    // nothing had been saved.
    EXPECT_EQ(prefs.getBool(QString::fromLatin1(kTimelineShowMainRowKey)), true);
}

// What the activity log shows of this feature's events, and under which component.
TEST(TimelineEvents, EventTextsAndComponents) {
    // The record's name appears in the expected texts. The deleted event is built from the name
    // alone, the other two from the whole record.
    const auto record = tessarine_studio::testing::castRecord();
    tessarine_studio::testing::expectEventTexts(EventComponent::timelineEvent, {
        {std::make_shared<TimelineCreatedEvent>(record), "Created timeline \"Cast\""},
        {std::make_shared<TimelineUpdatedEvent>(record), "Updated timeline \"Cast\""},
        {std::make_shared<TimelineDeletedEvent>(QStringLiteral("Cast")), "Deleted timeline \"Cast\""},
    });
}

}  // namespace
}  // namespace tessarine_studio
