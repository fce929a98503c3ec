#pragma once

// The interface scale the author picks, and the one process-wide factor the chrome and all text
// multiply by. Only the application root sets the factor.

#include <QString>

#include <array>

namespace tessarine_studio {

enum class UiScale { smaller, normal, larger };

inline constexpr std::array<UiScale, 3> kUiScales = {UiScale::smaller, UiScale::normal, UiScale::larger};

// "smaller", "normal", "larger": the stored form.
QString uiScaleName(UiScale scale);
// "Smaller", "Normal", "Larger".
QString uiScaleLabel(UiScale scale);
// 0.9, 1.0, 1.15.
double uiScaleFactor(UiScale scale);
// The scale whose name is exactly this text; normal for anything else.
UiScale uiScaleById(const QString& name);

double globalUiScaleFactor();
void setGlobalUiScaleFactor(double factor);

}  // namespace tessarine_studio
