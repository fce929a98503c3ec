/*
 * Tests a slider over real numbers: how a value is limited and rounded to steps, and which signals
 * an edit sends. GestureLog writes the signals down as words, so a test can compare their order.
 * Placing the handle from code must stay silent, while user input is wrapped in a start and an
 * end: one pair for a whole drag, one pair for each key press.
 */
#include "ui/components/real_slider.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <string>

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tessarine_studio::RealSlider;
using tessarine_studio::realSliderClamp;

// What the slider told, in order: "start", "value", "end".
struct GestureLog {
    std::vector<std::string> events;
    // The lambdas hold this, and the connections last as long as the slider. The log must
    // therefore not be copied or moved, and must be alive whenever the slider signals.
    explicit GestureLog(RealSlider& slider) {
        QObject::connect(&slider, &RealSlider::gestureStarted, [this] { events.push_back("start"); });
        QObject::connect(&slider, &RealSlider::realValueChanged, [this](double) { events.push_back("value"); });
        QObject::connect(&slider, &RealSlider::gestureEnded, [this] { events.push_back("end"); });
    }
};

// The style decides where the handle lies, so it is asked with the slider's present range and
// position. The option is filled by hand because QSlider's own initStyleOption is protected.
QPoint handleCentre(RealSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

TEST(RealSlider, StepsAndClampingOfTheHandle) {
    struct Case {
        const char* name;
        double lower, upper;
        int steps;
        double placed, shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Steps divide the range evenly: 12 / 24 = 0.5, so 2.6 is 5.2 steps, rounds to 5 and shows
    // 2.5. Zero steps means no rounding, and 0.3333 must come back within 1e-9.
    const Case cases[] = {
        {"border width above the range", 0, 12, 24, 20, 12},
        {"half steps", 0, 12, 24, 2.5, 2.5},
        {"rounded to the nearest step", 0, 12, 24, 2.6, 2.5},
        {"rotation below the range", -15, 15, 60, -40, -15},
        {"not a number", -180, 180, 360, nan, -180},
        {"continuous", 0.05, 1, 0, 0.3333, 0.3333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealSlider slider(c.lower, c.upper, c.steps);
        slider.placeHandle(c.placed);
        EXPECT_NEAR(slider.realValue(), c.shown, 1e-9);
    }
    // Comparisons with NaN are false, so a plain clamp would let it through; here it becomes the
    // lower bound.
    EXPECT_EQ(realSliderClamp(nan, 1, 2), 1);
    EXPECT_EQ(realSliderClamp(7, 2, 4), 4);
}

TEST(RealSlider, PlacingTheHandleTellsNobody) {
    RealSlider slider(0, 1);
    GestureLog log(slider);
    slider.placeHandle(0.5);
    EXPECT_TRUE(log.events.empty());
}

TEST(RealSlider, APointerDragIsOneGesture) {
    RealSlider slider(0, 36, 36);
    slider.resize(300, 30);
    slider.show();
    // The handle is measured only once the window is on screen with its final size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    GestureLog gestures(slider);
    const QPoint start = handleCentre(slider);
    // The press must hit the handle itself, since a press on the groove is not a drag of the
    // handle.
    QTest::mousePress(&slider, Qt::LeftButton, {}, start);
    for (int dx = 20; dx <= 120; dx += 20) {
        // A move is caused by no button, hence NoButton, while LeftButton is reported as held
        // down.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), slider.mapToGlobal(start + QPoint(dx, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, start + QPoint(120, 0));
    const auto& log = gestures.events;
    // At least a start, two values and an end. The exact number of values depends on how the style
    // maps pixels to steps.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.front(), "start");
    EXPECT_EQ(log.back(), "end");
    EXPECT_EQ(std::count(log.begin(), log.end(), "start"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 1);
    EXPECT_GT(slider.realValue(), 0);
}

TEST(RealSlider, AKeyStepIsAGestureOfItsOwn) {
    RealSlider slider(0, 12, 24);
    GestureLog log(slider);
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Right);
    // The second key press opens a new gesture instead of extending the first. Each one moves a
    // single step of 0.5, which makes the 1.0 below.
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "value", "end", "start", "value", "end"}));
    EXPECT_DOUBLE_EQ(slider.realValue(), 1.0);
}

}  // namespace
