#pragma once

// World nodes as a record kind: their tab, the icons and colours of their 22 types, and their rows
// in the project tree's world section.

#include "core/preferences/display_option.h"
#include "core/registry/kind_registration.h"

#include "protocol/record_enums.h"

#include <QColor>

#include <QString>
#include <QStringView>

namespace tessarine_studio {

class ProviderContainer;
class WorkspaceController;

KindSpec worldNodeKind();

// The settings page's choice of when the manuscript shows mentioned world nodes as links. It
// reads the older flag ("world_node_links_enabled") while it has no value of its own.
DisplayOption worldNodeLinksOption();

// The icon of a world-node type; by its stored name ("character"), empty for an unknown name.
QString worldNodeTypeIcon(tessarine_client::WorldNodeType type);
QString worldNodeTypeIcon(QStringView typeName);
// The colour of a world-node type's row.
QColor worldNodeTypeColour(tessarine_client::WorldNodeType type);

// The world section's rows: the project's world nodes, each under its parent.
TreeSectionSource worldNodeRows();

// Opens (or shows) a world node's tab. Its title is the node's name when the current project's
// world nodes have already loaded and hold it, else "World Node"; it is not updated later.
void openWorldNodeTab(ProviderContainer& container, WorkspaceController& controller, const QString& worldNodeId);

}  // namespace tessarine_studio
