/*
 * Paints a resolved timeline: the axis with its ticks and labels, then the lanes with their rows
 * and events, then the hover cue. paintTimeline takes most places from the layout and skips what
 * lies outside the exposed rectangle; a dragged event is placed from the drag range instead. While
 * the painter merely scales and moves, helpers replace antialiased paths with whole-pixel fills
 * and kept images, and otherwise they fall back to ordinary drawing. TimelineTextMetrics keeps
 * those images, the prepared glyphs and the text widths. It recognises its fonts by address, so
 * callers must pass its own font members.
 */
#include "features/timeline/timeline_painter.h"

#include "features/timeline/timeline_colors.h"

#include "ui/theme/tessarine_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace tessarine_studio {

namespace g = timeline_geometry;

namespace {

// The size is set in pixels because drawText multiplies pixelSize() by the painter's scale, and a
// font sized in points reports -1 there.
QFont pixelFont(int pixels, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// Multiplies the opacity the colour already has: a colour at 0.5 taken at 0.28 ends at 0.14.
QColor alpha(QColor c, double opacity) {
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

// Both the id and a range are needed: an event picked up without a range yet is still drawn at its
// stored place.
bool isDragged(const TimelinePaintState& s, const TimelineResolvedEvent& e) {
    return s.dragRange && s.draggedEventId && *s.draggedEventId == e.event->id;
}

// Device font sizes from which the raster engine stops caching glyphs and fills their outlines.
constexpr double kLargestCachedGlyph = 64;

// The painter's scale when it only scales (alike in x and y) and moves, else 0.
double uniformScale(const QTransform& t) {
    // Transform types are ordered by complexity, so rotation and shear rank above TxScale and give
    // 0. So do mirrored or unequal scales; a plain zoom of 2 gives 2.
    return t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0 ? t.m11() : 0;
}

// Draws the picture pixel for pixel with its top left at the device point. Without the painter's
// scale the engine copies rows; through it, it samples the picture as if stretched.
void drawDevicePixels(QPainter& p, const QImage& picture, const QPointF& deviceTopLeft) {
    const QTransform device = p.deviceTransform();
    p.save();
    p.resetTransform();
    const QTransform plain = p.deviceTransform();  // what remains: the device's own pixel ratio
    // Here at most a shift is left after the reset, so its inverse turns the device point into the
    // painter's own coordinates.
    if (plain.type() <= QTransform::TxTranslate) {
        p.drawImage(plain.inverted().map(deviceTopLeft), picture);
        p.restore();
        return;
    }
    p.restore();
    // With a device pixel ratio of 2 the reset painter still scales, so the picture goes through
    // the full transform instead. Its rectangle is mapped back: 100 pixels at a total scale of 2
    // become 50 units, which land on 100 pixels again.
    const QTransform back = device.inverted();
    p.drawImage(back.mapRect(QRectF(deviceTopLeft, QSizeF(picture.size()))), picture);
}

// The whole device pixels an interval covers: the first and the last may be covered in part.
struct PixelSpan {
    int start;
    int length;
    // The covered share of each pixel in the span, from 0 to 1, the same along its whole length.
    double cover;
};
int pixelSpans(double lo, double hi, PixelSpan (&out)[3]) {
    const int a = int(std::floor(lo)), b = int(std::ceil(hi));
    // The interval lies within one pixel, so its length is the share. An empty or reversed one
    // returns 0 and draws nothing.
    if (b - a <= 1) {
        out[0] = {a, 1, hi - lo};
        return hi > lo ? 1 : 0;
    }
    int n = 0;
    out[n++] = {a, 1, a + 1 - lo};
    // Two touched pixels have no whole ones between them, so the middle run is left out rather
    // than given length zero.
    if (b - a > 2) out[n++] = {a + 1, b - a - 2, 1};
    out[n++] = {b - 1, 1, hi - (b - 1)};
    return n;
}

// Fills the rectangle as an antialiased fill would, as whole device pixels: the rows and columns
// it covers in part take the colour at that share. A thin line drawn so is far cheaper than
// tracing an antialiased stroke. False when the painter does more than scale and move.
bool fillCovered(QPainter& p, const QRectF& rect, const QColor& color) {
    const QTransform device = p.deviceTransform();
    // Unlike in uniformScale, x and y may scale by different amounts here, since the two
    // directions are split separately.
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) return false;
    p.save();
    p.resetTransform();
    const QTransform plain = p.deviceTransform();  // what remains: the device's own pixel ratio
    // With a ratio left over, one unit would cover several device pixels and the whole-pixel spans
    // would not hold. The state is restored before the caller takes its other way.
    if (plain.type() > QTransform::TxTranslate) {
        p.restore();
        return false;
    }
    // Cancels the remaining shift, so that integer coordinates are device pixels, the space the
    // mapped rectangle is in.
    p.translate(-plain.dx(), -plain.dy());
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF d = device.mapRect(rect);
    PixelSpan xs[3], ys[3];
    const int nx = pixelSpans(d.left(), d.right(), xs), ny = pixelSpans(d.top(), d.bottom(), ys);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Where a partly covered column crosses a partly covered row the shares multiply: a
            // half by a quarter is an eighth of the colour's opacity. The spans do not overlap, so
            // no pixel is tinted twice.
            const double cover = xs[i].cover * ys[j].cover;
            if (cover <= 0) continue;
            p.fillRect(QRect(xs[i].start, ys[j].start, xs[i].length, ys[j].length), alpha(color, cover));
        }
    p.restore();
    return true;
}

// The point is the top left of the line, not its baseline: the prepared runs already hold the
// distance down to the baseline. The font must be one of the members of metrics.
void drawText(QPainter& p, TimelineTextMetrics& metrics, const QFont& font, const QColor& color, const QString& text,
              const QPointF& topLeft) {
    const QTransform device = p.deviceTransform();
    // The 11 pixel event font stays with glyph runs at a scale of 5 (55 pixels) and becomes a
    // picture at 6 (66 pixels).
    if (const double scale = uniformScale(device); scale > 0 && font.pixelSize() * scale >= kLargestCachedGlyph) {
        // A kept picture placed on whole device pixels: half a pixel does not show at this size.
        const double margin = metrics.lineHeight(font) / 4;
        const QImage& picture = metrics.largeText(font, text, color, scale, margin);
        // The text sits one margin inside its picture, so the picture starts that much further up
        // and left.
        const QPointF at = device.map(topLeft - QPointF(margin, margin));
        drawDevicePixels(p, picture, QPointF(std::round(at.x()), std::round(at.y())));
        return;
    }
    p.setPen(color);
    for (const QGlyphRun& run : metrics.prepared(font, text).runs) p.drawGlyphRun(topLeft, run);
}

}  // namespace

TimelineTextMetrics::TimelineTextMetrics()
    : axisMajorFont(pixelFont(12, QFont::Bold)),
      axisMinorFont(pixelFont(10, QFont::Medium)),
      eventFont(pixelFont(11, QFont::Bold)) {
    eventLineHeight_ = QFontMetricsF(eventFont).height();
    // The order must match fontIndex, whose result indexes the two arrays filled below.
    const QFont* fonts[3] = {&axisMajorFont, &axisMinorFont, &eventFont};
    for (int i = 0; i < 3; ++i) {
        const QFontMetricsF fm(*fonts[i]);
        ascents_[i] = fm.ascent();
        lineHeights_[i] = fm.height();
    }
}

// Compares addresses, so a copy of one of these fonts gives -1 even though it is equal.
int TimelineTextMetrics::fontIndex(const QFont& font) const {
    if (&font == &axisMajorFont) return 0;
    if (&font == &axisMinorFont) return 1;
    if (&font == &eventFont) return 2;
    return -1;
}

// Lays the text out once per font and keeps its glyph runs and size. The reference points into the
// cache, so use it before preparing another text.
const TimelineTextMetrics::PreparedText& TimelineTextMetrics::prepared(const QFont& font, const QString& text) {
    const int index = fontIndex(font);
    Q_ASSERT(index >= 0);
    // Where asserts are compiled out, the clamp keeps the index in range: a foreign font then
    // shares the first cache.
    auto& cache = preparedTexts_[std::max(index, 0)];
    auto it = cache.constFind(text);
    if (it == cache.constEnd()) {
        QTextLayout layout(text, font);
        QTextOption option;
        // A single line is created below, so wrapping is off to keep the whole text in it.
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // With the line at the origin, the runs can later be drawn anywhere by adding a point.
        if (line.isValid()) line.setPosition(QPointF(0, 0));
        layout.endLayout();
        PreparedText prepared;
        if (line.isValid()) {
            prepared.runs = layout.glyphRuns();
            prepared.size = QSizeF(line.naturalTextWidth(), line.height());
        }
        it = cache.insert(text, std::move(prepared));
    }
    return *it;
}

// Returns a kept image of the point with its white ring, made at the device scale. A radius of 7
// at scale 2 gives an extent of 18 units and an image of 36 by 36 pixels.
const QImage& TimelineTextMetrics::pointMarker(const QColor& fill, double radius, double deviceScale) {
    // The last field is 0 for points, while bars put their pixel width there, which is at least 1,
    // so the two kinds never share an entry in the one map.
    const MarkerKey key{fill.rgba(), radius, deviceScale, 0};
    auto it = markers_.find(key);
    if (it != markers_.end()) return it->second;
    // Clearing ends the life of every image handed out before, so a caller must draw one marker
    // before asking for the next.
    if (markers_.size() > 2048) markers_.clear();  // zooming through many scales
    const double extent = 2 * (radius + 2);        // the ring reaches one past the radius, plus a margin
    const int pixels = std::max(1, int(std::ceil(extent * deviceScale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the map, as a painter
        // must not outlive the use of its device.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(deviceScale, deviceScale);
        // Taken from the rounded pixel count and not from extent, so the point sits in the exact
        // middle and the caller can centre the image on the marker.
        const QPointF centre(pixels / deviceScale / 2, pixels / deviceScale / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(centre, radius, radius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(centre, radius, radius);
    }
    return markers_.emplace(key, std::move(image)).first->second;
}

// Null means that the caller has to draw the bar as a shape: the width is below one device pixel
// or above 512.
const QImage* TimelineTextMetrics::barMarker(const QColor& fill, int devicePixelWidth, double height,
                                             double deviceScale) {
    if (devicePixelWidth < 1 || devicePixelWidth > 512) return nullptr;  // long bars are few: drawn as shapes
    const MarkerKey key{fill.rgba(), height, deviceScale, devicePixelWidth};
    auto it = markers_.find(key);
    if (it != markers_.end()) return &it->second;
    if (markers_.size() > 2048) markers_.clear();
    const int heightPixels = int(std::ceil(height * deviceScale));
    // At scale 2 the pad is 2 + 1 = 3 pixels, so a bar 40 pixels wide gets an image 46 wide.
    // paintTimeline works the pad back out from that difference, so it must stay equal on both
    // sides.
    const int pad = int(std::ceil(0.75 * deviceScale)) + 1;  // the border's outer half and its edge
    QImage image(devicePixelWidth + 2 * pad, heightPixels + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(pad, pad);
        p.scale(deviceScale, deviceScale);
        p.setPen(QPen(alpha(Qt::white, 0.72), 1.5));
        p.setBrush(fill);
        // The width comes from the whole pixel count, so the bar's ends fall on pixel edges: 41
        // pixels at scale 2 are drawn as 20.5 units.
        p.drawRoundedRect(QRectF(0, 0, devicePixelWidth / deviceScale, height), 8, 8);
    }
    return &markers_.emplace(key, std::move(image)).first->second;
}

const QImage& TimelineTextMetrics::largeText(const QFont& font, const QString& text, const QColor& color,
                                             double deviceScale, double margin) {
    // Seventeen digits keep two different scales from sharing a key. The text is appended last and
    // not passed through arg, so a "|" or "%1" in a title can neither blur the fields nor be
    // replaced.
    const QString key = QStringLiteral("%1|%2|%3|%4|")
                            .arg(fontIndex(font))
                            .arg(color.rgba(), 0, 16)
                            .arg(deviceScale, 0, 'g', 17)
                            .arg(margin, 0, 'g', 17) +
                        text;
    const auto it = largeTexts_.constFind(key);
    if (it != largeTexts_.constEnd()) return *it;
    // Written with this-> because the local name hides the method of the same name.
    const PreparedText& prepared = this->prepared(font, text);
    const QSizeF box = prepared.size + QSizeF(2 * margin, 2 * margin);
    QImage image(std::max(1, int(std::ceil(box.width() * deviceScale))),
                 std::max(1, int(std::ceil(box.height() * deviceScale))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(deviceScale, deviceScale);
        p.setPen(color);
        for (const QGlyphRun& run : prepared.runs) p.drawGlyphRun(QPointF(margin, margin), run);
    }
    // A few screens of labels at a deep zoom; zooming through many scales starts afresh.
    constexpr qsizetype kBudget = 48 << 20;
    // At four bytes a pixel, a picture of 1000 by 100 takes 400,000 bytes, so about 125 of them
    // fit. One picture larger than the whole budget is still kept, alone. Clearing drops the
    // pictures returned earlier, so draw each before asking for another.
    if (largeTextBytes_ + image.sizeInBytes() > kBudget) {
        largeTexts_.clear();
        largeTextBytes_ = 0;
    }
    largeTextBytes_ += image.sizeInBytes();
    return *largeTexts_.insert(key, std::move(image));
}

// The three own fonts answer from the values the constructor measured; another font is measured on
// each call.
double TimelineTextMetrics::ascent(const QFont& font) const {
    const int index = fontIndex(font);
    return index >= 0 ? ascents_[index] : QFontMetricsF(font).ascent();
}

double TimelineTextMetrics::lineHeight(const QFont& font) const {
    const int index = fontIndex(font);
    return index >= 0 ? lineHeights_[index] : QFontMetricsF(font).height();
}

// Measures in the minor axis font, so it does not suit the major labels. The stored widths also
// let elided answer early.
double TimelineTextMetrics::axisLabelWidth(const QString& text) {
    const auto it = axisWidths_.constFind(text);
    if (it != axisWidths_.constEnd()) return *it;
    const double w = QFontMetricsF(axisMinorFont).horizontalAdvance(text);
    axisWidths_.insert(text, w);
    return w;
}

// The full width without a limit, which paintTimeline needs to tell whether the title fits inside
// its bar.
double TimelineTextMetrics::eventTitleWidth(const QString& text) {
    const auto it = titleWidths_.constFind(text);
    if (it != titleWidths_.constEnd()) return *it;
    const double w = QFontMetricsF(eventFont).horizontalAdvance(text);
    titleWidths_.insert(text, w);
    return w;
}

QSizeF TimelineTextMetrics::eventLabelSize(const QString& text) {
    const auto it = eventSizes_.constFind(text);
    if (it != eventSizes_.constEnd()) return *it;
    // Capped at 180, the most paintTimeline elides a title to: a title 240 wide gets a label 180
    // wide, while eventTitleWidth still says 240.
    const QSizeF size(std::min(eventTitleWidth(text), 180.0), eventLineHeight_);
    eventSizes_.insert(text, size);
    return size;
}

QString TimelineTextMetrics::elided(const QFont& font, const QString& text, double width) const {
    // Most titles fit: their measured width answers without eliding.
    if (&font == &eventFont || &font == &axisMinorFont) {
        const auto& widths = &font == &eventFont ? titleWidths_ : axisWidths_;
        const auto it = widths.constFind(text);
        // The stored width can only confirm that the text fits. When it is missing or larger than
        // the room, the font metrics decide below.
        if (it != widths.constEnd() && *it <= width) return text;
    }
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

void drawTimelineHorizontalLine(QPainter& p, double x0, double x1, double y, double width, const QColor& color) {
    // Reaches half the width past both ends, as the square cap of the default pen does. From 60 to
    // 100 at y 34 with width 1 it starts at 59.5, 33.5 and is 41 long.
    const QRectF covered(x0 - width / 2, y - width / 2, x1 - x0 + width, width);
    if (fillCovered(p, covered, color)) return;
    p.save();
    p.setPen(QPen(color, width));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.restore();
}

// Draws a wide band in three parts: both rounded ends as a path under a clip, and the straight
// middle as plain fills. The parts have to meet exactly, because the colours may be translucent
// and an overlap would show as a darker column.
void drawTimelineLaneBand(QPainter& p, const QRectF& band, double radius, const QColor& fill, const QColor& border) {
    auto traced = [&] {
        p.setPen(QPen(border, 0));
        p.setBrush(fill);
        p.drawRoundedRect(band, radius, radius);
        p.setBrush(Qt::NoBrush);
    };
    const QTransform device = p.deviceTransform();
    const double scale = uniformScale(device);
    // The straight middle, between whole device columns past the corners.
    const double seamLeft = std::ceil(device.map(QPointF(band.left() + radius + 2, 0)).x());
    // Rounding inwards to whole device columns keeps the clip edges and the middle from sharing a
    // partly covered column.
    const double seamRight = std::floor(device.map(QPointF(band.right() - radius - 2, 0)).x());
    // Also catches a band too narrow for a middle, where the seams cross and their difference is
    // negative.
    if (scale <= 0 || seamRight - seamLeft < 64) {
        traced();
        return;
    }
    const QTransform back = device.inverted();
    const double middleLeft = back.map(QPointF(seamLeft, 0)).x(), middleRight = back.map(QPointF(seamRight, 0)).x();
    p.save();
    // The clip reaches one radius past the band on its outer sides, so the outer half of the
    // border is not cut off.
    p.setClipRect(QRectF(band.left() - radius, band.top() - radius, middleLeft - band.left() + radius,
                         band.height() + 2 * radius),
                  Qt::IntersectClip);
    traced();
    p.restore();
    p.save();
    p.setClipRect(
        QRectF(middleRight, band.top() - radius, band.right() - middleRight + radius, band.height() + 2 * radius),
        Qt::IntersectClip);
    traced();
    p.restore();
    // The middle as the path draws it: the fill, and a line one device pixel wide along each edge.
    const double hair = 1 / scale;
    if (!fillCovered(p, QRectF(middleLeft, band.top(), middleRight - middleLeft, band.height()), fill))
        p.fillRect(QRectF(middleLeft, band.top(), middleRight - middleLeft, band.height()), fill);
    // The line helper adds half the width at both ends, so the ends are drawn in by that much.
    // Otherwise the border would run over the seams and be painted twice there.
    for (const double y : {band.top(), band.bottom()})
        drawTimelineHorizontalLine(p, middleLeft + hair / 2, middleRight - hair / 2, y, hair, border);
}

// Gives the result of filling the ticks one after another, but works it out per device column and
// draws finished pictures. xs must be ascending: the first and last entries bound the span, and
// the scan stops at the first tick beyond a chunk.
void fillTimelineTicks(QPainter& p, const std::vector<double>& xs, double halfWidth, double top, double bottom,
                       const QColor& color, const QRectF& exposed) {
    if (xs.empty() || bottom <= top || halfWidth <= 0) return;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) {
        for (const double x : xs) p.fillRect(QRectF(x - halfWidth, top, 2 * halfWidth, bottom - top), color);
        return;
    }
    const double sx = t.m11(), dx = t.dx();
    // Device rows: the first and the last may be covered in part, those between are whole.
    const double y0 = top * t.m22() + t.dy(), y1 = bottom * t.m22() + t.dy();
    const int row0 = int(std::floor(y0)), rows = std::max(1, int(std::ceil(y1)) - row0);
    double rowCover[3] = {1, 1, 1};  // first row, inner rows, last row
    // A tick within one device row takes its whole height as the share.
    if (rows == 1) {
        rowCover[0] = rowCover[2] = y1 - y0;
    } else {
        // For the minor ticks, from 27.25 to 40.75 at scale 1, row0 is 27 and rows is 14, and the
        // first and last rows are both covered by 0.75.
        rowCover[0] = row0 + 1 - y0;
        rowCover[2] = y1 - (row0 + rows - 1);
    }
    // Device columns of the exposed span, a picture per chunk so that a long export stays small.
    const int colBegin = int(std::floor(std::max(exposed.left(), xs.front() - halfWidth) * sx + dx));
    const int colEnd = int(std::ceil(std::min(exposed.right(), xs.back() + halfWidth) * sx + dx));
    const double a = color.alphaF();
    const QRgb rgb = color.rgb();
    constexpr int kChunk = 1024;
    // Per column and row kind: the share of the background the stacked fills leave showing.
    std::vector<double> clear(3 * kChunk);
    // Moves only forward: a tick that ends at or before one chunk's first column cannot reach a
    // later chunk. One that straddles a border is counted in both, each for its own columns.
    std::size_t first = 0;
    for (int c0 = colBegin; c0 < colEnd; c0 += kChunk) {
        const int c1 = std::min(c0 + kChunk, colEnd);
        std::fill(clear.begin(), clear.end(), 1.0);
        while (first < xs.size() && (xs[first] + halfWidth) * sx + dx <= c0) ++first;
        bool any = false;
        for (std::size_t i = first; i < xs.size(); ++i) {
            const double left = (xs[i] - halfWidth) * sx + dx;
            if (left >= c1) break;
            const double right = (xs[i] + halfWidth) * sx + dx;
            const int last = std::min(c1, int(std::ceil(right)));
            for (int c = std::max(c0, int(std::floor(left))); c < last; ++c) {
                // The share of this column's width that the tick covers.
                const double h = std::min(right, c + 1.0) - std::max(left, double(c));
                if (h <= 0) continue;
                double* column = &clear[std::size_t(3 * (c - c0))];
                // Each fill leaves 1 - a of what showed before. Two ticks of opacity 0.35 over one
                // whole pixel leave 0.65 and then 0.4225, so the picture gets an alpha of 0.5775,
                // or 147 of 255.
                for (int k = 0; k < 3; ++k) column[k] *= 1 - a * h * rowCover[k];
                any = true;
            }
        }
        // A chunk without ticks costs no picture.
        if (!any) continue;
        const int width = c1 - c0;
        QImage band(width, rows, QImage::Format_ARGB32_Premultiplied);
        // The first, an inner and the last row; the other inner rows are copies.
        for (const int r : {0, std::min(1, rows - 1), rows - 1}) {
            auto* line = reinterpret_cast<QRgb*>(band.scanLine(r));
            // With two rows, row 1 counts as the last. With a single row the first kind applies,
            // whose share was set to the tick's whole height.
            const int k = r == 0 ? 0 : r == rows - 1 ? 2 : 1;
            for (int c = 0; c < width; ++c) {
                const int alpha = int((1 - clear[std::size_t(3 * c + k)]) * 255 + 0.5);
                // The image format holds colours already multiplied by their alpha, so they must
                // be written that way.
                line[c] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha));
            }
        }
        // Rows 0, 1 and the last were written above, so copying starts at row 2 and does nothing
        // for three rows or fewer.
        for (int r = 2; r < rows - 1; ++r) std::memcpy(band.scanLine(r), band.constScanLine(1), std::size_t(width) * 4);
        drawDevicePixels(p, band, QPoint(c0, row0));
    }
}

QColor timelineContrastingTextColor(const QColor& background) {
    return timelineRelativeLuminance(background) > 0.179 ? TessarineColors::inkBlack : QColor(Qt::white);
}

// The layout is not resolved again during a drag, so the dragged event's place is computed here
// from the drag range. It is drawn slightly larger than at rest: a point 18 wide instead of 14, a
// bar 22 high instead of 20.
QRectF timelineDisplayRect(const TimelinePaintState& s, const TimelineResolvedEvent& e) {
    if (!isDragged(s, e)) return e.markerRect;
    const auto& layout = *s.layout;
    const double x0 = layout.axisWidth() * layout.scale().fractionFor(s.dragRange->start()) + g::kAxisInset;
    const double x1 = layout.axisWidth() * layout.scale().fractionFor(s.dragRange->end()) + g::kAxisInset;
    // rowTop counts from the top of the lane area, hence the axis band is added.
    const double y = e.rowTop + g::kRowCentre + g::kAxisBand;
    if (s.dragRange->isPoint()) return QRectF(x0 - 9, y - 9, 18, 18);
    // A short bar grows evenly about its middle: ends at 200 and 203 give a bar 8 wide starting at
    // 197.5.
    const double w = std::max(std::fabs(x1 - x0), g::kMinBarWidth);
    return QRectF((x0 + x1) / 2 - w / 2, y - 11, w, 22);
}

QString timelineAccessibilityLabel(const TimelineResolvedLayout& layout, const TimelineResolvedLane& lane,
                                   const TimelineResolvedEvent& e) {
    const QString title = QString::fromStdString(e.event->title);
    const QString start = layout.scale().format(e.start);
    // The values go in through one arg call, which replaces all places at once, so a "%2" inside a
    // title stays as it is.
    if (!e.hasStoredEnd) return QStringLiteral("%1, at %2, %3").arg(title, start, lane.name);
    return QStringLiteral("%1, from %2 to %3, %4").arg(title, start, layout.scale().format(e.end), lane.name);
}

// exposed is in canvas units, and the tests against it leave margins for what reaches past its own
// position. Pens, brushes and hints set on the way end with the restore on the last line.
void paintTimeline(QPainter& p, const TimelinePaintState& s, const QSizeF& canvasSize, const QRectF& exposed,
                   TimelineTextMetrics& metrics) {
    const TimelineResolvedLayout& layout = *s.layout;
    const double axisWidth = layout.axisWidth();
    const double axisRight = axisWidth + g::kAxisInset;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // ---- axis ----
    if (exposed.top() < g::kAxisBand + 20) {
        QPen line(s.color, 2.5);
        line.setCapStyle(Qt::RoundCap);
        p.setPen(line);
        // The line is cut 4 units beyond the exposed edges, more than its round caps of 1.25, so a
        // cap shows only at a true end of the axis.
        p.drawLine(QPointF(std::max(g::kAxisInset, exposed.left() - 4), g::kAxisY),
                   QPointF(std::min(axisRight, exposed.right() + 4), g::kAxisY));
        const QColor minorTick = alpha(TessarineColors::inkBlack, 0.35);
        // Ticks as the rectangles their square-capped strokes cover: a rectangle fills far faster
        // than a stroke is traced. The minor ones, of one colour, are filled together.
        constexpr double kMinorPen = 1.5, kMinorHalf = 6;
        std::vector<double> minorTicks;
        auto indicator = [&](const TimelineAxisIndicator& ind, bool major) {
            // 90 is half of 180, the width labels are elided to, so an indicator is skipped only
            // when its centred label cannot reach the exposed span.
            if (ind.x + 90 < exposed.left() || ind.x - 90 > exposed.right()) return;
            const double penWidth = major ? 2.5 : kMinorPen;
            const double half = major ? 10 : kMinorHalf;
            // The tick is far narrower than its label and is tested by itself. It is drawn even
            // when the label is hidden.
            if (ind.x + penWidth >= exposed.left() && ind.x - penWidth <= exposed.right()) {
                if (major)
                    p.fillRect(
                        QRectF(ind.x - penWidth / 2, g::kAxisY - half - penWidth / 2, penWidth, 2 * half + penWidth),
                        s.color);
                else minorTicks.push_back(ind.x);
            }
            if (!ind.showLabel) return;
            const QFont& font = major ? metrics.axisMajorFont : metrics.axisMinorFont;
            const QString text = metrics.elided(font, ind.label, 180);
            // axisLabelWidth measures in the minor font, so the major labels are measured here.
            const double w = major ? QFontMetricsF(font).horizontalAdvance(text) : metrics.axisLabelWidth(text);
            // The labels start at 46, just below the major ticks, which end at 34 + 10 + 1.25 =
            // 45.25.
            drawText(p, metrics, font, TessarineColors::inkBlack, text, QPointF(ind.x - w / 2, 46));
        };
        indicator(layout.startIndicator(), true);
        // Indicators are ascending: only those near the exposed span are visited.
        const auto& list = layout.indicators();
        auto first = std::lower_bound(list.begin(), list.end(), exposed.left() - 90,
                                      [](const TimelineAxisIndicator& i, double x) { return i.x < x; });
        minorTicks.reserve(std::size_t(list.end() - first));
        for (auto it = first; it != list.end() && it->x - 90 <= exposed.right(); ++it) indicator(*it, false);
        fillTimelineTicks(p, minorTicks, kMinorPen / 2, g::kAxisY - kMinorHalf - kMinorPen / 2,
                          g::kAxisY + kMinorHalf + kMinorPen / 2, minorTick, exposed);
        // A scale that starts and ends at the same coordinate gets one major indicator, not two on
        // top of each other.
        if (!(layout.scale().end() == layout.scale().start())) indicator(layout.endIndicator(), true);
    }

    // Points are drawn as images when the painter only scales and moves (always, in the view and
    // in exports); the image is made at the device scale, so it is drawn pixel for pixel.
    const double spriteScale = uniformScale(p.deviceTransform());

    // ---- lanes ----
    for (const TimelineResolvedLane& lane : layout.lanes()) {
        const double laneTop = lane.top + g::kAxisBand;
        if (laneTop > exposed.bottom() || laneTop + lane.height < exposed.top() - 40) continue;
        const QColor laneColor = parseTimelineColor(lane.color, s.color);
        // Only the exposed stretch is filled: its ends lie beyond the exposed edges by more than
        // the corner radius, so cut-off corners never show, and a wide zoomed lane stays cheap.
        const double left = std::max(8.0, exposed.left() - 20),
                     right = std::min(canvasSize.width() - 8, exposed.right() + 20);
        const QRectF background(left, laneTop, std::max(0.0, right - left), lane.height);
        if (left > 8 && right < canvasSize.width() - 8) {
            // Both rounded ends lie outside: a plain band, much cheaper to fill than the path.
            p.fillRect(background, alpha(laneColor, 0.075));
            // Width 0 keeps the border at one device pixel whatever the zoom.
            p.setPen(QPen(alpha(laneColor, 0.18), 0));
            p.drawLine(background.topLeft(), background.topRight());
            p.drawLine(background.bottomLeft(), background.bottomRight());
        } else {
            drawTimelineLaneBand(p, background, 12, alpha(laneColor, 0.075), alpha(laneColor, 0.18));
        }
        if (exposed.left() < 20 + 180)  // the lane's name sits at its left end
            drawText(p, metrics, metrics.eventFont, laneColor, metrics.elided(metrics.eventFont, lane.name, 180),
                     QPointF(20, laneTop + 12));
        const QColor guide = alpha(laneColor, 0.28);
        const double guideLeft = std::max(g::kAxisInset, exposed.left() - 2);
        const double guideRight = std::min(axisRight, exposed.right() + 2);
        // A lane without rows still gets one guide, near its bottom edge.
        if (lane.rowCount == 0)
            drawTimelineHorizontalLine(p, guideLeft, guideRight, laneTop + lane.height - 8, 1, guide);
        for (int row = 0; row < lane.rowCount; ++row) {
            // In a lane with top 0, row 1 lies at 82 + 40 + 52 + 26 = 200.
            const double y = laneTop + g::kLaneHeader + g::kRowHeight * row + g::kRowCentre;
            if (y < exposed.top() - 2 || y > exposed.bottom() + 2) continue;
            drawTimelineHorizontalLine(p, guideLeft, guideRight, y, 1, guide);
        }

        for (const TimelineResolvedEvent& e : lane.events) {
            const bool dragged = isDragged(s, e);
            // A dragged event skips the test, since its hit rectangle is still at the stored place
            // while it may be drawn elsewhere.
            if (!dragged && !e.hitRect.intersects(exposed)) continue;
            const QRectF marker = timelineDisplayRect(s, e);
            const QColor markerColor = dragged ? s.color : laneColor;
            const QString& title = e.title;
            auto adjacentTitle = [&](const std::optional<QRectF>& labelRect) {
                // An axis narrower than 180 narrows the title too, and the lower limit keeps the
                // width positive.
                const double maxWidth = std::clamp(axisWidth, 1.0, 180.0);
                const QString text = metrics.elided(metrics.eventFont, title, maxWidth);
                QRectF place;
                // The layout's label rectangle belongs to the resting marker. A dragged event, or
                // one for which the layout has no rectangle, has its label placed anew beside the
                // marker as drawn.
                if (labelRect && !dragged) {
                    place = *labelRect;
                } else {
                    const QSizeF size(metrics.eventTitleWidth(text), metrics.lineHeight(metrics.eventFont));
                    place = resolveTimelineAdjacentLabelRect(marker, size, axisRight);
                }
                drawText(p, metrics, metrics.eventFont, TessarineColors::ink, text, place.topLeft());
            };
            if (e.hasStoredEnd) {
                // As a kept picture of its width in whole device pixels when the painter only
                // scales and moves; the bar's ends move by less than half a pixel.
                const int barPixels = spriteScale > 0 ? int(std::lround(marker.width() * spriteScale)) : 0;
                const QImage* sprite =
                    barPixels > 0 ? metrics.barMarker(markerColor, barPixels, marker.height(), spriteScale) : nullptr;
                if (sprite) {
                    const double px = 1 / spriteScale;
                    // The image is wider than the bar by twice the pad, so the halving is exact.
                    const double pad = (sprite->width() - barPixels) / 2 * px;
                    // Centred on the marker and sized so that one image pixel covers one device
                    // pixel.
                    const QRectF box(marker.center().x() - barPixels * px / 2 - pad, marker.top() - pad,
                                     sprite->width() * px, sprite->height() * px);
                    p.drawImage(box, *sprite);
                } else {
                    p.setPen(QPen(alpha(Qt::white, 0.72), 1.5));
                    p.setBrush(markerColor);
                    p.drawRoundedRect(marker, 8, 8);
                    p.setBrush(Qt::NoBrush);
                }
                const double titleWidth = metrics.eventTitleWidth(title);
                // The 12 leaves at least 6 on either side of the title: a bar 100 wide holds
                // titles up to 88. The test uses the bar as drawn, so dragging an end can move the
                // title in or out.
                if (titleWidth + 12 > marker.width()) {
                    adjacentTitle(e.labelRect);
                } else {
                    // The text colour is chosen against the bar's own colour, which changes while
                    // the event is dragged.
                    drawText(p, metrics, metrics.eventFont, timelineContrastingTextColor(markerColor), title,
                             QPointF(marker.center().x() - titleWidth / 2,
                                     marker.center().y() - metrics.lineHeight(metrics.eventFont) / 2));
                }
            } else {
                const double r = marker.width() / 2;
                if (spriteScale > 0) {
                    const QImage& sprite = metrics.pointMarker(markerColor, r, spriteScale);
                    // The extent is read back from the image, which was rounded up to whole
                    // pixels; the computed one could stretch it slightly.
                    const double extent = sprite.width() / spriteScale;  // drawn pixel for pixel
                    p.drawImage(QRectF(marker.center() - QPointF(extent / 2, extent / 2), QSizeF(extent, extent)),
                                sprite);
                } else {
                    p.setPen(Qt::NoPen);
                    p.setBrush(markerColor);
                    // The same two steps as in pointMarker: the fill first, then the ring over its
                    // edge.
                    p.drawEllipse(marker.center(), r, r);
                    p.setBrush(Qt::NoBrush);
                    p.setPen(QPen(Qt::white, 2));
                    p.drawEllipse(marker.center(), r, r);
                }
                adjacentTitle(e.labelRect);
            }
        }
    }

    // ---- hover cue ----
    if (s.hover && !(s.draggedEventId && s.dragRange)) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(s.color, 0.16));
        p.drawEllipse(*s.hover, 9, 9);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(s.color, 0.7), 2));
        p.drawEllipse(*s.hover, 9, 9);
    }
    p.restore();
}

}  // namespace tessarine_studio
