/*
 * Plays a cloud storage provider and the user's browser on the loopback interface, so that a
 * sign-in with PKCE can run without a network. /authorize hands out a code tied to its request,
 * /token trades that code for tokens, and /folders and /files accept only access tokens issued
 * here. All of them work on the same in-memory maps, which tests can read and set. browse() stands
 * in for the browser: it fetches the authorize address and carries the redirect to the
 * application's own listener. Everything runs on Qt signals, so the caller must keep the event
 * loop going.
 */
#include "fake_cloud_provider.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrlQuery>

#include <utility>

namespace tessarine_test {

namespace {

using Json = nlohmann::ordered_json;
using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse json(const Json& body, Status status = Status::Ok) {
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()), status);
}

// Computes the S256 challenge of a verifier. The 32-byte digest takes 44 base64 characters, the
// last of them padding, which is dropped: 43 remain. The digest is encoded as raw bytes, not as
// hex.
std::string s256(const std::string& verifier) {
    return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// A missing key gives an empty string, so callers cannot tell it from an empty value and treat
// both alike.
std::string item(const QUrlQuery& query, const char* key) {
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toStdString();
}

}  // namespace

// Registers every route first and listens last. The handlers hold `this`, so the object must not
// move while the server lives.
FakeCloudProvider::FakeCloudProvider()
    : server_(std::make_unique<QHttpServer>()), browser_(std::make_unique<QNetworkAccessManager>()) {
    server_->route(QStringLiteral("/authorize"), QHttpServerRequest::Method::Get, [this](const QHttpServerRequest& request) {
        const QUrlQuery q = request.query();
        const std::string redirect = item(q, "redirect_uri");
        // Answered directly instead of by a redirect, as the address to redirect to may be the
        // very thing that is missing.
        if (redirect.empty() || item(q, "response_type") != "code" || item(q, "code_challenge_method") != "S256")
            return QHttpServerResponse("text/plain", "bad authorization request", Status::BadRequest);
        QUrl target(QString::fromStdString(redirect));
        QUrlQuery back;
        // Works once: the flag is cleared here, so the next sign-in goes through without the test
        // resetting it.
        if (denyNext) {
            denyNext = false;
            back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        } else {
            const std::string code = issue("code");
            // Remembers what the code was issued for. /token compares the redirect address and
            // client with these, and checks the verifier against the challenge.
            grants_[code] = {item(q, "code_challenge"), redirect, item(q, "client_id")};
            back.addQueryItem(QStringLiteral("code"), QString::fromStdString(code));
        }
        // The state goes back unchanged on success and on refusal alike, so the application can
        // match either answer to its request.
        back.addQueryItem(QStringLiteral("state"), q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
        // Replaces any query the redirect address already had.
        target.setQuery(back);
        QHttpServerResponse response(Status::Found);
        response.setHeader("Location", target.toEncoded());
        return response;
    });

    server_->route(QStringLiteral("/token"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& request) {
        const QUrlQuery form(QString::fromUtf8(request.body()));
        const std::string grant = item(form, "grant_type");
        if (grant == "authorization_code") {
            const auto it = grants_.find(item(form, "code"));
            // An unknown code, another redirect address and another client get the same answer and
            // leave the grant in place.
            if (it == grants_.end() || it->second.redirectUri != item(form, "redirect_uri") ||
                it->second.clientId != item(form, "client_id"))
                return json({{"error", "invalid_grant"}}, Status::BadRequest);
            // Counted apart from the other refusals, so a test can tell that the verifier was the
            // cause.
            if (s256(item(form, "code_verifier")) != it->second.challenge) {
                ++verifierRefusals;
                return json({{"error", "invalid_grant"}}, Status::BadRequest);
            }
            // A code works once: sending it again finds no grant and gets invalid_grant.
            grants_.erase(it);
            ++redeemed;
            const std::string access = issue("access"), refresh = issue("refresh");
            accessTokens_.insert(access);
            refreshTokens_.insert(refresh);
            return json({{"access_token", access},
                         {"refresh_token", refresh},
                         {"expires_in", expiresInSeconds},
                         {"account", account}});
        }
        // Only a new access token is issued; the refresh token stays valid and is not sent again.
        // An unknown token or grant type falls through to invalid_grant.
        if (grant == "refresh_token" && refreshTokens_.contains(item(form, "refresh_token"))) {
            const std::string access = issue("access");
            accessTokens_.insert(access);
            return json({{"access_token", access}, {"expires_in", expiresInSeconds}});
        }
        return json({{"error", "invalid_grant"}}, Status::BadRequest);
    });

    // No method is named, so this route takes both: POST creates a folder, and anything else
    // lists.
    server_->route(QStringLiteral("/folders"), [this](const QHttpServerRequest& request) {
        if (!authorized(request.value("Authorization"))) return json({{"error", "unauthorized"}}, Status::Unauthorized);
        if (request.method() == QHttpServerRequest::Method::Post) {
            // With exceptions off, broken JSON gives a discarded value that is not an object. The
            // name then stays empty and the request gets a 400.
            const Json body = Json::parse(request.body().toStdString(), nullptr, false);
            const std::string name = body.is_object() ? body.value("name", std::string()) : std::string();
            if (name.empty()) return json({{"error", "no name"}}, Status::BadRequest);
            const std::string id = issue("folder");
            // A folder without a parent is stored under the empty string, which is also what a
            // listing without `parent` asks for: the top level.
            folders[id] = {name, body.value("parent", std::string())};
            return json({{"id", id}, {"name", name}});
        }
        const std::string parent = item(request.query(), "parent");
        Json list = Json::array();
        for (const auto& [id, folder] : folders)
            if (folder.parent == parent) {
                // Looks through all folders for one whose parent is this id. With B inside A, the
                // top level lists A with hasChildren true, and listing A gives B with false.
                bool children = false;
                for (const auto& [other, f] : folders) children = children || f.parent == id;
                list.push_back({{"id", id}, {"name", folder.name}, {"hasChildren", children}});
            }
        return json({{"folders", list}});
    });

    server_->route(QStringLiteral("/files"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& request) {
        if (!authorized(request.value("Authorization"))) return json({{"error", "unauthorized"}}, Status::Unauthorized);
        const std::string id = issue("file");
        // Name and parent come from the query; the request body is the file's content, byte for
        // byte.
        files[id] = {item(request.query(), "name"), item(request.query(), "parent"), request.body()};
        return json({{"id", id}});
    });
    server_->route(QStringLiteral("/files/<arg>"), QHttpServerRequest::Method::Delete,
                   [this](const QString& id, const QHttpServerRequest& request) {
                       if (!authorized(request.value("Authorization")))
                           return json({{"error", "unauthorized"}}, Status::Unauthorized);
                       // erase() returns how many entries went, so deleting the same id twice
                       // gives 200 and then 404.
                       return files.erase(id.toStdString()) ? json(Json::object())
                                                            : json({{"error", "not found"}}, Status::NotFound);
                   });

    // Port 0 asks the system for a free port, so several fakes can run side by side.
    port_ = server_->listen(QHostAddress::LocalHost, 0);
}

// Defined here, where the types held by the unique_ptr members are complete.
FakeCloudProvider::~FakeCloudProvider() = default;

QString FakeCloudProvider::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QByteArray FakeCloudProvider::configJson(const std::string& provider) const {
    const std::string base = baseUrl().toStdString();
    const Json config = {{"providers",
                          {{provider,
                            {{"authorizeUrl", base + "/authorize"},
                             {"tokenUrl", base + "/token"},
                             {"folderUrl", base + "/folders"},
                             {"uploadUrl", base + "/files"},
                             {"clientId", "tessarine-test-client"}}}}}};
    return QByteArray::fromStdString(config.dump(2));
}

// Returns the path even when the file could not be opened, so the result alone does not show that
// a configuration was written.
QString FakeCloudProvider::writeConfig(const QString& path, const std::string& provider) const {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(configJson(provider));
    return path;
}

std::vector<std::string> FakeCloudProvider::filesIn(const std::string& parent) const {
    std::vector<std::string> out;
    for (const auto& [id, file] : files)
        if (file.parent == parent) out.push_back(id);
    return out;
}

bool FakeCloudProvider::authorized(const QByteArray& header) const {
    // "Bearer " is seven characters long, so mid(7) is the token itself.
    return header.startsWith("Bearer ") && accessTokens_.contains(header.mid(7).toStdString());
}

std::string FakeCloudProvider::issue(const char* kind) {
    // The counter keeps values distinct and the random part keeps them from being guessed. With
    // nextId_ at 4, a folder gets "folder-4-" and a random number in base 36.
    const std::string value = std::string(kind) + "-" + std::to_string(nextId_++) + "-" +
                              QByteArray::number(QRandomGenerator::global()->generate64(), 36).toStdString();
    // Keeps just the tokens; codes and ids are left out of the list.
    if (std::string_view(kind) == "access" || std::string_view(kind) == "refresh") issuedTokens.push_back(value);
    return value;
}

// Returns before anything is delivered. The earlier answer is cleared first, so a caller waiting
// on redirectAnswered_ cannot mistake it for this one.
void FakeCloudProvider::browse(const QUrl& authorizeAddress, bool faviconFirst) {
    redirectAnswered_ = false;
    redirectAnswer_.clear();
    QNetworkRequest request(authorizeAddress);
    // Redirects must not be followed automatically, because the Location header is needed below to
    // deliver the request by hand.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = browser_->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, faviconFirst] {
        reply->deleteLater();
        const QUrl target = reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
        if (!target.isValid() || target.isEmpty()) return;
        // The loopback listener is read raw: a browser's GET, as it sends one.
        auto deliver = [this](const QUrl& url, bool isRedirect, std::function<void()> then) {
            // The socket has no parent; finish() frees it. The answer and the `done` flag are
            // shared pointers because the handlers run after deliver() has returned.
            auto* socket = new QTcpSocket;
            auto answer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::connected, socket, [socket, url] {
                // A browser asks for "/" where the address has no path.
                QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
                if (!target.startsWith('/')) target.prepend('/');
                socket->write("GET " + target +
                              " HTTP/1.1\r\nHost: " + url.authority().toUtf8() + "\r\n\r\n");
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] { *answer += socket->readAll(); });
            auto done = std::make_shared<bool>(false);
            auto finish = [this, socket, answer, isRedirect, then, done] {
                if (std::exchange(*done, true)) return;  // the error and the disconnect both end it
                if (isRedirect) {
                    // The answer is stored before the flag is set, so whoever sees the flag finds
                    // the text complete.
                    redirectAnswer_ = *answer;
                    redirectAnswered_ = true;
                }
                socket->deleteLater();
                if (then) then();
            };
            QObject::connect(socket, &QTcpSocket::disconnected, socket, finish);
            QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [socket, finish] {
                // An error that leaves the socket in any other state is not yet the end; the
                // disconnect that follows calls finish().
                if (socket->state() != QAbstractSocket::UnconnectedState) return;
                finish();
            });
            socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(url.port()));
        };
        if (!faviconFirst) return deliver(target, true, {});
        QUrl favicon = target;
        favicon.setPath(QStringLiteral("/favicon.ico"));
        // A null string removes the query altogether, so the code and state are not sent with the
        // icon request.
        favicon.setQuery(QString());
        // The redirect goes out only when the icon's connection has ended, so the listener must
        // survive a stray request first. The icon's answer is not recorded.
        deliver(favicon, false, [deliver, target] { deliver(target, true, {}); });
    });
}

}  // namespace tessarine_test
