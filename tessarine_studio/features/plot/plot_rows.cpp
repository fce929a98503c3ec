/*
 * Paints and sizes one choice row in two looks, a card with an optional second line and a plainer
 * option that gets a box only when chosen. The owner drives the state: a click emits the button's
 * signal but does not change selected_, so setSelected must be called for the row to show the
 * choice. Each setter stores its value and asks for a repaint, and paintEvent derives everything
 * else from those fields.
 */
#include "features/plot/plot_rows.h"

#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/theme/theme_fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace tessarine_studio {

namespace {

QColor alpha(QColor c, double opacity) {
    c.setAlphaF(opacity);
    return c;
}

}  // namespace

// The accent is taken from the theme once, here; a later theme change reaches the row through
// setAccent.
ChoiceRow::ChoiceRow(Look look, QString label, QString subtitle, QWidget* parent)
    : QAbstractButton(parent),
      look_(look),
      subtitle_(std::move(subtitle)),
      accent_(currentTheme().colorScheme.primary) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
}

void ChoiceRow::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void ChoiceRow::setMuted(bool muted) {
    muted_ = muted;
    update();
}

void ChoiceRow::setAccent(const QColor& accent) {
    accent_ = accent;
    update();
}

// A selectable row is 42 high with one line and 62 with two (22 + 20 * 2). An option row stays at
// 40 whatever its subtitle.
QSize ChoiceRow::sizeHint() const {
    const int lines = subtitle_.isEmpty() ? 1 : 2;
    return {240, look_ == Look::selectableRow ? 22 + 20 * lines : 40};
}

void ChoiceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box =
        QRectF(rect()).adjusted(1, look_ == Look::labelOption ? 3 : 2, -1, look_ == Look::labelOption ? -3 : -2);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    const bool rowLook = look_ == Look::selectableRow;
    if (selected_) {
        p.fillPath(path, alpha(accent_, rowLook ? 0.08 : 0.10));
        p.setPen(QPen(alpha(accent_, rowLook ? 0.35 : 0.40), 1.5));
        p.drawPath(path);
    } else if (rowLook) {
        p.fillPath(path, Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, 20), 1));
        p.drawPath(path);
    }
    QFont font = currentTheme().bodyMedium.font();
    font.setWeight(selected_ ? (rowLook ? QFont::DemiBold : QFont::Bold) : (rowLook ? QFont::Normal : QFont::Medium));
    p.setFont(font);
    QColor ink = selected_ && rowLook ? accent_ : TessarineColors::inkBlack;
    // Applied after the selected colour is picked, so a muted row fades the accent as well. The
    // subtitle and the check mark keep their strength.
    if (muted_) ink = alpha(ink, 0.40);
    p.setPen(ink);
    // A selected row gives up 36 pixels on the right, which keeps the label clear of the mark
    // centred 20 pixels from that edge.
    const QRectF text = box.adjusted(14, 0, selected_ ? -36 : -14, 0);
    if (subtitle_.isEmpty()) {
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, this->text());
    } else {
        // The halves meet in one line: at height 62 the box runs from 2 to 60, the label sits at
        // the bottom of 8 to 33 and the subtitle starts at 33.
        const QRectF top(text.left(), text.top() + 6, text.width(), text.height() / 2 - 4);
        p.drawText(top, Qt::AlignBottom | Qt::AlignLeft, this->text());
        QFont small = font;
        small.setWeight(QFont::Normal);
        setScaledSize(small, font, 0.85);
        p.setFont(small);
        p.setPen(alpha(TessarineColors::inkBlack, 0.55));
        const QRectF bottom(text.left(), text.center().y() + 2, text.width(), text.height() / 2 - 6);
        p.drawText(bottom, Qt::AlignTop | Qt::AlignLeft, subtitle_);
    }
    if (selected_) {
        p.setPen(QPen(accent_, 2));
        const QPointF c(box.right() - 20, box.center().y());
        if (rowLook) {
            p.setBrush(accent_);
            p.drawEllipse(c, 9, 9);
            p.setPen(QPen(Qt::white, 2));
        }
        p.drawLine(QPointF(c.x() - 4.5, c.y()), QPointF(c.x() - 1.5, c.y() + 3.5));
        p.drawLine(QPointF(c.x() - 1.5, c.y() + 3.5), QPointF(c.x() + 4.5, c.y() - 3.5));
    }
}

}  // namespace tessarine_studio
