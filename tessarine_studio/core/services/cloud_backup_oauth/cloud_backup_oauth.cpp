/*
 * Runs one cloud storage sign-in as a single coroutine: make the verifier and the state, bind the
 * local listener, get the sign-in address from the server, open the browser, wait for the
 * redirect, then have the server redeem its code. The listener must hold its port before the
 * redirect address can be named. Once a redirect has been caught, the browser gets its page before
 * a failure is thrown on to the caller.
 */
#include "core/services/cloud_backup_oauth/cloud_backup_oauth.h"

#include "core/platform/url_launcher.h"
#include "core/providers/live_stream_connection.h"
#include "core/services/cloud_backup_oauth/oauth_redirect_listener.h"

#include "protocol/definitions/backup_cloud_storage_and_connector_records.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUrl>

#include <stdexcept>
#include <vector>

namespace tessarine_studio {

using tessarine_client::CloudStorageConnectionStatus;
using tessarine_client::CloudStorageProvider;

namespace {

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

[[noreturn]] void fail(const char* message) { throw std::runtime_error(std::string("Exception: ") + message); }

}  // namespace

QString CloudBackupOAuth::randomUrlToken(int bytes) {
    // Rounded up to whole 32-bit words: 64 bytes take 16 words, while 5 bytes would take 2 and
    // leave the last 3 bytes unused.
    std::vector<quint32> words((bytes + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    QByteArray raw(reinterpret_cast<const char*>(words.data()), bytes);
    return base64Url(raw);
}

QString CloudBackupOAuth::codeChallenge(const QString& verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

bool isSecureSignInAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}

QCoro::Task<CloudStorageConnectionStatus> CloudBackupOAuth::connect(CloudStorageProvider provider, CloudOAuthCalls calls,
                                                                    CloudOAuthOptions options) {
    const QString verifier = randomUrlToken(64);
    const QString challenge = codeChallenge(verifier);
    const QString state = randomUrlToken(24);

    std::shared_ptr<LiveUpdateClock> clock = options.clock ? options.clock : makeSystemLiveUpdateClock();
    // Owned by this frame: every way out of it closes the listener and frees the port.
    auto listener = std::make_unique<OAuthRedirectListener>(clock);
    // Bound before the server is asked, so a taken port ends the sign-in without a server call.
    listener->listen(options.port);
    const std::string redirectUri = "http://127.0.0.1:" + std::to_string(listener->port());

    const std::string stateText = state.toStdString();
    const std::string challengeText = challenge.toStdString();
    const std::string address = co_await calls.startOAuth(provider, redirectUri, stateText, challengeText);
    const QString addressText = QString::fromStdString(address);
    if (!isSecureSignInAddress(addressText)) fail("The sign-in address is not secure.");
    if (!urlLauncher().launch(QUrl(addressText, QUrl::StrictMode))) fail("Could not open the browser to sign in.");

    // Started after the launch, so the server's reply time does not count. Declared after the
    // listener, the timer is destroyed before it, which the bare pointer in the callback relies
    // on.
    const std::unique_ptr<LiveTimer> deadline = clock->start(options.timeout, false, [l = listener.get()] { l->expire(); });
    co_await listener->finished();

    // fail() never returns, so no case runs on into the next; only a redirect gets past the
    // switch.
    switch (listener->outcome()) {
        case OAuthRedirectListener::Outcome::timedOut: fail("Timed out waiting for authorization.");
        case OAuthRedirectListener::Outcome::stopped:
        case OAuthRedirectListener::Outcome::waiting: fail("The sign-in window closed before finishing.");
        case OAuthRedirectListener::Outcome::redirected: break;
    }
    const RedirectParams params = listener->params();
    auto refuse = [&](const std::string& message) {
        listener->answer(false);
        throw std::runtime_error("Exception: " + message);
    };
    // Checked ahead of the state, so a denial is reported as such even when its state does not
    // match.
    if (params.contains(QStringLiteral("error")))
        refuse("Authorization was denied (" + params.value(QStringLiteral("error")).toStdString() + ").");
    if (!params.contains(QStringLiteral("state")) || params.value(QStringLiteral("state")) != state)
        refuse("Security check failed (state mismatch).");
    const QString code = params.value(QStringLiteral("code"));
    // value() gives an empty string for an absent key, so a missing and an empty code end alike.
    if (code.isEmpty()) refuse("No authorization code was returned.");

    // The browser hears the outcome only once the server has redeemed the code.
    CloudStorageConnectionStatus status;
    try {
        const std::string codeText = code.toStdString();
        const std::string verifierText = verifier.toStdString();
        status = co_await calls.completeOAuth(provider, codeText, verifierText, redirectUri);
    } catch (...) {
        // Without this answer, unwinding the frame would abort the caught connection and the
        // browser would show no result page.
        listener->answer(false);
        throw;
    }
    listener->answer(true);
    co_return status;
}

}  // namespace tessarine_studio
