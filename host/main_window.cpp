/*
 * Builds a frameless window around a layout without margins and swaps the one view it holds.
 */
#include "main_window.h"

#include <QVBoxLayout>

namespace tessarine_host {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Tessarine Studio"));
    setObjectName(QStringLiteral("MainWindow"));
    // Closing the window ends the studio.
    setAttribute(Qt::WA_QuitOnClose);
    setMinimumSize(480, 360);
    resize(1280, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void MainWindow::setView(QWidget* view) {
    const QSize size = this->size();
    if (view_) {
        layout()->removeWidget(view_);
        // Deferred deletion lets the old view finish an event it may be handling while it is
        // replaced.
        view_->deleteLater();
    }
    view_ = view;
    // Adding the view makes it a child of the window, which then deletes it.
    layout()->addWidget(view);
    resize(size);
}

}  // namespace tessarine_host
