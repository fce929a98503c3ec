#pragma once

// Lane colour texts (no widgets): "#RRGGBB" or "#AARRGGBB", with the lane palette.

#include <QColor>
#include <QString>

#include <array>

namespace tessarine_studio {

// The colour a lane falls back to when its text does not read.
inline constexpr QRgb kTimelineDefaultLaneColor = 0xFF6F8A7A;

// The eight lane colours the lane dialog offers, the first being the default.
inline constexpr std::array<const char*, 8> kTimelineLanePalette = {"#7C9C74", "#C08457", "#5B7FA6", "#B0567E",
                                                                    "#8A6FB0", "#4FA3A0", "#C2954A", "#6B7280"};

// Trimmed, one leading "#" dropped, six digits made opaque; anything but eight hexadecimal
// digits then gives the fallback.
QColor parseTimelineColor(const QString& text, const QColor& fallback);
QColor parseTimelineLaneColor(const QString& text);
// "#" and the colour's ARGB value in eight lower-case hexadecimal digits.
QString timelineColorHex(const QColor& color);
// sRGB relative luminance, 0 (black) to 1 (white).
double timelineRelativeLuminance(const QColor& color);

}  // namespace tessarine_studio
