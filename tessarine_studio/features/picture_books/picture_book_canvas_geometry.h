#pragma once

// Where the canvas puts a spread's pages and their elements, and what a pointer drag on an
// element does to it: pure arithmetic, so that it is tested without a window.

#include "features/fixed_layout/normalized_rect.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tessarine_studio {

inline constexpr double kPictureBookPageHeight = 520;
inline constexpr double kPictureBookCanvasMargin = 72;
inline constexpr double kPictureBookFoldWidth = 2;

// Every page: 520 high, as wide as the trim's proportions give.
QSizeF pictureBookPageSize(double trimWidthPt, double trimHeightPt);
// The page at `index` of a spread, in scene coordinates.
QRectF pictureBookPageRect(const QSizeF& page, int index);
QSizeF pictureBookSceneSize(const QSizeF& page, int pageCount);
// The element's unrotated box on a page.
QRectF pictureBookElementBox(const NormalizedRect& frame, const QRectF& pageRect);
// A scene point in the box's own coordinates (origin its top-left, turned with the element).
QPointF pictureBookToBox(const QPointF& scenePoint, const QRectF& box, double rotationDegrees);
// The safe area's inset as fractions of the page's width and height (0 when hidden).
QPointF pictureBookSafeInset(double safeMarginPt, double trimWidthPt, double trimHeightPt);
// Text sizes are points on the trim page: the page shows trimHeightPt points in 520 pixels.
double pictureBookPixelsPerPoint(double trimHeightPt);

enum class PictureBookDrag { move, rotate, resize };
// What a drag starting at `local` (box coordinates) does: a selected element turns along its top
// edge around the handle and resizes at its bottom-right corner; anything else moves.
PictureBookDrag pictureBookDragAt(const QPointF& local, const QSizeF& box, bool selected);

struct PictureBookFrameChange {
    NormalizedRect frame;
    double rotationDegrees = 0;
};
// The element moved by a scene distance (it follows the pointer whatever its rotation).
PictureBookFrameChange pictureBookMoved(const PictureBookFrameChange& start, const QPointF& sceneDelta,
                                        const QSizeF& page);
// Turned by three quarters of a degree per pixel the pointer moved right, within -180..180.
PictureBookFrameChange pictureBookRotated(const PictureBookFrameChange& start, double screenDx);
// Resized from the fixed top-left corner by a distance in the element's own axes.
PictureBookFrameChange pictureBookResized(const PictureBookFrameChange& start, const QPointF& boxDelta,
                                          const QSizeF& page);

}  // namespace tessarine_studio
