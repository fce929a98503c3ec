#include "features/plot/register_plot.h"

#include "features/plot/plot_kind.h"
#include "core/providers/live_reload_provider.h"
#include "core/registry/registries.h"
#include "features/plot/plot_providers.h"
#include "features/plot/plot_screen.h"

#include "protocol/uuid_value.h"

namespace tessarine_studio {

void registerPlot(Registries& registries) {
    registries.addKind(plotKind(), QStringLiteral("plot"));
    static const bool registered = [] {
        // A plot changed elsewhere (its books, parts, chapters and scenes are announced as the
        // plot): drop the lists and the plot, then wait for the fresh plot.
        registerProjectUpdateHandler(
            "plot", ProjectUpdateHandler{[](ProviderContainer& c, const tessarine_client::UuidValue& plotId) {
                                             invalidatePlotProvidersForUpdate(c, plotId);
                                         },
                                         [](ProviderContainer& c, tessarine_client::UuidValue plotId,
                                            std::optional<tessarine_client::UuidValue>) -> QCoro::Task<void> {
                                             co_await c.read(plotProvider(plotId).future());
                                         }});
        return true;
    }();
    (void)registered;
}

}  // namespace tessarine_studio
