#include "features/mind_map/mind_map_kind.h"

#include "features/mind_map/mind_map_editor.h"
#include "features/mind_map/mind_map_live.h"

#include "core/local/operation_dispatch.h"

#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"

#include <QLabel>

namespace tessarine_studio {

namespace {

using tessarine_client::UuidValue;

TabContent buildMindMapTab(ProviderContainer& container, const TabContentRequest& request) {
    auto message = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return TabContent{label, nullptr};
    };
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project) return message(QStringLiteral("Open a project to see its mind maps."));
    std::optional<UuidValue> id;
    try {
        id = UuidValue::parse(request.targetId.toStdString());
    } catch (...) {
        return message(QStringLiteral("This tab names no mind map."));
    }
    return makeMindMapTabContent(container, (*project)->id, *id, request.tabId);
}

}  // namespace

KindSpec mindMapKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("mindMap");
    kind.label = QStringLiteral("Mind map");
    kind.icon = QStringLiteral("account_tree_outlined");
    kind.colour = QColor::fromRgba(0xFFB98CEA);
    kind.tab = buildMindMapTab;
    kind.live = mindMapLive();
    kind.operations = mindMapOperationTypes();
    return kind;
}

}  // namespace tessarine_studio
