#pragma once

// Soft shadows painted into images: the inner shadow of a pressed-in box and the recessed
// panel. Pure painting (QtGui only), so it can be cached and checked pixel by pixel.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>

namespace tessarine_studio {

struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static CornerRadii all(double r) { return {r, r, r, r}; }
    friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

// A rectangle with its own radius per corner (each clamped to half the shorter side).
QPainterPath roundedRectPath(const QRectF& rect, const CornerRadii& radii);

// Blurs the alpha channel of an 8-bit mask in place with a Gaussian of the given standard
// deviation (in pixels). A sigma of 0 leaves the mask as it is.
void gaussianBlurMask(QImage& alphaMask, double sigma);

// The shadow inside a box of the given size: the region around the box moved by the offset,
// blurred, and kept only inside the rounded box. Transparent when the colour's alpha is 0.
QImage paintInnerShadow(QSize size, const CornerRadii& radii, const QColor& color, double blur, QPointF offset);

// A recessed panel: the box filled with the background, then the band between the box and the
// box shrunk by the spread and moved by the offset, blurred, in the shadow colour.
QImage paintRecessedPanel(QSize size, double radius, const QColor& background, const QColor& shadowColor, double blur,
                          double spread, QPointF offset);

}  // namespace tessarine_studio
