#pragma once
// Start-up error screen (shell): what the window shows when the studio cannot start, with a retry.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace tessarine_studio {

class FilledButton;

// Shown when start-up failed: what happened and a "Retry" that runs the whole start-up again.
class StartupErrorScreen : public QWidget {
public:
    StartupErrorScreen(std::function<void()> onRetry, const QString& message, QWidget* parent = nullptr);

    // The message line; null when the message is empty.
    QLabel* messageLabel() const { return message_; }
    FilledButton* retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* message_ = nullptr;
    FilledButton* retry_;
};

}  // namespace tessarine_studio
