/*
 * Renders a check box and a radio button off screen and measures how strongly their unchecked
 * indicators stand out from a dark panel. The helper gives the button the palette and the style
 * under test, paints it into an image and scans the indicator's rectangle. Each test passes when
 * the largest colour distance found there exceeds a threshold.
 */
#include "ui/theme/indicator_style.h"

#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tessarine_studio;

// How far the brightest pixel of the indicator's area stands from the panel's colour.
int contrastOfIndicator(QAbstractButton& button, QStyle& style, QStyle::SubElement indicator) {
    QPalette dark = button.palette();
    // Window, Base and Button share one colour, so a box filled with any of them adds no contrast;
    // the outline has to supply it.
    dark.setColor(QPalette::Window, QColor(0x1E, 0x21, 0x38));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x21, 0x38));
    dark.setColor(QPalette::Button, QColor(0x1E, 0x21, 0x38));
    dark.setColor(QPalette::WindowText, QColor(0xF2, 0xEB, 0xDD));
    button.setPalette(dark);
    button.setStyle(&style);
    button.setText(QStringLiteral("Show word count"));
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(dark.color(QPalette::Window));
    // DrawChildren leaves out the window background, so the fill above stays as the panel.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect box = style.subElementRect(indicator, &option, &button);
    int best = 0;
    const QColor panel = dark.color(QPalette::Window);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            best = std::max(best, std::abs(c.red() - panel.red()) + std::abs(c.green() - panel.green()) +
                                      std::abs(c.blue() - panel.blue()));
        }
    return best;
}

TEST(IndicatorStyleTest, AnUncheckedBoxAndRadioShowOnADarkPanel) {
    // Declared before the buttons so that it outlives them: setStyle does not take ownership.
    IndicatorStyle style;
    QCheckBox box;
    EXPECT_GT(contrastOfIndicator(box, style, QStyle::SE_CheckBoxIndicator), 200);
    QRadioButton radio;
    EXPECT_GT(contrastOfIndicator(radio, style, QStyle::SE_RadioButtonIndicator), 200);
}

}  // namespace
