#include "features/comics/comic_element_painter.h"

#include "protocol/json.h"

#include <QFont>
#include <QPainter>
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
    return !seen || painter.deviceTransform().mapRect(rect).intersects(*seen);
}

QPainterPath ellipseAt(const QPointF& centre, double width, double height) {
    QPainterPath path;
    path.addEllipse(centre, width / 2, height / 2);
    return path;
}

// One block of text in the box, wrapped at its width and centred in its height.
void paintStyledText(QPainter& painter, const QRectF& box, const QString& text, const Json& style,
                     const std::string& alignment, const std::optional<QColor>& colour,
                     const std::optional<QRectF>& seen) {
    if (text.isEmpty()) return;
    const double padding = std::max(0.0, comicStyleNumber(style, "padding", 8));
    const QRectF inner = box.adjusted(padding, padding, -padding, -padding);
    if (inner.width() <= 0) return;
    QFont font = painter.font();
    // Points on the page: the painter's scale turns them into pixels.
    const double size = std::max(1.0, comicStyleNumber(style, "fontSize", 18));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(comicStyleFlag(style, "bold", false) ? QFont::ExtraBold : QFont::Normal);
    font.setItalic(comicStyleFlag(style, "italic", false));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(alignment == "left"      ? Qt::AlignLeft
                        : alignment == "right"   ? Qt::AlignRight
                        : alignment == "justify" ? Qt::AlignJustify
                                                 : Qt::AlignHCenter);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inner.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    const QPointF at(inner.left(), inner.top() + (inner.height() - height) / 2);
    // Large letters are drawn as outlines: lines out of sight cost as much as those in it. The
    // margin takes in what glyphs reach past their line (italics, accents).
    const double reach = font.pixelSize();
    if (!lands(painter, layout.boundingRect().translated(at).adjusted(-reach, -reach, reach, reach), seen)) return;
    painter.save();
    painter.setPen(colour ? *colour : comicColor(comicStyleText(style, "color", "#000000")));
    layout.draw(&painter, at);
    painter.restore();
}

void paintBalloon(QPainter& painter, const QRectF& box, const ComicElementData& e, const std::optional<QRectF>& seen) {
    const QRectF body(box.left() + 1, box.top() + 1, box.width() - 2, box.height() * 0.78);
    const QPointF tail(box.left() + e.tailX.value_or(0.5) * box.width(), box.top() + e.tailY.value_or(1.0) * box.height());
    const ComicBalloonShape shape = e.shape.value_or(ComicBalloonShape::speech);
    QPen pen(comicColor(comicStyleText(e.style, "outline", "#000000")), std::max(0.0, comicStyleNumber(e.style, "outlineWidth", 2)));
    // The body, the tail up to its point and the thought bubbles beside it, with the outline's
    // corners.
    const double reach = 16 + 2 * pen.widthF() + 0.1 * std::max(body.width(), body.height());
    const QRectF extent(QPointF(std::min(body.left(), tail.x()) - reach, std::min(body.top(), tail.y()) - reach),
                        QPointF(std::max(body.right(), tail.x()) + reach, std::max(body.bottom(), tail.y()) + reach));
    if (!lands(painter, extent, seen)) return;
    const QPainterPath path = buildBalloonPath(body, shape, tail);
    painter.fillPath(path, comicColor(comicStyleText(e.style, "fill", "#FFFFFF")));
    if (shape == ComicBalloonShape::whisper) {
        drawDashedPath(painter, path, pen);
    } else {
        painter.strokePath(path, pen);
    }
}

void paintArtwork(QPainter& painter, const QRectF& box, const ComicElementData& e, const ComicArtwork& artwork,
                  const std::optional<QRectF>& seen) {
    // All of it lies within its box.
    if (!lands(painter, box.adjusted(-2, -2, 2, 2), seen)) return;
    if (artwork.image.isNull()) {
        painter.fillRect(box, QColor::fromRgba(0xFFE4E1DD));
        if (artwork.broken || !e.assetId) {
            // A broken picture: a small crossed frame in the middle.
            const double s = std::min({box.width(), box.height(), 24.0}) / 2;
            const QRectF mark(box.center() - QPointF(s, s), QSizeF(2 * s, 2 * s));
            painter.setPen(QPen(QColor(0x80, 0x7A, 0x72), 1.5));
            painter.drawRect(mark);
            painter.drawLine(mark.topLeft(), mark.bottomRight());
        }
        return;
    }
    const NormalizedCrop crop = e.crop.value_or(NormalizedCrop{}).clamp();
    const double w = box.width() / crop.width;
    const double h = box.height() / crop.height;
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(QRectF(box.left() - crop.x * w, box.top() - crop.y * h, w, h), artwork.image);
    painter.restore();
}

}  // namespace

double comicStyleNumber(const Json& style, const char* key, double fallback) {
    const auto it = style.find(key);
    if (it == style.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : fallback;
}

bool comicStyleFlag(const Json& style, const char* key, bool fallback) {
    const auto it = style.find(key);
    return it != style.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string comicStyleText(const Json& style, const char* key, const char* fallback) {
    const auto it = style.find(key);
    return it != style.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

QPainterPath buildBalloonPath(const QRectF& input, ComicBalloonShape shape, const QPointF& tail) {
    const QRectF rect(input.topLeft(), QSizeF(std::max(1.0, input.width()), std::max(1.0, input.height())));
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    const double w = rect.width(), h = rect.height();
    const double bx = std::clamp(tail.x(), l + 0.2 * w, std::max(l + 0.2 * w, r - 0.2 * w));
    QPainterPath path;
    switch (shape) {
    case ComicBalloonShape::speech:
    case ComicBalloonShape::whisper: {
        path.addRoundedRect(rect, 24, 24);
        return path.united(triangle(QPointF(bx - 12, b - 5), QPointF(bx + 12, b - 5), tail));
    }
    case ComicBalloonShape::shout: {
        for (int i = 0; i < 24; ++i) {
            const double a = i * 2 * kPi / 24 - kPi / 2;
            const double f = i % 2 == 0 ? 1.0 : 0.78;
            const QPointF p(l + w / 2 + std::cos(a) * w / 2 * f, t + h / 2 + std::sin(a) * h / 2 * f);
            if (i == 0) path.moveTo(p);
            else path.lineTo(p);
        }
        path.closeSubpath();
        const double y = b - 0.18 * h;
        return path.united(triangle(QPointF(bx - 16, y), QPointF(bx + 16, y), tail));
    }
    case ComicBalloonShape::thought: {
        const QPointF c = rect.center();
        path = ellipseAt(c, 0.8 * w, 0.75 * h);
        const double puff = 0.32 * std::min(w, h);
        for (int i = 0; i < 12; ++i) {
            const double a = i * 2 * kPi / 12;
            path = path.united(ellipseAt(QPointF(l + w / 2 + std::cos(a) * 0.42 * w, t + h / 2 + std::sin(a) * 0.38 * h),
                                         puff, puff));
        }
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
    for (const auto& op : json)
        if (op.is_object() && op.value("insert", Json()).is_string())
            out += QString::fromStdString(op.at("insert").get<std::string>());
    while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
    return out;
}

void drawDashedPath(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        // Dashes walk each contour from its start.
        double inDash = 0;
        bool drawing = true;
        for (int i = 1; i < contour.size(); ++i) {
            QPointF from = contour[i - 1];
            const QPointF to = contour[i];
            double left = QLineF(from, to).length();
            while (left > 0) {
                const double want = (drawing ? 5.0 : 3.0) - inDash;
                const double step = std::min(want, left);
                const QPointF next = from + (to - from) * (step / QLineF(from, to).length());
                if (drawing) painter.drawLine(from, next);
                from = next;
                left -= step;
                inDash += step;
                if (inDash >= (drawing ? 5.0 : 3.0) - 1e-9) {
                    drawing = !drawing;
                    inDash = 0;
                }
            }
        }
    }
    painter.restore();
}

void paintComicElement(QPainter& painter, const QRectF& box, const ComicElementData& e, const ComicArtwork& artwork,
                       const std::optional<QRectF>& seen) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (e.rotationDegrees != 0 && std::isfinite(e.rotationDegrees)) {
        painter.translate(box.center());
        painter.rotate(e.rotationDegrees);
        painter.translate(-box.center());
    }
    const std::string alignment = comicStyleText(e.style, "alignment", "center");
    switch (e.type) {
    case ComicElementType::artwork:
        paintArtwork(painter, box, e, artwork, seen);
        break;
    case ComicElementType::balloon:
        paintBalloon(painter, box, e, seen);
        paintStyledText(painter, box, QString::fromStdString(e.text.value_or("")), e.style, alignment, std::nullopt, seen);
        break;
    case ComicElementType::caption:
        if (lands(painter, box.adjusted(-2, -2, 2, 2), seen)) {
            painter.fillRect(box, comicColor(comicStyleText(e.style, "fill", "#FFFFFF")));
            painter.setPen(QPen(comicColor(comicStyleText(e.style, "outline", "#000000")), 1));
            painter.drawRect(box);
        }
        paintStyledText(painter, box, QString::fromStdString(e.text.value_or("")), e.style, alignment, std::nullopt, seen);
        break;
    case ComicElementType::soundEffect: {
        Json style = Json{{"fontSize", 36}, {"bold", true}};
        for (const auto& [key, value] : e.style.items()) style[key] = value;
        paintStyledText(painter, box, QString::fromStdString(e.text.value_or("")), style, alignment, std::nullopt, seen);
        break;
    }
    case ComicElementType::text:
        paintStyledText(painter, box, comicPlainDelta(e.delta.value_or("[]")), e.style, e.alignment, comicColor(e.color),
                        seen);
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
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Invalid element"));
    painter.restore();
}

}  // namespace tessarine_studio
