#include "features/plot/plot_kind.h"

#include "features/plot/plot_grid_view.h"
#include "features/plot/plot_screen.h"

namespace tessarine_studio {

KindSpec plotKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("plot");
    kind.label = QStringLiteral("Plot");
    kind.icon = QStringLiteral("timeline_outlined");
    kind.colour = QColor::fromRgba(0xFF5BA4E6);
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
    kind.tab = [](ProviderContainer& container, const TabContentRequest& request) {
        const auto draftId = tabTargetId(request);
        if (!draftId) return tabMessage(QStringLiteral("This tab names no draft."));
        return TabContent{new PlotGridView(container, *draftId), nullptr};
    };
    return kind;
}

}  // namespace tessarine_studio
