/*
 * Filters text down to the characters XML 1.0 can hold and tests whether a name can be an
 * unprefixed attribute name.
 */
#include "screenplay/script_xml.h"

namespace tessarine_export {

using namespace Qt::Literals::StringLiterals;

QString xmlSafeText(const QString& text) {
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    // Tells whether the unit at i may stay and sets width to 2 only for a whole surrogate pair, so
    // the loops never split one.
    const auto allowedAt = [&](qsizetype i, qsizetype* width) {
        const char16_t c = s[i];
        *width = 1;
        if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
        if (c >= 0xd800 && c <= 0xdbff) {
            if (i + 1 < n && s[i + 1] >= 0xdc00 && s[i + 1] <= 0xdfff) {
                *width = 2;
                return true;
            }
            return false;
        }
        if (c >= 0xdc00 && c <= 0xdfff) return false;
        return c != 0xfffe && c != 0xffff;
    };
    qsizetype i = 0;
    qsizetype w = 1;
    while (i < n && allowedAt(i, &w)) i += w;
    // Text with nothing to drop is returned as it is, without building a new string.
    if (i == n) return text;
    QString out;
    out.reserve(n);
    out.append(QStringView(s, i));
    while (i < n) {
        if (allowedAt(i, &w)) out.append(QStringView(s + i, w));
        i += w;
    }
    return out;
}

bool isXmlAttributeName(QStringView name) {
    if (name.isEmpty() || name == u"xmlns") return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool start = c.isLetter() || c == u'_';
        // A colon fails here, so a prefixed name such as "a:b" is refused, and a digit cannot come
        // first.
        if (i == 0 ? !start : !(start || c.isDigit() || c == u'-' || c == u'.')) return false;
    }
    return true;
}

}  // namespace tessarine_export
