/*
 * Blinks the caret by switching its opacity between 1 and 0 on a timer, and computes where it is
 * drawn. Start, stop and tick all go through setOpacity, which derives the published colour and
 * emits colorChanged only on a real change. After dispose() the timer can't be started again.
 */
#include "editor/cursor_cont.h"

#include <cmath>

namespace rich_text_editor {

// The colour is read from style_ because the parameter has been moved from by then; this needs
// style_ declared before color_.
CursorCont::CursorCont(bool show, CursorStyle style, QObject* parent)
    : QObject(parent), show_(show), style_(std::move(style)), color_(style_.color) {
    timer_.setInterval(kBlinkMs);
    connect(&timer_, &QTimer::timeout, this, &CursorCont::tick);
}

CursorCont::~CursorCont() { dispose(); }

void CursorCont::setShow(bool show) {
    if (show_ == show) return;
    show_ = show;
    setOpacity(opacity_);
}

void CursorCont::setStyle(const CursorStyle& style) {
    if (style == style_) return;
    style_ = style;
    setOpacity(opacity_);
    Q_EMIT styleChanged();
}

void CursorCont::startOrStopCursorTimerIfNeeded(bool hasFocus, bool selectionCollapsed) {
    if (show_ && !timer_.isActive() && hasFocus && selectionCollapsed) {
        startCursorTimer();
    } else if (timer_.isActive() && (!hasFocus || !selectionCollapsed)) {
        stopCursorTimer();
    }
}

void CursorCont::startCursorTimer() {
    if (disposed_) return;
    target_ = true;
    // Starts visible, so the caret shows for a full interval before the first tick hides it.
    setOpacity(1);
    timer_.start();
}

void CursorCont::stopCursorTimer() {
    timer_.stop();
    target_ = false;
    setOpacity(0);
}

void CursorCont::dispose() {
    if (disposed_) return;
    stopCursorTimer();
    disposed_ = true;
}

void CursorCont::tick() {
    target_ = !target_;
    setOpacity(target_ ? 1 : 0);
}

void CursorCont::setOpacity(double value) {
    opacity_ = value;
    QColor c = style_.color;
    c.setAlphaF(static_cast<float>(value));
    const bool blink = show_ && value > 0;
    if (c == color_ && blink == blink_) return;
    color_ = c;
    blink_ = blink;
    Q_EMIT colorChanged();
}

// Returns the distance to add, not the moved point: at ratio 2 the grid is 0.5, so 10.3 gives 0.2.
std::optional<QPointF> pixelPerfectShift(QPointF p, double dpr) {
    const double unit = 1.0 / dpr;
    const auto snap = [unit](double v) { return std::isfinite(v) ? std::round(v / unit) * unit - v : v; };
    const QPointF shift(snap(p.x()), snap(p.y()));
    if (!std::isfinite(shift.x()) || !std::isfinite(shift.y())) return std::nullopt;
    return shift;
}

QRectF caretRect(QPointF caretOffset, double fullHeight, const QRectF& prototype, QPointF origin,
                 const CursorStyle& style) {
    QRectF rect = prototype.translated(caretOffset + origin);
    if (style.offset) rect.translate(*style.offset);
    if (rect.left() < 0) rect.moveLeft(0);
    // A caret of height 16 on a line of 20 moves down by 2; a taller caret moves up.
    rect.moveTop(rect.top() + (fullHeight - rect.height()) / 2);
    return rect;
}

}  // namespace rich_text_editor
