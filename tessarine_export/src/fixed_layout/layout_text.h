#pragma once

// Small text helpers of the fixed-layout writers.

#include <algorithm>
#include <string>
#include <string_view>

namespace tessarine_export::fixed_layout {

inline std::string trimmedText(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\n\r\f\v");
    return std::string(s.substr(first, last - first + 1));
}

// Lines of lettering step by this many times the font size in every output (the reader's CSS
// line-height, and the print's).
inline constexpr double kLetteringLineHeightEm = 1.1;

// A balloon's lettering sits centred in the balloon's body, not over its tail: its area is the
// element box inset by these, in points (CSS pixels in the EPUB).
struct BalloonTextInset {
    double side = 0;
    double top = 0;
    double bottom = 0;
};
inline BalloonTextInset balloonTextInset(double width, double height) {
    return {std::max(0.1 * width, 6.0), std::max(0.1 * height, 5.0), std::max(0.24 * height, 8.0)};
}

}  // namespace tessarine_export::fixed_layout
