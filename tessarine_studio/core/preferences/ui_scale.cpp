/*
 * Turns an interface scale into its stored name, label or multiplier, finds the scale again from a
 * stored name, and holds the process-wide multiplier. Picking a scale does not move that
 * multiplier: the caller passes the result of uiScaleFactor to setGlobalUiScaleFactor.
 */
#include "core/preferences/ui_scale.h"

namespace tessarine_studio {

namespace {
// No lock guards it and no signal follows a change, so whatever was sized with the old factor has
// to be refreshed separately.
double gUiScaleFactor = 1.0;
}

QString uiScaleName(UiScale scale) {
    switch (scale) {
        case UiScale::smaller:
            return QStringLiteral("smaller");
        case UiScale::normal:
            return QStringLiteral("normal");
        case UiScale::larger:
            return QStringLiteral("larger");
    }
    return QStringLiteral("normal");
}

QString uiScaleLabel(UiScale scale) {
    switch (scale) {
        case UiScale::smaller:
            return QStringLiteral("Smaller");
        case UiScale::normal:
            return QStringLiteral("Normal");
        case UiScale::larger:
            return QStringLiteral("Larger");
    }
    return QStringLiteral("Normal");
}

double uiScaleFactor(UiScale scale) {
    switch (scale) {
        case UiScale::smaller:
            return 0.9;
        case UiScale::normal:
            return 1.0;
        case UiScale::larger:
            return 1.15;
    }
    return 1.0;
}

// Case matters: "larger" finds larger, while the label "Larger" falls through to normal.
UiScale uiScaleById(const QString& name) {
    for (UiScale scale : kUiScales)
        if (uiScaleName(scale) == name) return scale;
    return UiScale::normal;
}

double globalUiScaleFactor() { return gUiScaleFactor; }
void setGlobalUiScaleFactor(double factor) { gUiScaleFactor = factor; }

}  // namespace tessarine_studio
