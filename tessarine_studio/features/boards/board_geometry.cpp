/*
 * Works out positions and frames for a flat list of elements in which nesting exists only as
 * groupId values. childIndex turns those ids into member lists, which the frame computation and
 * the descendant walk follow with an explicit stack and a set of visited ids. Frames are derived
 * from the members: computeGroupBounds reads, applyGroupBounds writes, and autoArrangeBoard ends
 * with the latter once the members have moved. No state is kept between calls.
 */
#include "features/boards/board_geometry.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

namespace {

// Children by group id, in board order.
QHash<QString, std::vector<std::size_t>> childIndex(const std::vector<CanvasElement>& elements) {
    // Holds indices, so moving elements leaves the index valid, but adding, removing or reordering
    // them does not. An id is listed even if no group with that id exists.
    QHash<QString, std::vector<std::size_t>> children;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].groupId) children[*elements[i].groupId].push_back(i);
    return children;
}

}  // namespace

QHash<QString, QRectF> computeGroupBounds(const std::vector<CanvasElement>& elements) {
    const auto children = childIndex(elements);
    QHash<QString, QRectF> out;
    for (const auto& group : elements) {
        if (!group.isGroup()) continue;
        std::vector<QString> stack{group.id};
        // The group itself counts as visited from the start, so a loop leading back to it ends
        // there.
        QSet<QString> visited{group.id};
        bool any = false;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        while (!stack.empty()) {
            const QString id = stack.back();
            stack.pop_back();
            const auto it = children.constFind(id);
            if (it == children.constEnd()) continue;
            for (std::size_t i : *it) {
                const auto& child = elements[i];
                if (child.isGroup()) {
                    if (!visited.contains(child.id)) {
                        visited.insert(child.id);
                        stack.push_back(child.id);
                    }
                    continue;
                }
                const double l = child.position.x(), t = child.position.y();
                const double r = l + child.size.width(), b = t + child.size.height();
                // The first leaf sets the box; growing it from the initial zeros would pull the
                // frame towards the board's origin.
                if (!any) {
                    minX = l, minY = t, maxX = r, maxY = b;
                    any = true;
                } else {
                    minX = std::min(minX, l), minY = std::min(minY, t);
                    maxX = std::max(maxX, r), maxY = std::max(maxY, b);
                }
            }
        }
        // A group without a leaf gets no entry, so applyGroupBounds leaves its frame as it was.
        if (!any) continue;
        // Pads by 32 on each side and a further 40 on top. A lone 200x100 member at (100, 100)
        // gives a 264x204 frame at (68, 28). The minimum of 100 extends the frame right and down
        // only, because the top-left corner is fixed by the members.
        const double w = std::clamp(std::max(maxX - minX + 64, 100.0), 1.0, kBoardExtent);
        const double h = std::clamp(std::max(maxY - minY + 64 + 40, 100.0), 1.0, kBoardExtent);
        if (!out.contains(group.id)) out.insert(group.id, QRectF(minX - 32, minY - 32 - 40, w, h));
    }
    return out;
}

bool applyGroupBounds(std::vector<CanvasElement>& elements) {
    const auto bounds = computeGroupBounds(elements);
    bool changed = false;
    for (auto& e : elements) {
        if (!e.isGroup()) continue;
        const auto it = bounds.constFind(e.id);
        if (it == bounds.constEnd()) continue;
        // Qt compares points and sizes approximately, so a tiny difference is still written below
        // but not reported as a change.
        if (e.position != it->topLeft() || e.size != it->size()) changed = true;
        e.position = it->topLeft();
        e.size = it->size();
    }
    return changed;
}

// Climbs from the group through its parents, looking for the element. If B lies in A, putting A
// into B finds A as B's parent and answers true. A missing parent ends the climb with false.
bool boardWouldCreateGroupCycle(const std::vector<CanvasElement>& elements, const CanvasElement& element,
                                const CanvasElement& group) {
    if (element.id == group.id) return true;
    QHash<QString, const CanvasElement*> byId;
    byId.reserve(static_cast<qsizetype>(elements.size()));
    for (const auto& e : elements)
        if (!byId.contains(e.id)) byId.insert(e.id, &e);
    QSet<QString> visited{group.id};
    std::optional<QString> current = group.groupId;
    while (current) {
        // A loop already in the data that does not pass through the element ends here; without
        // this check the climb would not stop.
        if (visited.contains(*current)) return false;
        if (*current == element.id) return true;
        visited.insert(*current);
        const auto* parent = byId.value(*current, nullptr);
        if (!parent) return false;
        current = parent->groupId;
    }
    return false;
}

std::vector<AlignmentGuide> computeAlignmentGuides(const QRectF& moving, const std::vector<QRectF>& others) {
    // Drops repeated values, so a rectangle of zero width or height does not report its edges and
    // centre as separate guides.
    auto distinct = [](double a, double b, double c) {
        std::vector<double> v{a};
        if (b != a) v.push_back(b);
        if (c != a && c != b) v.push_back(c);
        return v;
    };
    const auto mx = distinct(moving.left(), moving.center().x(), moving.left() + moving.width());
    const auto my = distinct(moving.top(), moving.center().y(), moving.top() + moving.height());
    std::vector<AlignmentGuide> out;
    for (const QRectF& o : others) {
        // The guide takes the moving rectangle's line, not the neighbour's: a left edge at 100
        // beside a neighbour's at 104 gives 100. Several matching neighbours can add the same
        // guide more than once.
        for (double ox : {o.left(), o.center().x(), o.left() + o.width()})
            for (double x : mx)
                if (std::abs(ox - x) <= kGuideTolerance) out.push_back({true, x});
        for (double oy : {o.top(), o.center().y(), o.top() + o.height()})
            for (double y : my)
                if (std::abs(oy - y) <= kGuideTolerance) out.push_back({false, y});
    }
    return out;
}

QPointF snapToBoardGrid(QPointF p) {
    // 124 becomes 100, 125 becomes 150 and -75 becomes -100.
    return QPointF(std::round(p.x() / kBoardGridStep) * kBoardGridStep,
                   std::round(p.y() / kBoardGridStep) * kBoardGridStep);
}

QPointF placeNewElement(const std::vector<CanvasElement>& elements, QPointF requested, QSizeF size) {
    QPointF p = requested;
    auto overlaps = [&](const QPointF& at) {
        for (const auto& e : elements) {
            if (e.isGroup()) continue;
            // Strict comparisons let edges touch without counting as overlap.
            if (at.x() + size.width() > e.position.x() && at.x() < e.position.x() + e.size.width() &&
                at.y() + size.height() > e.position.y() && at.y() < e.position.y() + e.size.height())
                return true;
        }
        return false;
    };
    // With a 250x100 note at (80, 80), a request for the same spot and size ends at (200, 200)
    // after five steps. If all 50 steps are used up, the last position is returned even if it
    // still overlaps.
    for (int step = 0; step < 50 && overlaps(p); ++step) p += QPointF(24, 24);
    return p;
}

namespace {

// Takes a ready index so that autoArrangeBoard can build it once for all its groups. The starting
// group is left out of the result, even when a loop leads back to it.
std::vector<std::size_t> descendants(const std::vector<CanvasElement>& elements,
                                     const QHash<QString, std::vector<std::size_t>>& children, const QString& groupId) {
    std::vector<std::size_t> out;
    std::vector<QString> stack{groupId};
    QSet<QString> visited{groupId};
    while (!stack.empty()) {
        const QString id = stack.back();
        stack.pop_back();
        const auto it = children.constFind(id);
        if (it == children.constEnd()) continue;
        for (std::size_t i : *it) {
            const auto& child = elements[i];
            if (visited.contains(child.id)) continue;  // a loop, or an id used twice
            visited.insert(child.id);
            out.push_back(i);
            if (child.isGroup()) stack.push_back(child.id);
        }
    }
    return out;
}

}  // namespace

std::vector<std::size_t> groupDescendants(const std::vector<CanvasElement>& elements, const QString& groupId) {
    return descendants(elements, childIndex(elements), groupId);
}

void autoArrangeBoard(std::vector<CanvasElement>& elements) {
    QSet<QString> groupIds;
    for (const auto& e : elements)
        if (e.isGroup()) groupIds.insert(e.id);
    // A nested group travels with the group around it, so only top-level groups are items; a
    // member whose group is missing counts as ungrouped.
    std::vector<std::size_t> items;
    // Groups are collected before loose elements, and the stable sort keeps that order for equal
    // positions. Groups that contain each other in a loop all have an existing parent, so neither
    // they nor their members become items or get moved.
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].isGroup() && !(elements[i].groupId && groupIds.contains(*elements[i].groupId)))
            items.push_back(i);
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!elements[i].isGroup() && !(elements[i].groupId && groupIds.contains(*elements[i].groupId)))
            items.push_back(i);
    std::stable_sort(items.begin(), items.end(), [&](std::size_t a, std::size_t b) {
        const QPointF pa = elements[a].position, pb = elements[b].position;
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const auto children = childIndex(elements);
    double cx = 100, cy = 100, rowHeight = 0;
    for (std::size_t i : items) {
        const double w = elements[i].size.width(), h = elements[i].size.height();
        // The first test keeps an item wider than 1400 in the row it starts instead of wrapping
        // again. Items 250 wide land at x = 100, 400, 700 and 1000; the fifth would reach 1550 and
        // opens a new row.
        if (cx > 100 && cx + w > 1500) {
            cy = std::ceil((cy + rowHeight + 50) / 50) * 50;
            cx = 100;
            rowHeight = 0;
        }
        const QPointF target(std::round(cx / 50) * 50, std::round(cy / 50) * 50);
        // Must be taken before the position is overwritten, since the members move by the same
        // distance. Layout uses the group's stored frame, so a stale frame ends up off its target
        // after the final recompute.
        const QPointF offset = target - elements[i].position;
        elements[i].position = target;
        if (elements[i].isGroup())
            for (std::size_t d : descendants(elements, children, elements[i].id)) elements[d].position += offset;
        cx = std::ceil((cx + w + 50) / 50) * 50;
        rowHeight = std::max(rowHeight, h);
    }
    applyGroupBounds(elements);
}

}  // namespace tessarine_studio
