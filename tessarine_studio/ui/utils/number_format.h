#pragma once
// Whole numbers as the dashboard and the book details write them (ui).

#include <QString>

#include <cstdint>

namespace tessarine_studio {

// The decimal digits with "," before each group of three counted from the right, whatever the
// locale: 999, 1,000, 1,234,567. A negative number keeps its sign in front.
QString fmt(std::int64_t n);

}  // namespace tessarine_studio
