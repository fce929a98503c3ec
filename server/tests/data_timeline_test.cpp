// The timeline methods as the studio's timeline planner relies on them: lists nest lanes and
// events with their links, creations keep the ids the client chose, a deleted lane leaves its
// events, an update of the timeline leaves its children alone, and dates before year 0 survive.

#include "data/schema_catalog.h"
#include "data_test_support.h"

#include "protocol/date_time.h"

namespace tessarine_server::testing {
namespace {

using data::SchemaCatalog;
using TimelineMethodsTest = DataServiceTest;

// Ids picked on the client's side. The records below refer to each other through them, so they can
// be built before the service has answered anything.
constexpr const char* kTimelineId = "7a1e0000-0000-4000-8000-000000000001";
constexpr const char* kLaneId = "7a1e0000-0000-4000-8000-000000000002";
constexpr const char* kEventId = "7a1e0000-0000-4000-8000-000000000003";

// Starts from the schema's default record, so a field not set here keeps its default. The start
// lies in year -499, which makes the date text carry a sign through storing and reading.
Json timelineRecord(const std::string& projectId) {
    Json t = SchemaCatalog::instance().defaultRecord("Timeline");
    t["id"] = kTimelineId;
    t["projectId"] = projectId;
    t["name"] = "Ages";
    t["coordinateMode"] = "timestamp";
    t["startTimestamp"] = tessarine_client::DateTime::utc(-499, 3, 15).toIso8601Utc();
    t["endTimestamp"] = tessarine_client::DateTime::utc(2024, 12, 31).toIso8601Utc();
    return t;
}

// Belongs to the timeline through kTimelineId alone, so the tests create the timeline first.
Json laneRecord() {
    Json l = SchemaCatalog::instance().defaultRecord("TimelineLane");
    l["id"] = kLaneId;
    l["timelineId"] = kTimelineId;
    l["name"] = "Ana";
    l["color"] = "#7C9C74";
    return l;
}

// Sits in both the timeline and the lane. Its start in year -450 falls inside the timeline's span
// of -499 to 2024.
Json eventRecord() {
    Json e = SchemaCatalog::instance().defaultRecord("TimelineEvent");
    e["id"] = kEventId;
    e["timelineId"] = kTimelineId;
    e["laneId"] = kLaneId;
    e["title"] = "Founding";
    e["startTimestamp"] = tessarine_client::DateTime::utc(-450, 6, 1).toIso8601Utc();
    return e;
}

// Creates a timeline, a lane and an event, then reads them back through one list call. The answers
// to the creations are checked as well, since the client goes on using the ids it sent.
TEST_F(TimelineMethodsTest, ListsNestLanesAndEventsAndKeepClientIdsAndOldYears) {
    const auto projectId = createProject(alice, "Saga");
    EXPECT_EQ(call(alice, "timeline", "createTimeline", {{"timeline", timelineRecord(projectId)}}).at("id"),
              kTimelineId);
    EXPECT_EQ(call(alice, "timeline", "createTimelineLane", {{"lane", laneRecord()}}).at("id"), kLaneId);
    const Json event = call(alice, "timeline", "createTimelineEvent",
                            {{"event", eventRecord()}, {"sceneIds", Json::array()}, {"worldNodeIds", Json::array()}});
    EXPECT_EQ(event.at("id"), kEventId);
    // The answer to a creation carries the link list even when no scene was linked.
    ASSERT_TRUE(event.contains("sceneLinks"));

    const Json list = call(alice, "timeline", "getTimelinesForProject", {{"projectId", projectId}});
    expectDecodes(list, "List<Timeline>");
    // Stops the test here when the count is wrong, because the lines below index into the list.
    ASSERT_EQ(list.size(), 1u);
    const Json& t = list.at(0);
    ASSERT_EQ(t.at("lanes").size(), 1u);
    EXPECT_EQ(t.at("lanes").at(0).at("id"), kLaneId);
    ASSERT_EQ(t.at("events").size(), 1u);
    EXPECT_EQ(t.at("events").at(0).at("laneId"), kLaneId);
    EXPECT_TRUE(t.at("events").at(0).contains("sceneLinks"));
    EXPECT_TRUE(t.at("events").at(0).contains("worldNodeLinks"));
    // Compares parsed dates rather than text, so only the moment counts and not the way it is
    // written.
    const auto start = tessarine_client::DateTime::parse(t.at("startTimestamp").get<std::string>());
    EXPECT_TRUE(start.isIdenticalTo(tessarine_client::DateTime::utc(-499, 3, 15)));
    const auto eventStart =
        tessarine_client::DateTime::parse(t.at("events").at(0).at("startTimestamp").get<std::string>());
    EXPECT_TRUE(eventStart.isIdenticalTo(tessarine_client::DateTime::utc(-450, 6, 1)));
}

// Checks the two ways children could be lost by accident: through an update of their timeline and
// through the deletion of their lane.
TEST_F(TimelineMethodsTest, UpdatingTheTimelineLeavesItsChildrenAndDeletingALaneKeepsItsEvents) {
    const auto projectId = createProject(alice, "Saga");
    call(alice, "timeline", "createTimeline", {{"timeline", timelineRecord(projectId)}});
    call(alice, "timeline", "createTimelineLane", {{"lane", laneRecord()}});
    call(alice, "timeline", "createTimelineEvent",
         {{"event", eventRecord()}, {"sceneIds", Json::array()}, {"worldNodeIds", Json::array()}});

    // Sends empty lists of lanes and events along with the new name. An update that took the
    // record literally would wipe the children; one lane and one event must still be there
    // afterwards.
    Json renamed = timelineRecord(projectId);
    renamed["name"] = "Ages of Ana";
    renamed["lanes"] = Json::array();
    renamed["events"] = Json::array();
    call(alice, "timeline", "updateTimeline", {{"timeline", renamed}});
    Json t = call(alice, "timeline", "getTimelinesForProject", {{"projectId", projectId}}).at(0);
    EXPECT_EQ(t.at("name"), "Ages of Ana");
    EXPECT_EQ(t.at("lanes").size(), 1u);
    EXPECT_EQ(t.at("events").size(), 1u);

    EXPECT_EQ(call(alice, "timeline", "deleteTimelineLane", {{"laneId", kLaneId}}), true);
    t = call(alice, "timeline", "getTimelinesForProject", {{"projectId", projectId}}).at(0);
    // The lane is gone from the list while the event count stays at one.
    EXPECT_TRUE(t.at("lanes").empty());
    ASSERT_EQ(t.at("events").size(), 1u);
    // The event leaves the lane (the studio shows it in "Main").
    const Json& kept = t.at("events").at(0);
    // Three forms are accepted for an event without its lane: no laneId, a null one, or the old id
    // still in place.
    EXPECT_TRUE(!kept.contains("laneId") || kept.at("laneId").is_null() || kept.at("laneId") == kLaneId);
    EXPECT_EQ(kept.at("title"), "Founding");
    // The event still exists at this point, so the 403 comes from Bob not owning it and not from a
    // missing record.
    EXPECT_EQ(status(bob, "timeline", "deleteTimelineEvent", {{"eventId", kEventId}}), 403);
}

}  // namespace
}  // namespace tessarine_server::testing
