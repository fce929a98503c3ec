#pragma once

// Pointer and keys for the tool screens' widget tests, sent as the window system sends them.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace tessarine_studio::tools::tool_tests {

// A click at the widget's centre.
inline void press(QWidget* widget) {
    ASSERT_TRUE(widget);
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

inline void typeKeys(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &key);
    }
}

// Ctrl+Z.
inline void undoKey(QWidget* widget) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::sendEvent(widget, &key);
}

}  // namespace tessarine_studio::tools::tool_tests
