#pragma once

// Timeline painter: one resolved layout drawn with QPainter (axis, lanes, events, the preview of
// a dragged event and the hover cue), and the accessibility label of each event. Keeps no state
// beyond what it is given; draws only what meets the exposed rectangle.

#include "features/timeline/timeline_layout.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QImage>
#include <QGlyphRun>
#include <QList>

#include <memory>
#include <unordered_map>
#include <vector>
#include <optional>

class QPainter;

namespace tessarine_studio {

// Measures and elides texts in the painter's fonts, keeping sizes across builds: the layout
// asks for the same titles and labels at every zoom step.
class TimelineTextMetrics {
public:
    TimelineTextMetrics();
    // 10 px, no width limit.
    double axisLabelWidth(const QString& text);
    // 11 px bold, one line, at most 180 wide with an ellipsis.
    QSizeF eventLabelSize(const QString& text);
    // 11 px bold, unlimited.
    double eventTitleWidth(const QString& text);
    // The text cut with "…" to the width, in the font.
    QString elided(const QFont& font, const QString& text, double width) const;
    // The text shaped once in one of the three fonts and kept as glyph runs: a frame shows the
    // same titles and labels again, and shaping them anew cost more than drawing them (a prepared
    // QStaticText is shaped again at each draw when its font falls back to others).
    struct PreparedText {
        QList<QGlyphRun> runs;  // positions from the text's top left, baseline included
        QSizeF size;
    };
    const PreparedText& prepared(const QFont& font, const QString& text);
    // A point marker (a filled disc of the radius with a 2-wide white ring) drawn at the device
    // scale, kept per colour, radius and scale: drawing one small image is far cheaper than
    // filling and stroking two antialiased ellipses for each of hundreds of points.
    const QImage& pointMarker(const QColor& fill, double radius, double deviceScale);
    // A range's bar (a rounded rectangle with a 1.5-wide white border) of the width in device
    // pixels, kept alike; none when it is too wide to keep. The picture holds the bar with an equal
    // margin on each side for the border's outer half.
    const QImage* barMarker(const QColor& fill, int devicePixelWidth, double height, double deviceScale);
    // The text in one of the three fonts and the colour, drawn once at the device scale into a
    // picture, with `margin` (in canvas units) around the text's box on every side; kept per
    // text, colour and scale. Glyphs this large are filled as outlines each time they are drawn.
    const QImage& largeText(const QFont& font, const QString& text, const QColor& color, double deviceScale,
                            double margin);
    // Ascent and line height of one of the three fonts.
    double ascent(const QFont& font) const;
    double lineHeight(const QFont& font) const;

    QFont axisMajorFont;  // 12 px, 700
    QFont axisMinorFont;  // 10 px, 500
    QFont eventFont;      // 11 px, 700

private:
    QHash<QString, double> axisWidths_;
    QHash<QString, QSizeF> eventSizes_;
    QHash<QString, double> titleWidths_;
    QHash<QString, PreparedText> preparedTexts_[3];  // per font: major, minor, event
    struct MarkerKey {
        QRgb fill;
        double radius;  // a point's radius, or a bar's height
        double scale;
        int barWidth = 0;  // device pixels; 0 for a point
        bool operator==(const MarkerKey&) const = default;
    };
    struct MarkerKeyHash {
        std::size_t operator()(const MarkerKey& k) const noexcept {
            return std::hash<double>()(k.radius * 1e3 + k.scale) ^ (std::size_t(k.fill) << 1) ^
                   (std::size_t(k.barWidth) << 40);
        }
    };
    std::unordered_map<MarkerKey, QImage, MarkerKeyHash> markers_;
    QHash<QString, QImage> largeTexts_;
    qsizetype largeTextBytes_ = 0;
    double ascents_[3] = {0, 0, 0};
    double lineHeights_[3] = {0, 0, 0};
    double eventLineHeight_ = 0;
    int fontIndex(const QFont& font) const;
};

struct TimelinePaintState {
    std::shared_ptr<const TimelineResolvedLayout> layout;
    QColor color;                  // the theme's primary colour
    std::optional<QPointF> hover;  // canvas point of the hover cue
    std::optional<tessarine_client::UuidValue> draggedEventId;
    std::optional<TimelineRange> dragRange;
};

// Draws the timeline on a canvas of the given size, skipping what lies outside `exposed`.
void paintTimeline(QPainter& painter, const TimelinePaintState& state, const QSizeF& canvasSize, const QRectF& exposed,
                   TimelineTextMetrics& metrics);

// Fills the rectangle [x - halfWidth, x + halfWidth] x [top, bottom] for each of the ascending
// `xs` in the colour, as one antialiased fill after another would, within `exposed`. When the
// painter only scales and moves, the fills are merged per device pixel column into one picture:
// a wide axis has several ticks to a column, and thousands of small fills cost more than the rest
// of the frame.
void fillTimelineTicks(QPainter& painter, const std::vector<double>& xs, double halfWidth, double top, double bottom,
                       const QColor& color, const QRectF& exposed);

// Draws a horizontal line of the width with square caps from x0 to x1, as an antialiased stroke
// would. When the painter only scales and moves, it is filled as whole device pixels, those it
// covers in part at that share: tracing antialiased strokes across the canvas cost more.
void drawTimelineHorizontalLine(QPainter& painter, double x0, double x1, double y, double width, const QColor& color);

// Draws a lane's band: a rounded rectangle of the radius, filled, with a one device pixel border.
// When the painter only scales and moves, only the rounded ends are traced as the path and the
// straight middle is filled: a wide band's antialiased path cost more than all its events.
void drawTimelineLaneBand(QPainter& painter, const QRectF& band, double radius, const QColor& fill,
                          const QColor& border);

// Where a marker is drawn: its resting rectangle, or the preview of the drag range.
QRectF timelineDisplayRect(const TimelinePaintState& state, const TimelineResolvedEvent& event);

// "<title>, at <start>, <lane>" or "<title>, from <start> to <end>, <lane>".
QString timelineAccessibilityLabel(const TimelineResolvedLayout& layout, const TimelineResolvedLane& lane,
                                   const TimelineResolvedEvent& event);

// inkBlack above 0.179 relative luminance, else white.
QColor timelineContrastingTextColor(const QColor& background);

}  // namespace tessarine_studio
