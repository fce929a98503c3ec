#pragma once

// The studio's one window: frameless, titled "Tessarine Studio", holding the application's view.

#include <QWidget>

namespace tessarine_host {

class MainWindow : public QWidget {
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Makes the view the window's content, keeping the window's size.
    void setView(QWidget* view);
    QWidget* view() const { return view_; }

private:
    QWidget* view_ = nullptr;
};

}  // namespace tessarine_host
