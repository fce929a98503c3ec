#pragma once

// A cloud storage provider on 127.0.0.1 for tests: it signs an author in (authorization code
// with PKCE), hands out tokens, and keeps folders and files in memory. It speaks what the
// server's cloud storage client asks of a provider:
//   GET  /authorize   redirects to redirect_uri with code and state (or error=access_denied)
//   POST /token       authorization_code (checks S256 of the verifier) or refresh_token
//   GET  /folders     ?parent=ID → {"folders": [...]}      POST /folders {"parent", "name"}
//   POST /files       ?parent=ID&name=NAME, the bytes     DELETE /files/ID
// `browse` plays the browser: it follows /authorize and delivers the redirect.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QHttpServer;
class QNetworkAccessManager;

namespace tessarine_test {

class FakeCloudProvider {
public:
    FakeCloudProvider();
    ~FakeCloudProvider();

    QString baseUrl() const;
    // The --cloud-config file naming this provider as `provider` ("googleDrive" …).
    QByteArray configJson(const std::string& provider = "googleDrive") const;
    // Writes configJson into the file; answers its path.
    QString writeConfig(const QString& path, const std::string& provider = "googleDrive") const;

    // Follows the authorization address as a browser would and delivers its redirect to the
    // loopback listener; with `faviconFirst` the listener first gets a GET /favicon.ico.
    void browse(const QUrl& authorizeAddress, bool faviconFirst = false);
    // What the last delivered redirect was answered with (status line and page), once it came.
    QByteArray lastRedirectAnswer() const { return redirectAnswer_; }
    bool redirectAnswered() const { return redirectAnswered_; }

    struct Folder {
        std::string name;
        std::string parent;
    };
    struct File {
        std::string name;
        std::string parent;
        QByteArray bytes;
    };

    // Scripting.
    bool denyNext = false;
    std::string account = "ana@fake";
    int expiresInSeconds = 3600;

    // State, readable by tests.
    std::map<std::string, Folder> folders;  // by id; parent "" is the root
    std::map<std::string, File> files;      // by id
    std::vector<std::string> issuedTokens;  // every access and refresh token handed out
    int verifierRefusals = 0;
    int redeemed = 0;

    // The ids of the files in a folder, by name.
    std::vector<std::string> filesIn(const std::string& parent) const;

private:
    struct Grant {
        std::string challenge;
        std::string redirectUri;
        std::string clientId;
    };
    bool authorized(const QByteArray& header) const;
    std::string issue(const char* kind);

    std::unique_ptr<QHttpServer> server_;
    std::unique_ptr<QNetworkAccessManager> browser_;
    quint16 port_ = 0;
    std::map<std::string, Grant> grants_;  // by code
    std::set<std::string> accessTokens_;
    std::set<std::string> refreshTokens_;
    int nextId_ = 1;
    QByteArray redirectAnswer_;
    bool redirectAnswered_ = false;
};

}  // namespace tessarine_test
