/*
 * Stacks the logo and a 28-pixel translucent white ring between two stretches that keep them
 * centred, over a plain background fill. The ring starts and stops itself with visibility, so no
 * caller has to start it.
 */
#include "shell/startup/splash_screen.h"

#include "shell/startup/startup_widgets.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessarine_studio {

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent), progress_(new ProgressRing(28, 2.5, QColor(255, 255, 255, 178))) {
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(makeLogoLabel(140), 0, Qt::AlignHCenter);
    column->addSpacing(32);
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void SplashScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgba(kStartupBackground)); }

}  // namespace tessarine_studio
