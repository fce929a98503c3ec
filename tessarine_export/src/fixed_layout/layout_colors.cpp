/*
 * Checks colour strings by length, leading # and hexadecimal digits, and builds print colours from
 * the value or, when it fails that check, the fallback.
 */
#include "fixed_layout/layout_colors.h"

namespace tessarine_export::fixed_layout {

namespace {

bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool isLayoutColor(std::string_view value) {
    if ((value.size() != 7 && value.size() != 9) || value[0] != '#') return false;
    for (std::size_t i = 1; i < value.size(); ++i)
        if (!hexDigit(value[i])) return false;
    return true;
}

std::string layoutColorOr(const std::string& value, std::string_view fallback) {
    return isLayoutColor(value) ? value : std::string(fallback);
}

QColor printColor(const std::string& value, std::string_view fallback) {
    const std::string checked = layoutColorOr(value, fallback);
    // "#11223344" has nine characters, so the cut starts at index 3 and reads 223344. The fallback
    // is not checked, so it must end in six hexadecimal digits itself.
    const unsigned long rgb = std::stoul(checked.substr(checked.size() - 6), nullptr, 16);
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

}  // namespace tessarine_export::fixed_layout
