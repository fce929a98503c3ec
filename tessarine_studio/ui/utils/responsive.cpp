/*
 * Counts a view as mobile when its top-level window, not the view itself, is under 600 logical
 * pixels wide.
 */
#include "ui/utils/responsive.h"

#include <QWidget>

namespace tessarine_studio {

bool isMobileScreen(double logicalWidth) { return logicalWidth < 600.0; }  // NaN compares false

bool isMobileScreen(const QWidget& view) {
    const QWidget* window = view.window();
    return isMobileScreen(static_cast<double>(window ? window->width() : view.width()));
}

}  // namespace tessarine_studio
