#include "features/timeline/timeline_kind.h"

#include "features/timeline/timeline_editor.h"

#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"


namespace tessarine_studio {

namespace {

// A timeline tab: the editor of the timeline in the current project; it saves each change at
// once, so it holds nothing for the workspace to flush.
TabContent buildTimelineTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project) return tabMessage(QStringLiteral("Open a project to see its timelines."));
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no timeline."));
    return TabContent{makeTimelineTabContent(container, (*project)->id, *id, request.tabId, {}), nullptr};
}

}  // namespace

KindSpec timelineKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("timeline");
    kind.label = QStringLiteral("Timeline");
    kind.icon = QStringLiteral("history_edu_outlined");
    kind.links.icon = QStringLiteral("history_edu");
    kind.colour = QColor::fromRgba(0xFFE6B964);
    kind.paletteCategory = QStringLiteral("Timeline");
    kind.tab = buildTimelineTab;
    kind.events = {{tessarine_client::EventComponent::timelineEvent,
                    {QStringLiteral("timeline"), QColor::fromRgba(0xFFD35400), QStringLiteral("Timeline")},
                    {QStringLiteral("timeline"), QColor::fromRgba(0xFF6366F1), {}}}};
    return kind;
}

}  // namespace tessarine_studio
