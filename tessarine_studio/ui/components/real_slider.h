#pragma once

// A slider over a real range, continuous or in a given number of steps. A pointer press to its
// release is one gesture; a keyboard or wheel step is a gesture of its own. Gestures bracket the
// value changes they cause, so a caller can record one undo step per gesture.

#include <QSlider>

namespace tessarine_studio {

class RealSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int kTicksPerUnit = 10000;
    // Continuous: no steps the author can see.
    RealSlider(double lower, double upper, QWidget* parent = nullptr);
    // `steps` equal steps from lower to upper (a continuous slider when not positive).
    RealSlider(double lower, double upper, int steps, QWidget* parent = nullptr);

    double lower() const { return lower_; }
    double upper() const { return upper_; }
    double realValue() const;
    // Moves the handle without telling anyone (the value limited to the range; not a number
    // counts as the lower end).
    void placeHandle(double value);

Q_SIGNALS:
    void gestureStarted();
    void realValueChanged(double value);
    void gestureEnded();

private:
    double lower_;
    double upper_;
    double unit_;  // the real value of one tick
};

// The value limited to the range; not a number gives the lower end.
double realSliderClamp(double value, double lower, double upper);

}  // namespace tessarine_studio
