/*
 * Rasterises soft shadows into premultiplied ARGB images. Both painters follow the same path:
 * build a vector shape, fill it into an 8-bit alpha mask, blur that mask, tint it, then draw it
 * clipped to the rounded box. Colour enters only at the tinting step, so the blur works on a
 * single channel. The blur value is used directly as the Gaussian's sigma.
 */
#include "ui/components/shadow_painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessarine_studio {

// Walks the outline clockwise from the top edge. Qt measures arc angles counter-clockwise from
// three o'clock, hence the -90 sweeps. A 100 x 40 rectangle has a limit of 20, so a radius of 30
// becomes 20.
QPainterPath roundedRectPath(const QRectF& r, const CornerRadii& radii) {
    const double limit = std::min(r.width(), r.height()) / 2.0;
    // The inner max keeps the clamp's bounds in order for an inverted rectangle: a 20 x 20 box
    // with a spread of 15 gets width -10 and limit -5, so every radius becomes 0.
    auto clampR = [&](double v) { return std::clamp(v, 0.0, std::max(0.0, limit)); };
    const double tl = clampR(radii.topLeft), tr = clampR(radii.topRight);
    const double br = clampR(radii.bottomRight), bl = clampR(radii.bottomLeft);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void gaussianBlurMask(QImage& mask, double sigma) {
    if (sigma <= 0 || mask.isNull()) return;
    Q_ASSERT(mask.format() == QImage::Format_Alpha8);
    // Three standard deviations hold nearly all of the Gaussian's weight; sigma 2 gives radius 6
    // and 13 weights.
    const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3.0)));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = std::exp(-(i * i) / static_cast<float>(2 * sigma * sigma));
        sum += kernel[i + radius];
    }
    // With weights summing to 1, evenly filled areas keep their alpha.
    for (float& k : kernel) k /= sum;

    const int w = mask.width();
    const int h = mask.height();
    // Floats between the passes avoid rounding the result twice.
    std::vector<float> tmp(static_cast<std::size_t>(w) * h);
    // Horizontal pass into tmp; outside the image counts as transparent.
    for (int y = 0; y < h; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            // Limits k so that x + k stays within the row: at x = 1 with radius 6 it starts at -1.
            // The skipped weights are not redistributed, so coverage fades at the border.
            const int from = std::max(-radius, -x);
            const int to = std::min(radius, w - 1 - x);
            for (int k = from; k <= to; ++k) acc += kernel[k + radius] * row[x + k];
            tmp[static_cast<std::size_t>(y) * w + x] = acc;
        }
    }
    // Vertical pass back into the mask.
    for (int y = 0; y < h; ++y) {
        uchar* out = mask.scanLine(y);
        const int from = std::max(-radius, -y);
        const int to = std::min(radius, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int k = from; k <= to; ++k) acc += kernel[k + radius] * tmp[static_cast<std::size_t>(y + k) * w + x];
            out[x] = static_cast<uchar>(std::clamp(std::lround(acc), 0L, 255L));
        }
    }
}

namespace {

// Colours a blurred alpha mask and draws it at the origin of the painter.
void drawMask(QPainter& p, const QImage& mask, const QColor& color, QPoint at) {
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    QPainter tp(&tinted);
    // DestinationIn keeps the fill but multiplies it by the mask's alpha, so a half-transparent
    // colour under half coverage ends at about a quarter.
    tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tp.drawImage(0, 0, mask);
    tp.end();
    p.drawImage(at, tinted);
}

}  // namespace

QImage paintInnerShadow(QSize size, const CornerRadii& radii, const QColor& color, double blur, QPointF offset) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (size.isEmpty() || color.alpha() == 0) return out;

    const QRectF box(QPointF(0, 0), QSizeF(size));
    const QPainterPath rounded = roundedRectPath(box, radii);
    // Adding the offset's length keeps the moved hole inside the outer rectangle. With blur 4 and
    // offset (3, 4), grow is 8 + 5 + 2 = 15.
    const double grow = 2 * blur + std::hypot(offset.x(), offset.y()) + 2;
    const QRectF outer = box.adjusted(-grow, -grow, grow, grow);
    QPainterPath ring;
    ring.addRect(outer);
    ring = ring.subtracted(rounded.translated(offset));

    // The mask covers the box and a blur's reach around it; farther parts cannot reach the box.
    const int margin = static_cast<int>(std::ceil(blur * 3.0)) + 2;
    QImage mask(size.width() + 2 * margin, size.height() + 2 * margin, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        // Puts the box at (margin, margin) in the mask; drawing the mask at minus the margin later
        // undoes this shift, so the two must change together.
        mp.translate(margin, margin);
        mp.fillPath(ring, QColor(0, 0, 0, 255));
    }
    gaussianBlurMask(mask, blur);

    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(rounded);
    drawMask(p, mask, color, QPoint(-margin, -margin));
    return out;
}

QImage paintRecessedPanel(QSize size, double radius, const QColor& background, const QColor& shadowColor, double blur,
                          double spread, QPointF offset) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (size.isEmpty()) return out;

    const QRectF box(QPointF(0, 0), QSizeF(size));
    const QPainterPath outerShape = roundedRectPath(box, CornerRadii::all(radius));
    // Shrinks the corner with the band: radius 12 and spread 4 give 8, and a spread of 20 gives 0.
    const double innerRadius = std::clamp(radius - spread, 0.0, std::max(0.0, radius));
    const QRectF innerRect = box.adjusted(spread, spread, -spread, -spread).translated(offset);
    const QPainterPath band = outerShape.subtracted(roundedRectPath(innerRect, CornerRadii::all(innerRadius)));

    QPainter p(&out);  // the image is the layer: nothing is drawn outside the box
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outerShape, background);
    if (shadowColor.alpha() == 0) return out;

    // This mask has no margin, unlike the inner shadow's, so the blur counts everything past the
    // box as empty.
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.fillPath(band, QColor(0, 0, 0, 255));
    }
    gaussianBlurMask(mask, blur);
    p.setClipPath(outerShape);  // the panel clips everything to its rounded shape
    drawMask(p, mask, shadowColor, QPoint(0, 0));
    return out;
}

}  // namespace tessarine_studio
