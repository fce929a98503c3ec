#pragma once

// Links from a board to other records of the project: the picked target, its properties on an
// entity-link element, the tab kind that opens it and the title sync. No widgets. What a link
// knows of a kind comes from the kind's registration.

#include "features/boards/board_model.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace tessarine_studio {

class Registries;

struct EntityLinkTarget {
    QString entityKind;  // the stored name of the record's kind
    QString entityId;
    QString entityTitle;
    std::optional<QString> worldNodeType;

    tessarine_client::Json toProperties() const;
    friend bool operator==(const EntityLinkTarget&, const EntityLinkTarget&) = default;
};

// The kinds a link may open, by stored name, each with the glyph of a card linking to one (empty
// when the kind gives none). A plain copy, so cards may be drawn off the UI thread.
using EntityLinkKinds = QHash<QString, QString>;
EntityLinkKinds entityLinkKinds(const Registries& registries);
// The glyph of a card linking to a record of the kind; a broken link's for a kind not known.
QString entityLinkIcon(const EntityLinkKinds& kinds, const QString& entityKind);

// The workspace tab kind named exactly by the text, or none.
std::optional<QString> tabKindForEntityKind(const EntityLinkKinds& kinds, const QString& entityKind);

// What opening an entity-link element asks of the workspace; none when the element names no
// openable record.
struct EntityTabRequest {
    QString kind;
    QString targetId;  // lower case
    QString title;
    std::optional<QString> worldNodeType;
};
std::optional<EntityTabRequest> entityTabRequest(const EntityLinkKinds& kinds, const CanvasElement& element);

// One row of the picker: its section (the heading its kind gives: "Manuscript", "World" …) and
// target.
struct EntityLinkEntry {
    QString section;
    EntityLinkTarget target;
    friend bool operator==(const EntityLinkEntry&, const EntityLinkEntry&) = default;
};
// The rows whose title contains the query (lower-cased, not trimmed), grouped by section in the
// order the sections first come.
std::vector<EntityLinkEntry> filterEntityLinkEntries(const std::vector<EntityLinkEntry>& entries, const QString& query);
// The text of an empty list.
QString entityLinkEmptyText(const QString& query);

// Stores each linked record's current title; links to records not found keep their last title.
// True when any title changed.
bool refreshEntityLinkTitles(ResearchBoardContent& content, const QHash<QString, QString>& titlesById);

}  // namespace tessarine_studio
