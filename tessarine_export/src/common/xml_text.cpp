/*
 * Cleans UTF-8 text for XML in a single pass. appendEscaped() copies runs of plain ASCII whole and
 * hands bytes from 0x80 up to decodeUtf8(), one sequence at a time. The decoder moves the caller's
 * index on by at least one byte whatever it meets, which is what lets that loop end. Accepted
 * sequences are copied as their original bytes, not encoded again through appendUtf8().
 */
#include "common/xml_text.h"

namespace tessarine_export::xml {

// The caller must ensure that i is below the size, since the first byte is read unchecked. For E2
// 82 AC the lead byte gives 0x2, the next makes it 0x82 and the last 0x20AC.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end uses up only its first byte, so a final E2 82 gives U+FFFD
    // twice.
    if (i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // min catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return c;
}

// Does not check its input, so surrogates and values past 0x10FFFF are for the caller to keep out.
// 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendEscaped(std::string& out, std::string_view text, unsigned escapes) {
    out.reserve(out.size() + text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Plain ASCII runs are copied in one go: they are nearly all of a book.
        std::size_t j = i;
        while (j < n) {
            // This test must stop at each byte the switch below handles; one missing here would be
            // copied unescaped.
            const auto b = static_cast<unsigned char>(text[j]);
            if (b >= 0x80 || b == '&' || b == '<' || b == '>' || b == '"' || b == '\'' ||
                (b < 0x20 && b != 0x9 && b != 0xA && b != 0xD))
                break;
            ++j;
        }
        out.append(text.data() + i, j - i);
        i = j;
        if (i >= n) break;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            switch (b) {
                case '&':
                    out += (escapes & kEscapeMarkup) ? "&amp;" : "&";
                    break;
                case '<':
                    out += (escapes & kEscapeMarkup) ? "&lt;" : "<";
                    break;
                case '>':
                    out += (escapes & kEscapeMarkup) ? "&gt;" : ">";
                    break;
                case '"':
                    out += (escapes & kEscapeQuote) ? "&quot;" : "\"";
                    break;
                case '\'':
                    out += (escapes & kEscapeApos) ? "&apos;" : "'";
                    break;
                default:
                    break;  // a control character XML cannot hold
            }
            continue;
        }
        const std::size_t start = i;
        const char32_t c = decodeUtf8(text, i);
        // U+FFFD may also stand in the text itself as EF BF BD, so the bytes used tell the cases
        // apart: three for the real character, one for malformed input. The real one is copied
        // below, where U+FFFE and U+FFFF are dropped.
        if (c == 0xFFFD && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            out += "\xEF\xBF\xBD";
        } else if (isXmlChar(c)) {
            out.append(text.data() + start, i - start);
        }
    }
}

}  // namespace tessarine_export::xml
