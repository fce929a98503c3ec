#pragma once

// A workspace tab: the kind of record an open editor edits and that record's id. The id text
// ("scene:<uuid>") is the tab's identity everywhere — registries, docking items, content keys,
// live reload and the stored layout — so the title never makes a second tab.

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace tessarine_studio {

enum class WorkspaceTabKind {
    book,
    pictureBook,
    comicBook,
    screenplayProject,
    screenplayDocument,
    scene,
    chapter,
    worldNode,
    mindMap,
    timeline,
    researchBoard,
    plot,
    note,
    corkboard,
    plotGrid,
    blogPost,
};
inline constexpr int kWorkspaceTabKindCount = 16;

// The kind's stored name ("screenplayProject"); empty for a value out of range.
QString workspaceTabKindName(WorkspaceTabKind kind);
// The kind whose name equals the text exactly (case matters); none otherwise.
std::optional<WorkspaceTabKind> workspaceTabKindFromName(QStringView name);

// The 22 world-node types by their stored names, in their stored order.
inline constexpr std::array<std::string_view, 22> kWorldNodeTypeNames{
    "folder", "character",       "location", "language", "religion", "education", "food",           "species",
    "time",   "historicalEvent", "magic",    "weapon",   "armor",    "business",  "transportation", "commerce",
    "war",    "government",      "flora",    "fauna",    "culture",  "sport"};
bool isWorldNodeTypeName(QStringView name);

struct ParsedTabId {
    WorkspaceTabKind kind;
    QString targetId;  // lower case; its form is not checked
    friend bool operator==(const ParsedTabId&, const ParsedTabId&) = default;
};

class WorkspaceTab {
public:
    WorkspaceTab(WorkspaceTabKind kind, QString targetId, QString title,
                 std::optional<QString> worldNodeType = std::nullopt);

    WorkspaceTabKind kind() const { return kind_; }
    const QString& targetId() const { return targetId_; }
    const QString& title() const { return title_; }
    const std::optional<QString>& worldNodeType() const { return worldNodeType_; }

    // The kind's name, ":" and the target id.
    QString id() const;
    // The Material icon name shown before the title: the world-node type's when set, else the
    // kind's.
    QString icon() const;

    WorkspaceTab copyWith(std::optional<QString> title) const;

    QJsonObject toJson() const;
    // Fails (none) on an unknown kind or world-node type, or a member of the wrong type.
    static std::optional<WorkspaceTab> fromJson(const QJsonObject& json);
    // Splits at the first ":"; none without a colon or with an unknown kind.
    static std::optional<ParsedTabId> parseId(const QString& id);

    friend bool operator==(const WorkspaceTab&, const WorkspaceTab&) = default;

private:
    WorkspaceTabKind kind_;
    QString targetId_;
    QString title_;
    std::optional<QString> worldNodeType_;
};

// The icon of a kind alone (no world-node type).
QString workspaceTabKindIcon(WorkspaceTabKind kind);
// The icon of a world-node type name; empty for an unknown name.
QString worldNodeTypeIcon(QStringView type);

}  // namespace tessarine_studio
