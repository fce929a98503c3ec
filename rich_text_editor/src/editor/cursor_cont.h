#pragma once

// The caret: its look, its blink and how it is painted.

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include <optional>

class QPainter;

namespace rich_text_editor {

// The caret's look. On Linux no radius, no offset, no fading, painted below the text.
struct CursorStyle {
    QColor color;
    QColor backgroundColor = QColor::fromRgba(0xFF9E9E9E);
    double width = 2.0;
    std::optional<double> height;
    std::optional<double> radius;
    std::optional<QPointF> offset;
    bool opacityAnimates = false;
    bool paintAboveText = false;
    bool operator==(const CursorStyle&) const = default;
};

// Runs the caret's blink and publishes its colour with the blink applied.
class CursorCont : public QObject {
    Q_OBJECT
public:
    CursorCont(bool show, CursorStyle style, QObject* parent = nullptr);
    ~CursorCont() override;

    bool show() const { return show_; }
    void setShow(bool show);
    const CursorStyle& style() const { return style_; }
    void setStyle(const CursorStyle& style);
    QColor color() const { return color_; }
    bool blink() const { return blink_; }
    bool isRunning() const { return timer_.isActive(); }
    double opacity() const { return opacity_; }

    void startOrStopCursorTimerIfNeeded(bool hasFocus, bool selectionCollapsed);
    void startCursorTimer();
    void stopCursorTimer();
    void dispose();

    static constexpr int kBlinkMs = 500;

Q_SIGNALS:
    void styleChanged();
    // The caret's colour (its visibility) changed: repaint the caret only.
    void colorChanged();

private:
    void tick();
    void setOpacity(double value);

    bool show_;
    CursorStyle style_;
    QColor color_;
    bool blink_ = false;
    bool target_ = false;
    double opacity_ = 0;
    bool disposed_ = false;
    QTimer timer_;
};

// The caret's top-left moved onto the device pixel grid; none when it cannot be (not finite).
std::optional<QPointF> pixelPerfectShift(QPointF globalTopLeft, double devicePixelRatio);

// Where the caret goes: `caretOffset` is the text's caret offset, `fullHeight` the visual line's
// height; the rectangle is centred on the line and kept right of the box's left edge.
QRectF caretRect(QPointF caretOffset, double fullHeight, const QRectF& prototype, QPointF origin,
                 const CursorStyle& style);

}  // namespace rich_text_editor
