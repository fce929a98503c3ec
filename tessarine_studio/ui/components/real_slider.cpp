/*
 * Maps a real range onto the integer ticks of a QSlider and reports changes as real values. User
 * input arrives through valueChanged and is bracketed by gesture signals, while placeHandle sets
 * the position silently.
 */
#include "ui/components/real_slider.h"

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

double realSliderClamp(double value, double lower, double upper) {
    // std::clamp would pass a NaN through, and rounding it to a tick has no defined result.
    if (std::isnan(value)) return lower;
    return std::clamp(value, lower, upper);
}

RealSlider::RealSlider(double lower, double upper, QWidget* parent) : RealSlider(lower, upper, 0, parent) {}

RealSlider::RealSlider(double lower, double upper, int steps, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), lower_(lower), upper_(std::max(lower, upper)) {
    // A continuous range of 0 to 1 gets 10000 ticks, with key steps of 0.01 and page steps of 0.1.
    const int ticks = steps > 0 ? steps : std::max(1, static_cast<int>(std::lround((upper_ - lower_) * kTicksPerUnit)));
    unit_ = (upper_ - lower_) / ticks;
    setRange(0, ticks);
    setSingleStep(steps > 0 ? 1 : kTicksPerUnit / 100);
    setPageStep(steps > 0 ? std::max(1, steps / 10) : kTicksPerUnit / 10);
    connect(this, &QSlider::sliderPressed, this, &RealSlider::gestureStarted);
    connect(this, &QSlider::sliderReleased, this, &RealSlider::gestureEnded);
    connect(this, &QSlider::valueChanged, this, [this](int) {
        // A change without the pointer holding the handle (keys, wheel, a click on the groove)
        // is a whole gesture by itself.
        const bool alone = !isSliderDown();
        if (alone) Q_EMIT gestureStarted();
        Q_EMIT realValueChanged(realValue());
        if (alone) Q_EMIT gestureEnded();
    });
}

double RealSlider::realValue() const {
    // Returns the upper end exactly, free of rounding error from the multiplication.
    if (value() >= maximum()) return upper_;
    return lower_ + static_cast<double>(value()) * unit_;
}

void RealSlider::placeHandle(double value) {
    const QSignalBlocker block(this);
    const double v = realSliderClamp(value, lower_, upper_);
    // With range 0 to 2 in 4 steps, 1.3 / 0.5 = 2.6 rounds to tick 3, so realValue() gives 1.5. An
    // empty range has unit 0 and must not be divided by.
    setValue(unit_ > 0 ? static_cast<int>(std::lround((v - lower_) / unit_)) : 0);
}

}  // namespace tessarine_studio
