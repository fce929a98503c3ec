/*
 * Builds the two KindSpec values that describe plots and the plot grid to the rest of the program,
 * one function for each, returned by value. The plot's spec also carries link targets, a palette
 * category, a search entry and event styles, while the grid's has little more than its names,
 * icons and tab factory.
 */
#include "features/plot/plot_kind.h"

#include "features/plot/plot_grid_view.h"
#include "features/plot/plot_providers.h"
#include "features/plot/plot_screen.h"

#include "core/state/provider_container.h"

namespace tessarine_studio {

namespace {

// Takes what the provider holds at the moment of the call and waits for nothing, so the answer can
// differ from one call to the next.
std::vector<KindLinkTarget> plotLinkTargets(ProviderContainer& container,
                                            const tessarine_client::UuidValue& projectId) {
    return kindLinkTargets(QStringLiteral("plot"), container.read(plotsProvider(projectId)).valueOrNull());
}

}  // namespace

KindSpec plotKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("plot");
    kind.label = QStringLiteral("Plot");
    kind.icon = QStringLiteral("timeline_outlined");
    kind.colour = QColor::fromRgba(0xFF5BA4E6);
    kind.links.section = QStringLiteral("Planning");
    kind.links.place = 30;
    kind.links.targets = plotLinkTargets;
    kind.links.icon = kind.links.pickerIcon = QStringLiteral("timeline");
    kind.paletteCategory = QStringLiteral("Plot");
    kind.tab = makePlotTabContent;
    kind.search = {QStringLiteral("Plots"), QStringLiteral("tree"), 20, {}};
    kind.events = {{tessarine_client::EventComponent::plot,
                    {QStringLiteral("auto_stories_outlined"), QColor::fromRgba(0xFFE91E63), QStringLiteral("Plot")},
                    {QStringLiteral("account_tree"), QColor::fromRgba(0xFF6F8A7A), {}}}};
    return kind;
}

KindSpec plotGridKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("plotGrid");
    kind.label = QStringLiteral("Plot grid");
    kind.icon = QStringLiteral("grid_on_rounded");
    kind.links.icon = QStringLiteral("grid_on");
    kind.tab = [](ProviderContainer& container, const TabContentRequest& request) {
        // The id is tested before it is dereferenced: a request without a target gets a message in
        // its tab, and no PlotGridView is built.
        const auto draftId = tabTargetId(request);
        if (!draftId) return tabMessage(QStringLiteral("This tab names no draft."));
        return TabContent{new PlotGridView(container, *draftId), nullptr};
    };
    return kind;
}

}  // namespace tessarine_studio
