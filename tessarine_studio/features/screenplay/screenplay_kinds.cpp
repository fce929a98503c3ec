#include "features/screenplay/screenplay_kinds.h"

#include "features/screenplay/screenplay_project_start.h"
#include "features/screenplay/screenplay_workspace.h"

#include "protocol/uuid_value.h"

namespace tessarine_studio {

namespace {

TabContent buildScreenplayProjectTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no screenplay project."));
    return TabContent{new ScreenplayProjectStart(container, *id), nullptr};
}

TabContent buildScreenplayDocumentTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no screenplay."));
    return makeScreenplayDocumentTabContent(container, *id);
}

}  // namespace

KindSpec screenplayProjectKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("screenplayProject");
    kind.label = QStringLiteral("Screenplay project");
    kind.icon = QStringLiteral("theaters_outlined");
    kind.colour = QColor::fromRgba(0xFF9A6A4F);
    kind.tab = buildScreenplayProjectTab;
    return kind;
}

KindSpec screenplayDocumentKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("screenplayDocument");
    kind.label = QStringLiteral("Screenplay");
    kind.icon = QStringLiteral("theaters_outlined");
    kind.colour = QColor::fromRgba(0xFF9A6A4F);
    kind.tab = buildScreenplayDocumentTab;
    return kind;
}

}  // namespace tessarine_studio
