// The activity logger: one server line per event for the current author, nothing without an
// author or a connection, and the activity log reloaded after each line.
#include "core/providers/tests/studio_test_support.h"

#include "core/events/activity_logger.h"
#include "core/events/app_events.h"
#include "core/providers/core_providers.h"
#include "core/providers/impersonation_provider.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/notification_and_activity_records.h"

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::UuidValue;

namespace {

// The profiles made here differ in id and pen name but share the same user id, so the author id is
// what tells them apart in a sent line.
AuthorProfile author(const char* id, const char* penName) {
    AuthorProfile p;
    p.id = UuidValue::parse(id);
    p.authUserId = kUserId;
    p.penName = std::string(penName);
    return p;
}

// The JSON object converts to the event's record, and its name ends up quoted in the description.
AppEventPtr projectCreated(const char* name) { return std::make_shared<ProjectCreatedEvent>(Json{{"name", name}}); }

TEST(CreateActivityLog, FillsTheLineFromEventAndProfile) {
    const AuthorProfile p = author("aa000000-0000-4000-8000-000000000001", "Ada");
    const auto event = projectCreated("Dune");
    // Without a profile there is no author id to put on the line, so no line is made.
    EXPECT_FALSE(createActivityLog(*event, nullptr));

    const auto line = createActivityLog(*event, &p);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->authorId, p.id);
    EXPECT_EQ(line->component, tessarine_client::EventComponent::project);
    EXPECT_EQ(line->description, "Created project \"Dune\"");
    ASSERT_TRUE(line->timestamp);
    // The line carries the event's own time, not the moment it was built, so a delay before
    // sending doesn't shift it.
    EXPECT_EQ(*line->timestamp, event->timestamp());
    // A kind without a second line still sends the empty text.
    ASSERT_TRUE(line->subDescription);
    EXPECT_EQ(*line->subDescription, "");
    // The author goes along as an id only; the nested author object stays unset.
    EXPECT_FALSE(line->author);
}

class ActivityLoggerTest : public StudioFixture {
protected:
    // Unpacks the "log" argument from the body of each logging request, so the tests check what
    // really went to the server.
    std::vector<Json> sentLines() const {
        std::vector<Json> out;
        for (const auto& r : server.calls("activityLog.logActivity"))
            out.push_back(tessarine_client::parseJson(r.body)["log"]);
        return out;
    }
    // Counts how often the activity log provider was built; the offline test is the one that uses
    // it.
    int logBuilds = 0;
};

TEST_F(ActivityLoggerTest, LogsEachEventOnceForTheCurrentAuthorAndReloadsTheLog) {
    server.on("activityLog.logActivity", "null");
    server.on("activityLog.getActivitiesForAuthor", "[]");
    const AuthorProfile ada = author("aa000000-0000-4000-8000-000000000001", "Ada");
    start(true, true, {authorProfileProvider.overrideWithValue(ada)});
    auto sub = container().listen(authorActivityLogProvider, [](const auto*, const auto&) {});
    ActivityLogger logger;
    logger.listen(container());
    logger.listen(container());  // a second start keeps one subscription
    // Lets the first load finish, so that the count starts from exactly one read and a second can
    // only come from a logged line.
    ASSERT_TRUE(finish(container().read(authorActivityLogProvider.future())).value);
    const auto logReads = [&] { return server.calls("activityLog.getActivitiesForAuthor").size(); };
    ASSERT_EQ(logReads(), 1u);

    // Fired while nobody is known: skipped for good.
    appEventBus.fire(projectCreated("Early"));
    // The profile override alone was not enough for the logger: the event fired just before this
    // call is not logged, the one after it is.
    setCurrentAuthor(ada);
    appEventBus.fire(projectCreated("Dune"));
    // The reload follows the answer to the line, so a second read shows that the whole round trip
    // is done.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return logReads() == 2u; }));
    // Gives a duplicate line, such as one from a doubled subscription, the chance to arrive before
    // the lines are counted.
    tessarine_testing::drainEvents();

    const auto lines = sentLines();
    // One line covers two rules at once: the early event was not queued for later, and the second
    // listen() did not log twice.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["description"], "Created project \"Dune\"");
    EXPECT_EQ(lines[0]["authorId"], ada.id.toString());
    EXPECT_EQ(lines[0]["component"], "project");
    EXPECT_EQ(lines[0]["subDescription"], "");
}

// A line answered after its container went (a sign-out, the window closing) touches nothing.
TEST_F(ActivityLoggerTest, ALineAnsweredAfterItsScopeWasForgottenReloadsNothing) {
    server.on("activityLog.logActivity", "null");
    server.on("activityLog.getActivitiesForAuthor", "[]");
    // Holds back the answer, so that forget() can be called between the request and its reply.
    server.hold("activityLog.logActivity");
    const AuthorProfile ada = author("aa000000-0000-4000-8000-000000000001", "Ada");
    start(true, true, {authorProfileProvider.overrideWithValue(ada)});
    auto sub = container().listen(authorActivityLogProvider, [](const auto*, const auto&) {});
    ActivityLogger logger;
    logger.listen(container());
    ASSERT_TRUE(finish(container().read(authorActivityLogProvider.future())).value);
    const auto logReads = [&] { return server.calls("activityLog.getActivitiesForAuthor").size(); };
    setCurrentAuthor(ada);
    appEventBus.fire(projectCreated("Dune"));
    // The request must be on its way before forget(); otherwise no line might be sent at all and
    // the test would pass without reaching the late answer.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return server.calls("activityLog.logActivity").size() == 1u; }));

    logger.forget(container());
    server.release("activityLog.logActivity");
    // Before forgetting, the answer reloaded the log within milliseconds.
    EXPECT_FALSE(tessarine_testing::waitUntil([&] { return logReads() > 1u; }, std::chrono::milliseconds(500)));
}

TEST_F(ActivityLoggerTest, ImpersonatedAuthorGetsTheLines) {
    server.on("activityLog.logActivity", "null");
    const AuthorProfile viewed = author("bb000000-0000-4000-8000-000000000002", "Viewed");
    start();
    ActivityLogger logger;
    logger.listen(container());
    container().read(impersonatedProfileProvider.notifier()).enter(viewed);
    // Waits until the viewed profile is in place, because an event fired while no author is known
    // is dropped.
    ASSERT_TRUE(finish(container().read(authorProfileProvider.future())).value);

    appEventBus.fire(projectCreated("Dune"));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return sentLines().size() == 1u; }));
    // The id must be that of the viewed author; setCurrentAuthor() is not called here, so it can
    // only come from the impersonation.
    EXPECT_EQ(sentLines()[0]["authorId"], viewed.id.toString());
}

TEST_F(ActivityLoggerTest, OfflineLinesAreDropped) {
    start(
        false, true,
        {authorActivityLogProvider.overrideWith([this](Ref) -> QCoro::Task<std::vector<tessarine_client::ActivityLog>> {
            // The override counts builds and answers locally, so the log itself sends nothing and
            // the check for an empty request list is about the logger alone.
            ++logBuilds;
            co_return std::vector<tessarine_client::ActivityLog>();
        })});
    auto sub = container().listen(authorActivityLogProvider, [](const auto*, const auto&) {});
    ActivityLogger logger;
    logger.listen(container());
    setCurrentAuthor(author("aa000000-0000-4000-8000-000000000001", "Ada"));
    appEventBus.fire(projectCreated("Dune"));
    tessarine_testing::drainEvents();
    // Lets a pending rebuild run now, so that a wrongly triggered reload would show in the count.
    container().flush();
    // The failed line neither reloads the log nor stays behind for later.
    EXPECT_EQ(logBuilds, 1);
    EXPECT_TRUE(server.peer.requests().empty());
}

}  // namespace
