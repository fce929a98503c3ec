/*
 * Paints one frame of a drag from two cached images and one live pass. The images are rebuilt
 * together when size, pixel ratio, transform or signature differs from what they were made with;
 * otherwise a frame only copies, paints the moving part and blends. originIn yields the offset
 * that paint needs to line the cached view up with the painter's area.
 */
#include "features/fixed_layout/drag_layers.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

namespace {

// The smallest rectangle of the image's pixels that are not wholly transparent.
QRect usedArea(const QImage& image) {
    // The bounds start inverted, so the first row holding a pixel sets all of them, and bottom
    // stays -1 for an empty image.
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x])) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // Both corners are inclusive: columns 2 to 5 give a width of 4.
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

std::optional<QPointF> DragLayers::originIn(const QPainter& painter, const QTransform& sceneToView) {
    const QTransform world = painter.worldTransform();
    // Rotation, shear or a different scale would not match the cached pixels, so the scales must
    // be exactly equal.
    if (world.type() > QTransform::TxScale || world.m11() != sceneToView.m11() || world.m22() != sceneToView.m22())
        return std::nullopt;
    // With a view offset of 100 and a painter offset of 60, the painted area starts at 40 in the
    // view.
    const QPointF origin(sceneToView.dx() - world.dx(), sceneToView.dy() - world.dy());
    if (origin.x() != std::round(origin.x()) || origin.y() != std::round(origin.y())) return std::nullopt;
    return origin;
}

void DragLayers::paint(QPainter& painter, const QPointF& origin, const QSize& view, const QTransform& sceneToView,
                       const QColor& background, const PaintLayer& paintLayer) {
    const double ratio = painter.device()->devicePixelRatioF();
    // Rounded up so a fractional edge is still covered: 801 units at ratio 1.25 need 1002 pixels.
    const QSize size(int(std::ceil(view.width() * ratio)), int(std::ceil(view.height() * ratio)));
    if (below_.size() != size || below_.devicePixelRatio() != ratio || transform_ != sceneToView ||
        painted_ != signature) {
        transform_ = sceneToView;
        painted_ = signature;
        const auto paintInto = [&](QImage& image, DragLayer layer, const QColor& fill) {
            if (image.size() != size) image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(fill);
            QPainter p(&image);
            p.setFont(painter.font());
            p.setTransform(sceneToView);
            paintLayer(p, layer);
        };
        paintInto(below_, DragLayer::below, background);
        paintInto(above_, DragLayer::above, Qt::transparent);
        // Only the part that holds anything is blended in each frame.
        aboveUsed_ = usedArea(above_);
    }
    painter.save();
    // The images already contain sceneToView, so drawing them under it would apply it twice;
    // restore brings it back for the moving part.
    painter.resetTransform();
    // The frame starts as the background: the layer beneath replaces it exactly.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(-origin, below_);
    painter.restore();
    paintLayer(painter, DragLayer::moving);
    if (aboveUsed_.isEmpty()) return;
    painter.save();
    painter.resetTransform();
    const QRectF used(aboveUsed_);
    // The source is in image pixels, the target in view units: a left edge of 200 at ratio 2 with
    // origin 40 lands at 60.
    painter.drawImage(QRectF(used.topLeft() / ratio - origin, used.size() / ratio), above_, used);
    painter.restore();
}

}  // namespace tessarine_studio
