#pragma once

// Driving the studio's widgets from an end-to-end test: waiting on the event loop, typing, clicking.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace tessarine_testing {

// Runs the event loop until `condition` holds, for at most `rounds` turns of 5 ms.
template <typename F>
bool waitUntil(F condition, int rounds = 2000) {
    for (int i = 0; i < rounds && !condition(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

inline void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

// A click at the centre of a widget that must exist and be enabled.
inline void click(QWidget* widget) {
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isEnabled());
    const QPointF local = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace tessarine_testing
