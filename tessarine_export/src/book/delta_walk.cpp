/*
 * Decodes Delta JSON without throwing and decides what counts as white space at either end of
 * UTF-8 text. The parser tests for blank text with the same white space rules as the trimming
 * functions.
 */
#include "book/delta_walk.h"

#include "common/xml_text.h"

namespace tessarine_export::delta {

std::optional<Json> parseOps(std::string_view text) {
    if (isBlank(text)) return std::nullopt;
    // The last two arguments mean no callback and no exceptions, so malformed text comes back as a
    // discarded value.
    Json ops = Json::parse(text, nullptr, false);
    if (ops.is_discarded() || !ops.is_array()) return std::nullopt;
    return ops;
}

bool isSpace(char32_t c) {
    return (c >= 0x9 && c <= 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}

namespace {

// Length in bytes of the white space at the end of `s`.
std::size_t trailingSpace(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        // Steps back over at most three continuation bytes to the lead byte, so E3 80 80 (U+3000)
        // is decoded and removed as one character.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        std::size_t i = start;
        const char32_t c = xml::decodeUtf8(s, i);
        if (i != end || !isSpace(c)) break;
        end = start;
    }
    return s.size() - end;
}

}  // namespace

std::string_view trimmedRight(std::string_view s) { return s.substr(0, s.size() - trailingSpace(s)); }

std::string_view trimmed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t next = i;
        if (!isSpace(xml::decodeUtf8(s, next))) break;
        i = next;
    }
    return trimmedRight(s.substr(i));
}

bool isBlank(std::string_view s) { return trimmed(s).empty(); }

}  // namespace tessarine_export::delta
