#pragma once

// The style sheet that expresses a BookFormatSettings for EPUB readers and the book preview.

#include "format/book_format_settings.h"

#include <string>

namespace tessarine_export {

std::string formatCss(const BookFormatSettings& format);
std::string _dropCapCss(const BookFormatSettings& format);

// Shortest text that reads back as the same number, always with a decimal point ("12.0", "11.25").
std::string cssNumber(double value);

}  // namespace tessarine_export
