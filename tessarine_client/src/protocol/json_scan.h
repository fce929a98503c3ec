/*
 * Reads one JSON number or string at a time from a byte range, moves the caller's pointer along
 * and reports trouble as a Fault instead of throwing. The reader in json_parser.cpp calls
 * scanNumber and scanString and turns a fault into a FormatError, using the message from text and
 * the byte position the pointer has reached. For that reason the pointer stays where the scan
 * stopped and is not set back to the start of the token. White space and whatever follows the
 * token are left to the caller.
 */
#pragma once

// The lexical half of parseJson: numbers and strings, checked byte for byte as the reader accepts
// them. Shared with code that walks JSON text without building values, so that both accept and
// refuse exactly the same texts.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

namespace tessarine_client::json_scan {

// Why a scan stopped; `text` gives the reader's message.
enum class Fault {
    none,
    invalidValue,
    invalidNumber,
    numberOverflow,
    unterminatedText,
    controlCharacter,
    invalidUtf8,
    invalidUnicodeEscape,
    loneSurrogate,
    invalidEscape,
};

inline const char* text(Fault fault) {
    switch (fault) {
        case Fault::none:
            return "";
        case Fault::invalidValue:
            return "invalid value";
        case Fault::invalidNumber:
            return "invalid number";
        case Fault::numberOverflow:
            return "number overflow";
        case Fault::unterminatedText:
            return "unterminated text";
        case Fault::controlCharacter:
            return "control character in text";
        case Fault::invalidUtf8:
            return "invalid UTF-8 in text";
        case Fault::invalidUnicodeEscape:
            return "invalid \\u escape";
        case Fault::loneSurrogate:
            return "lone surrogate in text";
        case Fault::invalidEscape:
            return "invalid escape in text";
    }
    // Reached only by a value outside the enumeration, since each named fault returns above.
    return "";
}

using Number = std::variant<std::int64_t, std::uint64_t, double>;

// The number at p, which moves past it. A whole number too large for 64 bits is read as a real
// one, which must be finite.
inline Fault scanNumber(const char*& p, const char* end, Number& out) {
    const auto digit = [&] { return p != end && *p >= '0' && *p <= '9'; };
    const char* start = p;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    if (!digit()) return Fault::invalidValue;
    // A leading zero stands alone, as JSON demands: in 012 the scan ends after the 0, and the
    // caller then meets 12 where it expects a separator or the end.
    if (*p == '0') {
        ++p;
    } else {
        while (digit()) ++p;
    }
    bool real = false;
    if (p != end && *p == '.') {
        real = true;
        ++p;
        if (!digit()) return Fault::invalidNumber;
        while (digit()) ++p;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        real = true;
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        if (!digit()) return Fault::invalidNumber;
        while (digit()) ++p;
    }
    if (!real) {
        // The sign picks the type: 3 becomes uint64_t and -3 becomes int64_t. Above
        // 18446744073709551615 or below -9223372036854775808 from_chars reports an error, and
        // control drops to the real-number reading below.
        if (negative) {
            std::int64_t v = 0;
            if (std::from_chars(start, p, v).ec == std::errc()) {
                out = v;
                return Fault::none;
            }
        } else {
            std::uint64_t v = 0;
            if (std::from_chars(start, p, v).ec == std::errc()) {
                out = v;
                return Fault::none;
            }
        }
    }
    double d = 0;
    // When a real number is out of range, from_chars gives an error but no usable value, so strtod
    // tells the two directions apart: 1e400 gives infinity and ends as numberOverflow, while
    // 1e-400 gives a value at or near zero and is accepted. The temporary string supplies the
    // terminator that strtod needs.
    if (std::from_chars(start, p, d).ec != std::errc()) d = std::strtod(std::string(start, p).c_str(), nullptr);
    if (!std::isfinite(d)) return Fault::numberOverflow;
    out = d;
    return Fault::none;
}

// The length of the well-formed multi-byte UTF-8 sequence at p, or 0.
inline std::size_t utf8Length(const char* p, const char* end) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto left = static_cast<std::size_t>(end - p);
    // True when byte i exists and lies in the given range, so a sequence cut off by the end of the
    // text is refused without reading past it.
    const auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < left && u[i] >= lo && u[i] <= hi;
    };
    // The first byte is read without a check, so p must not equal end.
    const unsigned char c = u[0];
    // The narrowed second-byte ranges below keep out overlong forms (after E0 and F0), surrogates
    // (after ED) and values above U+10FFFF (after F4). For example, ED A0 80 would encode U+D800,
    // but A0 is above 9F, so the result is 0. Lead bytes 80 to C1 and F5 to FF match no case.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Expects a valid code point; scanString has already refused lone surrogates. U+20AC takes the
// three-byte branch: 20AC >> 12 is 2, giving E2, the middle six bits give 82 and the last six give
// AC.
inline void appendUtf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads exactly four hex digits, so 00e9 gives 233. On a bad digit p has already moved past it and
// v holds a partial value, which callers must not use.
inline bool hex4(const char*& p, const char* end, std::uint32_t& v) {
    if (end - p < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *p++;
        v <<= 4;
        if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
        else return false;
    }
    return true;
}

// The string whose opening quote is at p; p moves past its closing quote. Decoded into `out`
// when one is given. Runs of plain characters are copied at once.
inline Fault scanString(const char*& p, const char* end, std::string* out) {
    // The opening quote is skipped unchecked, so the caller must have seen it. Text is appended to
    // `out`, which is not cleared here, and after a fault it holds whatever was decoded before the
    // fault.
    ++p;
    for (;;) {
        const char* run = p;
        while (p != end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++p;
        }
        // The run is stored before the byte that ended it is handled, which keeps the text in
        // order. It may be empty, as between two adjacent escapes.
        if (out) out->append(run, p);
        if (p == end) return Fault::unterminatedText;
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            ++p;
            return Fault::none;
        }
        if (c < 0x20) return Fault::controlCharacter;
        if (c >= 0x80) {
            const std::size_t n = utf8Length(p, end);
            if (n == 0) return Fault::invalidUtf8;
            if (out) out->append(p, n);
            p += n;
            continue;
        }
        ++p;  // an escape
        if (p == end) return Fault::unterminatedText;
        char decoded = 0;
        switch (*p++) {
            case '"':
                decoded = '"';
                break;
            case '\\':
                decoded = '\\';
                break;
            case '/':
                decoded = '/';
                break;
            case 'b':
                decoded = '\b';
                break;
            case 'f':
                decoded = '\f';
                break;
            case 'n':
                decoded = '\n';
                break;
            case 'r':
                decoded = '\r';
                break;
            case 't':
                decoded = '\t';
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(p, end, cp)) return Fault::invalidUnicodeEscape;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return Fault::loneSurrogate;
                    p += 2;
                    std::uint32_t low = 0;
                    if (!hex4(p, end, low)) return Fault::invalidUnicodeEscape;
                    if (low < 0xDC00 || low > 0xDFFF) return Fault::loneSurrogate;
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200, which is 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return Fault::loneSurrogate;
                }
                if (out) appendUtf8(*out, cp);
                // Goes on with the outer loop, past the append of `decoded`, which is still zero
                // in this branch.
                continue;
            }
            default:
                return Fault::invalidEscape;
        }
        if (out) *out += decoded;
    }
}

}  // namespace tessarine_client::json_scan
