#include "features/world/world_node_kind.h"

#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "features/workspace/workspace_controller.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_node_editor.h"

#include "protocol/enum_codec.h"

#include <array>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

constexpr std::array<const char*, 22> kTypeIcons{
    "folder",     "person",   "location_on",    "language",         "church",        "school",
    "restaurant", "category", "access_time",    "history",          "auto_stories",  "gavel",
    "shield",     "business", "directions_car", "shopping_cart",    "military_tech", "account_balance",
    "grass",      "pets",     "theater_comedy", "sports_basketball"};

}  // namespace

QString worldNodeTypeIcon(tc::WorldNodeType type) { return QString::fromLatin1(kTypeIcons[std::size_t(type)]); }

QString worldNodeTypeIcon(QStringView typeName) {
    const auto& names = tc::EnumTraits<tc::WorldNodeType>::info.names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (typeName == QLatin1String(names[i].data(), qsizetype(names[i].size())))
            return QString::fromLatin1(kTypeIcons[i]);
    return {};
}

KindSpec worldNodeKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("worldNode");
    kind.label = QStringLiteral("World node");
    kind.icon = QStringLiteral("public_rounded");
    kind.colour = QColor::fromRgba(0xFFC4C5DA);
    kind.typeIcon = [](QStringView type) { return worldNodeTypeIcon(type); };
    kind.tab = buildWorldNodeTab;
    // A hit opens the node in the workspace.
    kind.search = {QStringLiteral("World Building"), QStringLiteral("globe"), 10,
                   [](ProviderContainer& container, const tc::UuidValue& id) {
                       container.read(requestedWorldNodeProvider.notifier()).request(id);
                   }};
    kind.contextIcon = QStringLiteral("public");
    kind.contextText = QStringLiteral("World node fields, tags and notes are edited in the main panel.");
    return kind;
}

void openWorldNodeTab(ProviderContainer& container, WorkspaceController& controller, const QString& worldNodeId) {
    const QString id = worldNodeId.toLower();
    QString title = QStringLiteral("World Node");
    // Read as they stand now: opening a tab never waits for a list to load.
    const auto project = container.read(initialLoadProvider);
    if (const auto* loaded = project.valueOrNull(); loaded && *loaded) {
        const auto nodes = container.read(worldNodesProvider((*loaded)->id));
        if (const auto* list = nodes.valueOrNull())
            for (const tc::WorldNode& node : *list)
                if (QString::fromStdString(node.id.toString()).toLower() == id) {
                    title = QString::fromStdString(node.name);
                    break;
                }
    }
    controller.openTab(WorkspaceTab(QStringLiteral("worldNode"), id, title));
}

}  // namespace tessarine_studio
