// The author's writes: the current project (reloaded whatever happens), the setup step and the
// daily word goal (reloaded only after success), and nothing at all while no author is known.
#include "core/providers/tests/studio_test_support.h"

#include "core/events/app_events.h"
#include "core/providers/author_actions.h"
#include "core/providers/core_providers.h"
#include "core/providers/open_editors.h"
#include "core/providers/project_providers.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::Project;
using tessarine_client::UuidValue;

namespace {

// Builds a new record on each call, but with a fixed id, so profile().id in an assertion equals
// the id of the author set earlier in the test.
AuthorProfile profile() {
    AuthorProfile p;
    p.id = UuidValue::parse("aa000000-0000-4000-8000-000000000001");
    p.authUserId = kUserId;
    p.penName = std::string("Ada Quill");
    return p;
}

Project dune() {
    Project p;
    p.id = UuidValue::parse("cc000000-0000-4000-8000-000000000001");
    p.name = "Dune";
    return p;
}

// Counts the builds of the profile, the current project and the daily goal.
class AuthorActionsTest : public StudioFixture {
protected:
    // Overrides three providers with builders that count and answer locally. Their loads send no
    // request, which lets a test assert that the server saw nothing. Both the project and the goal
    // answer with no value, since just the number of builds matters here.
    void startCounting(bool online) {
        start(online, true,
              {authorProfileProvider.overrideWith([this](Ref) -> QCoro::Task<AuthorProfile> {
                   ++profileBuilds;
                   co_return profile();
               }),
               initialLoadProvider.overrideWith([this](Ref) -> QCoro::Task<std::optional<Project>> {
                   ++projectBuilds;
                   co_return std::nullopt;
               }),
               authorDailyWordGoalProvider.overrideWith(
                   [this](Ref) -> QCoro::Task<std::optional<tessarine_client::AuthorWordGoal>> {
                       ++goalBuilds;
                       co_return std::nullopt;
                   })});
        // Build each once, as the screens would.
        container().read(authorProfileProvider);
        container().read(initialLoadProvider);
        container().read(authorDailyWordGoalProvider);
        // The listeners stay attached after the first builds. No test reads the providers again
        // after an action, so a reload has to show up as a second build while these subscriptions
        // are held.
        sub1 = container().listen(authorProfileProvider, [](const auto*, const auto&) {});
        sub2 = container().listen(initialLoadProvider, [](const auto*, const auto&) {});
        sub3 = container().listen(authorDailyWordGoalProvider, [](const auto*, const auto&) {});
    }
    // Events are drained first because a resumed task may still mark a provider for reload. The
    // flush then runs the rebuilds that are due. Counts read before this call could miss a reload.
    void settle() {
        tessarine_testing::drainEvents();
        container().flush();
    }

    // startCounting brings the three counts to 1. A later value of 2 therefore means one reload,
    // and 1 means none.
    int profileBuilds = 0;
    int projectBuilds = 0;
    int goalBuilds = 0;
    ProviderSubscription sub1, sub2, sub3;
};

TEST_F(AuthorActionsTest, SetActiveProjectStoresFiresAndReloads) {
    server.on("projects.setAuthorCurrentProject", "null");
    startCounting(true);
    // The overridden profile provider just returns a record and does not set the current author;
    // the test without an author relies on that. Here the author has to be set by hand.
    setCurrentAuthor(profile());
    std::vector<std::string> fired;
    auto busSub = appEventBus.listen([&](const AppEventPtr& e) {
        // The cast picks out the project change, so other events on the bus do not disturb the
        // count of one checked below.
        if (e->as<CurrentProjectChangedEvent>()) fired.push_back(e->toString().toStdString());
    });

    const auto done = finishVoid(AuthorActions::setActiveProject(container(), dune()));
    ASSERT_FALSE(done.error) << done.message();
    const auto asked = server.calls("projects.setAuthorCurrentProject");
    ASSERT_EQ(asked.size(), 1u);
    const auto body = tessarine_client::parseJson(asked[0].body);
    EXPECT_EQ(body["projectId"], dune().id.toString());
    EXPECT_EQ(body["profile"]["id"], profile().id.toString());
    EXPECT_EQ(fired.size(), 1u);
    settle();
    EXPECT_EQ(profileBuilds, 2);
    EXPECT_EQ(projectBuilds, 2);
}

// Switching projects lets the workspace drop the open editors: their unsaved text is flushed first,
// before the server hears of the new project.
TEST_F(AuthorActionsTest, SetActiveProjectFlushesOpenEditorsFirst) {
    server.on("projects.setAuthorCurrentProject", "null");
    startCounting(true);
    setCurrentAuthor(profile());
    std::vector<std::string> order;
    // The editor entry reports this flag as its unsaved state, and its flush callback clears it.
    // It being false at the end shows that the flush ran.
    bool unsaved = true;
    const auto editors = container().read(openEditorsProvider);
    const int key = editors->add(OpenEditors::Entry{
        [&] { return unsaved; },
        [&]() -> QCoro::Task<void> {
            // The entry notes how many project calls the server had received when the flush ran.
            // "flush:0" means the text went out first; "flush:1" would mean the server had already
            // been told of the new project.
            order.push_back("flush:" + std::to_string(server.calls("projects.setAuthorCurrentProject").size()));
            unsaved = false;
            co_return;
        },
        [&] { order.push_back("queue"); }});

    const auto done = finishVoid(AuthorActions::setActiveProject(container(), dune()));
    ASSERT_FALSE(done.error) << done.message();
    // The entry's callbacks refer to local variables of this test, so it leaves the registry once
    // the action is finished and before those variables end.
    editors->remove(key);
    // Flushed while the server still had no call, then the leftovers queued (nothing left here).
    ASSERT_FALSE(order.empty());
    // Checks the first entry rather than the whole list, so a "queue" entry after the flush would
    // also be accepted.
    EXPECT_EQ(order.front(), "flush:0");
    EXPECT_FALSE(unsaved);
    EXPECT_EQ(server.calls("projects.setAuthorCurrentProject").size(), 1u);
}

// The action reports an error, yet both counts go from 1 to 2: the reload does not depend on the
// write having succeeded.
TEST_F(AuthorActionsTest, SetActiveProjectOfflineStillReloadsThenFails) {
    startCounting(false);
    setCurrentAuthor(profile());
    const auto done = finishVoid(AuthorActions::setActiveProject(container(), dune()));
    EXPECT_TRUE(done.error);
    settle();
    EXPECT_EQ(profileBuilds, 2);
    EXPECT_EQ(projectBuilds, 2);
}

// No author is set here, so both actions must end without an error. The check covers the full
// request list, not one method, so a call to any endpoint would fail the test.
TEST_F(AuthorActionsTest, WithoutAnAuthorNothingIsCalledOrReloaded) {
    startCounting(true);
    ASSERT_FALSE(finishVoid(AuthorActions::setActiveProject(container(), dune())).error);
    ASSERT_FALSE(finishVoid(AuthorActions::setSetupStep(container(), 2)).error);
    settle();
    EXPECT_TRUE(server.peer.requests().empty());
    EXPECT_EQ(profileBuilds, 1);
    EXPECT_EQ(projectBuilds, 1);
}

TEST_F(AuthorActionsTest, SetupStepAndDailyGoalReloadOnlyAfterSuccess) {
    struct Case {
        const char* name;
        int status;
        bool fails;
        // Expected counts include the first build from startCounting: 2 is that build plus one
        // reload, 1 is that build alone.
        int profileBuildsAfter;
        int goalBuildsAfter;
    };
    const Case cases[] = {
        {"stored", 200, false, 2, 2},
        {"refused", 500, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework runs these hooks once per test, not once per table row, so they are
        // called by hand to start the second case with a new server and container.
        TearDown();
        SetUp();
        // Both cases share one fixture object, so its counters keep their values unless they are
        // reset here.
        profileBuilds = projectBuilds = goalBuilds = 0;
        server.on("author.setSetupStep", c.status == 200 ? "null" : R"({"message":"no"})", c.status);
        server.on("author.updateDailyWordGoal", c.status == 200 ? "null" : R"({"message":"no"})", c.status);
        startCounting(true);
        setCurrentAuthor(profile());

        // The stored error is converted to a bool explicitly so that it can be compared with the
        // flag in the table.
        EXPECT_EQ(static_cast<bool>(finishVoid(AuthorActions::setSetupStep(container(), 3)).error), c.fails);
        EXPECT_EQ(static_cast<bool>(finishVoid(AuthorActions::updateDailyWordGoal(container(), 750)).error), c.fails);
        settle();
        EXPECT_EQ(profileBuilds, c.profileBuildsAfter);
        EXPECT_EQ(goalBuilds, c.goalBuildsAfter);
        const auto step = server.calls("author.setSetupStep");
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // sent. The request is expected in the refused case too, where the server received it and
        // answered 500.
        ASSERT_FALSE(step.empty());
        EXPECT_EQ(tessarine_client::parseJson(step.back().body)["step"], 3);
        const auto goal = server.calls("author.updateDailyWordGoal");
        ASSERT_FALSE(goal.empty());
        EXPECT_EQ(tessarine_client::parseJson(goal.back().body)["newGoal"], 750);
        EXPECT_EQ(tessarine_client::parseJson(goal.back().body)["authorId"], profile().id.toString());
    }
}

}  // namespace
