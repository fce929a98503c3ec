#include "features/plot/plot_kind.h"

#include "features/plot/plot_screen.h"

namespace tessarine_studio {

KindSpec plotKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("plot");
    kind.label = QStringLiteral("Plot");
    kind.icon = QStringLiteral("timeline_outlined");
    kind.colour = QColor::fromRgba(0xFF5BA4E6);
    kind.tab = makePlotTabContent;
    kind.search = {QStringLiteral("Plots"), QStringLiteral("tree"), 20, {}};
    return kind;
}

}  // namespace tessarine_studio
