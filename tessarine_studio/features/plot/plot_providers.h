#pragma once

// The read side of the plot planner: the plots of a project and one plot (both with the cache as
// fallback), and the plots attached to a book (server only). Archived plots are never asked for;
// lists keep the server's order.

#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/plot_records.h"
#include "protocol/uuid_value.h"

#include <functional>
#include <optional>
#include <vector>

namespace tessarine_studio {

// Keyed by project id; cached under "plots_<projectId>".
extern const FutureProviderFamily<std::vector<tessarine_client::Plot>, tessarine_client::UuidValue> plotsProvider;
// Keyed by plot id; cached under "plot_<plotId>" (a missing plot is not stored).
extern const FutureProviderFamily<std::optional<tessarine_client::Plot>, tessarine_client::UuidValue> plotProvider;
// Keyed by book id; no cache, failures reach the watcher.
extern const FutureProviderFamily<std::vector<tessarine_client::Plot>, tessarine_client::UuidValue>
    plotsForBookProvider;

// Marks a plot as saved by this client, so its echo on the live-update stream is ignored. By
// default the live-reload notifier's mark; tests record the calls instead.
using PlotSelfSaveMark = std::function<void(ProviderContainer&, const tessarine_client::UuidValue& plotId)>;
extern const Provider<PlotSelfSaveMark> plotSelfSaveMarkProvider;

struct WriteQueueState;
// Whether the offline queue holds a plot write of the project (of any of its plots). While it
// does, the project's plot list is read from the cache; one plot is while the queue holds writes
// of that plot.
bool holdsPlotWritesOfProject(const WriteQueueState& queue, const tessarine_client::UuidValue& projectId);

// Drops the plot providers after a change of the plot made elsewhere (the live-update handler).
void invalidatePlotProvidersForUpdate(ProviderContainer& container, const tessarine_client::UuidValue& plotId);

// A plot changed elsewhere (its books, parts, chapters and scenes are announced as the plot):
// the lists and the plot drop, and the fresh plot is waited for.
KindLive plotLive();

}  // namespace tessarine_studio
