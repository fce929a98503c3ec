#pragma once

// Text for XML written from templates: escapes what the caller's format asks for and drops what
// XML 1.0 cannot hold (control characters other than tab, line feed and carriage return,
// U+FFFE and U+FFFF, surrogate code points). Bytes that are not UTF-8 become U+FFFD.

#include <string>
#include <string_view>

namespace tessarine_export::xml {

enum Escape : unsigned {
    kEscapeNone = 0,
    kEscapeMarkup = 1,  // & < >
    kEscapeQuote = 2,   // "
    kEscapeApos = 4,    // '
};

// Appends `text` to `out`, escaped by `escapes` and cleaned as above.
void appendEscaped(std::string& out, std::string_view text, unsigned escapes);

inline std::string escaped(std::string_view text, unsigned escapes) {
    std::string out;
    appendEscaped(out, text, escapes);
    return out;
}

// The text cleaned as above, nothing escaped.
inline std::string cleaned(std::string_view text) { return escaped(text, kEscapeNone); }

// True when XML 1.0 allows the code point in a document.
constexpr bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes one UTF-8 sequence at `i` and advances `i`; malformed input (also an encoded
// surrogate or an overlong form) gives U+FFFD and consumes one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& i);
void appendUtf8(std::string& out, char32_t c);

}  // namespace tessarine_export::xml
