/*
 * Turns one comic element into pixels in two stages. ComicElementDrawing::make first builds the
 * outline and the laid-out text from the content and the box's size, in coordinates whose origin
 * is the box's top left corner; paintComicElement then turns the painter and shifts that drawing
 * to the box. Artwork has no first stage and is drawn straight from its image. A drawing may be
 * kept and passed in again, and without one it is built for the single paint. Where several
 * painters share a drawing with large letters, outlineLettering has to run before them, as it
 * writes to the drawing without a lock.
 */
#include "features/comics/comic_element_painter.h"

#include "protocol/json.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessarine_studio {

using tessarine_client::Json;

namespace {

constexpr double kPi = std::numbers::pi;

QPainterPath triangle(const QPointF& a, const QPointF& b, const QPointF& c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// Whether a rectangle of the painter's coordinates lands on the part of the device looked at.
bool lands(const QPainter& painter, const QRectF& rect, const std::optional<QRectF>& seen) {
    // The painter's present transform is used, so any rotation must be set before this is asked. A
    // turned rectangle is tested by its upright bounding box: that may let through something just
    // out of sight, but it drops nothing visible.
    return !seen || painter.deviceTransform().mapRect(rect).intersects(*seen);
}

// A copy with elements of its own, moved by `at`: a painter builds a cached form of the path it
// fills, which several painting workers must not build at once on one shared path.
QPainterPath ownCopy(const QPainterPath& path, const QPointF& at = {}) {
    QPainterPath copy;
    // addPath brings over elements but not the fill rule. Without this line, letters filled by
    // winding would fall back to odd-even, and overlapping contours would turn into holes.
    copy.setFillRule(path.fillRule());
    copy.addPath(path);
    if (!at.isNull()) copy.translate(at);
    return copy;
}

// Takes full widths and heights, while addEllipse wants radii: a bubble asked for as 16 by 16 gets
// a radius of 8.
QPainterPath ellipseAt(const QPointF& centre, double width, double height) {
    QPainterPath path;
    path.addEllipse(centre, width / 2, height / 2);
    return path;
}

}  // namespace

// A balloon ready to paint, measured from the box's top left corner. Painting shifts a copy to the
// box, so the same balloon serves wherever the element is moved.
struct ComicElementDrawing::Balloon {
    QPainterPath path;
    QRectF extent;  // what the body, the tail and the outline's corners reach
    QColor fill;
    QPen pen;
    // Set for a whisper, whose outline goes through drawDashedPath instead of strokePath.
    bool dashed = false;
};

// Text laid out once by layOut and measured from the box's top left corner. Whether it is drawn
// through the layout or the kept outlines is decided anew at each paint, so both forms must place
// the letters alike.
struct ComicElementDrawing::Lettering {
    Lettering(const QString& text, const QFont& font) : layout(text, font) {}
    QTextLayout layout;  // drawn where letters come out small: through the font's glyph cache
    // Where the layout's own origin sits in the box: the left padding across, and down by whatever
    // centres the block of lines.
    QPointF at;
    // The letter size before the painter's scale; comicLetteringOutlined weighs it against the
    // device transform.
    int pixelSize = 0;
    // Large letters are filled as outlines, as the painter itself would fill them, from the
    // glyphs' outlines of each laid-out line kept in the box's points: no font engine at painting
    // time, so painters on several workers can fill them at once.
    struct Line {
        QPainterPath outline;
        QRectF reach;  // what the outline covers
    };
    // Made when first drawn that large (ComicElementDrawing::outlineLettering).
    mutable std::optional<std::vector<Line>> lines;
    QRectF reach;  // what the lines reach, whichever way they are drawn
    QColor colour;
};

namespace {

// One block of text in the box, wrapped at its width and centred in its height; none when there
// is nothing to draw.
std::unique_ptr<ComicElementDrawing::Lettering> layOut(const QSizeF& size, const QString& text, const Json& style,
                                                       const std::string& alignment,
                                                       const std::optional<QColor>& colour, const QFont& base) {
    if (text.isEmpty()) return nullptr;
    const double padding = std::max(0.0, comicStyleNumber(style, "padding", 8));
    const QRectF inner = QRectF(QPointF(0, 0), size).adjusted(padding, padding, -padding, -padding);
    // With the default padding of 8, a box 100 wide leaves 84 for a line, while one of 16 or less
    // leaves nothing and gets no lettering. Height is not checked: text taller than the box is
    // still laid out and spills evenly above and below.
    if (inner.width() <= 0) return nullptr;
    QFont font = base;
    // Points on the page: the painter's scale turns them into pixels.
    const double fontSize = std::max(1.0, comicStyleNumber(style, "fontSize", 18));
    // QFont takes whole pixel sizes, so 17.4 becomes 17 and 17.5 becomes 18.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
    font.setWeight(comicStyleFlag(style, "bold", false) ? QFont::ExtraBold : QFont::Normal);
    font.setItalic(comicStyleFlag(style, "italic", false));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    // An alignment other than these three words, an empty one included, is centred.
    option.setAlignment(alignment == "left"      ? Qt::AlignLeft
                        : alignment == "right"   ? Qt::AlignRight
                        : alignment == "justify" ? Qt::AlignJustify
                                                 : Qt::AlignHCenter);
    // The text engine breaks lines at a line separator only; the author's line feeds break them
    // in print and in the EPUB.
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto lettering = std::make_unique<ComicElementDrawing::Lettering>(lines, font);
    lettering->pixelSize = font.pixelSize();
    QTextLayout& layout = lettering->layout;
    // Set before the first line is made, because wrapping and alignment follow it.
    layout.setTextOption(option);
    // Keeps the shaped glyphs after endLayout, so later draws need not shape the text again.
    layout.setCacheEnabled(true);
    double height = 0;
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up. The width is set before the
    // height is read, since it decides which words, and so which fonts, the line holds. Each
    // line's top is the sum of the heights before it.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inner.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Centres the block between the paddings: a box 60 high with padding 8 has 44 inside, so two
    // lines of 20 start at 8 + (44 - 40) / 2 = 10.
    const QPointF at(inner.left(), inner.top() + (inner.height() - height) / 2);
    lettering->at = at;
    if (layout.lineCount() == 0) return nullptr;
    // Drawn through the glyph cache, letters may reach a little past the lines' box.
    const double margin = font.pixelSize();
    lettering->reach = layout.boundingRect().translated(at).adjusted(-margin, -margin, margin, margin);
    // A colour handed in wins over the style's. Page text passes its own; balloons, captions and
    // sound effects pass none and are read from the style.
    lettering->colour = colour ? *colour : comicColor(comicStyleText(style, "color", "#000000"));
    return lettering;
}

// A glyph's outline at the origin, by its font and index: the same letters come again and again,
// in one balloon and across the page. Kept per thread, as fonts are.
QPainterPath glyphOutline(const QRawFont& font, quint32 glyph) {
    thread_local QHash<QRawFont, QHash<quint32, QPainterPath>> outlines;
    // A bound on what is kept: a few fonts' letters.
    if (outlines.size() > 16) outlines.clear();
    auto& ofFont = outlines[font];
    const auto found = ofFont.constFind(glyph);
    if (found != ofFont.constEnd()) return *found;
    return *ofFont.insert(glyph, font.pathForGlyph(glyph));
}

// Joins the glyphs of each laid-out line into one path, already at its place in the box, so
// painting needs no more than a shift to the box's corner. Lines without an outline, such as blank
// ones, are left out, so entries here do not match line numbers of the layout.
std::vector<ComicElementDrawing::Lettering::Line> outlinesOf(const ComicElementDrawing::Lettering& lettering) {
    std::vector<ComicElementDrawing::Lettering::Line> lines;
    for (int i = 0; i < lettering.layout.lineCount(); ++i) {
        ComicElementDrawing::Lettering::Line line;
        // Neighbouring letters can overlap, in italics for instance. Winding keeps the overlap
        // solid where odd-even filling would punch a hole.
        line.outline.setFillRule(Qt::WindingFill);
        for (const QGlyphRun& run : lettering.layout.lineAt(i).glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            // The two lists run in step; the shorter one ends the walk, so neither is read past
            // its end.
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                const QPainterPath glyph = glyphOutline(raw, glyphs[g]);
                // Positions count from the layout's origin, so `at` is added to bring them into
                // the box. Spaces have an empty path and add nothing.
                if (!glyph.isEmpty()) line.outline.addPath(glyph.translated(lettering.at + positions[g]));
            }
        }
        if (line.outline.isEmpty()) continue;
        line.reach = line.outline.boundingRect().adjusted(-1, -1, 1, 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Draws through the glyph cache or from outlines, depending on how large the letters come out on
// the device, so the same lettering may switch between the two as the zoom changes. Null is
// accepted and draws nothing: it is what layOut gives for empty text or a box too narrow.
void paintLettering(QPainter& painter, const QRectF& box, const ComicElementDrawing::Lettering* lettering,
                    const std::optional<QRectF>& seen) {
    if (!lettering || !lands(painter, lettering->reach.translated(box.topLeft()), seen)) return;
    if (!comicLetteringOutlined(lettering->pixelSize, painter.deviceTransform())) {
        painter.save();
        // The layout draws with the painter's pen, hence the save and restore around it.
        painter.setPen(lettering->colour);
        lettering->layout.draw(&painter, box.topLeft() + lettering->at);
        painter.restore();
        return;
    }
    // Kept lines are filled as they are; a drawing made for this one paint outlines its own.
    std::vector<ComicElementDrawing::Lettering::Line> own;
    // Kept out of the lettering itself: storing `lines` here would race with other painters
    // reading the same drawing.
    if (!lettering->lines) own = outlinesOf(*lettering);
    // Zoomed in, letters are large and most lines out of sight.
    for (const auto& line : lettering->lines ? *lettering->lines : own)
        if (lands(painter, line.reach.translated(box.topLeft()), seen))
            painter.fillPath(ownCopy(line.outline, box.topLeft()), lettering->colour);
}

std::unique_ptr<ComicElementDrawing::Balloon> balloonOf(const QSizeF& size, const ComicElementData& e) {
    const QRectF box(QPointF(0, 0), size);
    // The body takes the upper 78% of the box, inset by 1, and leaves the rest to the tail. A box
    // of 200 by 100 gives a body from (1, 1) to (199, 79) and, without tail values, a tip at (100,
    // 100), the middle of the bottom edge.
    const QRectF body(box.left() + 1, box.top() + 1, box.width() - 2, box.height() * 0.78);
    // Tail values are fractions of the box and are not held between 0 and 1, so the tip may lie
    // outside it; the extent below takes the tip into account for that reason.
    const QPointF tail(box.left() + e.tailX.value_or(0.5) * box.width(), box.top() + e.tailY.value_or(1.0) * box.height());
    const ComicBalloonShape shape = e.shape.value_or(ComicBalloonShape::speech);
    auto balloon = std::make_unique<ComicElementDrawing::Balloon>();
    // A negative width counts as 0, which QPen draws as a line one device pixel wide at any scale.
    balloon->pen = QPen(comicColor(comicStyleText(e.style, "outline", "#000000")),
                        std::max(0.0, comicStyleNumber(e.style, "outlineWidth", 2)));
    // The body, the tail up to its point and the thought bubbles beside it, with the outline's
    // corners.
    const double reach = 16 + 2 * balloon->pen.widthF() + 0.1 * std::max(body.width(), body.height());
    balloon->extent = QRectF(QPointF(std::min(body.left(), tail.x()) - reach, std::min(body.top(), tail.y()) - reach),
                             QPointF(std::max(body.right(), tail.x()) + reach, std::max(body.bottom(), tail.y()) + reach));
    balloon->path = buildBalloonPath(body, shape, tail);
    balloon->fill = comicColor(comicStyleText(e.style, "fill", "#FFFFFF"));
    balloon->dashed = shape == ComicBalloonShape::whisper;
    return balloon;
}

void paintBalloon(QPainter& painter, const QRectF& box, const ComicElementDrawing::Balloon& balloon,
                  const std::optional<QRectF>& seen) {
    const QPointF at = box.topLeft();
    if (!lands(painter, balloon.extent.translated(at), seen)) return;
    // One moved copy serves both steps. The fill goes first, so the inner half of the outline lies
    // on top of it.
    const QPainterPath path = ownCopy(balloon.path, at);
    painter.fillPath(path, balloon.fill);
    if (balloon.dashed) {
        drawDashedPath(painter, path, balloon.pen);
    } else {
        painter.strokePath(path, balloon.pen);
    }
}

void paintArtwork(QPainter& painter, const QRectF& box, const ComicElementData& e, const ComicArtwork& artwork,
                  const std::optional<QRectF>& seen) {
    // All of it lies within its box.
    if (!lands(painter, box.adjusted(-2, -2, 2, 2), seen)) return;
    if (artwork.image.isNull()) {
        painter.fillRect(box, QColor::fromRgba(0xFFE4E1DD));
        // Without an asset id there is no picture to wait for, so the element is marked like a
        // broken one. A picture still loading shows the plain fill alone.
        if (artwork.broken || !e.assetId) {
            // A broken picture: a small crossed frame in the middle.
            const double s = std::min({box.width(), box.height(), 24.0}) / 2;
            const QRectF mark(box.center() - QPointF(s, s), QSizeF(2 * s, 2 * s));
            // This pen is not put back here; the save and restore in paintComicElement undo it.
            painter.setPen(QPen(QColor(0x80, 0x7A, 0x72), 1.5));
            painter.drawRect(mark);
            painter.drawLine(mark.topLeft(), mark.bottomRight());
        }
        return;
    }
    // Clamped before use because the crop's width and height are divisors just below. An element
    // without a crop takes the default one.
    const NormalizedCrop crop = e.crop.value_or(NormalizedCrop{}).clamp();
    // The whole picture is scaled until its cropped part fills the box, and the clip cuts off the
    // rest. With a box 100 wide, a crop starting at 0.25 and 0.5 wide, the picture is drawn 200
    // wide from 50 left of the box, showing its middle half. Width and height scale apart, so a
    // crop of other proportions is stretched.
    const double w = box.width() / crop.width;
    const double h = box.height() / crop.height;
    painter.save();
    // Intersecting keeps whatever clip the caller had set; replacing it would let artwork paint
    // outside that.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(QRectF(box.left() - crop.x * w, box.top() - crop.y * h, w, h), artwork.image);
    painter.restore();
}

}  // namespace

bool comicLetteringOutlined(int pixelSize, const QTransform& device) {
    // The raster painter's own rule: glyphs of 64 device pixels or more are filled as outlines.
    constexpr double kLargestCachedGlyph = 64;
    // The determinant is the factor by which the transform enlarges areas, so squares are compared
    // and rotation makes no difference. Letters of 18 at scale 3 give 324 * 9 = 2916, under 4096,
    // and use the glyph cache; at scale 4 they give 5184 and are outlined. The conversion to
    // double comes first, so the product cannot overflow an int.
    return double(pixelSize) * pixelSize * std::abs(device.determinant()) >= kLargestCachedGlyph * kLargestCachedGlyph;
}

int ComicElementDrawing::letterPixels() const { return lettering_ ? lettering_->pixelSize : 0; }

void ComicElementDrawing::outlineLettering() const {
    // Lines already made are left alone, so a repeated call costs nothing and does not replace
    // outlines in use.
    if (lettering_ && !lettering_->lines) lettering_->lines = outlinesOf(*lettering_);
}

double comicStyleNumber(const Json& style, const char* key, double fallback) {
    const auto it = style.find(key);
    if (it == style.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    // An infinite number or NaN counts as missing, as it would upset the rounding to a font size
    // and the arithmetic on the box.
    return std::isfinite(v) ? v : fallback;
}

bool comicStyleFlag(const Json& style, const char* key, bool fallback) {
    const auto it = style.find(key);
    // Types are not converted: a 1 or the text "true" gives the fallback.
    return it != style.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string comicStyleText(const Json& style, const char* key, const char* fallback) {
    const auto it = style.find(key);
    return it != style.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

QPainterPath buildBalloonPath(const QRectF& input, ComicBalloonShape shape, const QPointF& tail) {
    // Sides under 1 are raised to 1, so even an empty body yields a shape.
    const QRectF rect(input.topLeft(), QSizeF(std::max(1.0, input.width()), std::max(1.0, input.height())));
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    const double w = rect.width(), h = rect.height();
    // The tail's foot follows the tip sideways but stays in the middle 60% of the body, away from
    // the corners. For a body from 1 to 199, a tip at x 0 puts the foot at 40.6. The max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    const double bx = std::clamp(tail.x(), l + 0.2 * w, std::max(l + 0.2 * w, r - 0.2 * w));
    QPainterPath path;
    switch (shape) {
    case ComicBalloonShape::speech:
    case ComicBalloonShape::whisper: {
        path.addRoundedRect(rect, 24, 24);
        // The foot starts 5 above the bottom edge so that tail and body overlap; united then
        // merges them into one outline with no line across the join.
        return path.united(triangle(QPointF(bx - 12, b - 5), QPointF(bx + 12, b - 5), tail));
    }
    case ComicBalloonShape::shout: {
        // Twenty-four points, alternately at the full radius and at 78% of it, make twelve spikes.
        // The angle starts at minus a quarter turn, which is straight up as y grows downwards.
        for (int i = 0; i < 24; ++i) {
            const double a = i * 2 * kPi / 24 - kPi / 2;
            const double f = i % 2 == 0 ? 1.0 : 0.78;
            const QPointF p(l + w / 2 + std::cos(a) * w / 2 * f, t + h / 2 + std::sin(a) * h / 2 * f);
            if (i == 0) path.moveTo(p);
            else path.lineTo(p);
        }
        path.closeSubpath();
        // Between spikes the outline draws in from the bottom edge, so the tail's foot sits deeper
        // in the body than it does for speech.
        const double y = b - 0.18 * h;
        return path.united(triangle(QPointF(bx - 16, y), QPointF(bx + 16, y), tail));
    }
    case ComicBalloonShape::thought: {
        const QPointF c = rect.center();
        path = ellipseAt(c, 0.8 * w, 0.75 * h);
        const double puff = 0.32 * std::min(w, h);
        // Twelve puffs around a ring are merged one by one with the middle ellipse into a single
        // cloud. In a body wider than high they reach 0.38 + 0.16 = 0.54 of the height from the
        // centre, a little past the body's edge.
        for (int i = 0; i < 12; ++i) {
            const double a = i * 2 * kPi / 12;
            path = path.united(ellipseAt(QPointF(l + w / 2 + std::cos(a) * 0.42 * w, t + h / 2 + std::sin(a) * 0.38 * h),
                                         puff, puff));
        }
        // Instead of a tail, two bubbles stand at 62% and 82% of the way from the centre to the
        // tip, shrinking towards it. With the centre at y 40 and the tip at y 140 they sit at 102
        // and 122. Being added and not united, they keep outlines of their own.
        const QPointF d = tail - c;
        path.addPath(ellipseAt(c + 0.62 * d, 16, 16));
        path.addPath(ellipseAt(c + 0.82 * d, 8, 8));
        return path;
    }
    }
    return path;
}

QColor comicColor(std::string_view text, const QColor& fallback) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const qsizetype hash = s.indexOf(QLatin1Char('#'));
    if (hash >= 0) s.remove(hash, 1);
    bool ok = false;
    const qulonglong value = s.trimmed().toULongLong(&ok, 16);
    if (!ok) return fallback;
    // Bits above the low 24 are dropped, so "80FF0000" becomes an opaque FF0000. The short form
    // "#FFF" is read as the number 000FFF and is not widened to white.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (value & 0xFFFFFFu)));
}

QString comicPlainDelta(std::string_view text) {
    Json json;
    try {
        json = tessarine_client::parseJson(text);
    } catch (const std::exception&) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (!json.is_array()) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString out;
    // Inserts that are not strings, such as embedded objects, and operations without an insert add
    // nothing. Two inserts "Hi " and "there\n" come out as "Hi there".
    for (const auto& op : json)
        if (op.is_object() && op.value("insert", Json()).is_string())
            out += QString::fromStdString(op.at("insert").get<std::string>());
    while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
    return out;
}

// QPen measures a dash pattern in pen widths. Walking the contours by hand keeps dashes and gaps
// the same length whatever the outline's width.
void drawDashedPath(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Curves arrive as short straight pieces, and each subpath comes separately, so no dash
    // bridges the space between two contours.
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        // Dashes walk each contour from its start.
        double inDash = 0;
        bool drawing = true;
        for (int i = 1; i < contour.size(); ++i) {
            QPointF from = contour[i - 1];
            const QPointF to = contour[i];
            double left = QLineF(from, to).length();
            while (left > 0) {
                // What is left of the present dash or gap. `inDash` carries over corners: a first
                // edge of 7 takes a dash of 5 and 2 of the gap, and the next edge begins with the
                // remaining 1 of that gap.
                const double want = (drawing ? 5.0 : 3.0) - inDash;
                const double step = std::min(want, left);
                const QPointF next = from + (to - from) * (step / QLineF(from, to).length());
                if (drawing) painter.drawLine(from, next);
                from = next;
                left -= step;
                inDash += step;
                // Sums of steps can end a hair short of 5 or 3; the tolerance ends the dash there
                // instead of leaving a sliver for another round.
                if (inDash >= (drawing ? 5.0 : 3.0) - 1e-9) {
                    drawing = !drawing;
                    inDash = 0;
                }
            }
        }
    }
    painter.restore();
}

namespace {

// What the element is drawn from, but its place and turn: the painter puts it there.
ComicElementData drawnPart(const ComicElementData& e) {
    // These fields, the ones sameDrawnPart compares and the ones `make` reads must stay in step. A
    // field read but not compared would leave an old drawing in use after an edit.
    ComicElementData drawn;
    drawn.type = e.type;
    drawn.shape = e.shape;
    drawn.text = e.text;
    drawn.delta = e.delta;
    drawn.tailX = e.tailX;
    drawn.tailY = e.tailY;
    drawn.style = e.style;
    drawn.color = e.color;
    drawn.alignment = e.alignment;
    return drawn;
}

// A change of rotation, asset or crop does not count here, so turning an element keeps its
// drawing.
bool sameDrawnPart(const ComicElementData& a, const ComicElementData& b) {
    // Plain JSON equality: a style written in another order is laid out again, never shown stale.
    return a.type == b.type && a.shape == b.shape && a.text == b.text && a.delta == b.delta && a.tailX == b.tailX &&
           a.tailY == b.tailY && a.color == b.color && a.alignment == b.alignment && a.style == b.style;
}

}  // namespace

// Defined where Balloon and Lettering are complete, since unique_ptr cannot delete a type that is
// merely declared, as both are in the header.
ComicElementDrawing::~ComicElementDrawing() = default;

std::shared_ptr<ComicElementDrawing> ComicElementDrawing::make(const QSizeF& box, const ComicElementData& e,
                                                               const QFont& base) {
    if (e.type == ComicElementType::artwork) return nullptr;
    // The constructor is private and out of reach of make_shared, hence the plain new.
    std::shared_ptr<ComicElementDrawing> drawing(new ComicElementDrawing());
    drawing->box_ = box;
    drawing->drawn_ = drawnPart(e);
    drawing->base_ = std::make_unique<QFont>(base);
    const std::string alignment = comicStyleText(e.style, "alignment", "center");
    const QString text = QString::fromStdString(e.text.value_or(""));
    switch (e.type) {
    case ComicElementType::artwork:
        break;
    case ComicElementType::balloon:
        drawing->balloon_ = balloonOf(box, e);
        drawing->lettering_ = layOut(box, text, e.style, alignment, std::nullopt, base);
        break;
    case ComicElementType::caption:
        drawing->lettering_ = layOut(box, text, e.style, alignment, std::nullopt, base);
        break;
    case ComicElementType::soundEffect: {
        // Defaults go in first and the element's own keys overwrite them: a style holding just a
        // fontSize of 50 gives bold letters of 50.
        Json style = Json{{"fontSize", 36}, {"bold", true}};
        for (const auto& [key, value] : e.style.items()) style[key] = value;
        drawing->lettering_ = layOut(box, text, style, alignment, std::nullopt, base);
        break;
    }
    case ComicElementType::text:
        // Page text takes alignment and colour from the element's own fields instead of its style.
        // A missing delta reads as an empty list and so gives no lettering.
        drawing->lettering_ =
            layOut(box, comicPlainDelta(e.delta.value_or("[]")), e.style, e.alignment, comicColor(e.color), base);
        break;
    }
    return drawing;
}

bool ComicElementDrawing::drawsAlike(const QSizeF& box, const ComicElementData& e, const QFont& base) const {
    // The base font counts as much as the content, because another font changes where lines break.
    return box == box_ && sameDrawnPart(e, drawn_) && base == *base_;
}

void paintComicElement(QPainter& painter, const QRectF& box, const ComicElementData& e, const ComicArtwork& artwork,
                       const std::optional<QRectF>& seen, const ComicElementDrawing* drawing) {
    std::shared_ptr<ComicElementDrawing> made;
    // Built with the painter's font as the base; `made` keeps it alive until this call ends.
    if (!drawing && e.type != ComicElementType::artwork) {
        made = ComicElementDrawing::make(box.size(), e, painter.font());
        drawing = made.get();
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, because the visibility tests read the painter's transform. The
    // calls take effect last to first: the box's centre moves to the origin, the turn happens
    // there, and the centre moves back.
    if (e.rotationDegrees != 0 && std::isfinite(e.rotationDegrees)) {
        painter.translate(box.center());
        painter.rotate(e.rotationDegrees);
        painter.translate(-box.center());
    }
    // `drawing` can be null for artwork alone, so that case must not touch it.
    switch (e.type) {
    case ComicElementType::artwork:
        paintArtwork(painter, box, e, artwork, seen);
        break;
    case ComicElementType::balloon:
        if (drawing->balloon()) paintBalloon(painter, box, *drawing->balloon(), seen);
        paintLettering(painter, box, drawing->lettering(), seen);
        break;
    case ComicElementType::caption:
        // The slack of 2 leaves room for the outline, which straddles the box's edge. Lettering is
        // tested apart from the box, since tall text can spill out of it and be in view when the
        // box is not.
        if (lands(painter, box.adjusted(-2, -2, 2, 2), seen)) {
            painter.fillRect(box, comicColor(comicStyleText(e.style, "fill", "#FFFFFF")));
            painter.setPen(QPen(comicColor(comicStyleText(e.style, "outline", "#000000")), 1));
            painter.drawRect(box);
        }
        paintLettering(painter, box, drawing->lettering(), seen);
        break;
    case ComicElementType::soundEffect:
    case ComicElementType::text:
        paintLettering(painter, box, drawing->lettering(), seen);
        break;
    }
    painter.restore();
}

void paintInvalidComicElement(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.fillRect(box, QColor(0xFF, 0xE4, 0xE1));
    painter.setPen(QPen(QColor(0xB3, 0x26, 0x1E), 1.5, Qt::DashLine));
    painter.drawRect(box);
    QFont font = painter.font();
    // In the same units as the box, so the label scales with the page like other lettering.
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Invalid element"));
    painter.restore();
}

}  // namespace tessarine_studio
