#include "features/workspace/context/register_context.h"

#include "core/registry/registries.h"
#include "features/workspace/context/corkboard_view.h"
#include "features/workspace/context/plot_grid_view.h"
#include "features/workspace/context/plot_thread_providers.h"

namespace tessarine_studio {

namespace {

// A draft's tab: the target is the draft id.
template <typename View>
TabContent draftTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto draftId = tabTargetId(request);
    if (!draftId) return tabMessage(QStringLiteral("This tab names no draft."));
    return TabContent{new View(container, *draftId), nullptr};
}

KindSpec corkboardKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("corkboard");
    kind.label = QStringLiteral("Corkboard");
    kind.icon = QStringLiteral("dashboard_outlined");
    kind.tab = draftTab<CorkboardView>;
    return kind;
}

KindSpec plotGridKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("plotGrid");
    kind.label = QStringLiteral("Plot grid");
    kind.icon = QStringLiteral("grid_on_rounded");
    kind.tab = draftTab<PlotGridView>;
    return kind;
}

}  // namespace

void registerWorkspaceContext(Registries& registries) {
    registries.addKind(corkboardKind(), QStringLiteral("workspace"));
    registries.addKind(plotGridKind(), QStringLiteral("workspace"));
    registries.addLive(QStringLiteral("plotThread"), QStringLiteral("workspace"), plotThreadLive());
}

}  // namespace tessarine_studio
