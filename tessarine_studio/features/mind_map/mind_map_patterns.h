#pragma once

// The eight starting patterns of a new mind map: small trees around a central node that carries
// the map's name. Each build makes fresh ids.

#include "features/mind_map/mind_map_model.h"

#include <QString>

#include <functional>
#include <vector>

namespace tessarine_studio {

struct MindMapPatternTemplate {
    QString id;
    QString title;
    QString description;
    std::function<MindMapContent(const QString& centralText)> builder;

    MindMapContent build(const QString& centralText) const { return builder(centralText); }

    // Blank first: the new-map dialog preselects it.
    static const std::vector<MindMapPatternTemplate>& all();
};

}  // namespace tessarine_studio
