#pragma once

// Small text helpers of the fixed-layout writers.

#include <string>
#include <string_view>

namespace tessarine_export::fixed_layout {

inline std::string trimmedText(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\n\r\f\v");
    return std::string(s.substr(first, last - first + 1));
}

}  // namespace tessarine_export::fixed_layout
