/*
 * Paints one frame of a mind map from a MindMapPaintState, in layers: grid, links, box-select
 * rectangle, then nodes, so nodes cover the ends of curves. The geometry helpers compute boxes,
 * badges and curves without a painter, and the paint functions build on them. When largestView is
 * set, links and nodes are first tested by position alone, which saves measuring text for those
 * far outside the exposed area. The state's `content` must be set; its other pointers may be null.
 * The paint functions leave the painter's pen and brush changed.
 */
#include "features/mind_map/mind_map_painter.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace tessarine_studio {

namespace {

const QColor kPaintLinkColor = QColor::fromRgba(0xFF9698B4);
const QColor kPaintMarqueeColor = QColor::fromRgba(0xFF40C4FF);
const QColor kPaintMidnight = QColor::fromRgba(0xFF141838);
const QColor kPaintOrange = QColor::fromRgba(0xFFFF9800);
const QColor kPaintTealAccent = QColor::fromRgba(0xFF64FFDA);
const QColor kPaintGold = QColor::fromRgba(0xFFC89D4A);
const QColor kPaintDarkGrey = QColor::fromRgba(0xFF424242);
const QColor kPaintInkBlack = QColor::fromRgba(0xFF0A0B12);

QColor paintAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Turns an sRGB channel from 0 to 1 into linear light, which the luminance sum needs; 0.5 becomes
// about 0.214.
double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Box sizes come from the state's `measure`, so that has to measure with this same font, or the
// text will not fit its box.
QFont nodeFont() {
    QFont f;
    f.setPixelSize(16);
    f.setBold(true);
    return f;
}

}  // namespace

// Scales the vector from centre to target until it meets a side; the smaller factor is the side
// reached first. For a box 100 wide and 40 high centred on (0, 0) and a target of (200, 40), the
// factors are 0.25 and 0.5, giving (50, 10). A target inside the box still gives a point on the
// edge, beyond the target.
QPointF mindMapEdgePoint(const QRectF& box, QPointF target) {
    const QPointF c = box.center();
    const QPointF d = target - c;
    // Without this, both factors would be infinite, and infinity times zero is not a number.
    if (d.x() == 0 && d.y() == 0) return c;
    const double inf = std::numeric_limits<double>::infinity();
    const double kx = d.x() == 0 ? inf : (box.width() / 2) / std::abs(d.x());
    const double ky = d.y() == 0 ? inf : (box.height() / 2) / std::abs(d.y());
    return c + std::min(kx, ky) * d;
}

// Both control points sit halfway across, each level with its own end: from (100, 20) to (300, 80)
// they are (200, 20) and (200, 80). When both ends share the same x, the curve becomes a straight
// vertical line.
MindMapLinkCurve mindMapLinkCurve(const QRectF& a, const QRectF& b) {
    const QPointF start = mindMapEdgePoint(a, b.center());
    const QPointF end = mindMapEdgePoint(b, a.center());
    const double mx = start.x() + (end.x() - start.x()) / 2;
    return {start, QPointF(mx, start.y()), QPointF(mx, end.y()), end};
}

// Computes relative luminance and compares it with the point where white and black contrast about
// equally, near 0.34. The gold fill, at about 0.37, gets ink black; the red one, at about 0.11,
// gets white.
QColor mindMapNodeTextColor(const QColor& fill) {
    const double l = 0.2126 * linearChannel(fill.redF()) + 0.7152 * linearChannel(fill.greenF()) +
                     0.0722 * linearChannel(fill.blueF());
    return (l + 0.05) * (l + 0.05) <= 0.15 ? QColor(Qt::white) : kPaintInkBlack;
}

bool mindMapNodeIsLinked(const MindMapNode& node) { return node.entityKind && node.entityId; }

// The node's position is the top-left corner of its box, not its centre, and the icon's width
// extends the box to the right only.
QRectF mindMapNodeViewBox(const MindMapNode& node, const MindMapTextMeasure& measure) {
    QSizeF size = measureMindMapNode(node.text, measure);
    if (mindMapNodeIsLinked(node)) size.rwidth() += kMindMapLinkIconWidth;
    return QRectF(node.position, size);
}

// When collapsed, the badge makes room for the sign and 8 per digit: a count of 5 gives 12 + 1 + 8
// + 8 = 29. With the view's bottom-right at (200, 100), that badge runs from (185, 94) to (214,
// 114).
QRectF mindMapCollapseBadgeRect(const QRectF& view, int hiddenCount, bool collapsed) {
    const double width = collapsed ? std::max(20.0, 12 + 1 + 8.0 * QString::number(hiddenCount).size() + 8) : 20.0;
    // At the bottom-right corner of the node's view, which runs 14 past the box.
    const QPointF corner = view.bottomRight() + QPointF(kMindMapBadgeSpace, kMindMapBadgeSpace);
    return QRectF(corner.x() - width, corner.y() - 20, width, 20);
}

QRectF mindMapEntityBadgeRect(const QRectF& view) { return QRectF(view.topLeft() - QPointF(6, 6), QSizeF(18, 18)); }

// Starts at the grid line at or before the exposed edge, so a left edge of 120 starts at 100, and
// never before 0. Lines span the whole surface and only their number is limited by `exposed`.
void paintMindMapGrid(QPainter& p, const QRectF& exposed) {
    p.setPen(QPen(paintAlpha(Qt::white, 0.05), 1));
    const double w = kMindMapSurfaceSide, h = kMindMapSurfaceSide;
    const double x0 = std::max(0.0, std::floor(exposed.left() / kMindMapGridStep) * kMindMapGridStep);
    const double y0 = std::max(0.0, std::floor(exposed.top() / kMindMapGridStep) * kMindMapGridStep);
    for (double x = x0; x < w && x <= exposed.right(); x += kMindMapGridStep) p.drawLine(QPointF(x, 0), QPointF(x, h));
    for (double y = y0; y < h && y <= exposed.bottom(); y += kMindMapGridStep) p.drawLine(QPointF(0, y), QPointF(w, y));
}

void paintMindMapLinks(QPainter& p, const MindMapPaintState& s, const QRectF& exposed) {
    static const MindMapIdSet kNone;
    const MindMapContent& content = *s.content;
    const MindMapIdSet& hidden = s.hidden ? *s.hidden : kNone;
    QHash<QString, const MindMapNode*> local;
    // Fallback index for callers that keep none. A supplied index must point into this same
    // content, since its nodes are read for positions and text.
    if (!s.nodesById) {
        local.reserve(qsizetype(content.nodes.size()));
        for (const auto& n : content.nodes) local.insert(n.id, &n);
    }
    const auto& byId = s.nodesById ? *s.nodesById : local;
    const bool cull = !s.largestView.isEmpty();
    p.setPen(QPen(paintAlpha(kPaintLinkColor, 0.5), 2));
    p.setBrush(Qt::NoBrush);
    for (const auto& link : content.links) {
        const MindMapNode* a = byId.value(link.fromNodeId);
        const MindMapNode* b = byId.value(link.toNodeId);
        // A link with an end that no node carries is skipped without an error.
        if (!a || !b) continue;
        // Positions are top-left corners, so the span grows only right and down by the largest
        // view. Nodes at (100, 100) and (400, 300) with a largest view of 200 by 60 give a span
        // from (100, 100) to (600, 360).
        if (cull) {
            // The curve stays within the two boxes' span.
            const QRectF span = QRectF(a->position, b->position)
                                    .normalized()
                                    .adjusted(0, 0, s.largestView.width(), s.largestView.height());
            if (!span.adjusted(-2, -2, 2, 2).intersects(exposed)) continue;
        }
        if (hidden.contains(link.fromNodeId) || hidden.contains(link.toNodeId)) continue;
        // Measured without the icon's width, so a curve leaving a linked node's right side starts
        // 18 inside its view; the node painted later covers that part.
        const QRectF boxA(a->position, measureMindMapNode(a->text, s.measure));
        const QRectF boxB(b->position, measureMindMapNode(b->text, s.measure));
        const auto c = mindMapLinkCurve(boxA, boxB);
        // The curve stays within its four points' box.
        QRectF bounds = QRectF(c.start, c.end).normalized().united(QRectF(c.control1, c.control2).normalized());
        // The margin covers the pen's width and also keeps level links visible: their bounds have
        // no height, and Qt reports an empty rectangle as intersecting nothing.
        if (!bounds.adjusted(-2, -2, 2, 2).intersects(exposed)) continue;
        QPainterPath path(c.start);
        path.cubicTo(c.control1, c.control2, c.end);
        p.drawPath(path);
    }
}

void paintMindMapMarquee(QPainter& p, const QRectF& rect) {
    p.fillRect(rect, paintAlpha(kPaintMarqueeColor, 0.12));
    p.setPen(QPen(paintAlpha(kPaintMarqueeColor, 0.8), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
}

// Draws each node completely, badges included, before the next, so later nodes overlap earlier
// ones. Text, icons and badge signs are dropped below a scale of 0.3125, where the 16-pixel font
// is less than 5 pixels high.
void paintMindMapNodes(QPainter& p, const MindMapPaintState& s, const QRectF& exposed, double scale) {
    const MindMapContent& content = *s.content;
    QSet<QString> localParents;
    if (!s.parentIds)
        for (const auto& l : content.links) localParents.insert(l.fromNodeId);
    const QSet<QString>& parents = s.parentIds ? *s.parentIds : localParents;
    const bool cull = !s.largestView.isEmpty();
    QHash<QString, bool> multi;
    for (const auto& id : s.multiSelection) multi.insert(id, true);
    const QFont font = nodeFont();
    p.setFont(font);
    // Far out the text is a few pixels high: boxes alone read better and paint faster.
    const bool detail = scale * 16 >= 5;
    for (const auto& n : content.nodes) {
        // The margins take in what is drawn outside the view: the entity badge at the top left,
        // the collapse badge at the bottom right, and the shadow. The same test is repeated below
        // with the measured view; a largestView that is too small would make visible nodes vanish
        // here.
        if (cull && !QRectF(n.position, s.largestView)
                         .adjusted(-8, -8, kMindMapBadgeSpace + 2, kMindMapBadgeSpace + 4)
                         .intersects(exposed))
            continue;
        if (s.hidden && s.hidden->contains(n.id)) continue;
        const QRectF view = mindMapNodeViewBox(n, s.measure);
        if (!view.adjusted(-8, -8, kMindMapBadgeSpace + 2, kMindMapBadgeSpace + 4).intersects(exposed)) continue;
        const QColor fill = mindMapNodeColorValue(n.color);
        const bool selected = s.selectedId && *s.selectedId == n.id;
        const bool inMulti = multi.contains(n.id);
        // Shadow 2 below.
        p.setPen(Qt::NoPen);
        p.setBrush(paintAlpha(Qt::black, selected || inMulti ? 0.2 : 0.05));
        p.drawRoundedRect(view.translated(0, 2), 8, 8);
        p.setBrush(fill);
        QPen border(Qt::transparent, 1);
        // Selection takes precedence over membership of the multi-selection, so a node that is
        // both gets the wider border, orange in link mode and white otherwise.
        if (selected) border = QPen(s.linkMode ? kPaintOrange : QColor(Qt::white), 3);
        else if (inMulti) border = QPen(kPaintTealAccent, 2.5);
        p.setPen(border);
        p.drawRoundedRect(view, 8, 8);
        const QColor ink = mindMapNodeTextColor(fill);
        const bool linked = mindMapNodeIsLinked(n);
        if (detail) {
            double x = view.left() + 16;
            if (linked) {
                // A small chain link before the text.
                p.setPen(QPen(ink, 1.6));
                p.setBrush(Qt::NoBrush);
                const double cy = view.center().y();
                p.drawRoundedRect(QRectF(x, cy - 3.5, 8, 7), 3.5, 3.5);
                p.drawRoundedRect(QRectF(x + 5, cy - 3.5, 8, 7), 3.5, 3.5);
                x += kMindMapLinkIconWidth;
            }
            if (!s.editingId || *s.editingId != n.id) {
                p.setPen(ink);
                // TextSingleLine turns line feeds into spaces, so the text stays on one line
                // whatever it contains.
                p.drawText(QRectF(x, view.top() + 8, view.right() - 16 - x + 1, view.height() - 16),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           n.text.isEmpty() ? QStringLiteral(" ") : n.text);
            }
        }
        if (linked) {
            const QRectF badge = mindMapEntityBadgeRect(view);
            p.setPen(Qt::NoPen);
            p.setBrush(kPaintGold);
            p.drawEllipse(badge);
            if (detail) {
                p.setPen(QPen(Qt::white, 1.3));
                p.setBrush(Qt::NoBrush);
                const QRectF inner = badge.adjusted(5, 5, -5, -5);
                p.drawRect(inner);
                p.drawLine(inner.center(), inner.topRight() + QPointF(1.5, -1.5));
            }
        }
        if (parents.contains(n.id)) {
            // Descendants are walked only for a collapsed node, because an open node's badge shows
            // no number.
            const int count = n.collapsed ? int(mindMapDescendants(content, n.id).size()) : 0;
            const QRectF badge = mindMapCollapseBadgeRect(view, count, n.collapsed);
            p.setBrush(paintAlpha(kPaintMidnight, 0.7));
            p.setPen(QPen(kPaintDarkGrey, 1));
            p.drawRoundedRect(badge, 10, 10);
            if (detail) {
                p.setPen(QPen(Qt::white, 1.6));
                const double cy = badge.center().y();
                const double left = badge.left() + 4;
                p.drawLine(QPointF(left, cy), QPointF(left + 12, cy));
                if (n.collapsed) {
                    // The upright stroke turns the minus of an open node into the plus of a
                    // collapsed one.
                    p.drawLine(QPointF(left + 6, cy - 6), QPointF(left + 6, cy + 6));
                    QFont small = font;
                    small.setPixelSize(10);
                    p.setFont(small);
                    p.setPen(Qt::white);
                    p.drawText(QRectF(left + 13, badge.top(), badge.right() - left - 13, badge.height()),
                               Qt::AlignVCenter | Qt::AlignLeft, QString::number(count));
                    // Put back because the font is set once before the loop; otherwise the nodes
                    // that follow would be drawn with 10-pixel text.
                    p.setFont(font);
                }
            }
        }
    }
}

void paintMindMap(QPainter& p, const MindMapPaintState& s, const QRectF& exposed, double scale) {
    paintMindMapGrid(p, exposed);
    paintMindMapLinks(p, s, exposed);
    if (s.marquee) paintMindMapMarquee(p, *s.marquee);
    paintMindMapNodes(p, s, exposed, scale);
}

}  // namespace tessarine_studio
