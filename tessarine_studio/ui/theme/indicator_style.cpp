#include "ui/theme/indicator_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace tessarine_studio {

void IndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) return;
    // The platform draws the box's edge a shade darker than the panel: on a dark panel that is
    // nothing at all. The label's ink contrasts with whatever the panel is.
    QColor ink = option->palette.color(QPalette::WindowText);
    ink.setAlphaF(option->state & State_Enabled ? 0.65f : 0.3f);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ink, 1.2));
    painter->setBrush(Qt::NoBrush);
    const QRectF box = QRectF(option->rect).adjusted(0.6, 0.6, -0.6, -0.6);
    if (element == PE_IndicatorRadioButton) painter->drawEllipse(box);
    else painter->drawRoundedRect(box, 2, 2);
    painter->restore();
}

void installIndicatorStyle() {
    if (dynamic_cast<IndicatorStyle*>(QApplication::style())) return;
    // The application owns the style from here on.
    QApplication::setStyle(new IndicatorStyle);
}

}  // namespace tessarine_studio
