#pragma once
// Splash screen (shell): the window while the studio starts.

#include <QWidget>

namespace tessarine_studio {

class ProgressRing;

// The whole window while the studio starts: the logo and a spinning ring on the shell colour.
class SplashScreen : public QWidget {
public:
    explicit SplashScreen(QWidget* parent = nullptr);
    ProgressRing* progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProgressRing* progress_;
};

}  // namespace tessarine_studio
