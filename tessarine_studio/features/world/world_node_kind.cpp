/*
 * Describes world nodes to the rest of the studio: their look, tree rows, links, search hits and
 * tabs, and the display option for their links in the manuscript. worldNodeKind() bundles what
 * opens, links and searches a node, worldNodeRows() turns the project's node list into tree items,
 * and both take icons from the functions on top. The icon and colour tables are indexed by the
 * number of the WorldNodeType value, so they depend on the order of that enum. The name
 * "worldNode" joins the kind, the link targets and the tabs and has to be the same in each.
 */
#include "features/world/world_node_kind.h"

#include "core/preferences/preference_store.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/manuscript/world_node_mention_wiring.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_node_editor.h"

#include "core/state/consumer.h"

#include "protocol/enum_codec.h"

#include <QUuid>

#include <array>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

// One icon per WorldNodeType in enum order: a type added in the middle needs its entry at the same
// place here and in kColours. With fewer than 22 strings the array would still compile, with null
// pointers at the end.
constexpr std::array<const char*, 22> kTypeIcons{
    "folder",     "person",   "location_on",    "language",         "church",        "school",
    "restaurant", "category", "access_time",    "history",          "auto_stories",  "gavel",
    "shield",     "business", "directions_car", "shopping_cart",    "military_tech", "account_balance",
    "grass",      "pets",     "theater_comedy", "sports_basketball"};

}  // namespace

// The value must lie within the table, 0 to 21; it isn't checked.
QString worldNodeTypeIcon(tc::WorldNodeType type) { return QString::fromLatin1(kTypeIcons[std::size_t(type)]); }

// Finds the type by its exact, case-sensitive name and uses the position as index: the third name
// gives kTypeIcons[2], "location_on". An unknown name gives a null string.
QString worldNodeTypeIcon(QStringView typeName) {
    const auto& names = tc::EnumTraits<tc::WorldNodeType>::info.names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (typeName == QLatin1String(names[i].data(), qsizetype(names[i].size())))
            return QString::fromLatin1(kTypeIcons[i]);
    return {};
}

QColor worldNodeTypeColour(tc::WorldNodeType type) {
    static constexpr QRgb kColours[] = {0xFFD8B56A, 0xFF5BA4E6, 0xFF5BC97D, 0xFF9B8CEA, 0xFFB99CE6, 0xFFE6B964,
                                        0xFFE89B5B, 0xFF4FC9C0, 0xFF8FA8C4, 0xFFC9A05B, 0xFFC07BE6, 0xFFE67B7B,
                                        0xFF7BA8E6, 0xFF8FA8B5, 0xFF5BC2E6, 0xFF6BC98A, 0xFFD85B5B, 0xFF7B92E6,
                                        0xFF7BC95B, 0xFFCC9966, 0xFFE67BB5, 0xFFE6A65B};
    // Catches a missing or surplus colour at compile time, but not two entries in the wrong order.
    static_assert(std::size(kColours) == std::size(kTypeIcons));
    // The values are 0xAARRGGBB, so 0xFFD8B56A is opaque with red 216, green 181 and blue 106.
    return QColor::fromRgba(kColours[std::size_t(type)]);
}

TreeSectionSource worldNodeRows() {
    TreeSectionSource source;
    source.section = QStringLiteral("world");
    source.nodeKind = QStringLiteral("world");
    source.tabKind = QStringLiteral("worldNode");
    source.list = [](const ConsumerRef& ref, const tc::UuidValue& projectId) {
        const auto nodes = ref.watch(worldNodesProvider(projectId));
        // Lower-case hex without braces, the form openWorldNodeTab() brings its id to before
        // comparing.
        const auto text = [](const tc::UuidValue& id) { return id.toQUuid().toString(QUuid::WithoutBraces); };
        TreeSectionList list;
        // A failed load counts as settled too, so an empty list that is settled differs from one
        // still loading.
        list.settled = nodes.hasValue() || nodes.hasError();
        if (const auto* value = nodes.valueOrNull()) {
            list.items.reserve(value->size());
            for (const tc::WorldNode& n : *value) {
                TreeSectionItem item;
                item.id = text(n.id);
                if (n.parentId) item.parentId = text(*n.parentId);
                item.name = QString::fromStdString(n.name);
                item.type = QString::fromUtf8(std::string(tc::enumToJson(n.type)));
                item.isFolder = n.type == tc::WorldNodeType::folder;
                item.icon = worldNodeTypeIcon(n.type);
                item.colour = worldNodeTypeColour(n.type);
                list.items.push_back(std::move(item));
            }
        }
        return list;
    };
    return source;
}

namespace {

std::vector<KindLinkTarget> worldNodeLinkTargets(ProviderContainer& container, const tc::UuidValue& projectId) {
    // The pointer leads into the result of read(), which may live only until the end of this
    // expression, so it must not be kept beyond it. It is null as long as there is no list.
    return kindLinkTargets<tc::WorldNode>(
        QStringLiteral("worldNode"), container.read(worldNodesProvider(projectId)).valueOrNull(),
        [](const tc::WorldNode& n) { return QString::fromStdString(std::string(tc::enumToJson(n.type))); });
}

}  // namespace

KindSpec worldNodeKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("worldNode");
    kind.label = QStringLiteral("World node");
    kind.icon = QStringLiteral("public_rounded");
    kind.colour = QColor::fromRgba(0xFFC4C5DA);
    kind.paletteCategory = QStringLiteral("World Builder");
    kind.typeIcon = [](QStringView type) { return worldNodeTypeIcon(type); };
    kind.links = {QStringLiteral("public"), QStringLiteral("public"), QStringLiteral("World"), 10,
                  worldNodeLinkTargets};
    kind.tab = buildWorldNodeTab;
    // A hit opens the node in the workspace.
    kind.search = {QStringLiteral("World Building"), QStringLiteral("globe"), 10,
                   [](ProviderContainer& container, const tc::UuidValue& id) {
                       // This runs when a hit is chosen, after the spec is built, so calling
                       // worldNodeKind() here doesn't recurse.
                       container.read(requestedRecordProvider.notifier()).request(worldNodeKind().storedName, id);
                   }};
    kind.open = [](ProviderContainer& container, const QString& worldNodeId) {
        openWorldNodeTab(container, *container.read(workspaceControllerProvider), worldNodeId);
    };
    kind.contextIcon = QStringLiteral("public");
    kind.contextText = QStringLiteral("World node fields, tags and notes are edited in the main panel.");
    kind.events = {{tessarine_client::EventComponent::worldNode,
                    {QStringLiteral("public_outlined"), QColor::fromRgba(0xFF16A085), QStringLiteral("World")},
                    {QStringLiteral("public"), QColor::fromRgba(0xFF6F8A7A), {}}}};
    return kind;
}

DisplayOption worldNodeLinksOption() {
    DisplayOption option;
    option.key = QString::fromLatin1(kMentionLinksKey);
    option.name = QStringLiteral("worldNodeLinks");
    option.title = QStringLiteral("World Node Links");
    option.description = QStringLiteral("Choose when detected world-builder nodes appear as interactive links in the "
                                        "manuscript editor. This only changes link styling and hover cards; no data is "
                                        "deleted.");
    option.choices = {{QStringLiteral("off"), QStringLiteral("Off")},
                      {QStringLiteral("always"), QStringLiteral("Always visible")},
                      {QStringLiteral("whileControlPressed"), QStringLiteral("With Control")}};
    option.fallback = QStringLiteral("always");
    // Translates an older on/off setting: true becomes "always", false "off". An unset key gives
    // nullopt, which is different from false, and "whileControlPressed" can't come from here.
    option.older = [](const PreferenceStore& store) -> std::optional<QString> {
        const auto enabled = store.getBool(QStringLiteral("world_node_links_enabled"));
        if (!enabled) return std::nullopt;
        return *enabled ? QStringLiteral("always") : QStringLiteral("off");
    };
    option.place = 20;
    return option;
}

void openWorldNodeTab(ProviderContainer& container, WorkspaceController& controller, const QString& worldNodeId) {
    // Ids that differ only in case, such as "3F2A" and "3f2a", have to give the same tab id.
    const QString id = worldNodeId.toLower();
    // Stays the title if the project or its nodes aren't loaded or the id isn't among them; the
    // tab opens all the same, and a later saveNode() sets the node's name.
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
