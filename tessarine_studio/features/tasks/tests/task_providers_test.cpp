// The task list and the task facade: the server road and the cached fallback, status changes
// online (the failed one keeps the board) and offline (cache patch and queue), offline creates
// under a temporary id, the events and the team lists.
#include "core/events/tests/event_texts.h"
#include "core/providers/tests/studio_test_support.h"

#include "core/local/cache_keys.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/write_queue_provider.h"
#include "features/tasks/task_events.h"
#include "features/tasks/task_providers.h"

#include "protocol/definitions/author_profile.h"

namespace tessarine_studio::task_providers_test {

using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::DateTime;
using tessarine_client::Task;
using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;

// Runs the task list, its notifier and TaskActions against a scripted server, the local cache and
// the write queue. A test sets the server's answers first, then calls begin, which picks the
// connectivity and records bus events, and lets the list settle before it acts. Outcomes are read
// in the list, the cached text, the pending queue and the recorded events. Successful online
// writes show up at the server and, when a task comes back, as an event, while offline ones show
// up only in the cache and the queue. Two short tests at the end pin event texts and a cache key
// without the fixture.
const UuidValue kAuthor = UuidValue::parse("aa000000-0000-4000-8000-0000000000a1");
const UuidValue kTeam = UuidValue::parse("7e000000-0000-4000-8000-0000000000e1");

// Serves both as the server's profile answer and as the overridden provider value, so the two
// agree. Its id is kAuthor, from which the cache key is made.
AuthorProfile author() {
    AuthorProfile p;
    p.id = kAuthor;
    p.authUserId = kUserId;
    p.penName = std::string("Ada Quill");
    return p;
}

// The defaults give a personal to-do: teamId stays unset, so a test about team tasks has to set
// it. The description is the Delta form of an empty document.
Task task(const char* id, const char* title, const char* status = "todo") {
    Task t;
    t.id = UuidValue::parse(id);
    t.title = title;
    t.description = R"([{"insert":"\n"}])";
    t.status = status;
    t.priority = "medium";
    t.authorProfileId = kAuthor;
    t.createdAt = DateTime::utc(2026, 1, 1);
    return t;
}

const char* kA = "11111111-0000-4000-8000-000000000001";
const char* kB = "11111111-0000-4000-8000-000000000002";
const char* kC = "11111111-0000-4000-8000-000000000003";

// Title and status are joined, as in "Draft:completed", so one comparison covers which tasks are
// there, their order and their status.
std::vector<std::string> titles(const TaskList& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.title + ":" + t.status);
    return out;
}

class TaskProvidersTest : public StudioFixture {
protected:
    // connectivity: true/false, or none for "not yet known".
    void begin(std::optional<bool> online, bool serverUp = true) {
        // Routes outside the task feature are answered here, so each test scripts only the task
        // routes. Those have to be set before begin is called.
        server.onJson("author.getAuthorProfile", author().toJson());
        server.on("colorScheme.listMySchemes", "[]");
        server.on("bookFormat.listMyFormats", "[]");
        start(serverUp, true,
              {connectivityProvider.overrideWith([online](Ref, StreamSink<bool> sink) {
                   // With none, the stream stays open without a value, which is the "not yet
                   // known" state. Sending false would be a different case, the offline one.
                   if (online) sink.add(*online);
               }),
               authorProfileProvider.overrideWithValue(author())});
        // Listening begins after start, so the events list does not include what was fired before
        // this point.
        busSubscription = appEventBus.listen([this](const AppEventPtr& e) { events.push_back(e); });
    }
    // Waits out a first load or a reload, then copies the state into a member and returns a
    // reference to it. The next call overwrites that member, so an earlier reference then shows
    // the newer state. A timeout is reported but does not stop the test.
    const AsyncValue<TaskList>& settledList() {
        const bool settled = waitUntil([&] { return !container().read(tasksProvider).isLoading(); });
        EXPECT_TRUE(settled);
        value = container().read(tasksProvider);
        return value;
    }
    TasksNotifier& notifier() { return container().read(tasksProvider.notifier()); }
    std::vector<SharedEntry> queued() { return container().read(writeQueueProvider).pending; }
    std::optional<std::string> cached() { return cache->get(CK::tasks(kAuthor)); }
    // Looks at the latest call only, which matters when a route is called more than once. A route
    // that was never called gives null JSON.
    Json lastBody(const std::string& route) {
        const auto calls = server.calls(route);
        return calls.empty() ? Json() : tessarine_client::parseJson(calls.back().body);
    }

    AsyncValue<TaskList> value;
    std::vector<AppEventPtr> events;
    // Declared after events, so it is destroyed first: the listener writes into that vector and
    // must not outlive it.
    ZenBusSubscription<AppEventPtr> busSubscription;
};

TEST_F(TaskProvidersTest, OnlineLoadServesTheServerListAndCachesIt) {
    server.onJson("task.getTasks", jsonList(std::vector{task(kA, "Outline"), task(kB, "Draft", "completed")}));
    begin(true);
    const auto& list = settledList();
    ASSERT_TRUE(list.hasValue()) << list.errorMessage().toStdString();
    EXPECT_EQ(titles(*list.valueOrNull()), (std::vector<std::string>{"Outline:todo", "Draft:completed"}));
    const auto body = lastBody("task.getTasks");
    EXPECT_EQ(body["authorProfileId"], kAuthor.toString());
    // The key is indexed on a const object, which requires it to exist. The request therefore has
    // to send it as null and not leave it out.
    EXPECT_TRUE(body["linkedEntityId"].is_null());
    ASSERT_TRUE(cached());
    EXPECT_EQ(tessarine_client::parseJson(*cached()).size(), 2u);
}

TEST_F(TaskProvidersTest, FailedLoadFallsBackToTheCache) {
    // The server fails in the same way in each case, so the cache alone decides. An absent cache
    // counts as an empty list; only one that cannot be parsed is an error.
    struct Case {
        const char* name;
        std::optional<std::string> cachedText;
        bool error;
        std::vector<std::string> titles;
    } cases[] = {
        {"cached list", tessarine_client::dumpJson(jsonList(std::vector{task(kC, "Kept")})), false, {"Kept:todo"}},
        {"no cache", std::nullopt, false, {}},
        {"unreadable cache", std::string("{not json"), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cache is shared by the rounds of the loop, so what the case before left there has to
        // go. "no cache" would otherwise find the kept list.
        cache->remove(CK::tasks(kAuthor));
        if (c.cachedText) cache->put(CK::tasks(kAuthor), *c.cachedText);
        server.on("task.getTasks", R"({"message":"down"})", 500);
        begin(true);
        const auto& list = settledList();
        EXPECT_EQ(list.hasError(), c.error);
        // In the error case there may be no list to dereference, so the titles are compared only
        // without an error.
        if (!c.error) {
            EXPECT_EQ(titles(*list.valueOrNull()), c.titles);
        }
        // Drops this round's listener before the next begin subscribes again.
        busSubscription = {};
    }
}

TEST_F(TaskProvidersTest, OnlineStatusChangeGoesToTheServerAndFiresTheUpdate) {
    // Connectivity not yet known counts as online.
    for (std::optional<bool> online : {std::optional<bool>(true), std::optional<bool>()}) {
        SCOPED_TRACE(online ? "online" : "unknown");
        server.onJson("task.getTasks", jsonList(std::vector{task(kA, "Outline"), task(kB, "Draft")}));
        server.onJson("task.updateTask", task(kB, "Draft", "completed").toJson());
        // The vector is shared by both rounds. Left uncleared, the second round would find two
        // events where one is expected.
        events.clear();
        begin(online);
        settledList();
        // Counted from here, so a call logged in the first round cannot be taken for one of the
        // second.
        const auto before = server.calls("task.updateTask").size();

        auto result = finish(notifier().updateTaskStatus(task(kB, "Draft"), QStringLiteral("completed")));
        // The outer optional says that the call completed. The inner one is an error text, and its
        // absence means success.
        ASSERT_TRUE(result.value);
        EXPECT_FALSE(*result.value);
        EXPECT_EQ(titles(*container().read(tasksProvider).valueOrNull()),
                  (std::vector<std::string>{"Outline:todo", "Draft:completed"}));
        EXPECT_EQ(server.calls("task.updateTask").size(), before + 1);
        EXPECT_EQ(lastBody("task.updateTask")["task"]["status"], "completed");
        EXPECT_TRUE(queued().empty());
        ASSERT_EQ(events.size(), 1u);
        const auto* updated = events[0]->as<TaskUpdatedEvent>();
        ASSERT_TRUE(updated);
        EXPECT_EQ(updated->task().text("status"), QStringLiteral("completed"));
        EXPECT_EQ(updated->toString(), QStringLiteral("Updated task \"Draft\""));
        busSubscription = {};
    }
}

TEST_F(TaskProvidersTest, FailedOnlineStatusChangeKeepsTheBoardAndAnswersTheError) {
    server.onJson("task.getTasks", jsonList(std::vector{task(kA, "Outline"), task(kB, "Draft")}));
    server.on("task.updateTask", R"({"message":"refused"})", 500);
    begin(true);
    settledList();
    auto result = finish(notifier().updateTaskStatus(task(kA, "Outline"), QStringLiteral("in_progress")));
    ASSERT_TRUE(result.value);
    ASSERT_TRUE(*result.value);
    EXPECT_FALSE(result.value->value().isEmpty());
    // The list goes to loading while the server is asked, so a failure has to bring the earlier
    // data back. Staying in loading or turning into an error would take the board away over a
    // single refused move.
    const auto now = container().read(tasksProvider);
    EXPECT_FALSE(now.isLoading());
    EXPECT_FALSE(now.hasError());
    EXPECT_EQ(titles(*now.valueOrNull()), (std::vector<std::string>{"Outline:todo", "Draft:todo"}));
    // A refusal by the server is not handled like being offline: nothing is kept for a later
    // retry.
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(TaskProvidersTest, CompletedStatusChangeWritesIntoTheListAsItIsThen) {
    server.onJson("task.getTasks", jsonList(std::vector{task(kA, "Outline"), task(kB, "Draft")}));
    server.onJson("task.updateTask", task(kA, "Outline", "in_progress").toJson());
    begin(true);
    settledList();
    // Left unfinished so the list can be changed while the call is under way. The check that
    // follows shows that loading is set before the call first gives up control.
    auto pending = notifier().updateTaskStatus(task(kA, "Outline"), QStringLiteral("in_progress"));
    EXPECT_TRUE(container().read(tasksProvider).isLoading());
    // A refresh lands while the server call waits.
    notifier().setState(AsyncValue<TaskList>::data({task(kA, "Outline"), task(kB, "Draft"), task(kC, "New")}));
    // The answer has to be merged into the three tasks held now, not into the two that were there
    // when the call began. Writing the older list back would lose "New".
    auto result = finish(std::move(pending));
    ASSERT_TRUE(result.value);
    EXPECT_EQ(titles(*container().read(tasksProvider).valueOrNull()),
              (std::vector<std::string>{"Outline:in_progress", "Draft:todo", "New:todo"}));
}

TEST_F(TaskProvidersTest, StatusChangeOfATaskNotShownStillCallsTheServer) {
    server.onJson("task.getTasks", jsonList(std::vector{task(kA, "Outline")}));
    // A successful answer that holds no task, which is a different case from a failed call.
    server.on("task.updateTask", "null");
    begin(true);
    settledList();
    auto result = finish(notifier().updateTaskStatus(task(kC, "Elsewhere"), QStringLiteral("completed")));
    ASSERT_TRUE(result.value);
    EXPECT_EQ(server.calls("task.updateTask").size(), 1u);
    // The change is sent although the board does not hold the task, and the task is not added to
    // the board because of it.
    EXPECT_EQ(titles(*container().read(tasksProvider).valueOrNull()), (std::vector<std::string>{"Outline:todo"}));
    EXPECT_TRUE(events.empty());  // an answer of nothing fires nothing
}

TEST_F(TaskProvidersTest, TeamTaskStatusChangeOnlineRefreshesTheTeamList) {
    Task teamTask = task(kA, "Shared");
    teamTask.teamId = kTeam;
    server.onJson("task.getTasks", jsonList(std::vector{teamTask}));
    server.onJson("task.getTeamTasks", jsonList(std::vector{teamTask}));
    server.onJson("task.updateTask", teamTask.copyWith({.status = std::string("completed")}).toJson());
    begin(true);
    settledList();
    // Loads the team list once beforehand. Without this, a first load could not be told from the
    // refresh that the test is about.
    auto team = finish(container().read(teamTasksProvider(kTeam).future()));
    ASSERT_TRUE(team.value) << team.message();
    EXPECT_EQ(lastBody("task.getTeamTasks")["teamId"], kTeam.toString());
    ASSERT_EQ(server.calls("task.getTeamTasks").size(), 1u);
    finish(notifier().updateTaskStatus(teamTask, QStringLiteral("completed")));
    // The provider is read in every poll because nothing else in this test listens to it, and a
    // provider without a reader may put off its reload until it is read.
    EXPECT_TRUE(waitUntil([&] {
        container().read(teamTasksProvider(kTeam));
        return server.calls("task.getTeamTasks").size() == 2u;
    }));
}

TEST_F(TaskProvidersTest, OfflineCreateThenStatusChangeQueuesTheTemporaryId) {
    server.on("task.getTasks", R"({"message":"down"})", 500);
    begin(false, false);
    settledList();
    ASSERT_FALSE(cached());

    // The draft comes with an id of its own, which the offline create has to replace; the
    // comparison with local.id below depends on that.
    Task draft = task(kA, "Outline act two");
    draft.teamId = kTeam;
    auto created = finish(TaskActions(container()).createTask(draft));
    ASSERT_TRUE(created.value) << created.message();
    const Task local = *created.value;
    EXPECT_NE(local.id, draft.id);
    EXPECT_EQ(local.title, "Outline act two");

    // The cache holds exactly the new task, and the rebuilt list shows it.
    ASSERT_TRUE(cached());
    // Nothing was cached before, so the create has to start a new list and not just append to an
    // existing one.
    const Json cachedList = tessarine_client::parseJson(*cached());
    ASSERT_EQ(cachedList.size(), 1u);
    EXPECT_EQ(cachedList[0]["id"], local.id.toString());
    EXPECT_EQ(titles(*settledList().valueOrNull()), (std::vector<std::string>{"Outline act two:todo"}));

    // Passes the created task and not the draft, because the list, the cache and the queue all
    // know it by the temporary id. The draft's id would match nothing there.
    auto moved = finish(notifier().updateTaskStatus(local, QStringLiteral("completed")));
    ASSERT_TRUE(moved.value);
    EXPECT_FALSE(*moved.value);
    EXPECT_EQ(titles(*container().read(tasksProvider).valueOrNull()),
              (std::vector<std::string>{"Outline act two:completed"}));
    EXPECT_EQ(tessarine_client::parseJson(*cached())[0]["status"], "completed");

    const auto entries = queued();
    // The order is part of the result: the update refers to a task that exists only through the
    // create, so the create has to stand first.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->type, "createTask");
    EXPECT_TRUE(entries[0]->id.ends_with("_create_task"));
    // The temporary id travels beside the task and not inside it. The task text itself has no id,
    // as the check on createJson shows.
    EXPECT_EQ(entries[0]->payload["tempId"], local.id.toString());
    EXPECT_EQ(entries[0]->payload["profileId"], kAuthor.toString());
    // taskJson is a string that holds JSON, not a nested object, so it needs a parse of its own.
    const Json createJson = tessarine_client::parseJson(entries[0]->payload["taskJson"].get<std::string>());
    EXPECT_FALSE(createJson.contains("id"));
    EXPECT_EQ(createJson["title"], "Outline act two");
    EXPECT_FALSE(entries[0]->payload.contains("id"));

    EXPECT_EQ(entries[1]->type, "updateTask");
    EXPECT_TRUE(entries[1]->id.ends_with("_update_task"));
    // An update names its task under "id", a create under "tempId", and neither entry carries the
    // other's key. Code that reads the queue can tell by the key which id is only temporary.
    EXPECT_EQ(entries[1]->payload["id"], local.id.toString());
    EXPECT_FALSE(entries[1]->payload.contains("tempId"));
    const Json updateJson = tessarine_client::parseJson(entries[1]->payload["taskJson"].get<std::string>());
    // No server id exists yet, so the task inside the entry carries the temporary id as well as
    // the payload around it.
    EXPECT_EQ(updateJson["id"], local.id.toString());
    EXPECT_EQ(updateJson["status"], "completed");

    // Offline writes fire nothing and reach no server.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(server.calls("task.createTask").empty());
    EXPECT_TRUE(server.calls("task.updateTask").empty());
}

TEST_F(TaskProvidersTest, OfflineStatusChangeOfAnUncachedTaskStillQueues) {
    cache->put(CK::tasks(kAuthor), tessarine_client::dumpJson(jsonList(std::vector{task(kA, "Outline")})));
    server.on("task.getTasks", R"({"message":"down"})", 500);
    begin(false, false);
    settledList();
    finish(notifier().updateTaskStatus(task(kC, "Elsewhere"), QStringLiteral("in_progress")));
    // The cached list holds only "Outline", so there is nothing to patch and that entry must stay
    // as it was. The queue is then the one place that keeps the change.
    EXPECT_EQ(tessarine_client::parseJson(*cached())[0]["status"], "todo");
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0]->payload["id"], kC);
}

TEST_F(TaskProvidersTest, OnlineCreateFiresTheEventAndRefreshesTheList) {
    server.onJson("task.getTasks", "[]");
    // The answer has another id than the task that is sent, which lets the check on created.value
    // tell the server's task from an echo of the draft.
    Task answer = task(kB, "Outline act two");
    server.onJson("task.createTask", answer.toJson());
    begin(true);
    settledList();
    const auto loads = server.calls("task.getTasks").size();
    auto created = finish(TaskActions(container()).createTask(task(kA, "Outline act two")));
    ASSERT_TRUE(created.value) << created.message();
    EXPECT_EQ(created.value->id, answer.id);
    EXPECT_EQ(lastBody("task.createTask")["authorProfileId"], kAuthor.toString());
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0]->as<TaskCreatedEvent>());
    EXPECT_EQ(events[0]->toString(), QStringLiteral("Created task \"Outline act two\""));
    EXPECT_EQ(events[0]->component(), EventComponent::task);
    // Lets the reload finish before the calls are counted.
    settledList();
    // Asks for more loads than before and not for an exact number, since only the fact of a
    // refresh matters.
    EXPECT_GT(server.calls("task.getTasks").size(), loads);
    EXPECT_TRUE(queued().empty());
}

TEST_F(TaskProvidersTest, OnlineWriteFailuresReachTheCaller) {
    server.onJson("task.getTasks", "[]");
    server.on("task.createTask", R"({"message":"no"})", 500);
    server.on("task.updateTask", R"({"message":"no"})", 500);
    begin(true);
    settledList();
    // Here the failure comes out as the call's own error, unlike updateTaskStatus, which completes
    // and hands back a text.
    EXPECT_TRUE(finish(TaskActions(container()).createTask(task(kA, "X"))).error);
    EXPECT_TRUE(finish(TaskActions(container()).updateTask(task(kA, "X"))).error);
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(events.empty());
}

// What the activity log shows of this feature's events, and under which component.
TEST(TaskEvents, EventTextsAndComponents) {
    const auto record = tessarine_studio::testing::castRecord();
    // Both events are built from the same record, so their texts may differ only in the verb.
    tessarine_studio::testing::expectEventTexts(EventComponent::task, {
        {std::make_shared<TaskCreatedEvent>(record), "Created task \"Cast\""},
        {std::make_shared<TaskUpdatedEvent>(record), "Updated task \"Cast\""},
    });
}

// Cache entries written by earlier runs are found under the same names.
TEST(TaskCache, CacheKeysKeepTheirStoredNames) {
    // The key is a fixed prefix followed by the given id. A changed prefix would raise no error:
    // the lookup would find nothing, and a missing cache reads as an empty list.
    EXPECT_EQ(CK::tasks("a"), "tasks_a");
}

}  // namespace tessarine_studio::task_providers_test
