/*
 * Reads the request id out of an address and gives nullopt unless count, shape and parsing all
 * hold.
 */
#include "shell/connectors/oauth_consent_request.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace tessarine_studio {

std::optional<OAuthConsentRequest> OAuthConsentRequest::fromUri(const QUrl& address) {
    const QStringList values =
        QUrlQuery(address).allQueryItemValues(QStringLiteral("connector_oauth_request"), QUrl::FullyDecoded);
    // A repeated key is refused even when both values agree.
    if (values.size() != 1) return std::nullopt;
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    if (!uuid.match(values.first()).hasMatch()) return std::nullopt;
    try {
        // Lower-casing first gives 3F2A9C1E-... and 3f2a9c1e-... the same id text.
        return OAuthConsentRequest{tessarine_client::UuidValue::parse(values.first().toLower().toStdString())};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tessarine_studio
