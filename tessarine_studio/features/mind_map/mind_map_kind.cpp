/*
 * Builds the registration record for mind maps, joining their label, icons and colours to the tab
 * builder, the live-reload callbacks and the operation types. A tab request passes two checks
 * before the editor content is made: a project must be loaded, and the request must yield a target
 * id. A request that fails either one gets a plain message tab instead.
 */
#include "features/mind_map/mind_map_kind.h"

#include "features/mind_map/mind_map_editor.h"
#include "features/mind_map/mind_map_live.h"
#include "features/mind_map/mind_map_operations.h"

#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

namespace {

TabContent buildMindMapTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    // The first test catches a load with no value yet, the second a finished load that holds no
    // project; both must pass before the double dereference below.
    if (!project || !*project) return tabMessage(QStringLiteral("Open a project to see its mind maps."));
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no mind map."));
    return makeMindMapTabContent(container, (*project)->id, *id, request.tabId);
}

}  // namespace

KindSpec mindMapKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("mindMap");
    kind.label = QStringLiteral("Mind map");
    kind.icon = QStringLiteral("account_tree_outlined");
    kind.links.icon = QStringLiteral("account_tree");
    kind.colour = QColor::fromRgba(0xFFB98CEA);
    kind.paletteCategory = QStringLiteral("Mind Map");
    kind.tab = buildMindMapTab;
    kind.live = mindMapLive();
    kind.operations = mindMapOperationTypes();
    kind.events = {{tessarine_client::EventComponent::mindMap,
                    {QStringLiteral("account_tree_outlined"), QColor::fromRgba(0xFF8E44AD), QStringLiteral("Mind Map")},
                    {QStringLiteral("account_tree"), QColor::fromRgba(0xFF6F8A7A), {}}}};
    return kind;
}

}  // namespace tessarine_studio
