#include "features/workspace/workspace_tab.h"

#include <QJsonValue>

namespace tessarine_studio {

namespace {

struct KindInfo {
    const char* name;
    const char* icon;
};

constexpr std::array<KindInfo, kWorkspaceTabKindCount> kKinds{{
    {"book", "menu_book_rounded"},
    {"pictureBook", "auto_stories_outlined"},
    {"comicBook", "view_quilt_outlined"},
    {"screenplayProject", "theaters_outlined"},
    {"screenplayDocument", "theaters_outlined"},
    {"scene", "description_outlined"},
    {"chapter", "menu_book_outlined"},
    {"worldNode", "public_rounded"},
    {"mindMap", "account_tree_outlined"},
    {"timeline", "history_edu_outlined"},
    {"researchBoard", "dashboard_customize_outlined"},
    {"plot", "timeline_outlined"},
    {"note", "sticky_note_2_outlined"},
    {"corkboard", "dashboard_outlined"},
    {"plotGrid", "grid_on_rounded"},
    {"blogPost", "rss_feed_outlined"},
}};

constexpr std::array<const char*, 22> kWorldNodeIcons{
    "folder",     "person",   "location_on",    "language",         "church",        "school",
    "restaurant", "category", "access_time",    "history",          "auto_stories",  "gavel",
    "shield",     "business", "directions_car", "shopping_cart",    "military_tech", "account_balance",
    "grass",      "pets",     "theater_comedy", "sports_basketball"};

int worldNodeTypeIndex(QStringView name) {
    for (std::size_t i = 0; i < kWorldNodeTypeNames.size(); ++i)
        if (name == QLatin1String(kWorldNodeTypeNames[i].data(), qsizetype(kWorldNodeTypeNames[i].size())))
            return int(i);
    return -1;
}

}  // namespace

QString workspaceTabKindName(WorkspaceTabKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kKinds.size() ? QString::fromLatin1(kKinds[i].name) : QString();
}

std::optional<WorkspaceTabKind> workspaceTabKindFromName(QStringView name) {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (name == QLatin1String(kKinds[i].name)) return static_cast<WorkspaceTabKind>(i);
    return std::nullopt;
}

bool isWorldNodeTypeName(QStringView name) { return worldNodeTypeIndex(name) >= 0; }

QString workspaceTabKindIcon(WorkspaceTabKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kKinds.size() ? QString::fromLatin1(kKinds[i].icon) : QString();
}

QString worldNodeTypeIcon(QStringView type) {
    const int i = worldNodeTypeIndex(type);
    return i < 0 ? QString() : QString::fromLatin1(kWorldNodeIcons[std::size_t(i)]);
}

WorkspaceTab::WorkspaceTab(WorkspaceTabKind kind, QString targetId, QString title, std::optional<QString> worldNodeType)
    : kind_(kind), targetId_(std::move(targetId)), title_(std::move(title)), worldNodeType_(std::move(worldNodeType)) {}

QString WorkspaceTab::id() const { return workspaceTabKindName(kind_) + u':' + targetId_; }

QString WorkspaceTab::icon() const {
    if (worldNodeType_) {
        const QString typeIcon = worldNodeTypeIcon(*worldNodeType_);
        if (!typeIcon.isEmpty()) return typeIcon;
    }
    return workspaceTabKindIcon(kind_);
}

WorkspaceTab WorkspaceTab::copyWith(std::optional<QString> title) const {
    WorkspaceTab copy = *this;
    if (title) copy.title_ = std::move(*title);
    return copy;
}

QJsonObject WorkspaceTab::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("kind"), workspaceTabKindName(kind_));
    json.insert(QStringLiteral("targetId"), targetId_);
    json.insert(QStringLiteral("title"), title_);
    if (worldNodeType_) json.insert(QStringLiteral("worldNodeType"), *worldNodeType_);
    return json;
}

std::optional<WorkspaceTab> WorkspaceTab::fromJson(const QJsonObject& json) {
    const QJsonValue kindValue = json.value(QStringLiteral("kind"));
    const QJsonValue targetValue = json.value(QStringLiteral("targetId"));
    const QJsonValue titleValue = json.value(QStringLiteral("title"));
    if (!kindValue.isString() || !targetValue.isString() || !titleValue.isString()) return std::nullopt;
    const auto kind = workspaceTabKindFromName(kindValue.toString());
    if (!kind) return std::nullopt;
    std::optional<QString> worldNodeType;
    const QJsonValue typeValue = json.value(QStringLiteral("worldNodeType"));
    if (!typeValue.isUndefined() && !typeValue.isNull()) {
        if (!typeValue.isString() || !isWorldNodeTypeName(typeValue.toString())) return std::nullopt;
        worldNodeType = typeValue.toString();
    }
    return WorkspaceTab(*kind, targetValue.toString().toLower(), titleValue.toString(), std::move(worldNodeType));
}

std::optional<ParsedTabId> WorkspaceTab::parseId(const QString& id) {
    const qsizetype colon = id.indexOf(u':');
    if (colon < 0) return std::nullopt;
    const auto kind = workspaceTabKindFromName(QStringView(id).left(colon));
    if (!kind) return std::nullopt;
    return ParsedTabId{*kind, id.mid(colon + 1).toLower()};
}

}  // namespace tessarine_studio
