#pragma once

// A mind map as Mermaid mind-map text, and the file name an export proposes.

#include "features/mind_map/mind_map_model.h"

#include <QString>

namespace tessarine_studio {

// Lines ended by a line feed: "mindmap", the root, then each node once, indented by depth;
// nodes the root does not reach hang under it.
QString buildMindMapMermaid(const MindMapContent& content, const QString& mapName);

// The map's name without the characters file systems refuse (< > : " / \ | ? * and controls),
// trimmed.
QString mindMapExportBaseName(const QString& mapName);

}  // namespace tessarine_studio
