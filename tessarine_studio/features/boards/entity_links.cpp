/*
 * Stores a link to an entity as element properties and turns such an element back into a request
 * to open a tab. entityLinkKinds copies the known kinds and their icons out of the registries, and
 * the icon and tab lookups work on that map alone. The remaining functions order and filter the
 * entries to pick from and bring stored titles up to date.
 */
#include "features/boards/entity_links.h"

#include "core/registry/registries.h"

#include <QStringList>

namespace tessarine_studio {

using tessarine_client::Json;

Json EntityLinkTarget::toProperties() const {
    Json p = Json::object();
    p["entityKind"] = entityKind.toStdString();
    p["entityId"] = entityId.toStdString();
    p["entityTitle"] = entityTitle.toStdString();
    // Left out when unset, so entityTabRequest reads it back as none.
    if (worldNodeType) p["worldNodeType"] = worldNodeType->toStdString();
    return p;
}

EntityLinkKinds entityLinkKinds(const Registries& registries) {
    EntityLinkKinds kinds;
    for (const KindSpec* kind : registries.kinds()) kinds.insert(kind->storedName, kind->links.icon);
    return kinds;
}

QString entityLinkIcon(const EntityLinkKinds& kinds, const QString& entityKind) {
    // An unknown kind and a known kind with an empty icon both get the fallback.
    const QString icon = kinds.value(entityKind);
    return icon.isEmpty() ? QStringLiteral("link_off") : icon;
}

std::optional<QString> tabKindForEntityKind(const EntityLinkKinds& kinds, const QString& entityKind) {
    if (kinds.contains(entityKind)) return entityKind;
    return std::nullopt;
}

std::optional<EntityTabRequest> entityTabRequest(const EntityLinkKinds& kinds, const CanvasElement& element) {
    const auto kind = element.textProperty("entityKind");
    const auto id = element.textProperty("entityId");
    // Both texts are needed to open anything. An unknown kind also gives none, whereas a missing
    // title only falls back to "Untitled"; a stored empty title is passed on as it is.
    if (!kind || !id) return std::nullopt;
    const auto tabKind = tabKindForEntityKind(kinds, *kind);
    if (!tabKind) return std::nullopt;
    return EntityTabRequest{*tabKind, id->toLower(),
                            element.textProperty("entityTitle").value_or(QStringLiteral("Untitled")),
                            element.textProperty("worldNodeType")};
}

std::vector<EntityLinkEntry> filterEntityLinkEntries(const std::vector<EntityLinkEntry>& entries,
                                                     const QString& query) {
    const QString filter = query.toLower();
    // Sections are collected before filtering, in order of first appearance, so typing a query
    // does not reorder them. Entries from sections B, A, B come out as B, B, A, even with an empty
    // query.
    QStringList sections;
    for (const auto& entry : entries)
        if (!sections.contains(entry.section)) sections.push_back(entry.section);
    std::vector<EntityLinkEntry> out;
    for (const QString& section : sections)
        for (const auto& entry : entries)
            if (entry.section == section && (filter.isEmpty() || entry.target.entityTitle.toLower().contains(filter)))
                out.push_back(entry);
    return out;
}

QString entityLinkEmptyText(const QString& query) {
    return query.isEmpty() ? QStringLiteral("No entities found.") : QStringLiteral("No results for \"%1\".").arg(query);
}

bool refreshEntityLinkTitles(ResearchBoardContent& content, const QHash<QString, QString>& titlesById) {
    bool changed = false;
    for (auto& e : content.elements) {
        if (e.type != ElementType::entityLink) continue;
        const auto id = e.textProperty("entityId");
        if (!id) continue;  // a non-text id names nothing we could look up
        // Keys must match the stored id exactly, including case. An id that is not in the map
        // keeps its last known title.
        const auto it = titlesById.constFind(*id);
        if (it == titlesById.constEnd()) continue;
        // A missing title differs from any text, so it is filled in. Skipping equal titles keeps
        // the result false when nothing changed.
        if (e.textProperty("entityTitle") == *it) continue;
        e.properties["entityTitle"] = it->toStdString();
        changed = true;
    }
    return changed;
}

}  // namespace tessarine_studio
