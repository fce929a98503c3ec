#pragma once

// The board's geometric rules: group frames that enclose their members, the group-cycle test,
// alignment guides, the 50 grid, placement of new notes and the auto-arrange rows. No widgets.

#include "features/boards/board_model.h"

#include <QHash>
#include <QRectF>

#include <vector>

namespace tessarine_studio {

inline constexpr double kBoardGridStep = 50;
inline constexpr double kGuideTolerance = 6;

struct AlignmentGuide {
    bool isVertical = true;
    double position = 0;
    friend bool operator==(const AlignmentGuide&, const AlignmentGuide&) = default;
};

inline QRectF elementRect(const CanvasElement& e) { return QRectF(e.position, e.size); }

// The frame each group with at least one leaf member must take; nested groups contribute their
// members, never their frames. Loops in the data end at ids already seen.
QHash<QString, QRectF> computeGroupBounds(const std::vector<CanvasElement>& elements);
// Writes computeGroupBounds into the groups; true when any frame changed.
bool applyGroupBounds(std::vector<CanvasElement>& elements);

// True when putting the element into the group would make a group contain itself.
bool boardWouldCreateGroupCycle(const std::vector<CanvasElement>& elements, const CanvasElement& element,
                                const CanvasElement& group);

// Guides at the moving rectangle's own edges and centre lines that lie within 6 of a neighbour's.
std::vector<AlignmentGuide> computeAlignmentGuides(const QRectF& moving, const std::vector<QRectF>& others);

// The point on the nearest 50 grid lines (halves away from zero).
QPointF snapToBoardGrid(QPointF point);

// The spot for a new note or group: steps of (24, 24) from the request while it overlaps a
// non-group element, at most 50 steps.
QPointF placeNewElement(const std::vector<CanvasElement>& elements, QPointF requested, QSizeF size);

// The indices of every element inside the group, nested groups and their members included,
// each once.
std::vector<std::size_t> groupDescendants(const std::vector<CanvasElement>& elements, const QString& groupId);

// Top-level groups and ungrouped elements in rows from (100, 100), wrapping at x = 1500, each
// group carrying everything inside it; then the group frames are recomputed.
void autoArrangeBoard(std::vector<CanvasElement>& elements);

}  // namespace tessarine_studio
