#pragma once

// Splitting a script's text into lines.

#include <QStringView>

#include <vector>

namespace tessarine_export {

// The lines of a text, split at "\r\n", "\r" and "\n" without copying.
inline std::vector<QStringView> splitScriptLines(QStringView text) {
    std::vector<QStringView> lines;
    lines.reserve(static_cast<std::size_t>(text.size() / 24 + 1));
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c != u'\n' && c != u'\r') continue;
        lines.push_back(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.sliced(start));
    return lines;
}

// ASCII-only case-insensitive prefix test; the patterns matched this way are ASCII.
inline bool startsWithAsciiCi(QStringView s, QStringView prefix) {
    if (s.size() < prefix.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char16_t a = s[i].unicode();
        char16_t b = prefix[i].unicode();
        if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

// True when the text equals its full upper-case form (letters that only upper-case to
// several characters, like ß, count as lower case).
inline bool isUpperCaseText(QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z') return false;
            continue;
        }
        return s.toString().toUpper() == s;
    }
    return true;
}

}  // namespace tessarine_export
