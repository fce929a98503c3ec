#pragma once

// Following the studio's appearance: after the palette or the UI scale really changed, the
// application root sends every widget of the window an event of this type, once the current
// event has been handled. Widgets that read TessarineColors and the scale factor while painting
// need nothing (they are repainted); a look baked into a widget's palette or style sheet when it
// is built follows through followAppearance.

#include <QEvent>

#include <functional>

class QWidget;

namespace tessarine_studio {

QEvent::Type appearanceChangedEventType();

// Runs `restyle` now and again at each appearance change, for as long as `widget` lives.
void followAppearance(QWidget* widget, std::function<void()> restyle);

}  // namespace tessarine_studio
