/*
 * Paints a turning arc and swaps it in for a button's label or icon while work runs. Showing the
 * circle starts a timer that advances an angle and repaints; hiding it stops the timer. The two
 * swap functions keep the replaced label or icon in a dynamic property of the button and find the
 * circle again by its object name, so they hold no state of their own. A small event filter, owned
 * by the circle, keeps it in place when the button changes size.
 */
#include "ui/components/controls/progress_circle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>

namespace tessarine_studio {

namespace {

const char* const kLabelProperty = "tessarineLabelWhileBusy";
const char* const kCircleName = "buttonProgressCircle";
const char* const kIconProperty = "tessarineIconWhileBusy";

// Walks from the widget itself up through its parents and takes the first one that has the
// property, so a nearer setting wins over one further out.
QColor accentOf(const QWidget* widget, bool onAccent) {
    const char* property = onAccent ? "onAccentColor" : "accentColor";
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant own = w->property(property);
        if (own.isValid()) return own.value<QColor>();
    }
    return onAccent ? QColor(Qt::white) : widget->palette().color(QPalette::Highlight);
}

// Keeps the circle over the whole button as the button changes size.
class FollowParent final : public QObject {
public:
    // The filter is a child of the circle and is deleted with it. The circle must already have a
    // parent here, since parentWidget() is used without a check.
    FollowParent(QWidget* circle) : QObject(circle), circle_(circle) { circle->parentWidget()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == circle_->parentWidget() && event->type() == QEvent::Resize)
            circle_->setGeometry(circle_->parentWidget()->rect());
        // False passes the event on, so the button still handles its own resize.
        return false;
    }

private:
    QWidget* circle_;
};

// Where the button's style draws its icon: icon and label centred together in the contents.
QRect iconRect(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QSize icon = button->iconSize();
    constexpr int kIconSpacing = 4;  // as QPushButton's size hint counts it
    int width = icon.width();
    if (!option.text.isEmpty()) width += kIconSpacing + button->fontMetrics().horizontalAdvance(option.text);
    // With contents 100 wide starting at x 0, a 16 px icon and a 40 px label, width is 16 + 4 + 40
    // = 60 and the icon starts at (100 - 60) / 2 = 20. Only the icon size is used, not the icon,
    // so a blank icon gives the same place.
    return QRect(contents.x() + (contents.width() - width) / 2, contents.y() + (contents.height() - icon.height()) / 2,
                 icon.width(), icon.height());
}

// Keeps the circle on the icon's place as the button changes size or label.
class FollowIcon final : public QObject {
public:
    FollowIcon(QWidget* circle) : QObject(circle), circle_(circle) { circle->parentWidget()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == circle_->parentWidget() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange || event->type() == QEvent::Polish))
            circle_->setGeometry(iconRect(static_cast<QAbstractButton*>(circle_->parentWidget())));
        return false;
    }

private:
    QWidget* circle_;
};

}  // namespace

ProgressCircle::ProgressCircle(int diameter, QWidget* parent)
    : QWidget(parent), diameter_(diameter), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("progressCircle"));
    // Clicks on the circle reach the button under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Steps of 8 degrees make a full turn in 45 ticks, about 0.72 s at 16 ms each; the modulo
        // keeps the angle below 360.
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

QSize ProgressCircle::sizeHint() const { return {diameter_, diameter_}; }

bool ProgressCircle::isTurning() const { return timer_->isActive(); }

void ProgressCircle::setOnAccent(bool onAccent) {
    onAccent_ = onAccent;
    update();
}

QColor ProgressCircle::colour() const { return accentOf(this, onAccent_); }

void ProgressCircle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends the show event only when the circle really becomes visible, so one inside a hidden
    // parent does not tick.
    timer_->start();
}

void ProgressCircle::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

void ProgressCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = diameter_ >= 16 ? 2.0 : 1.5;
    // The pen straddles the outline, so the square shrinks by one stroke to keep the ring inside
    // the widget. A diameter of 18 in an 18 by 18 widget gives a side of 16 placed at (1, 1); in a
    // larger widget the ring keeps its diameter and is centred.
    const qreal side = std::min<qreal>(diameter_, std::min(width(), height())) - stroke;
    const QRectF arc((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor ink = colour();
    QColor faint = ink;
    faint.setAlphaF(0.18f);
    p.setPen(QPen(faint, stroke));
    p.drawEllipse(arc);
    p.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The negated
    // start makes the arc turn clockwise; its length is 100 degrees.
    p.drawArc(arc, -angle_ * 16, 100 * 16);
}

void showProgressInsteadOfIcon(QAbstractButton* button, bool busy) {
    auto* circle = button->findChild<ProgressCircle*>(QLatin1String(kCircleName), Qt::FindDirectChildrenOnly);
    // isHidden() reports whether the circle itself was hidden, not whether it is on screen, so a
    // busy button on a page out of view still counts as busy.
    const bool shown = circle && !circle->isHidden();
    // Repeating the current state must do nothing: a second busy call would store the blank
    // picture over the real icon.
    if (busy == shown) return;
    if (busy) {
        button->setProperty(kIconProperty, QVariant::fromValue(button->icon()));
        // An empty picture of the icon's size keeps the label where it stands.
        QPixmap blank(button->iconSize());
        blank.fill(Qt::transparent);
        button->setIcon(QIcon(blank));
        if (!circle) {
            circle = new ProgressCircle(button->iconSize().height(), button);
            // Replaces the name set by the constructor; the lookups search for this one.
            circle->setObjectName(QLatin1String(kCircleName));
            new FollowIcon(circle);
        }
        circle->setGeometry(iconRect(button));
        circle->show();
        return;
    }
    circle->hide();
    button->setIcon(button->property(kIconProperty).value<QIcon>());
}

ProgressCircle* buttonProgressCircle(const QAbstractButton* button) {
    auto* circle = button->findChild<ProgressCircle*>(QLatin1String(kCircleName), Qt::FindDirectChildrenOnly);
    return circle && !circle->isHidden() ? circle : nullptr;
}

void showProgressInsteadOfLabel(QAbstractButton* button, bool busy) {
    auto* circle = button->findChild<ProgressCircle*>(QLatin1String(kCircleName), Qt::FindDirectChildrenOnly);
    const bool shown = circle && !circle->isHidden();
    // As with the icon, a second busy call would otherwise store the emptied text as the label.
    if (busy == shown) return;
    if (busy) {
        // The width stays: the row does not jump when the label goes.
        button->setMinimumWidth(button->sizeHint().width());
        // Must come before the text is cleared, as the label is kept nowhere else.
        button->setProperty(kLabelProperty, button->text());
        button->setText(QString());
        if (!circle) {
            circle = new ProgressCircle(16, button);
            circle->setObjectName(QLatin1String(kCircleName));
            new FollowParent(circle);
        }
        // Read at each start, since the circle is reused and the button's variant may have
        // changed.
        circle->setOnAccent(button->property("variant").toString() == QLatin1String("filled"));
        circle->setGeometry(button->rect());
        circle->show();
        return;
    }
    circle->hide();
    button->setText(button->property(kLabelProperty).toString());
    button->setMinimumWidth(0);
}

}  // namespace tessarine_studio
