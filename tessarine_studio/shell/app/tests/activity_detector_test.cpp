// What keeps the author present: key presses (repeats too), pointer presses and moves with a
// button held, delivered to a widget; never key releases, hover or the wheel. Nothing is consumed.
#include "shell/app/activity_detector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace tessarine_studio {
namespace {

// Every case goes through the same real field, so the table decides only whether the detector
// reports, while the check at the end covers that the field still receives its input.
TEST(ActivityDetector, CountsPressesAndHeldMovesAndConsumesNothing) {
    int reported = 0;
    // The detector gets a callback and no widget, so it has to notice events sent to a field it
    // was never told about.
    ActivityDetector detector([&] { ++reported; });
    QLineEdit field;
    field.show();
    const QPointF at(5, 5);
    struct Case {
        const char* name;
        // A factory instead of a ready event: each event is built just before delivery and used
        // once, because delivery changes an event's accepted flag.
        std::function<std::unique_ptr<QEvent>()> make;
        bool counts;
    };
    const std::vector<Case> cases = {
        {"key press", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); }, true},
        {"key repeat",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true); }, true},
        {"key release",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); }, false},
        {"pointer press",
         [&] { return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); },
         true},
        {"move with a button held",
         [&] { return std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier); }, true},
        {"hover", [&] { return std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier); },
         false},
        {"pointer release",
         [&] { return std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier); },
         false},
        {"wheel",
         [&] {
             // An angle delta of 120 is one ordinary wheel notch: Qt counts eighths of a degree,
             // so 120 / 8 = 15 degrees.
             return std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                                  false);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = reported;
        auto event = c.make();
        // sendEvent delivers synchronously, so the counter can be read on the next line without
        // running an event loop.
        QApplication::sendEvent(&field, event.get());
        // Only the difference counts, and more than one report for a single event would still
        // pass.
        EXPECT_EQ(reported - before > 0, c.counts);
    }
    // The field still got its keys.
    field.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(&field, &press);
    EXPECT_EQ(field.text(), QStringLiteral("b"));
}

}  // namespace
}  // namespace tessarine_studio
