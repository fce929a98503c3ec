#pragma once

// A workspace tab: the kind of record an open editor edits and that record's id. The id text
// ("scene:<uuid>") is the tab's identity everywhere — registries, docking items, content keys,
// live reload and the stored layout — so the title never makes a second tab. The kind is the
// stored name its feature registered (KindSpec); reading a stored tab checks it against them.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tessarine_studio {

class Registries;

struct ParsedTabId {
    QString kind;      // a registered kind's stored name
    QString targetId;  // lower case; its form is not checked
    friend bool operator==(const ParsedTabId&, const ParsedTabId&) = default;
};

class WorkspaceTab {
public:
    // kind: the stored name ("screenplayProject"); type: one of the kind's types, if any.
    WorkspaceTab(QString kind, QString targetId, QString title, std::optional<QString> type = std::nullopt);

    const QString& kind() const { return kind_; }
    const QString& targetId() const { return targetId_; }
    const QString& title() const { return title_; }
    const std::optional<QString>& type() const { return type_; }

    // The kind's name, ":" and the target id.
    QString id() const;
    // The Material icon name shown before the title: the type's when the kind knows it, else
    // the kind's; empty for a kind nobody registered.
    QString icon(const Registries& kinds) const;

    WorkspaceTab copyWith(std::optional<QString> title) const;

    QJsonObject toJson() const;
    // Fails (none) on a kind nobody registered, a type the kind does not know, or a member of
    // the wrong type.
    static std::optional<WorkspaceTab> fromJson(const QJsonObject& json, const Registries& kinds);
    // Splits at the first ":"; none without a colon or with a kind nobody registered.
    static std::optional<ParsedTabId> parseId(const QString& id, const Registries& kinds);

    friend bool operator==(const WorkspaceTab&, const WorkspaceTab&) = default;

private:
    QString kind_;
    QString targetId_;
    QString title_;
    std::optional<QString> type_;
};

}  // namespace tessarine_studio
