#include "features/plot/plot_providers.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/planning_item_lists_tag.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"
#include "protocol/json.h"

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::Plot;
using tessarine_client::UuidValue;

namespace {

std::vector<Plot> toVector(const tessarine_client::RecordList<Plot>& list) {
    return std::vector<Plot>(list.begin(), list.end());
}

}  // namespace

const FutureProviderFamily<std::vector<Plot>, UuidValue> plotsProvider{
    "plotsProvider", [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<Plot>> {
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        std::function<QCoro::Task<std::vector<Plot>>()> fetch = [client, projectId]() -> QCoro::Task<std::vector<Plot>> {
            co_return toVector(co_await client->plot.getPlotsForProject(projectId, false));
        };
        co_return co_await fetchListWithCache<Plot>(
            *store, CK::plots(projectId), std::move(fetch), "plots", [](const Json& j) { return Plot::fromJson(j); },
            [](const Plot& p) { return p.toJson(); }, ref.read(fetchRetryDelayProvider));
    }, {kUserDataTag, kPlanningItemListsTag}};

const FutureProviderFamily<std::optional<Plot>, UuidValue> plotProvider{
    "plotProvider", [](Ref ref, UuidValue plotId) -> QCoro::Task<std::optional<Plot>> {
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        std::function<QCoro::Task<std::optional<Plot>>()> fetch = [client, plotId]() -> QCoro::Task<std::optional<Plot>> {
            co_return co_await client->plot.getPlot(plotId);
        };
        co_return co_await fetchWithCache<Plot>(
            *store, CK::plot(plotId), std::move(fetch), "plot", [](const Json& j) { return Plot::fromJson(j); },
            [](const Plot& p) { return p.toJson(); }, ref.read(fetchRetryDelayProvider));
    }, {kUserDataTag}};

const FutureProviderFamily<std::vector<Plot>, UuidValue> plotsForBookProvider{
    "plotsForBookProvider", [](Ref ref, UuidValue bookId) -> QCoro::Task<std::vector<Plot>> {
        const auto client = ref.read(clientProvider);
        co_return toVector(co_await client->plot.getPlotsForBook(bookId, false));
    }, {kUserDataTag}};

const Provider<PlotSelfSaveMark> plotSelfSaveMarkProvider{"plotSelfSaveMarkProvider", [](Ref) -> PlotSelfSaveMark {
    return [](ProviderContainer& container, const UuidValue& plotId) {
        container.read(liveReloadProvider.notifier()).markSelfSaved(plotId);
    };
}};

void invalidatePlotProvidersForUpdate(ProviderContainer& container, const UuidValue& plotId) {
    container.invalidate(plotsProvider);
    container.invalidate(plotProvider(plotId));
}

}  // namespace tessarine_studio
