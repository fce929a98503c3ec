#pragma once

// A short message at the bottom of the window: it goes away by itself, or, with an action,
// stays until the author acts on it or dismisses it. A new message replaces the one shown.

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace tessarine_studio {

struct ShellMessageAction {
    QString label;
    std::function<void()> run;
};

struct ShellMessageOptions {
    std::chrono::milliseconds duration{4000};
    std::optional<ShellMessageAction> action;
    // Ignores the duration: the message waits for its action or its close button.
    bool stayUntilDismissed = false;
};

// Shows the text over the bottom of the context's window for 4 seconds.
void showShellMessage(QWidget* context, const QString& text);
void showShellMessage(QWidget* context, const QString& text, ShellMessageOptions options);
// A failure handler for `launch` that shows the error's text over the context's window, as long
// as that window is still there (the context itself may be rebuilt meanwhile).
std::function<void(const QString&)> shellMessageOnError(QWidget* context);
// Hides the message shown over the context's window, if any.
void hideShellMessage(QWidget* context);
// The text of the message shown over the context's window now, empty when none (tests).
QString currentShellMessage(QWidget* context);
// Presses the action of the message shown now; false when it has none (tests).
bool triggerShellMessageAction(QWidget* context);

}  // namespace tessarine_studio
