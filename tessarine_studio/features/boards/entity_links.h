#pragma once

// Links from a board to other records of the project: the picked target, its properties on an
// entity-link element, the tab kind that opens it and the title sync. No widgets.

#include "features/boards/board_model.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace tessarine_studio {

struct EntityLinkTarget {
    QString entityKind;  // "chapter", "scene", "worldNode", "note", "plot" or "researchBoard"
    QString entityId;
    QString entityTitle;
    std::optional<QString> worldNodeType;

    tessarine_client::Json toProperties() const;
    friend bool operator==(const EntityLinkTarget&, const EntityLinkTarget&) = default;
};

// The workspace tab kind named exactly by the text, or none.
std::optional<QString> tabKindForEntityKind(const QString& entityKind);

// What opening an entity-link element asks of the workspace; none when the element names no
// openable record.
struct EntityTabRequest {
    QString kind;
    QString targetId;  // lower case
    QString title;
    std::optional<QString> worldNodeType;
};
std::optional<EntityTabRequest> entityTabRequest(const CanvasElement& element);

// One row of the picker: its section ("Manuscript", "World", "Planning", "Boards") and target.
struct EntityLinkEntry {
    QString section;
    EntityLinkTarget target;
};
// The rows whose title contains the query (lower-cased, not trimmed), grouped by section in
// the fixed section order.
std::vector<EntityLinkEntry> filterEntityLinkEntries(const std::vector<EntityLinkEntry>& entries, const QString& query);
// The text of an empty list.
QString entityLinkEmptyText(const QString& query);

// Stores each linked record's current title; links to records not found keep their last title.
// True when any title changed.
bool refreshEntityLinkTitles(ResearchBoardContent& content, const QHash<QString, QString>& titlesById);

}  // namespace tessarine_studio
