/*
 * Converts trim sizes into page rectangles in scene pixels, and pointer drags into changed element
 * frames. Page size comes first, since the rectangles, the scene size and the drag functions all
 * take it as input. Frames are stored as fractions of a page, so pixel distances are divided by
 * the page size before they are added. Nothing is kept between calls: the drag functions compute
 * from the frame at the start of the drag.
 */
#include "features/picture_books/picture_book_canvas_geometry.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

QSizeF pictureBookPageSize(double trimWidthPt, double trimHeightPt) {
    // A zero, negative or non-finite trim falls back to a square page. A trim of 576 by 720 points
    // has ratio 0.8 and gives a page of 416 by 520.
    const double ratio = trimWidthPt > 0 && trimHeightPt > 0 && std::isfinite(trimWidthPt / trimHeightPt)
                             ? trimWidthPt / trimHeightPt
                             : 1.0;
    return {kPictureBookPageHeight * ratio, kPictureBookPageHeight};
}

QRectF pictureBookPageRect(const QSizeF& page, int index) {
    return {kPictureBookCanvasMargin + index * (page.width() + kPictureBookFoldWidth), kPictureBookCanvasMargin,
            page.width(), page.height()};
}

QSizeF pictureBookSceneSize(const QSizeF& page, int pageCount) {
    // An empty spread is measured as one page, so the scene never shrinks to its margins. Two
    // pages 416 wide give 144 + 832 + 2 = 978.
    const int n = std::max(pageCount, 1);
    return {2 * kPictureBookCanvasMargin + n * page.width() + (n - 1) * kPictureBookFoldWidth,
            2 * kPictureBookCanvasMargin + page.height()};
}

QRectF pictureBookElementBox(const NormalizedRect& frame, const QRectF& pageRect) {
    const NormalizedRect f = frame.clamp();
    return {pageRect.left() + f.x * pageRect.width(), pageRect.top() + f.y * pageRect.height(),
            f.width * pageRect.width(), f.height * pageRect.height()};
}

QPointF pictureBookToBox(const QPointF& scenePoint, const QRectF& box, double rotationDegrees) {
    QTransform turn;
    // The negative angle undoes the element's turn about its centre, so hit tests can use an
    // upright box.
    turn.rotate(-rotationDegrees);
    const QPointF local = turn.map(scenePoint - box.center());
    return local + QPointF(box.width() / 2, box.height() / 2);
}

QPointF pictureBookSafeInset(double safeMarginPt, double trimWidthPt, double trimHeightPt) {
    // The negated comparisons also catch NaN, which a plain `<= 0` would let through.
    if (!(safeMarginPt > 0) || !(trimWidthPt > 0) || !(trimHeightPt > 0)) return {};
    return {std::clamp(safeMarginPt / trimWidthPt, 0.0, 0.49), std::clamp(safeMarginPt / trimHeightPt, 0.0, 0.49)};
}

double pictureBookPixelsPerPoint(double trimHeightPt) {
    return trimHeightPt > 0 && std::isfinite(trimHeightPt) ? kPictureBookPageHeight / trimHeightPt : 1.0;
}

PictureBookDrag pictureBookDragAt(const QPointF& local, const QSizeF& box, bool selected) {
    if (!selected) return PictureBookDrag::move;
    // Tested before the resize corner, so the turn handle wins where the two zones overlap in a
    // small box.
    if (local.y() <= 28 && std::abs(local.x() - box.width() / 2) <= 96) return PictureBookDrag::rotate;
    if (local.x() >= box.width() - 28 && local.y() >= box.height() - 28) return PictureBookDrag::resize;
    return PictureBookDrag::move;
}

PictureBookFrameChange pictureBookMoved(const PictureBookFrameChange& start, const QPointF& sceneDelta,
                                        const QSizeF& page) {
    PictureBookFrameChange out = start;
    out.frame.x += sceneDelta.x() / page.width();
    out.frame.y += sceneDelta.y() / page.height();
    out.frame = out.frame.clamp();
    return out;
}

PictureBookFrameChange pictureBookRotated(const PictureBookFrameChange& start, double screenDx) {
    PictureBookFrameChange out = start;
    // The angle stops at the limits and does not wrap: 40 pixels right from 170 degrees gives 180,
    // not -160.
    out.rotationDegrees = std::clamp(start.rotationDegrees + 0.75 * screenDx, -180.0, 180.0);
    return out;
}

PictureBookFrameChange pictureBookResized(const PictureBookFrameChange& start, const QPointF& boxDelta,
                                          const QSizeF& page) {
    PictureBookFrameChange out = start;
    const NormalizedRect f = start.frame.clamp();
    // The inner max keeps the upper bound from falling below 0.01 when x is close to 1;
    // `std::clamp` is undefined for crossed bounds.
    out.frame.width = std::clamp(f.width + boxDelta.x() / page.width(), 0.01, std::max(0.01, 1 - f.x));
    out.frame.height = std::clamp(f.height + boxDelta.y() / page.height(), 0.01, std::max(0.01, 1 - f.y));
    return out;
}

}  // namespace tessarine_studio
