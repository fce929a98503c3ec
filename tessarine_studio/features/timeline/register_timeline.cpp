#include "features/timeline/register_timeline.h"

#include "features/timeline/timeline_kind.h"
#include "features/timeline/timeline_editor.h"
#include "features/timeline/timeline_provider.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "core/state/provider_container.h"

#include "protocol/definitions/project_record.h"

#include <QLabel>

namespace tessarine_studio {

namespace {

}  // namespace

void registerTimeline(Registries& registries) {
    registries.addKind(timelineKind(), QStringLiteral("timeline"));
    registries.addOperationTypes(QStringLiteral("timeline"), timelineOperationTypes());
    registries.addLive(QStringLiteral("timeline"), QStringLiteral("timeline"), timelineLive());
}

}  // namespace tessarine_studio
