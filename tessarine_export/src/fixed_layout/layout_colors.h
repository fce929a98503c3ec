#pragma once

// Colours of fixed-layout books, read one way by every writer: "#RRGGBB" or "#RRGGBBAA" (either
// case); anything else takes the field's own default, so a typo never turns lettering invisible.

#include <QColor>

#include <string>
#include <string_view>

namespace tessarine_export::fixed_layout {

inline constexpr std::string_view kPageWhite = "#FFFFFF";
inline constexpr std::string_view kInkBlack = "#000000";

bool isLayoutColor(std::string_view value);

// The value when it is a colour, else `fallback`.
std::string layoutColorOr(const std::string& value, std::string_view fallback);

// For print: the low 24 bits of the hexadecimal digits, fully opaque (eight digits keep their
// last six); `fallback` when the value is no colour.
QColor printColor(const std::string& value, std::string_view fallback);

}  // namespace tessarine_export::fixed_layout
