#pragma once
// Responsive helpers (ui): which layout a window's width calls for.

class QWidget;

namespace tessarine_studio {

// Narrow-window layouts: true below 600 logical pixels (and false for a width that is not a
// number).
bool isMobileScreen(double logicalWidth);
// The same for the width of the view's window.
bool isMobileScreen(const QWidget& view);

}  // namespace tessarine_studio
