/*
 * Turns measurements in points into painter calls for balloons, lettering, pictures and crop
 * marks. Vector shapes are drawn under a painter scaled by K, while clips and picture rectangles
 * are multiplied by K on an unscaled painter, so a length must go through only one of the two.
 * Lettering is first laid out into a text box, which is then placed and drawn. Pictures are drawn
 * whole and clipped, their rectangle worked out so that the crop lands on the box.
 */
#include "fixed_layout/print_drawing.h"

#include "fixed_layout/layout_text.h"
#include "pdf/font_bytes_loader.h"
#include "pdf/pdf_font_fallback.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessarine_export::fixed_layout {

namespace {

constexpr double K = pdf::kDeviceUnitsPerPt;
constexpr double kMaxBoxPt = 100000;

// Infinities take the fallback as well, not the nearer bound. The caller keeps lo at or below hi,
// as std::clamp requires.
double clampFinite(double v, double lo, double hi, double fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// A stroke of `width` points; none for a width that is zero or no number (Qt would draw a
// one-pixel hairline for zero).
QPen outlinePen(const QColor& colour, double width) {
    // The negated test also catches NaN, which width <= 0 would let through.
    if (!(width > 0) || !std::isfinite(width)) return Qt::NoPen;
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

}  // namespace

LetteringFaces LetteringFaces::load(const FontBytesLoader& loader) {
    // Filled by position, so the order must stay that of the struct's members; a swap would still
    // compile.
    return {pdf::loadPdfFace(QStringLiteral("LiberationSans-Regular.ttf"), loader),
            pdf::loadPdfFace(QStringLiteral("LiberationSans-Bold.ttf"), loader),
            pdf::loadPdfFace(QStringLiteral("LiberationSans-Italic.ttf"), loader),
            pdf::loadPdfFace(QStringLiteral("LiberationSans-BoldItalic.ttf"), loader)};
}

const pdf::PdfFacePtr& LetteringFaces::select(bool b, bool i) const {
    return b && i ? boldItalic : b ? bold : i ? italic : regular;
}

pdf::TextAlign letteringAlign(const std::string& alignment) {
    if (alignment == "left") return pdf::TextAlign::left;
    if (alignment == "right") return pdf::TextAlign::right;
    if (alignment == "justify") return pdf::TextAlign::justify;
    return pdf::TextAlign::center;
}

std::unique_ptr<pdf::TextBox> layOutLettering(const Lettering& l, const LetteringFaces& faces, double widthPt,
                                              QPaintDevice* device) {
    pdf::TextStyle style;
    style.face = faces.select(l.bold, l.italic);
    style.sizePt = l.sizePt;
    style.lineHeightEm = kLetteringLineHeightEm;
    style.color = l.color;
    style.scripts = pdf::FontFallback::standard(false, l.bold, l.italic);
    QList<pdf::Block> blocks;
    // An empty line becomes a single space, so its paragraph still has text to lay out: a, two
    // line feeds and b give three blocks, the middle one a space.
    for (const QString& line : QString::fromStdString(l.text).split(QLatin1Char('\n')))
        blocks.append(pdf::Block::text(line.isEmpty() ? QStringLiteral(" ") : line, style, l.align));
    return std::make_unique<pdf::TextBox>(blocks, std::max(0.0, widthPt), device);
}

void drawLettering(QPainter& p, QPaintDevice* device, const Lettering& l, const LetteringFaces& faces,
                   const QRectF& area, bool centreVertically, QPointF shift, std::optional<QRectF> clip) {
    if (l.text.empty()) return;
    p.save();
    if (clip) p.setClipRect(QRectF(clip->topLeft() * K, clip->size() * K), Qt::IntersectClip);
    const auto box = layOutLettering(l, faces, area.width(), device);
    // Text taller than the area overflows equally above and below: with the area's top at 100 and
    // its height 60, a 40 pt text starts at 110 and an 80 pt one at 90.
    const double top = centreVertically ? area.top() + (area.height() - box->heightPt()) / 2 : area.top();
    // The shift moves the text only; the clip set above stays where it was.
    box->draw(p, QPointF(area.left(), top) + shift);
    p.restore();
}

void drawPageText(QPainter& p, QPaintDevice* device, const Lettering& l, const LetteringFaces& faces,
                  const QRectF& box) {
    drawLettering(p, device, l, faces, box, false, {}, box);
}

void paintBalloon(QPainter& p, QSizeF box, const BalloonStyle& s) {
    const double W = box.width(), H = box.height();
    if (!(W > 0) || !(H > 0)) return;
    // The body spans 2 % to 78 % of the height from the top; the lowest 22 % leaves room for the tail.
    const double top = 0.02 * H, hb = 0.76 * H, base = 0.78 * H;
    const double tx = s.tailX && std::isfinite(*s.tailX) ? *s.tailX : 0.5;
    const double ty = s.tailY && std::isfinite(*s.tailY) ? *s.tailY : 1.0;
    // The tail reaches at most one box width or height beyond the box. A 200 by 100 box without a
    // given tail has T at (100, 100).
    const QPointF T(std::clamp(tx, -1.0, 2.0) * W, std::clamp(ty, -1.0, 2.0) * H);
    p.save();
    p.scale(K, K);
    QPen pen = outlinePen(s.outline, s.outlineWidth);
    // Qt counts dashes in pen widths, so the division gives 4 pt strokes and 3 pt gaps whatever
    // the width: at 1.5 the pattern is 2.67 and 2. The pen test keeps a zero width out of the
    // division.
    if (s.shape == "whisper" && pen.style() != Qt::NoPen) pen.setDashPattern({4 / s.outlineWidth, 3 / s.outlineWidth});
    p.setPen(pen);
    p.setBrush(s.fill);
    if (s.shape == "thought") {
        const QPointF C(W / 2, top + hb / 2);
        const double puff = 0.15 * std::min(W, hb);
        for (int i = 0; i < 12; ++i) {
            // Angles grow counter-clockwise as seen on the page.
            const double a = i * 2 * std::numbers::pi / 12;
            p.drawEllipse(QPointF(C.x() + std::cos(a) * 0.38 * W, C.y() - std::sin(a) * 0.34 * hb), puff, puff);
        }
        // Painted after the twelve puffs and without a pen, this ellipse covers the parts of their
        // outlines that lie inside the body and leaves the scalloped rim.
        p.save();
        p.setPen(Qt::NoPen);
        p.drawEllipse(C, 0.38 * W, 0.34 * hb);
        p.restore();
        // Two shrinking dots lead from the centre to the tail point, with minimum radii so they
        // stay visible on small balloons. A 200 by 100 box has puff 11.4 and radii of about 4.3
        // and 2.3.
        const double r1 = std::max(3.0, 0.38 * puff), r2 = std::max(2.0, 0.2 * puff);
        p.drawEllipse(C + 0.68 * (T - C), r1, r1);
        p.drawEllipse(C + 0.88 * (T - C), r2, r2);
    } else if (s.shape == "shout") {
        QPolygonF star;
        const QPointF C(W / 2, top + hb / 2);
        for (int i = 0; i < 24; ++i) {
            const double a = std::numbers::pi / 2 + i * 2 * std::numbers::pi / 24;
            // Even corners lie on the full ellipse and odd ones at 76 % of it, which makes twelve
            // spikes, the first pointing straight up.
            const double k = i % 2 == 0 ? 1 : 0.76;
            star << QPointF(C.x() + std::cos(a) * 0.49 * W * k, C.y() - std::sin(a) * 0.49 * hb * k);
        }
        p.drawPolygon(star);
        p.drawPolygon(QPolygonF{QPointF(W / 2 + 0.08 * W, base - 5), T, QPointF(W / 2 + 0.24 * W, base - 6)});
    } else {
        const double r = 0.22 * std::min(W, hb);
        p.drawRoundedRect(QRectF(1, top, W - 2, hb), r, r);
        // The tail over the body, its base held between 22 % and 78 % of the width.
        const double cx = std::clamp(T.x(), 0.22 * W, 0.78 * W);
        // The base starts 3 pt above the body's lower edge so that the two shapes overlap. At a
        // width of 200 a tail point at x = 20 gives cx = 44 and a base from 28 to 60.
        p.drawPolygon(QPolygonF{QPointF(cx - 0.08 * W, base - 3), T, QPointF(cx + 0.08 * W, base - 3)});
    }
    p.restore();
}

QRect cropPixels(QSize image, double x, double y, double width, double height) {
    const int iw = image.width(), ih = image.height();
    // A fraction of 1 would land one past the last pixel, hence the upper bound. The image must
    // measure at least one pixel each way, or the bounds of std::clamp cross.
    const int left = std::clamp(int(std::floor(clampFinite(x, 0, 1, 0) * iw)), 0, iw - 1);
    const int top = std::clamp(int(std::floor(clampFinite(y, 0, 1, 0) * ih)), 0, ih - 1);
    const int w = std::clamp(int(std::lround(clampFinite(width, 0.01, 1, 1) * iw)), 1, iw - left);
    const int h = std::clamp(int(std::lround(clampFinite(height, 0.01, 1, 1) * ih)), 1, ih - top);
    return QRect(left, top, w, h);
}

void drawCoveringImage(QPainter& p, const QImage& image, QSize pixels, QRect crop, const QRectF& box) {
    if (image.isNull() || crop.isEmpty() || !(box.width() > 0) || !(box.height() > 0)) return;
    // The larger ratio covers the box: a 100 by 200 crop in a 200 by 200 box scales by 2, and 100
    // pt is clipped off at the top and at the bottom.
    const double scale = std::max(box.width() / crop.width(), box.height() / crop.height());
    const QPointF origin(box.center().x() - crop.width() * scale / 2 - crop.left() * scale,
                         box.center().y() - crop.height() * scale / 2 - crop.top() * scale);
    p.save();
    p.setClipRect(QRectF(box.topLeft() * K, box.size() * K), Qt::IntersectClip);
    // The rectangle comes from `pixels`, not from the size of `image`, so a tiny placeholder fills
    // the same place as the real picture.
    p.drawImage(QRectF(origin * K, QSizeF(pixels.width(), pixels.height()) * scale * K), image);
    p.restore();
}

QRectF stretchedImageRect(double cropX, double cropY, double cropWidth, double cropHeight, const QRectF& box) {
    // Capping left and top at 0.99 keeps the upper bound for the sizes below from falling under
    // 0.01. For a box 200 wide at 0, a crop from 0.25 of width 0.5 puts the whole picture at -100,
    // 400 wide.
    const double cx = clampFinite(cropX, 0, 0.99, 0), cy = clampFinite(cropY, 0, 0.99, 0);
    const double cw = clampFinite(cropWidth, 0.01, 1 - cx, 1 - cx), ch = clampFinite(cropHeight, 0.01, 1 - cy, 1 - cy);
    return QRectF(box.left() - cx * box.width() / cw, box.top() - cy * box.height() / ch, box.width() / cw,
                  box.height() / ch);
}

void drawStretchedImage(QPainter& p, const QImage& image, double cropX, double cropY, double cropWidth,
                        double cropHeight, const QRectF& box) {
    if (image.isNull() || !(box.width() > 0) || !(box.height() > 0)) return;
    const QRectF whole = stretchedImageRect(cropX, cropY, cropWidth, cropHeight, box);
    p.save();
    p.setClipRect(QRectF(box.topLeft() * K, box.size() * K), Qt::IntersectClip);
    p.drawImage(QRectF(whole.topLeft() * K, whole.size() * K), image);
    p.restore();
}

void paintCropMarks(QPainter& p, QSizeF page, double b) {
    const double L = b - 2;
    if (!(L > 0)) return;
    const double PW = page.width(), PH = page.height();
    QPainterPath marks;
    for (const double y : {b, PH - b}) {
        marks.moveTo(0, y), marks.lineTo(L, y);
        marks.moveTo(PW - L, y), marks.lineTo(PW, y);
    }
    for (const double x : {b, PW - b}) {
        marks.moveTo(x, 0), marks.lineTo(x, L);
        marks.moveTo(x, PH - L), marks.lineTo(x, PH);
    }
    p.save();
    p.scale(K, K);
    p.setBrush(Qt::NoBrush);
    // Qt's default square cap would lengthen each mark by half the pen width and eat into the gap
    // before the trim.
    p.setPen(QPen(QColor(0, 0, 0), 0.5, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(marks);
    p.restore();
}

bool drawableBox(const QRectF& b) {
    // Sizes are tested by magnitude, so an empty or negative box passes here; the picture
    // functions and paintBalloon turn those away themselves.
    return std::isfinite(b.x()) && std::isfinite(b.y()) && std::isfinite(b.width()) && std::isfinite(b.height()) &&
           std::abs(b.x()) <= kMaxBoxPt && std::abs(b.y()) <= kMaxBoxPt && std::abs(b.width()) <= kMaxBoxPt &&
           std::abs(b.height()) <= kMaxBoxPt;
}

}  // namespace tessarine_export::fixed_layout
