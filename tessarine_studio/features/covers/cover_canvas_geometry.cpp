/*
 * Computes where things lie on the shown cover wrap and how an element's frame changes under the
 * pointer or the arrow keys. The wrap is measured in points, while an element's frame is held as
 * fractions of its surface, so a pixel distance is divided by surface size times scale before it
 * is added. The functions keep no state: each takes the current values and returns new ones,
 * leaving it to the caller to store them. A drag is snapped first and kept inside the surface
 * afterwards.
 */
#include "features/covers/cover_canvas_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessarine_studio::cover_canvas {

namespace {

// A frame that reaches past its surface has an empty range to move in; it stays where it is.
double clampedOrKept(double value, double upper, double kept) {
    // This must come before std::clamp, which is undefined when its upper bound lies below the
    // lower one. A width of 1.2 gives an upper bound of -0.2.
    if (upper < 0) return kept;
    return std::clamp(value, 0.0, upper);
}

}  // namespace

PrintCoverGeometry visualGeometry(const CoverComposition& composition, int pageCount,
                                  PrintCoverReadingDirection direction, double trimWidthPt, double trimHeightPt) {
    PrintCoverGeometry g =
        PrintCoverGeometry::calculate(pageCount, direction, composition.wrapSettings(), trimWidthPt, trimHeightPt);
    // With a trim width of 400 the minimum is 60, so a spine of 12 gains 48, and so does the total
    // width.
    const double minimum = 0.15 * g.trimWidthPt;
    if (g.spineWidthPt >= minimum) return g;
    const double extra = minimum - g.spineWidthPt;
    g.spineWidthPt = minimum;
    g.spineRect.width = minimum;
    g.totalWidthPt += extra;
    // The spine keeps its left edge, so whichever cover lies to the right of it has to move. The
    // barcode box moves together with the back cover.
    if (g.frontX > g.backX) {
        g.frontX += extra;
        g.frontRect.x += extra;
    } else {
        g.backX += extra;
        g.backRect.x += extra;
        g.barcodeRect.x += extra;
    }
    return g;
}

// The reference points into the geometry passed in, which must outlive its use.
const PrintCoverRect& surfaceRect(const PrintCoverGeometry& geometry, CoverSurface surface) {
    switch (surface) {
        case CoverSurface::front:
            return geometry.frontRect;
        case CoverSurface::back:
            return geometry.backRect;
        case CoverSurface::spine:
            break;
    }
    return geometry.spineRect;
}

double scaleFor(const QSizeF& available, const PrintCoverGeometry& geometry) {
    const auto ratio = [](double room, double size) {
        // An axis without a usable size counts as 1 instead of giving a zero, negative or infinite
        // scale. Room of 300 by 900 for a wrap of 600 by 400 gives min(0.5, 2.25) = 0.5.
        if (!std::isfinite(room) || room < 0 || size <= 0) return 1.0;
        return room / size;
    };
    return std::max(0.01, std::min(ratio(available.width(), geometry.totalWidthPt),
                                   ratio(available.height(), geometry.totalHeightPt)));
}

double snapOrigin(const std::vector<double>& guides, double origin, double size, double threshold) {
    double best = std::numeric_limits<double>::infinity();
    double result = origin;
    for (double g : guides) {
        // For a guide at 0.5 and a size of 0.2 the candidates are 0.5, 0.4 and 0.3. An origin of
        // 0.41 with a threshold of 0.02 becomes 0.4; with none in reach the origin is returned
        // unchanged.
        for (double candidate : {g, g - size / 2, g - size}) {
            const double distance = std::abs(candidate - origin);
            if (distance <= threshold && distance < best) {
                best = distance;
                result = candidate;
            }
        }
    }
    return result;
}

CoverElement dragged(const CoverElement& element, double dx, double dy, const PrintCoverRect& surface,
                     double safeMarginPt, double scale, bool alt) {
    const double w = surface.width;
    const double h = surface.height;
    // On a surface 400 points wide at scale 0.5, a movement of 20 pixels is 20 / 200 = 0.1 of the
    // width. The 6 pixels of snapping convert the same way, to 0.03.
    double x = element.x + dx / (w * scale);
    double y = element.y + dy / (h * scale);
    if (!alt) {
        x = snapOrigin({0, safeMarginPt / w, 0.5, 1 - safeMarginPt / w, 1}, x, element.width, kSnapPixels / (w * scale));
        y = snapOrigin({0, safeMarginPt / h, 0.5, 1 - safeMarginPt / h, 1}, y, element.height,
                       kSnapPixels / (h * scale));
    }
    CoverElement out = element;
    // Clamping follows snapping because a candidate can lie outside: the trailing edge on guide 0
    // gives an origin of minus the width.
    out.x = clampedOrKept(x, 1 - element.width, element.x);
    out.y = clampedOrKept(y, 1 - element.height, element.y);
    return out;
}

CoverElement nudged(const CoverElement& element, int dx, int dy, bool shift, const PrintCoverRect& surface) {
    const double step = shift ? 10 : 1;
    CoverElement out = element;
    // The step is in points, so the scale plays no part: 10 points on a surface 400 wide are
    // 0.025.
    out.x = clampedOrKept(element.x + dx * step / surface.width, 1 - element.width, element.x);
    out.y = clampedOrKept(element.y + dy * step / surface.height, 1 - element.height, element.y);
    return out;
}

CoverElement resized(const CoverElement& element, int sx, int sy, double dx, double dy, const PrintCoverRect& surface,
                     double scale) {
    const double dxn = dx / (surface.width * scale);
    const double dyn = dy / (surface.height * scale);
    // A range that ends below the minimum (a frame typed past the far edge) leaves that side alone.
    const auto side = [](int s, double origin, double size, double delta, double& newOrigin, double& newSize) {
        newOrigin = origin;
        newSize = size;
        if (s > 0) {
            const double upper = 1 - origin;
            if (upper >= kMinimumFrame) newSize = std::clamp(size + delta, kMinimumFrame, upper);
        } else if (s < 0) {
            // The far edge stays put, so the size can grow at most until the origin reaches 0.
            // Origin 0.3, size 0.2 and a delta of -0.1 give size 0.3 at origin 0.2; a delta of 0.3
            // stops at size 0.02 with origin 0.48.
            const double upper = origin + size;
            if (upper >= kMinimumFrame) {
                newSize = std::clamp(size - delta, kMinimumFrame, upper);
                newOrigin = origin + size - newSize;
            }
        }
    };
    CoverElement out = element;
    side(sx, element.x, element.width, dxn, out.x, out.width);
    side(sy, element.y, element.height, dyn, out.y, out.height);
    return out;
}

double knobAngle(double rotationDegrees, double dx, double dy, bool alt) {
    double angle = rotationDegrees + dx - dy;
    if (!alt) {
        // 360 is listed beside 0 so that 358 snaps too; the fmod below then turns it into 0.
        for (double value : {0.0, 90.0, 180.0, 270.0, 360.0})
            if (std::abs(angle - value) <= 3) {
                angle = value;
                break;
            }
    }
    // fmod keeps the sign, so -30 stays -30 and needs the 360 added below to become 330.
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360;
    return angle;
}

}  // namespace tessarine_studio::cover_canvas
