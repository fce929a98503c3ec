#pragma once

// Drawing a mind map on its 5000 × 5000 surface: the faint grid, the link curves between
// visible nodes, the box-select rectangle and the node boxes with their badges. Plain
// functions over the content; they run wherever the canvas rasterises (a pool worker), so they
// touch no widget and no pixmap.

#include "features/mind_map/mind_map_layout.h"
#include "features/mind_map/mind_map_model.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QSizeF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace tessarine_studio {

inline constexpr double kMindMapSurfaceSide = 5000.0;
inline constexpr double kMindMapGridStep = 50.0;
inline constexpr double kMindMapLinkIconWidth = 18.0;  // the link icon and its gap before the text
inline constexpr double kMindMapBadgeSpace = 14.0;

// Where the ray from the box's centre towards `target` leaves the box; the centre itself when
// the target is the centre.
QPointF mindMapEdgePoint(const QRectF& box, QPointF target);

// One link as a cubic curve that leaves and arrives horizontally.
struct MindMapLinkCurve {
    QPointF start, control1, control2, end;
};
MindMapLinkCurve mindMapLinkCurve(const QRectF& fromBox, const QRectF& toBox);

// White text on dark fills, ink black on light ones.
QColor mindMapNodeTextColor(const QColor& fill);

bool mindMapNodeIsLinked(const MindMapNode& node);

// What a frame shows beyond the content.
struct MindMapPaintState {
    const MindMapContent* content = nullptr;
    const MindMapIdSet* hidden = nullptr;
    MindMapTextMeasure measure;  // node text → size of the text line
    std::optional<QString> selectedId;
    std::vector<QString> multiSelection;
    std::optional<QString> editingId;  // drawn without its text: the live field sits on top
    bool linkMode = false;
    std::optional<QRectF> marquee;
    // Kept by the canvas between frames while only positions change; built per paint when null.
    const QHash<QString, const MindMapNode*>* nodesById = nullptr;
    const QSet<QString>* parentIds = nullptr;  // nodes with at least one link from them
    // No node's view is larger: nodes and links whose positions put them farther off than this
    // are skipped without measuring. Empty: measure everything.
    QSizeF largestView;
};

// The box a node's view covers (wider than the measured box when it shows the link icon).
QRectF mindMapNodeViewBox(const MindMapNode& node, const MindMapTextMeasure& measure);
// The collapse badge of a node with children, and the entity badge of a linked node.
QRectF mindMapCollapseBadgeRect(const QRectF& viewBox, int hiddenCount, bool collapsed);
QRectF mindMapEntityBadgeRect(const QRectF& viewBox);

void paintMindMapGrid(QPainter& painter, const QRectF& exposed);
void paintMindMapLinks(QPainter& painter, const MindMapPaintState& state, const QRectF& exposed);
void paintMindMapMarquee(QPainter& painter, const QRectF& rect);
// Every visible node whose view meets `exposed`, in node order; `scale` picks the detail.
void paintMindMapNodes(QPainter& painter, const MindMapPaintState& state, const QRectF& exposed, double scale);
// The whole background and the nodes in their order.
void paintMindMap(QPainter& painter, const MindMapPaintState& state, const QRectF& exposed, double scale);

}  // namespace tessarine_studio
