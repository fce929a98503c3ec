#include "common/link_validator.h"

namespace rich_text_editor {

const QStringList& LinkValidator::linkPrefixes() {
    static const QStringList prefixes{
        QStringLiteral("mailto:"),   QStringLiteral("tel:"),    QStringLiteral("sms:"),      QStringLiteral("callto:"),
        QStringLiteral("wtai:"),     QStringLiteral("market:"), QStringLiteral("geopoint:"), QStringLiteral("ymsgr:"),
        QStringLiteral("msnim:"),    QStringLiteral("gtalk:"),  QStringLiteral("skype:"),    QStringLiteral("sip:"),
        QStringLiteral("whatsapp:"), QStringLiteral("http://"), QStringLiteral("https://")};
    return prefixes;
}

// The link is compared untrimmed, so a leading space makes a known prefix fail; linkTargetToOpen
// trims before it calls.
bool LinkValidator::validate(const QString& link, const QStringList& legacyAddationalLinkPrefixes) {
    if (link.trimmed().isEmpty()) return false;
    for (const QString& prefix : linkPrefixes()) {
        if (link.startsWith(prefix, Qt::CaseSensitive)) return true;
    }
    for (const QString& prefix : legacyAddationalLinkPrefixes) {
        // Every string starts with the empty string, so an empty extra prefix would accept any
        // link.
        if (!prefix.isEmpty() && link.startsWith(prefix, Qt::CaseSensitive)) return true;
    }
    return false;
}

// A relative address has an empty scheme and gives false.
bool UriExt::isHttpBasedUrl(const QUrl& uri) {
    const QString scheme = uri.scheme();
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QUrl linkTargetToOpen(const QString& link, const QStringList& extraPrefixes) {
    QString target = link.trimmed();
    if (target.isEmpty()) return {};
    if (!LinkValidator::validate(target, extraPrefixes)) target.prepend(QLatin1String("https://"));
    return QUrl(target, QUrl::TolerantMode);
}

}  // namespace rich_text_editor
