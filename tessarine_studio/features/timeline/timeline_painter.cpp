#include "features/timeline/timeline_painter.h"

#include "features/timeline/timeline_colors.h"

#include "ui/theme/tessarine_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessarine_studio {

namespace g = timeline_geometry;

namespace {

QFont pixelFont(int pixels, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QColor alpha(QColor c, double opacity) {
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

bool isDragged(const TimelinePaintState& s, const TimelineResolvedEvent& e) {
    return s.dragRange && s.draggedEventId && *s.draggedEventId == e.event->id;
}

void drawText(QPainter& p, TimelineTextMetrics& metrics, const QFont& font, const QColor& color, const QString& text,
              const QPointF& topLeft) {
    if (p.font() != font) p.setFont(font);
    p.setPen(color);
    p.drawStaticText(topLeft, metrics.prepared(font, text));
}

}  // namespace

TimelineTextMetrics::TimelineTextMetrics()
    : axisMajorFont(pixelFont(12, QFont::Bold)),
      axisMinorFont(pixelFont(10, QFont::Medium)),
      eventFont(pixelFont(11, QFont::Bold)) {
    eventLineHeight_ = QFontMetricsF(eventFont).height();
    const QFont* fonts[3] = {&axisMajorFont, &axisMinorFont, &eventFont};
    for (int i = 0; i < 3; ++i) {
        const QFontMetricsF fm(*fonts[i]);
        ascents_[i] = fm.ascent();
        lineHeights_[i] = fm.height();
    }
}

int TimelineTextMetrics::fontIndex(const QFont& font) const {
    if (&font == &axisMajorFont) return 0;
    if (&font == &axisMinorFont) return 1;
    if (&font == &eventFont) return 2;
    return -1;
}

const QStaticText& TimelineTextMetrics::prepared(const QFont& font, const QString& text) {
    const int index = fontIndex(font);
    Q_ASSERT(index >= 0);
    auto& cache = preparedTexts_[std::max(index, 0)];
    auto it = cache.find(text);
    if (it == cache.end()) {
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.prepare(QTransform(), font);
        it = cache.insert(text, st);
    }
    return *it;
}

const QImage& TimelineTextMetrics::pointMarker(const QColor& fill, double radius, double deviceScale) {
    const MarkerKey key{fill.rgba(), radius, deviceScale, 0};
    auto it = markers_.find(key);
    if (it != markers_.end()) return it->second;
    if (markers_.size() > 2048) markers_.clear();  // zooming through many scales
    const double extent = 2 * (radius + 2);  // the ring reaches one past the radius, plus a margin
    const int pixels = std::max(1, int(std::ceil(extent * deviceScale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(deviceScale, deviceScale);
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

const QImage* TimelineTextMetrics::barMarker(const QColor& fill, int devicePixelWidth, double height, double deviceScale) {
    if (devicePixelWidth < 1 || devicePixelWidth > 512) return nullptr;  // long bars are few: drawn as shapes
    const MarkerKey key{fill.rgba(), height, deviceScale, devicePixelWidth};
    auto it = markers_.find(key);
    if (it != markers_.end()) return &it->second;
    if (markers_.size() > 2048) markers_.clear();
    const int heightPixels = int(std::ceil(height * deviceScale));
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
        p.drawRoundedRect(QRectF(0, 0, devicePixelWidth / deviceScale, height), 8, 8);
    }
    return &markers_.emplace(key, std::move(image)).first->second;
}

double TimelineTextMetrics::ascent(const QFont& font) const {
    const int index = fontIndex(font);
    return index >= 0 ? ascents_[index] : QFontMetricsF(font).ascent();
}

double TimelineTextMetrics::lineHeight(const QFont& font) const {
    const int index = fontIndex(font);
    return index >= 0 ? lineHeights_[index] : QFontMetricsF(font).height();
}

double TimelineTextMetrics::axisLabelWidth(const QString& text) {
    const auto it = axisWidths_.constFind(text);
    if (it != axisWidths_.constEnd()) return *it;
    const double w = QFontMetricsF(axisMinorFont).horizontalAdvance(text);
    axisWidths_.insert(text, w);
    return w;
}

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
    const QSizeF size(std::min(eventTitleWidth(text), 180.0), eventLineHeight_);
    eventSizes_.insert(text, size);
    return size;
}

QString TimelineTextMetrics::elided(const QFont& font, const QString& text, double width) const {
    // Most titles fit: their measured width answers without eliding.
    if (&font == &eventFont) {
        const auto it = titleWidths_.constFind(text);
        if (it != titleWidths_.constEnd() && *it <= width) return text;
    }
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

QColor timelineContrastingTextColor(const QColor& background) {
    return timelineRelativeLuminance(background) > 0.179 ? TessarineColors::inkBlack : QColor(Qt::white);
}

QRectF timelineDisplayRect(const TimelinePaintState& s, const TimelineResolvedEvent& e) {
    if (!isDragged(s, e)) return e.markerRect;
    const auto& layout = *s.layout;
    const double x0 = layout.axisWidth() * layout.scale().fractionFor(s.dragRange->start()) + g::kAxisInset;
    const double x1 = layout.axisWidth() * layout.scale().fractionFor(s.dragRange->end()) + g::kAxisInset;
    const double y = e.rowTop + g::kRowCentre + g::kAxisBand;
    if (s.dragRange->isPoint()) return QRectF(x0 - 9, y - 9, 18, 18);
    const double w = std::max(std::fabs(x1 - x0), g::kMinBarWidth);
    return QRectF((x0 + x1) / 2 - w / 2, y - 11, w, 22);
}

QString timelineAccessibilityLabel(const TimelineResolvedLayout& layout, const TimelineResolvedLane& lane,
                                   const TimelineResolvedEvent& e) {
    const QString title = QString::fromStdString(e.event->title);
    const QString start = layout.scale().format(e.start);
    if (!e.hasStoredEnd) return QStringLiteral("%1, at %2, %3").arg(title, start, lane.name);
    return QStringLiteral("%1, from %2 to %3, %4").arg(title, start, layout.scale().format(e.end), lane.name);
}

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
        p.drawLine(QPointF(std::max(g::kAxisInset, exposed.left() - 4), g::kAxisY),
                   QPointF(std::min(axisRight, exposed.right() + 4), g::kAxisY));
        const QColor minorTick = alpha(TessarineColors::inkBlack, 0.35);
        auto indicator = [&](const TimelineAxisIndicator& ind, bool major) {
            if (ind.x + 90 < exposed.left() || ind.x - 90 > exposed.right()) return;
            const double penWidth = major ? 2.5 : 1.5;
            const double half = major ? 10 : 6;
            if (ind.x + penWidth >= exposed.left() && ind.x - penWidth <= exposed.right()) {
                // The tick as the rectangle its square-capped stroke covers: a rectangle fills
                // far faster than a stroke is traced.
                p.fillRect(QRectF(ind.x - penWidth / 2, g::kAxisY - half - penWidth / 2, penWidth, 2 * half + penWidth),
                           major ? s.color : minorTick);
            }
            if (!ind.showLabel) return;
            const QFont& font = major ? metrics.axisMajorFont : metrics.axisMinorFont;
            const QString text = metrics.elided(font, ind.label, 180);
            const double w = major ? QFontMetricsF(font).horizontalAdvance(text) : metrics.axisLabelWidth(text);
            drawText(p, metrics, font, TessarineColors::inkBlack, text, QPointF(ind.x - w / 2, 46));
        };
        indicator(layout.startIndicator(), true);
        // Indicators are ascending: only those near the exposed span are visited.
        const auto& list = layout.indicators();
        auto first = std::lower_bound(list.begin(), list.end(), exposed.left() - 90,
                                      [](const TimelineAxisIndicator& i, double x) { return i.x < x; });
        for (auto it = first; it != list.end() && it->x - 90 <= exposed.right(); ++it) indicator(*it, false);
        if (!(layout.scale().end() == layout.scale().start())) indicator(layout.endIndicator(), true);
    }

    // Points are drawn as images when the painter only scales and moves (always, in the view and
    // in exports); the image is made at the device scale, so it is drawn pixel for pixel.
    const QTransform device = p.deviceTransform();
    const double spriteScale = device.type() <= QTransform::TxScale && device.m11() == device.m22() && device.m11() > 0
                                   ? device.m11()
                                   : 0;

    // ---- lanes ----
    for (const TimelineResolvedLane& lane : layout.lanes()) {
        const double laneTop = lane.top + g::kAxisBand;
        if (laneTop > exposed.bottom() || laneTop + lane.height < exposed.top() - 40) continue;
        const QColor laneColor = parseTimelineColor(lane.color, s.color);
        // Only the exposed stretch is filled: its ends lie beyond the exposed edges by more than
        // the corner radius, so cut-off corners never show, and a wide zoomed lane stays cheap.
        const double left = std::max(8.0, exposed.left() - 20), right = std::min(canvasSize.width() - 8, exposed.right() + 20);
        const QRectF background(left, laneTop, std::max(0.0, right - left), lane.height);
        if (left > 8 && right < canvasSize.width() - 8) {
            // Both rounded ends lie outside: a plain band, much cheaper to fill than the path.
            p.fillRect(background, alpha(laneColor, 0.075));
            p.setPen(QPen(alpha(laneColor, 0.18), 0));
            p.drawLine(background.topLeft(), background.topRight());
            p.drawLine(background.bottomLeft(), background.bottomRight());
        } else {
            p.setPen(QPen(alpha(laneColor, 0.18), 0));
            p.setBrush(alpha(laneColor, 0.075));
            p.drawRoundedRect(background, 12, 12);
            p.setBrush(Qt::NoBrush);
        }
        if (exposed.left() < 20 + 180)  // the lane's name sits at its left end
            drawText(p, metrics, metrics.eventFont, laneColor, metrics.elided(metrics.eventFont, lane.name, 180),
                     QPointF(20, laneTop + 12));
        p.setPen(QPen(alpha(laneColor, 0.28), 1));
        const double guideLeft = std::max(g::kAxisInset, exposed.left() - 2);
        const double guideRight = std::min(axisRight, exposed.right() + 2);
        if (lane.rowCount == 0) {
            const double y = laneTop + lane.height - 8;
            p.drawLine(QPointF(guideLeft, y), QPointF(guideRight, y));
        }
        for (int row = 0; row < lane.rowCount; ++row) {
            const double y = laneTop + g::kLaneHeader + g::kRowHeight * row + g::kRowCentre;
            if (y < exposed.top() - 2 || y > exposed.bottom() + 2) continue;
            p.drawLine(QPointF(guideLeft, y), QPointF(guideRight, y));
        }

        for (const TimelineResolvedEvent& e : lane.events) {
            const bool dragged = isDragged(s, e);
            if (!dragged && !e.hitRect.intersects(exposed)) continue;
            const QRectF marker = timelineDisplayRect(s, e);
            const QColor markerColor = dragged ? s.color : laneColor;
            const QString& title = e.title;
            auto adjacentTitle = [&](const std::optional<QRectF>& labelRect) {
                const double maxWidth = std::clamp(axisWidth, 1.0, 180.0);
                const QString text = metrics.elided(metrics.eventFont, title, maxWidth);
                QRectF place;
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
                const QImage* sprite = barPixels > 0 ? metrics.barMarker(markerColor, barPixels, marker.height(), spriteScale) : nullptr;
                if (sprite) {
                    const double px = 1 / spriteScale;
                    const double pad = (sprite->width() - barPixels) / 2 * px;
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
                if (titleWidth + 12 > marker.width()) {
                    adjacentTitle(e.labelRect);
                } else {
                    drawText(p, metrics, metrics.eventFont, timelineContrastingTextColor(markerColor), title,
                             QPointF(marker.center().x() - titleWidth / 2,
                                     marker.center().y() - metrics.lineHeight(metrics.eventFont) / 2));
                }
            } else {
                const double r = marker.width() / 2;
                if (spriteScale > 0) {
                    const QImage& sprite = metrics.pointMarker(markerColor, r, spriteScale);
                    const double extent = sprite.width() / spriteScale;  // drawn pixel for pixel
                    p.drawImage(QRectF(marker.center() - QPointF(extent / 2, extent / 2), QSizeF(extent, extent)), sprite);
                } else {
                    p.setPen(Qt::NoPen);
                    p.setBrush(markerColor);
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
