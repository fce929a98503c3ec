/*
 * Writes the blocks as one fixed JSON text and hashes its UTF-8 bytes into a token. Equal tokens
 * depend on equal bytes, so key order, spacing and escaping are all part of the result, and
 * changing any of them changes the token of an untouched script. The JSON is therefore built by
 * hand, in block order, with no whitespace between its parts.
 */
#include "screenplay/screenplay_revision_token.h"

#include <QCryptographicHash>

namespace tessarine_export {

namespace {

void appendHex4(QString& out, char16_t unit) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out += u"\\u";
    out += QChar(kHex[(unit >> 12) & 0xf]);
    out += QChar(kHex[(unit >> 8) & 0xf]);
    out += QChar(kHex[(unit >> 4) & 0xf]);
    out += QChar(kHex[unit & 0xf]);
}

void appendString(QString& out, const QString& text) {
    out += u'"';
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        switch (c) {
            case u'"':
                out += u"\\\"";
                continue;
            case u'\\':
                out += u"\\\\";
                continue;
            case u'\b':
                out += u"\\b";
                continue;
            case u'\t':
                out += u"\\t";
                continue;
            case u'\n':
                out += u"\\n";
                continue;
            case u'\f':
                out += u"\\f";
                continue;
            case u'\r':
                out += u"\\r";
                continue;
            default:
                break;
        }
        if (c < 0x20) {
            appendHex4(out, c);
        } else if (QChar::isHighSurrogate(c)) {
            // A complete pair is copied as it stands, and the extra step of i keeps its second
            // half from being taken for a lone one.
            if (i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                out += QChar(c);
                out += QChar(s[++i]);
            } else {
                // A lone half has no UTF-8 form, so it is spelled out in ASCII to keep its value
                // in the hash.
                appendHex4(out, c);
            }
        } else if (QChar::isLowSurrogate(c)) {
            appendHex4(out, c);
        } else {
            out += QChar(c);
        }
    }
    out += u'"';
}

}  // namespace

QString screenplayRevisionJson(std::span<const ScreenplayRevisionBlock> blocks) {
    QString out;
    out += u'[';
    bool first = true;
    for (const auto& block : blocks) {
        if (!first) out += u',';
        first = false;
        out += u"{\"elementType\":";
        appendString(out, block.elementType);
        out += u",\"text\":";
        appendString(out, block.text);
        out += u",\"metadataJson\":";
        // Absent metadata and an empty string give different tokens: null against "". Metadata
        // that is present goes in as a quoted string, not as nested JSON, so its own spacing and
        // key order count too.
        if (block.metadataJson) {
            appendString(out, *block.metadataJson);
        } else {
            out += u"null";
        }
        out += u'}';
    }
    out += u']';
    return out;
}

QString screenplayRevisionToken(std::span<const ScreenplayRevisionBlock> blocks) {
    const QByteArray digest =
        QCryptographicHash::hash(screenplayRevisionJson(blocks).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("sha256:") + QString::fromLatin1(digest.toHex());
}

}  // namespace tessarine_export
