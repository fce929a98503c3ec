/*
 * Adds the corkboard as a kind of tab. The spec stores draftTab as a function, so no view is built
 * at registration; a view comes into being when that function is called with a request.
 */
#include "features/workspace/context/register_context.h"

#include "core/registry/registries.h"
#include "features/workspace/context/corkboard_view.h"

namespace tessarine_studio {

namespace {

// A draft's tab: the target is the draft id.
template <typename View>
TabContent draftTab(ProviderContainer& container, const TabContentRequest& request) {
    // The view's constructor needs a real draft id, so a target that gives none becomes a message
    // tab.
    const auto draftId = tabTargetId(request);
    if (!draftId) return tabMessage(QStringLiteral("This tab names no draft."));
    return TabContent{new View(container, *draftId), nullptr};
}

KindSpec corkboardKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("corkboard");
    kind.label = QStringLiteral("Corkboard");
    kind.icon = QStringLiteral("dashboard_outlined");
    kind.links.icon = QStringLiteral("dashboard");
    kind.tab = draftTab<CorkboardView>;
    return kind;
}

}  // namespace

void registerWorkspaceContext(Registries& registries) {
    registries.addKind(corkboardKind(), QStringLiteral("workspace"));
}

}  // namespace tessarine_studio
