#include "features/timeline/register_timeline.h"

#include "features/timeline/timeline_kind.h"
#include "features/timeline/timeline_editor.h"
#include "features/timeline/timeline_provider.h"

#include "core/providers/live_reload_provider.h"
#include "core/registry/registries.h"
#include "core/providers/project_providers.h"
#include "core/registry/tab_content.h"
#include "core/state/provider_container.h"

#include "protocol/definitions/project_record.h"

#include <QLabel>

namespace tessarine_studio {

namespace {

}  // namespace

void registerTimeline(Registries& registries) {
    registries.addKind(timelineKind(), QStringLiteral("timeline"));
    // A change to a timeline, its lanes or its events elsewhere reloads the project's list.
    static const int handle = registerProjectUpdateHandler(
        "timeline", {[](ProviderContainer& container, const tessarine_client::UuidValue&) {
                         container.invalidate(timelinesProvider);
                     },
                     [](ProviderContainer& container, tessarine_client::UuidValue,
                        std::optional<tessarine_client::UuidValue> projectId) -> QCoro::Task<void> {
                         if (!projectId) co_return;
                         try {
                             auto list = container.read(timelinesProvider(*projectId).future());
                             co_await std::move(list);
                         } catch (...) {
                         }
                     }});
    (void)handle;
}

}  // namespace tessarine_studio
