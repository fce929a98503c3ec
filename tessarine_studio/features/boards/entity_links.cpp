#include "features/boards/entity_links.h"

#include <array>

namespace tessarine_studio {

using tessarine_client::Json;

namespace {

constexpr std::array<const char*, 16> kTabKinds{
    "book",    "pictureBook", "comicBook", "screenplayProject", "screenplayDocument", "scene",
    "chapter", "worldNode",   "mindMap",   "timeline",          "researchBoard",      "plot",
    "note",    "corkboard",   "plotGrid",  "blogPost"};

constexpr std::array<const char*, 4> kSections{"Manuscript", "World", "Planning", "Boards"};

}  // namespace

Json EntityLinkTarget::toProperties() const {
    Json p = Json::object();
    p["entityKind"] = entityKind.toStdString();
    p["entityId"] = entityId.toStdString();
    p["entityTitle"] = entityTitle.toStdString();
    if (worldNodeType) p["worldNodeType"] = worldNodeType->toStdString();
    return p;
}

std::optional<QString> tabKindForEntityKind(const QString& entityKind) {
    for (const char* kind : kTabKinds)
        if (entityKind == QLatin1String(kind)) return entityKind;
    return std::nullopt;
}

std::optional<EntityTabRequest> entityTabRequest(const CanvasElement& element) {
    const auto kind = element.textProperty("entityKind");
    const auto id = element.textProperty("entityId");
    if (!kind || !id) return std::nullopt;
    const auto tabKind = tabKindForEntityKind(*kind);
    if (!tabKind) return std::nullopt;
    return EntityTabRequest{*tabKind, id->toLower(),
                            element.textProperty("entityTitle").value_or(QStringLiteral("Untitled")),
                            element.textProperty("worldNodeType")};
}

std::vector<EntityLinkEntry> filterEntityLinkEntries(const std::vector<EntityLinkEntry>& entries,
                                                     const QString& query) {
    const QString filter = query.toLower();
    std::vector<EntityLinkEntry> out;
    for (const char* section : kSections)
        for (const auto& entry : entries)
            if (entry.section == QLatin1String(section) &&
                (filter.isEmpty() || entry.target.entityTitle.toLower().contains(filter)))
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
        const auto it = titlesById.constFind(*id);
        if (it == titlesById.constEnd()) continue;
        if (e.textProperty("entityTitle") == *it) continue;
        e.properties["entityTitle"] = it->toStdString();
        changed = true;
    }
    return changed;
}

}  // namespace tessarine_studio
