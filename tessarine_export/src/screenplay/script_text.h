#pragma once

// White space and trimming as screenplay texts need them.

#include <QString>
#include <QStringView>

namespace tessarine_export {

// White space as authors' texts use it: QString::trimmed misses U+FEFF (a stray byte-order
// mark at the start of a pasted line), which must not survive as part of a text.
constexpr bool isScriptSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 ||
           c == 0xfeff;
}

inline QStringView trimmedView(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isScriptSpace(s[b].unicode())) ++b;
    while (e > b && isScriptSpace(s[e - 1].unicode())) --e;
    return s.sliced(b, e - b);
}

inline QStringView trimmedEndView(QStringView s) {
    qsizetype e = s.size();
    while (e > 0 && isScriptSpace(s[e - 1].unicode())) --e;
    return s.first(e);
}

inline QString trimmedText(const QString& s) {
    const QStringView t = trimmedView(s);
    if (t.size() == s.size()) return s;
    return t.toString();
}

inline bool isBlankText(QStringView s) { return trimmedView(s).isEmpty(); }

}  // namespace tessarine_export
