/*
 * Paints a checkable button as a sliding switch; the on/off state, clicks and keys come from
 * QAbstractButton, and each paint looks up the colours afresh.
 */
#include "ui/components/controls/toggle_switch.h"

#include <QPainter>

namespace tessarine_studio {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const { return {44, 24}; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A page may give its switches an accent of its own ("accentColor" on an ancestor).
    QColor accent = palette().color(QPalette::Highlight);
    QColor onAccent = palette().color(QPalette::HighlightedText);
    // The search starts at the switch itself and ends at the first "accentColor"; both colours
    // come from that one widget, so they stay a pair.
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        const QVariant own = w->property("accentColor");
        if (!own.isValid()) continue;
        accent = own.value<QColor>();
        onAccent = w->property("onAccentColor").value<QColor>();
        break;
    }
    QColor tint = accent;
    tint.setAlphaF(0.12);
    QColor outline = accent;
    outline.setAlphaF(0.45);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    p.setOpacity(isEnabled() ? 1.0 : 0.38);
    p.setPen(QPen(outline, 1));
    p.setBrush(isChecked() ? accent : tint);
    p.drawRoundedRect(track, radius, radius);
    // At 44 by 24 the track is 42 by 22 from (1, 1) and the thumb is 22 - 6 = 16 wide, 3 px inside
    // the track. It sits at x 4 when off and at 43 - 3 - 16 = 24 when on.
    const qreal d = track.height() - 6;
    const qreal x = isChecked() ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? onAccent : accent);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(outline, 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

}  // namespace tessarine_studio
