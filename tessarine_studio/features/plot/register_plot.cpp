#include "features/plot/register_plot.h"

#include "features/plot/plot_kind.h"
#include "core/registry/registries.h"
#include "features/plot/plot_providers.h"
#include "features/plot/plot_screen.h"

#include "protocol/uuid_value.h"

namespace tessarine_studio {

void registerPlot(Registries& registries) {
    registries.addKind(plotKind(), QStringLiteral("plot"));
    registries.addOperationTypes(QStringLiteral("plot"), plotOperationTypes());
    registries.addLive(QStringLiteral("plot"), QStringLiteral("plot"), plotLive());
}

}  // namespace tessarine_studio
