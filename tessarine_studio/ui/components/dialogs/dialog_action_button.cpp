/*
 * Paints a dialog button entirely by itself, with colours, label weight and size derived from its
 * kind, the current theme and the UI scale. setLoading switches between the label and a
 * timer-driven spinner, and the show and hide events re-evaluate the same timer. sizeHint and
 * paintEvent share labelFont and the padding constants, so a change to one usually needs the
 * matching change in the other.
 */
#include "ui/components/dialogs/dialog_action_button.h"

#include "ui/theme/tessarine_theme.h"
#include "core/preferences/ui_scale.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace tessarine_studio {

// Between a leading icon and the label.
constexpr int kActionIconGap = 8;

namespace {
constexpr QRgb kDestructiveBackground = 0xFF8A4A4A;
// In pixels before UI scaling: a factor of 1.5 gives 21.
constexpr int kLabelSize = 14;
}  // namespace

DialogActionButton::DialogActionButton(const QString& label, Kind kind, QWidget* parent)
    : QPushButton(label, parent), kind_(kind), spinnerTimer_(new QTimer(this)) {
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    setFont(labelFont());
    spinnerTimer_->setInterval(16);
    connect(spinnerTimer_, &QTimer::timeout, this, [this] {
        // 8 degrees every 16 ms makes a full turn in 45 ticks, about 0.72 s.
        spinnerAngle_ = (spinnerAngle_ + 8) % 360;
        update();
    });
}

// Ending the loading state enables the button whatever its state was before, so a caller that
// wants it disabled must do that afterwards. A call that changes nothing returns early and leaves
// the enabled state alone.
void DialogActionButton::setLoading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    setEnabled(!loading);
    updateSpinnerTimer();
    update();
}

QColor DialogActionButton::backgroundColor() const {
    switch (kind_) {
        case Kind::primary:
            return currentTheme().colorScheme.primary;
        case Kind::destructive:
            return QColor::fromRgba(kDestructiveBackground);
        case Kind::secondary:
            return QColor(Qt::transparent);
    }
    return QColor(Qt::transparent);
}

QColor DialogActionButton::labelColor() const {
    if (kind_ == Kind::secondary) return withOpacity(currentTheme().colorScheme.onSurface, 0.68);
    return QColor(Qt::white);
}

int DialogActionButton::labelWeight() const { return kind_ == Kind::secondary ? 600 : 700; }

// Computed afresh on each call, so a new scale factor shows at the next paint; the size never
// falls below one pixel.
QFont DialogActionButton::labelFont() const {
    QFont f = font();
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(kLabelSize * globalUiScaleFactor()))));
    f.setWeight(static_cast<QFont::Weight>(labelWeight()));
    return f;
}

QSize DialogActionButton::sizeHint() const {
    const QFontMetrics fm(labelFont());
    const int labelWidth =
        showsSpinner() ? std::max(kSpinnerSize, fm.horizontalAdvance(text())) : fm.horizontalAdvance(text());
    // The spinner's height is reserved even when idle, so the button does not grow when loading
    // starts. A label 40 wide and 17 high without an icon gives 40 + 48 = 88 by 18 + 28 = 46.
    const int labelHeight = std::max(fm.height(), kSpinnerSize);
    // An icon, when set, leads the label.
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + kActionIconGap;
    return {labelWidth + iconWidth + 2 * kHorizontalPadding, labelHeight + 2 * kVerticalPadding};
}

void DialogActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, kCornerRadius, kCornerRadius);
    p.fillPath(shape, backgroundColor());
    // Hover and press feedback: a veil in the label's colour.
    if (isEnabled() && (isDown() || underMouse())) p.fillPath(shape, withOpacity(labelColor(), isDown() ? 0.12 : 0.08));
    if (hasFocus() && isEnabled()) {
        p.setPen(QPen(withOpacity(labelColor(), 0.6), 1));
        p.drawPath(shape);
    }

    if (showsSpinner()) {
        const QRectF spinner((width() - kSpinnerSize) / 2.0, (height() - kSpinnerSize) / 2.0, kSpinnerSize,
                             kSpinnerSize);
        p.setPen(QPen(Qt::white, kSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
        // A pen draws centred on its path, so pulling the box in by half the stroke keeps the
        // whole ring inside the 18 pixels.
        const QRectF arc =
            spinner.adjusted(kSpinnerStroke / 2.0, kSpinnerStroke / 2.0, -kSpinnerStroke / 2.0, -kSpinnerStroke / 2.0);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise; the negated start makes the
        // spinner turn clockwise, and the 270-degree span leaves a quarter open.
        p.drawArc(arc, -spinnerAngle_ * 16, 270 * 16);
        return;
    }
    QColor label = labelColor();
    // Loading also disables the button, but a secondary or destructive one still shows its label
    // then and keeps it at full strength.
    if (!isEnabled() && !loading_) label = withOpacity(label, 0.38);
    p.setPen(label);
    p.setFont(labelFont());
    if (icon().isNull()) {
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const QSize glyph = iconSize();
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    // Centres icon, gap and label as one group: in a width of 120 with an 18-pixel icon and 40
    // pixels of text, the icon starts at 27 and the text at 53.
    const int left = (width() - glyph.width() - kActionIconGap - textWidth) / 2;
    icon().paint(&p, QRect(QPoint(left, (height() - glyph.height()) / 2), glyph));
    p.drawText(QRect(left + glyph.width() + kActionIconGap, 0, textWidth + 1, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

void DialogActionButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The size hint depends on the font, so the layout has to be told to ask for it again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}

// Starts the spinner of a button that was set loading before it was shown, when setLoading left
// the timer stopped.
void DialogActionButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    updateSpinnerTimer();
}

void DialogActionButton::hideEvent(QHideEvent* event) {
    QPushButton::hideEvent(event);
    updateSpinnerTimer();
}

void DialogActionButton::updateSpinnerTimer() {
    // The spinner turns only while someone can see it.
    if (showsSpinner() && isVisible()) spinnerTimer_->start();
    else spinnerTimer_->stop();
}

}  // namespace tessarine_studio
