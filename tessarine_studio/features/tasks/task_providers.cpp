/*
 * Keeps the author's task list in step with the server, the local cache and the offline write
 * queue. build() reports loading and launches load(), which fetches through the cache and then
 * sets the state. A status change waits for the server when online, and otherwise changes the
 * list, the cached copy and the queue together. Creating a task hands an online and an offline
 * path to RecordWrites, whose reload callback invalidates the lists so that they are built again.
 */
#include "features/tasks/task_providers.h"
#include "features/tasks/task_operations.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/record_writes.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/auth_invalidation.h"
#include "features/tasks/task_events.h"

#include "protocol/client.h"
#include "protocol/date_time.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/team_chat_and_presence_records.h"
#include "protocol/json.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPromise>

#include <chrono>
#include <memory>

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::Task;
using tessarine_client::UuidValue;

namespace providers_detail {

// Entry ids and creation times in the queue are derived from this one clock.
std::int64_t nowMicroseconds() { return tessarine_client::DateTime::now().microsecondsSinceEpoch(); }

QString describe(const std::exception_ptr& error) { return errorText(error); }

}  // namespace providers_detail
using namespace providers_detail;

const NotifierProvider<TasksNotifier> tasksProvider{"tasksProvider", {kUserDataTag}};

AsyncValue<TaskList> TasksNotifier::build() {
    // Watched rather than read, so a change of profile builds the list again.
    const auto profile = ref().watch(authorProfileProvider);
    // A profile that is reloading may still carry its previous value, so the author is used only
    // once loading has ended.
    if (const auto* author = profile.valueOrNull(); author && !profile.isLoading()) {
        launch(QStringLiteral("TasksNotifier"), load(ref(), author->id));
    } else if (profile.hasError() && !profile.isLoading()) {
        return AsyncValue<TaskList>::error(profile.errorPtr());
    }
    // Loading (keeping the list shown before) until the load or the profile arrives.
    return AsyncValue<TaskList>::loading();
}

QCoro::Task<void> TasksNotifier::load(Ref ref, UuidValue authorId) {
    // Starts after build() has returned: the state cannot be set from inside it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The provider may have gone or been rebuilt during the wait, so this is checked before ref is
    // used again.
    if (!ref.mounted()) co_return;
    auto store = ref.read(cacheStoreProvider);
    auto client = ref.read(clientProvider);
    // Captures copies, because the function is moved into the cache helper and should not lean on
    // local variables here.
    std::function<QCoro::Task<TaskList>()> fetch = [client, authorId]() -> QCoro::Task<TaskList> {
        const auto tasks = co_await client->task.getTasks(std::nullopt, authorId);
        co_return TaskList(tasks.begin(), tasks.end());
    };
    // One quiet try; without a copy the board is empty, and a damaged copy is the board's error.
    AsyncValue<TaskList> next;
    try {
        next = AsyncValue<TaskList>::data(co_await fetchListWithCache<Task>(
            *store, CK::tasks(authorId), std::move(fetch), "tasks", [](const Json& j) { return Task::fromJson(j); },
            [](const Task& t) { return t.toJson(); }, ref.read(fetchRetryDelayProvider),
            {.attempts = 1, .logServingCache = false}));
    } catch (...) {
        // The failure becomes the state instead of leaving the coroutine, where no caller would
        // turn it into something the board can show.
        next = AsyncValue<TaskList>::error(std::current_exception());
    }
    if (!ref.mounted()) co_return;  // a later build took over
    setState(std::move(next));
}

// A list without the id comes back unchanged: the task is never appended. With ids 1, 2, 3 and a
// new version of 2, the result is 1, new 2, 3.
TaskList replaceTask(const TaskList& list, const Task& task) {
    TaskList out = list;
    for (auto& t : out)
        if (t.id == task.id) t = task;
    return out;
}

QCoro::Task<std::optional<QString>> TasksNotifier::updateTaskStatus(Task task, QString status) {
    // The weak copy lives in the coroutine's frame, so it can still be asked after the notifier
    // itself, and alive_ with it, is gone.
    const std::weak_ptr<int> alive = alive_;
    ProviderContainer& container = ref().container();
    Task updated = task.copyWith({.status = status.toStdString()});
    // Serves as the offline base and, after an online write, as the fallback when the state holds
    // no list.
    const TaskList before = state().valueOr(TaskList{});

    if (!isOnline(container)) {
        setState(AsyncValue<TaskList>::data(replaceTask(before, updated)));
        patchTaskCache(container, updated);
        // The entry carries the full updated task, not just its status, so a replay sends every
        // field as it was at this moment.
        container.read(writeQueueProvider.notifier()).enqueue(updateTaskEntry(updated, nowMicroseconds()));
        co_return std::nullopt;
    }

    // The board shows its spinner, so no second drop can start meanwhile.
    setState(state().asLoading(false));
    // The error is carried out of the handler so that success and failure both pass the lifetime
    // check below before any state is touched.
    std::exception_ptr failure;
    try {
        co_await TaskActions(container).updateTask(updated);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here neither the state nor the container may be used if the notifier has gone; the
    // caller still learns the outcome of the write.
    if (alive.expired()) {
        if (failure) co_return describe(failure);
        co_return std::nullopt;
    }
    // The list as it is now, so a refresh that arrived meanwhile survives.
    const TaskList current = state().valueOr(before);
    // Setting data ends the loading state, so the board comes back with the task in its old
    // column.
    if (failure) {
        setState(AsyncValue<TaskList>::data(current));
        co_return describe(failure);
    }
    // Shows the locally changed copy; the task the server answered with is not used here.
    setState(AsyncValue<TaskList>::data(replaceTask(current, updated)));
    // A team's list is a separate provider and would otherwise keep showing the old status.
    if (updated.teamId) container.invalidate(teamTasksProvider(*updated.teamId));
    co_return std::nullopt;
}

void TasksNotifier::patchTaskCache(ProviderContainer& container, const Task& task) {
    auto store = container.read(cacheStoreProvider);
    const auto key = CK::tasks(task.authorProfileId);
    const auto text = store->get(key);
    // Without a stored list there is nothing to patch, and writing one would make a single task
    // look like the author's full list.
    if (!text) return;
    Json list;
    try {
        list = tessarine_client::parseJson(*text);
    } catch (...) {
        return;  // an unreadable entry is kept as it is
    }
    if (!list.is_array()) return;
    const std::string id = task.id.toString();
    for (auto& element : list) {
        // The type tests come before the conversion, so a stray element such as 3, or an object
        // without a text id, is passed over.
        if (element.is_object() && element.value("id", Json()).is_string() && element["id"].get<std::string>() == id) {
            element = task.toJson();
            // Stops at the first match, whereas replaceTask() replaces every element with the id.
            break;
        }
    }
    store->put(key, tessarine_client::dumpJson(list));
}

QCoro::Task<void> awaitTasksLoaded(ProviderContainer& container) {
    if (!container.read(tasksProvider).isLoading()) co_return;
    // Shared with the listener, which may be called again after the wait is over.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto future = promise->future();
    // Must stay in scope until the await below ends, since it is what keeps the listener attached.
    auto subscription =
        container.listen(tasksProvider, [promise](const AsyncValue<TaskList>*, const AsyncValue<TaskList>& next) {
            // An error ends the wait just as data does. The second test keeps a later state change
            // from finishing the promise twice.
            if (!next.isLoading() && !promise->future().isFinished()) promise->finish();
        });
    co_await future;
}

const FutureProviderFamily<TaskList, UuidValue> teamTasksProvider{
    "teamTasksProvider",
    [](Ref ref, UuidValue teamId) -> QCoro::Task<TaskList> {
        auto client = ref.read(clientProvider);
        auto tasks = co_await client->task.getTeamTasks(teamId);
        co_return TaskList(tasks.begin(), tasks.end());
    },
    {kUserDataTag}};

QCoro::Task<Task> TaskActions::createTask(Task task) {
    // Taken out of the member first, so the lambdas refer to the container itself and not to this
    // facade object.
    ProviderContainer& container = container_;
    const std::optional<UuidValue> teamId = task.teamId;
    RecordWrites writes(
        container,
        [&container, teamId] {
            container.invalidate(tasksProvider);
            if (teamId) container.invalidate(teamTasksProvider(*teamId));
        },
        {.printFailureAs = "creating task", .reloadAfterFailure = false});
    // Capturing by reference works because this coroutine's frame, with task and container in it,
    // stays alive while write() is awaited.
    auto call = [&]() -> QCoro::Task<Task> {
        Task created = co_await container.read(clientProvider)->task.createTask(task, task.authorProfileId);
        AppEvent::fire(container, std::make_shared<TaskCreatedEvent>(created));
        co_return created;
    };
    auto offline = [&] {
        Json map = task.toJson();
        // The server has not seen this task yet, so a random id stands in for its own and lets the
        // cached copy be found.
        map["id"] = UuidValue::random().toString();
        const Task local = Task::fromJson(map);
        auto store = container.read(cacheStoreProvider);
        const auto key = CK::tasks(local.authorProfileId);
        // Starts empty, so unlike patchTaskCache() this creates a list when none is stored. Two
        // cached tasks become three; no cache gives a list of one.
        Json list = Json::array();
        if (const auto text = store->get(key)) {
            try {
                Json cached = tessarine_client::parseJson(*text);
                if (cached.is_array()) list = std::move(cached);
            } catch (...) {
                // An unreadable list gives way to one holding the new task.
            }
        }
        list.push_back(local.toJson());
        store->put(key, tessarine_client::dumpJson(list));
        // The cached task and the queue entry come from the same local record, so the entry's
        // tempId equals the id in the cached list.
        return OfflineWrite<Task>{local, createTaskEntry(local, nowMicroseconds())};
    };
    co_return co_await writes.write<Task>(call, offline);
}

QCoro::Task<std::optional<Task>> TaskActions::updateTask(Task task) {
    ProviderContainer& container = container_;
    try {
        auto client = container.read(clientProvider);
        auto answer = co_await client->task.updateTask(task);
        // An empty answer is passed on without an event, as there is no task to announce.
        if (answer) appEventBus.fire(std::make_shared<TaskUpdatedEvent>(*answer));
        co_return answer;
    } catch (const std::exception& e) {
        // Logged here and thrown on, so the caller still decides what the user sees. Exceptions
        // not derived from std::exception pass without a log line.
        qWarning().noquote() << QStringLiteral("Error updating task: ") + QString::fromUtf8(e.what());
        throw;
    }
}

// Any change reloads the author's whole list, whichever id was reported; the second callback lets
// the caller wait until that reload has ended.
KindLive taskLive() {
    return KindLive{
        QStringLiteral("Task"),
        [](ProviderContainer& c, const tessarine_client::UuidValue&) { c.invalidate(tasksProvider); },
        [](ProviderContainer& c, tessarine_client::UuidValue,
           std::optional<tessarine_client::UuidValue>) -> QCoro::Task<void> { co_await awaitTasksLoaded(c); }};
}

}  // namespace tessarine_studio
