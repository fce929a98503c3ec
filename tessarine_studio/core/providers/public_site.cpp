/*
 * Works out the https base address of the public site, from a configured address or else from the
 * API server's host, and builds blog addresses on top of it.
 */
#include "core/providers/public_site.h"

#include "core/providers/client_provider.h"

#include "protocol/client.h"

#include <QUrl>

namespace tessarine_studio {

QString publicSiteBase(const std::optional<QString>& webUrl, const QString& apiUrl) {
    if (webUrl) {
        const QUrl site(webUrl->trimmed());
        if (site.isValid() && site.scheme() == QLatin1String("https") && !site.host().isEmpty()) {
            // Query and fragment would end up in the middle of an address once a path is appended,
            // so they go first; then every trailing slash is removed, and a path of "/pages//"
            // becomes "/pages".
            QString text = site.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
            while (text.endsWith(QLatin1Char('/'))) text.chop(1);
            return text;
        }
    }
    // The site is never plain http: a page of the author's blog is opened in their browser.
    const QUrl api(apiUrl);
    // Only the host is taken over: the API's port and path are dropped.
    return QStringLiteral("https://") + (api.host().isEmpty() ? QStringLiteral("localhost") : api.host());
}

const Provider<QString> publicSiteBaseProvider{"publicSiteBaseProvider", [](Ref ref) {
                                                   const auto client = ref.watch(clientProvider);
                                                   const QString api = client ? QString::fromStdString(client->serverAddress())
                                                                              : QString();
                                                   // Without a client the API address is empty, which
                                                   // ends in the localhost fallback.
                                                   return publicSiteBase(std::nullopt, api);
                                               }};

QString publicBlogAddress(const QString& siteBase, const QString& slug) {
    return siteBase + QStringLiteral("/blog/") + slug;
}

}  // namespace tessarine_studio
