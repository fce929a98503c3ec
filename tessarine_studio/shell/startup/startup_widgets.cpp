/*
 * Supplies the logo, the ring, the two button styles and the text cutting used by the start-up
 * screens. The ring drives itself: show and hide events run a timer, each tick advances the angle
 * and asks for a repaint. The filled button owns such a ring and shows it in place of its label
 * while loading.
 */
#include "shell/startup/startup_widgets.h"

#include "ui/components/app_assets.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>

namespace tessarine_studio {

QPixmap appLogo(int width) {
    QPixmap logo(appAssetPath(QStringLiteral("images/logo_new.png")));
    // A missing image is passed on as a null pixmap, without trying to scale it.
    if (logo.isNull()) return logo;
    return logo.scaledToWidth(width, Qt::SmoothTransformation);
}

QWidget* makeLogoLabel(int width, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(appLogo(width));
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(QStringLiteral("Tessarine"));
    return label;
}

// ---- progress ring ----

ProgressRing::ProgressRing(int diameter, double stroke, QColor color, QWidget* parent)
    : QWidget(parent), stroke_(stroke), color_(std::move(color)), timer_(new QTimer(this)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // About 60 ticks a second at 6 degrees each: a full turn takes 60 ticks, or about 960 ms.
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

bool ProgressRing::isSpinning() const { return timer_->isActive(); }

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the pen lies outside the arc's path, so the box shrinks by that half plus half a pixel
    // for smoothing. A 28-pixel ring with stroke 2.5 is inset by 1.75, leaving a box of 24.5. Qt
    // counts arc angles in sixteenths of a degree, anticlockwise, hence the factor 16 and the
    // minus sign below.
    const double inset = stroke_ / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A quarter-and-a-bit arc that goes round.
    p.drawArc(box, -angle_ * 16, 100 * 16);
}

// Tying the timer to visibility keeps a hidden ring from waking the event loop.
void ProgressRing::showEvent(QShowEvent*) { timer_->start(); }
void ProgressRing::hideEvent(QHideEvent*) { timer_->stop(); }

// ---- filled button ----

FilledButton::FilledButton(const QString& label, QColor color, QWidget* parent)
    : QPushButton(label, parent), color_(std::move(color)), ring_(new ProgressRing(18, 2, Qt::white, this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    setFont(f);
    // An explicit hide keeps the ring hidden when the button is shown; otherwise a child appears
    // together with its parent.
    ring_->hide();
}

void FilledButton::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    ring_->setVisible(loading);
    update();
}

QSize FilledButton::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 48, fm.height() + 24};
}

void FilledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    // The order sets the priority: disabled wins over pressed, and pressed over hovered.
    if (!isEnabled()) fill.setAlphaF(0.4);
    else if (isDown()) fill = fill.darker(115);
    else if (underMouse()) fill = fill.lighter(110);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, fill);
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
        p.drawPath(path);
    }
    ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
    // The ring takes the label's place, so the text is left out while loading.
    if (loading_) return;
    QColor ink(Qt::white);
    if (!isEnabled()) ink.setAlphaF(0.6);
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- text button ----

TextButton::TextButton(const QString& label, QColor color, QWidget* parent)
    : QPushButton(label, parent), color_(std::move(color)) {
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor ink = color_;
    if (!isEnabled()) ink.setAlphaF(0.4);
    QFont f = font();
    f.setUnderline(underMouse() && isEnabled());
    p.setFont(f);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// Lays the text out line by line and rewrites it only when it needs more than maxLines lines. For
// non-empty text maxLines must be at least 1, because the cut replaces the last line collected.
QString elideToLines(const QString& text, const QFont& font, int width, int maxLines) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before the line's start and length are read, since it decides
        // where the line breaks.
        line.setLineWidth(width);
        // One line beyond the limit is created just to learn that text is left over. With a limit
        // of 4 the fifth line stops the loop, and lastStart still points at the fourth.
        if (lines.size() == maxLines) {
            more = true;
            break;
        }
        lastStart = line.textStart();
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Text that fits is returned untouched, with no line breaks added, and wrapping is left to the
    // label.
    if (!more) return text;
    // The last line takes the rest of the text, cut with an ellipsis.
    lines.last() = QFontMetrics(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
    return lines.join(u'\n');
}

}  // namespace tessarine_studio
