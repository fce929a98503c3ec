#pragma once

// The studio's widget style: the platform's, with check boxes and radio buttons outlined in the
// ink of their own label, so that an unchecked box shows on dark panels as on light ones.

#include <QProxyStyle>

namespace tessarine_studio {

class IndicatorStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// Makes the application use the style once; later calls change nothing.
void installIndicatorStyle();

}  // namespace tessarine_studio
