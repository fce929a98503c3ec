#pragma once

// The style sheet that expresses a FormatSpec for EPUB readers and the book preview.

#include "format/format_spec.h"

#include <string>

namespace tessarine_export {

std::string formatCss(const FormatSpec& format);
std::string _dropCapCss(const FormatSpec& format);

// Shortest text that reads back as the same number, always with a decimal point ("12.0", "11.25").
std::string cssNumber(double value);

}  // namespace tessarine_export
