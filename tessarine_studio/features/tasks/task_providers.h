#pragma once
// Tasks (feature): the signed-in author's task list, a team's task list and the one write facade
// for tasks. Online writes go to the server; offline, the cached list is patched and the write is
// queued for replay.

#include "core/local/cache_keys.h"
#include "core/local/operation_queue.h"
#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/task_record.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

namespace CK {
// The author's tasks, by author id.
inline constexpr Key tasks{"tasks_"};
}  // namespace CK

using TaskList = std::vector<tessarine_client::Task>;

// The status texts in board order, and the priority texts.
namespace TaskStatus {
inline constexpr char todo[] = "todo";
inline constexpr char inProgress[] = "in_progress";
inline constexpr char completed[] = "completed";
}  // namespace TaskStatus
namespace TaskPriority {
inline constexpr char low[] = "low";
inline constexpr char medium[] = "medium";
inline constexpr char high[] = "high";
}  // namespace TaskPriority

// The author's tasks: loading, data (in server order) or error. Built from the server, falling
// back to the cached copy; rebuilt when the author changes and after every invalidation.
class TasksNotifier : public Notifier<AsyncValue<TaskList>> {
public:
    AsyncValue<TaskList> build() override;

    // Moves the task to the status. Online the board waits on the server (state loading); a
    // failure puts the list back as it is and answers the error text, which the caller shows.
    // Offline the list, the cache and the queue change at once. Answers nothing on success.
    QCoro::Task<std::optional<QString>> updateTaskStatus(tessarine_client::Task task, QString status);

    // Replaces the task with the same id in the cached list of its author (rewritten even when
    // none matched; nothing happens without a cached list).
    static void patchTaskCache(ProviderContainer& container, const tessarine_client::Task& task);

private:
    QCoro::Task<void> load(Ref ref, tessarine_client::UuidValue authorId);
    // Lets a status change that outlived the container see that it did.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
extern const NotifierProvider<TasksNotifier> tasksProvider;

// Waits until the author's task list is no longer loading (for live updates).
QCoro::Task<void> awaitTasksLoaded(ProviderContainer& container);

// One team's tasks, straight from the server (no cache, no retry).
extern const FutureProviderFamily<TaskList, tessarine_client::UuidValue> teamTasksProvider;

// Every list element with the task's id replaced by it; the rest keep their order.
TaskList replaceTask(const TaskList& list, const tessarine_client::Task& task);

// The offline queue entries of the task writes; `microseconds` is the enqueue time.
OperationEntry createTaskEntry(const tessarine_client::Task& localTask, std::int64_t microseconds);
OperationEntry updateTaskEntry(const tessarine_client::Task& task, std::int64_t microseconds);

// The task write facade, for the container that screens read from.
class TaskActions {
public:
    explicit TaskActions(ProviderContainer& container) : container_(container) {}

    // Online: the server's task (event fired, lists refreshed). Offline: the local copy under a
    // temporary id, cached and queued. Failures reach the caller.
    QCoro::Task<tessarine_client::Task> createTask(tessarine_client::Task task);
    // Server only; the answer (event on the bus when there is one). Failures reach the caller.
    QCoro::Task<std::optional<tessarine_client::Task>> updateTask(tessarine_client::Task task);

private:
    ProviderContainer& container_;
};

// A task changed elsewhere: the list is read again.
KindLive taskLive();

}  // namespace tessarine_studio
