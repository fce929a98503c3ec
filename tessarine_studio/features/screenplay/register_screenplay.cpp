#include "features/screenplay/register_screenplay.h"

#include "features/screenplay/screenplay_provider.h"

#include "core/providers/live_reload_provider.h"
#include "core/registry/registries.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

namespace {

QCoro::Task<void> noWait(ProviderContainer&, tessarine_client::UuidValue, std::optional<tessarine_client::UuidValue>) {
    co_return;
}

}  // namespace

void registerScreenplay(Registries&) {
    // A change elsewhere drops what this client holds of it; this client's own saves were marked
    // and never arrive here.
    static const int handles[] = {
        registerProjectUpdateHandler(
            "screenplayDocument",
            {[](ProviderContainer& c, const tessarine_client::UuidValue& id) {
                 c.invalidate(screenplayDocumentProvider(OptionalId(id)));
                 c.invalidate(seasonBoardProvider);
             },
             noWait}),
        registerProjectUpdateHandler("screenplaySeason",
                                     {[](ProviderContainer& c, const tessarine_client::UuidValue&) {
                                          c.invalidate(screenplaySeasonsProvider);
                                      },
                                      noWait}),
        registerProjectUpdateHandler("screenplayEpisode",
                                     {[](ProviderContainer& c, const tessarine_client::UuidValue&) {
                                          c.invalidate(screenplaySeasonsProvider);
                                          c.invalidate(seasonBoardProvider);
                                      },
                                      noWait}),
        registerProjectUpdateHandler("screenplayBibleEntry",
                                     {[](ProviderContainer& c, const tessarine_client::UuidValue&) {
                                          c.invalidate(screenplayBibleEntriesProvider);
                                      },
                                      noWait}),
    };
    (void)handles;
}

}  // namespace tessarine_studio
