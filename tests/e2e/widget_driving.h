#pragma once

// Driving the studio's widgets from an end-to-end test: typing and clicking (waits: test_wait.h).

#include "test_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>

namespace tessarine_testing {

// The start-up's restore and validation deadlines, held for good: their expiry is tested on a
// driven clock elsewhere; in real time they would fire in the middle of these tests.
inline QCoro::Task<void> deadlineThatNeverPasses(std::chrono::milliseconds) {
    struct Never {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    co_await Never{};
}

inline void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

// Keys with their text, pressed and released, as typing in the rich editor sends them.
inline void sendKeys(QWidget* to, const QString& text) {
    to->setFocus();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(to, &release);
    }
}

// A menu's entry by its label, looked for in its submenus too; null when there is none.
inline QAction* menuEntryLabelled(QMenu* menu, const QString& label) {
    for (QAction* action : menu->actions()) {
        if (action->text() == label) return action;
        if (action->menu())
            if (QAction* inner = menuEntryLabelled(action->menu(), label)) return inner;
    }
    return nullptr;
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

// Whether an author could click the widget now: shown, enabled and laid out. A card built a
// moment ago may have no height yet, and a click at its centre hits nothing.
inline bool clickable(const QWidget* widget) {
    if (!widget || !widget->isVisible() || !widget->isEnabled() || widget->rect().isEmpty()) return false;
    const QSize least = widget->minimumSizeHint();
    return widget->width() >= least.width() && widget->height() >= least.height();
}

// Clicks the widget `find` gives once it is clickable, as an author waits to see a button before
// pressing it. It is looked up at the moment of the click, with no event in between: a list
// rebuilt meanwhile (a reload) is clicked in its new card, never in one being deleted.
template <typename F>
void clickWhenShown(F&& find, const char* what = "the widget") {
    QWidget* widget = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            widget = find();
            return clickable(widget);
        },
        std::chrono::milliseconds(60000)))
        << what << " never showed to be clicked";
    click(widget);
}

}  // namespace tessarine_testing
