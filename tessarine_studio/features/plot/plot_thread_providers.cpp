/*
 * Fetches a project's threads and cells through two provider families keyed by an optional project
 * id, and sends the grid's changes to the server. Each write keeps one order: the connection
 * check, the awaited server call, then the invalidation. A call that throws therefore leaves the
 * lists as they were. Changes reported from outside arrive through plotThreadLive, which
 * invalidates the same two families.
 */
#include "features/plot/plot_thread_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/session/auth_invalidation.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::PlotThread;
using tessarine_client::PlotThreadCell;
using tessarine_client::UuidValue;

const FutureProviderFamily<std::vector<PlotThread>, OptionalId> plotThreadsProvider{
    "plotThreadsProvider",
    [](Ref ref, OptionalId projectId) -> QCoro::Task<std::vector<PlotThread>> {
        // Answers before the client is read, so no request goes out while there is no project.
        if (!projectId) co_return std::vector<PlotThread>{};
        const auto client = ref.read(clientProvider);
        const auto list = co_await client->plotThread.listThreads(*projectId);
        co_return std::vector<PlotThread>(list.begin(), list.end());
    },
    {kUserDataTag}};

const FutureProviderFamily<std::vector<PlotThreadCell>, OptionalId> plotThreadCellsProvider{
    "plotThreadCellsProvider",
    [](Ref ref, OptionalId projectId) -> QCoro::Task<std::vector<PlotThreadCell>> {
        if (!projectId) co_return std::vector<PlotThreadCell>{};
        const auto client = ref.read(clientProvider);
        const auto list = co_await client->plotThread.getCells(*projectId);
        co_return std::vector<PlotThreadCell>(list.begin(), list.end());
    },
    {kUserDataTag}};

// The arguments are taken by value because the body continues after co_await, when a caller's
// temporaries may be gone. The PlotThreadActions object must outlive the call as well, since
// refresh runs on it after the wait.
QCoro::Task<void> PlotThreadActions::create(UuidValue projectId, QString color, QString name) {
    requireOnlineForServerWrite(container_);
    const auto client = container_.read(clientProvider);
    co_await client->plotThread.createThread(projectId, std::nullopt, name.toStdString(), color.toStdString());
    refresh(projectId);
}

QCoro::Task<void> PlotThreadActions::update(UuidValue projectId, PlotThread thread) {
    requireOnlineForServerWrite(container_);
    const auto client = container_.read(clientProvider);
    co_await client->plotThread.updateThread(thread);
    refresh(projectId);
}

QCoro::Task<void> PlotThreadActions::remove(UuidValue projectId, UuidValue threadId) {
    requireOnlineForServerWrite(container_);
    const auto client = container_.read(clientProvider);
    co_await client->plotThread.deleteThread(threadId);
    refresh(projectId);
}

// Drops only the cells of this project; a note changes no thread, so the thread list is not
// fetched again.
QCoro::Task<void> PlotThreadActions::setCell(UuidValue projectId, UuidValue threadId, UuidValue sceneId, QString note) {
    requireOnlineForServerWrite(container_);
    const auto client = container_.read(clientProvider);
    co_await client->plotThread.setCell(threadId, sceneId, note.toStdString());
    container_.invalidate(plotThreadCellsProvider(OptionalId(projectId)));
}

// Both lists go together because cells belong to threads: after a removal, keeping the old cells
// could leave some that point to a thread no longer listed.
void PlotThreadActions::refresh(const UuidValue& projectId) {
    container_.invalidate(plotThreadsProvider(OptionalId(projectId)));
    container_.invalidate(plotThreadCellsProvider(OptionalId(projectId)));
}

// The id passed to the callback is ignored. The families themselves are invalidated, not the entry
// of one project.
KindLive plotThreadLive() {
    return KindLive{QStringLiteral("Plot thread"),
                    [](ProviderContainer& c, const UuidValue&) {
                        c.invalidate(plotThreadsProvider);
                        c.invalidate(plotThreadCellsProvider);
                    },
                    {}};
}

}  // namespace tessarine_studio
