#pragma once

// A short message at the bottom of the window that goes away by itself.

#include <QString>

class QWidget;

namespace tessarine_studio {

// Shows the text over the bottom of the context's window for 4 seconds.
void showShellMessage(QWidget* context, const QString& text);
// The text of the message shown over the context's window now, empty when none (tests).
QString currentShellMessage(QWidget* context);

}  // namespace tessarine_studio
