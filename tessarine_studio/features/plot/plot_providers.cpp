/*
 * Serves plots to the planner through three provider families and decides when an answer comes
 * from the local cache instead of the server. The project list and the single plot first look at
 * the offline write queue: while it holds matching writes, a readable cached copy is returned at
 * once. Otherwise they go through the cache helpers, which are given a fetch, a cache key and the
 * JSON conversions both ways. Plots of a book go straight to the client. Live updates drop the
 * affected providers first, and the fresh read then follows for a plot whose tab is open.
 */
#include "features/plot/plot_providers.h"
#include "features/plot/plot_operations.h"

#include "features/plot/plot_cache.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/local/operation_queue.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/planning_item_lists_tag.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <algorithm>
#include <set>

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::Plot;
using tessarine_client::UuidValue;

namespace {

std::vector<Plot> toVector(const tessarine_client::RecordList<Plot>& list) {
    return std::vector<Plot>(list.begin(), list.end());
}

// The cached copies, decoded; nothing when absent or unreadable (the server is asked then, as
// always).
std::optional<std::vector<Plot>> cachedPlots(CacheStore& store, const UuidValue& projectId) {
    // The key has to be the one plotsProvider hands to fetchListWithCache; with another key the
    // queue branch would find nothing and fall through to the server.
    const auto text = store.get(CK::plots(projectId));
    if (!text) return std::nullopt;
    try {
        const Json array = tessarine_client::parseJson(*text);
        if (!array.is_array()) return std::nullopt;
        std::vector<Plot> out;
        out.reserve(array.size());
        // A record that throws while decoding discards the whole list through the catch below.
        // With five stored plots and a bad third one the result is nothing, not two plots, so a
        // shortened list is never shown as the complete one.
        for (const Json& j : array) out.push_back(Plot::fromJson(j));
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Like cachedPlots, but for one record: the stored text must be a JSON object. Absent text,
// another JSON type and a decoding error all give nullopt, which sends plotProvider on to the
// server.
std::optional<Plot> cachedPlot(CacheStore& store, const UuidValue& plotId) {
    const auto text = store.get(CK::plot(plotId));
    if (!text) return std::nullopt;
    try {
        const Json plot = tessarine_client::parseJson(*text);
        if (!plot.is_object()) return std::nullopt;
        return Plot::fromJson(plot);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Scans the pending entries and stops at the first plot write whose payload names the project. The
// type set is built once and covers books, chapters, scenes and parts too, because those are
// stored inside the cached plots. A new kind of queued plot write must be added here, or the list
// would be read from the server while that write still waits.
bool holdsPlotWritesOfProject(const WriteQueueState& queue, const UuidValue& projectId) {
    static const std::set<std::string> kTypes{PlotOp::createPlot,
                                              PlotOp::updatePlot,
                                              PlotOp::archivePlot,
                                              PlotOp::deletePlot,
                                              PlotOp::createPlotBook,
                                              PlotOp::updatePlotBook,
                                              PlotOp::deletePlotBook,
                                              PlotOp::createPlotChapter,
                                              PlotOp::updatePlotChapter,
                                              PlotOp::deletePlotChapter,
                                              PlotOp::createPlotScene,
                                              PlotOp::updatePlotScene,
                                              PlotOp::deletePlotScene,
                                              PlotOp::createPlotPart,
                                              PlotOp::updatePlotPart,
                                              PlotOp::deletePlotPart,
                                              PlotOp::assignPlotChapterToPart};
    return std::any_of(queue.pending.begin(), queue.pending.end(), [&](const SharedEntry& e) {
        // The order of these tests matters: the pointer is checked before its type is read, and
        // the payload must be an object before find is used on it.
        if (!e || !kTypes.contains(e->type) || !e->payload.is_object()) return false;
        const auto project = e->payload.find("projectId");
        if (project == e->payload.end() || !project->is_string()) return false;
        // Ids are compared as parsed values, not as text. An id that cannot be parsed counts as no
        // match, so one bad entry does not stop the scan of the rest.
        try {
            return UuidValue::parse(project->get<std::string>()) == projectId;
        } catch (const std::exception&) {
            return false;
        }
    });
}

const FutureProviderFamily<std::vector<Plot>, UuidValue> plotsProvider{
    "plotsProvider",
    [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<Plot>> {
        const auto store = ref.read(cacheStoreProvider);
        // While plot writes of the project wait in the offline queue, the cached list carries
        // them and the server's does not yet (the server can answer before the replay, or while
        // the network is reported gone): the cache is served. The open plot tab reads again once
        // the replay has sent them.
        if (holdsPlotWritesOfProject(ref.read(writeQueueProvider), projectId))
            if (auto cached = cachedPlots(*store, projectId)) co_return std::move(*cached);
        // Reached when no matching write is queued, and also when one is but the cached list is
        // absent or unreadable.
        const auto client = ref.read(clientProvider);
        std::function<QCoro::Task<std::vector<Plot>>()> fetch = [client,
                                                                 projectId]() -> QCoro::Task<std::vector<Plot>> {
            // The false argument leaves archived plots out of the answer; plotsForBookProvider
            // passes the same.
            co_return toVector(co_await client->plot.getPlotsForProject(projectId, false));
        };
        co_return co_await fetchListWithCache<Plot>(
            *store, CK::plots(projectId), std::move(fetch), "plots", [](const Json& j) { return Plot::fromJson(j); },
            [](const Plot& p) { return p.toJson(); }, ref.read(fetchRetryDelayProvider));
    },
    {kUserDataTag, kPlanningItemListsTag}};

const FutureProviderFamily<std::optional<Plot>, UuidValue> plotProvider{
    "plotProvider",
    [](Ref ref, UuidValue plotId) -> QCoro::Task<std::optional<Plot>> {
        const auto store = ref.read(cacheStoreProvider);
        // The same for one plot: its queued writes are in the cached copy only.
        if (holdsWritesOf(ref.read(writeQueueProvider), plotId))
            if (auto cached = cachedPlot(*store, plotId)) co_return std::move(cached);
        // Also reached while writes of this plot are queued, if no readable copy of it is cached.
        const auto client = ref.read(clientProvider);
        std::function<QCoro::Task<std::optional<Plot>>()> fetch =
            [client, plotId]() -> QCoro::Task<std::optional<Plot>> { co_return co_await client->plot.getPlot(plotId); };
        co_return co_await fetchWithCache<Plot>(
            *store, CK::plot(plotId), std::move(fetch), "plot", [](const Json& j) { return Plot::fromJson(j); },
            [](const Plot& p) { return p.toJson(); }, ref.read(fetchRetryDelayProvider));
    },
    {kUserDataTag}};

const FutureProviderFamily<std::vector<Plot>, UuidValue> plotsForBookProvider{
    "plotsForBookProvider",
    [](Ref ref, UuidValue bookId) -> QCoro::Task<std::vector<Plot>> {
        const auto client = ref.read(clientProvider);
        co_return toVector(co_await client->plot.getPlotsForBook(bookId, false));
    },
    {kUserDataTag}};

const Provider<PlotSelfSaveMark> plotSelfSaveMarkProvider{
    "plotSelfSaveMarkProvider", [](Ref) -> PlotSelfSaveMark {
        // The returned function takes the container at call time, so nothing is captured and the
        // mark goes to the notifier of whichever container the caller passes.
        return [](ProviderContainer& container, const UuidValue& plotId) {
            container.read(liveReloadProvider.notifier()).markSelfSaved(plotId);
        };
    }};

// Drops the whole family of project lists, because the update names the plot and not its project,
// but just the one entry for the plot itself. Lists from plotsForBookProvider are left as they
// are.
void invalidatePlotProvidersForUpdate(ProviderContainer& container, const UuidValue& plotId) {
    container.invalidate(plotsProvider);
    container.invalidate(plotProvider(plotId));
}

KindLive plotLive() {
    return KindLive{QStringLiteral("Plot"),
                    [](ProviderContainer& c, const tessarine_client::UuidValue& plotId) {
                        invalidatePlotProvidersForUpdate(c, plotId);
                    },
                    // Only a plot a tab shows is read again: with none open, the copy read would
                    // be kept unwatched and go stale.
                    [](ProviderContainer& c, tessarine_client::UuidValue plotId,
                       std::optional<tessarine_client::UuidValue>) -> QCoro::Task<void> {
                        // The tab id is built as "plot:" plus the plot's id and has to match the
                        // id the workspace opened the tab under; otherwise the tab counts as
                        // closed and no fresh copy is awaited.
                        const auto workspace = c.read(liveReloadWorkspaceProvider);
                        const QString tabId = QStringLiteral("plot:") + QString::fromStdString(plotId.toString());
                        if (workspace && workspace->isTabOpen(tabId)) co_await c.read(plotProvider(plotId).future());
                    }};
}

}  // namespace tessarine_studio
