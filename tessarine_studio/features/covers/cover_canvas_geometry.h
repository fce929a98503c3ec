#pragma once

// The arithmetic of the designer's canvas, apart from its widget: the wrap as shown (a thin spine
// widened so that it can be worked on), the scale, snapping to guides, and the frame changes of a
// drag, a nudge, a resize and a turn of the rotation knob. Pointer distances are logical pixels.

#include "cover/cover_composition.h"

#include <QSizeF>

#include <vector>

namespace tessarine_studio::cover_canvas {

using tessarine_export::cover::CoverComposition;
using tessarine_export::cover::CoverElement;
using tessarine_export::cover::CoverSurface;
using tessarine_export::cover::PrintCoverGeometry;
using tessarine_export::cover::PrintCoverReadingDirection;
using tessarine_export::cover::PrintCoverRect;

// Distance on screen within which a moved element snaps to a guide.
inline constexpr double kSnapPixels = 6;
inline constexpr double kMinimumFrame = 0.02;

// The real wrap, with the spine shown at least 15% of the trim width; the cover right of the
// spine moves right by what the spine gained. Fails with the geometry's CoverArgumentError.
PrintCoverGeometry visualGeometry(const CoverComposition& composition, int pageCount,
                                  PrintCoverReadingDirection direction, double trimWidthPt, double trimHeightPt);
const PrintCoverRect& surfaceRect(const PrintCoverGeometry& geometry, CoverSurface surface);
// Logical pixels per point, never below 0.01; an unbounded axis counts as 1.
double scaleFor(const QSizeF& available, const PrintCoverGeometry& geometry);

// The guides are tried in order, each as leading edge, centre and trailing edge; the nearest
// candidate within the threshold wins, ties going to the earlier one.
double snapOrigin(const std::vector<double>& guides, double origin, double size, double threshold);

// The element after one pointer movement of a drag, from its stored frame.
CoverElement dragged(const CoverElement& element, double dx, double dy, const PrintCoverRect& surface,
                     double safeMarginPt, double scale, bool alt);
// One arrow-key step (1 point, 10 with Shift); dx and dy are -1, 0 or 1.
CoverElement nudged(const CoverElement& element, int dx, int dy, bool shift, const PrintCoverRect& surface);
// A handle on side sx (-1 left, 0 middle, 1 right) and sy (-1 top, 1 bottom) moved by (dx, dy).
CoverElement resized(const CoverElement& element, int sx, int sy, double dx, double dy, const PrintCoverRect& surface,
                     double scale);
// One degree per pixel, right or up turning clockwise; near a quarter it snaps unless Alt is held.
double knobAngle(double rotationDegrees, double dx, double dy, bool alt);

}  // namespace tessarine_studio::cover_canvas
