#pragma once

// The project's plot threads and their cells, straight from the server (no cache, no offline
// queue), and the writes of the plot grid. A write made without a connection fails at once with
// serverOnlyOfflineMessage(), so the screen can say so and keep what the author typed.

#include "core/providers/project_providers.h"
#include "core/registry/kind_live.h"
#include "core/state/provider.h"
#include "features/workspace/context/server_only_write.h"

#include "protocol/definitions/plot_threads.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace tessarine_studio {

// Every thread of the project (archived ones too) in the server's order; empty without a project.
extern const FutureProviderFamily<std::vector<tessarine_client::PlotThread>, OptionalId> plotThreadsProvider;
// Every cell of the project's threads; empty without a project.
extern const FutureProviderFamily<std::vector<tessarine_client::PlotThreadCell>, OptionalId> plotThreadCellsProvider;

// The plot grid's writes. Each waits for the server and lets its failure reach the caller; after
// a success it drops the providers it changed, so they fetch again.
class PlotThreadActions {
public:
    explicit PlotThreadActions(ProviderContainer& container) : container_(container) {}

    QCoro::Task<void> create(tessarine_client::UuidValue projectId, QString color, QString name);
    QCoro::Task<void> update(tessarine_client::UuidValue projectId, tessarine_client::PlotThread thread);
    QCoro::Task<void> remove(tessarine_client::UuidValue projectId, tessarine_client::UuidValue threadId);
    QCoro::Task<void> setCell(tessarine_client::UuidValue projectId, tessarine_client::UuidValue threadId,
                              tessarine_client::UuidValue sceneId, QString note);

private:
    void refresh(const tessarine_client::UuidValue& projectId);

    ProviderContainer& container_;
};

// Live updates of threads and cells drop both lists.
KindLive plotThreadLive();

}  // namespace tessarine_studio
