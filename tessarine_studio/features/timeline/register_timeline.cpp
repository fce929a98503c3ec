#include "features/timeline/register_timeline.h"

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

// A timeline tab: the editor of the timeline in the current project; it saves each change at
// once, so it holds nothing for the workspace to flush.
TabContent buildTimelineTab(ProviderContainer& container, const TabContentRequest& request) {
    auto message = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return TabContent{label, nullptr};
    };
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project) return message(QStringLiteral("Open a project to see its timelines."));
    std::optional<tessarine_client::UuidValue> id;
    try {
        id = tessarine_client::UuidValue::parse(request.targetId.toStdString());
    } catch (...) {
        return message(QStringLiteral("This tab names no timeline."));
    }
    return TabContent{makeTimelineTabContent(container, (*project)->id, *id, request.tabId, {}), nullptr};
}

}  // namespace

void registerTimeline(Registries& registries) {
    registries.addOperationTypes(QStringLiteral("timeline"), timelineOperationTypes());
    registries.addTabKind(QStringLiteral("timeline"), QStringLiteral("timeline"), buildTimelineTab);
    registries.addLive(QStringLiteral("timeline"), QStringLiteral("timeline"), timelineLive());
}

}  // namespace tessarine_studio
