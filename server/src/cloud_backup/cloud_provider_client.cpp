/*
 * Makes the blocking HTTP calls to a storage provider and checks the configuration they depend on.
 * A call builds its URL and body, passes them to send, has jsonOf turn the status and body into an
 * object or a ProviderError, and then picks out its fields. redeem and refresh produce the Tokens
 * whose access token the folder and file calls send as a bearer. The client keeps no tokens, so
 * the caller must store whatever those two return.
 */
#include "cloud_backup/cloud_provider_client.h"

#include <QDateTime>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace tessarine_server::cloud {

namespace {

constexpr int kCallMillis = 60'000;
constexpr qint64 kMaxAnswer = 4 * 1024 * 1024;

// Reads a required, non-empty string. Pass address = false for values that are not URLs, such as
// clientId, or they would fail the https check.
QString field(const Json& provider, const char* key, const std::string& name, bool address = true) {
    const auto it = provider.find(key);
    if (it == provider.end() || !it->is_string() || it->get<std::string>().empty())
        throw std::invalid_argument("provider " + name + ": \"" + key + "\" is missing");
    const QString value = QString::fromStdString(it->get<std::string>());
    if (address && !isAllowedProviderAddress(value))
        throw std::invalid_argument("provider " + name + ": \"" + key + "\" must be an https address");
    return value;
}

struct Answer {
    int status = 0;
    QByteArray body;
};

// One request; throws ProviderError on a transport failure, a time-out or an oversized answer.
Answer send(const QByteArray& verb, const QUrl& url, const QByteArray& contentType, const QByteArray& body,
            const std::string& bearer) {
    // Checked again at the moment of sending, because the client's constructor takes any
    // ProviderConfig, not just one from parseCloudConfig.
    if (!isAllowedProviderUrl(url)) throw ProviderError("The storage provider's address is not secure.");
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Redirects are not followed, so the bearer token and the form secrets reach only the URL
    // checked above. A 3xx answer keeps its status and becomes an error in jsonOf.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This limits the time without any transfer, not the whole call: a large upload that keeps
    // moving may take longer than a minute.
    request.setTransferTimeout(kCallMillis);
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!bearer.empty()) request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(bearer));
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    Answer answer;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        answer.body += reply->readAll();
        // The flag is needed because an aborted reply may already carry a 200 status and would
        // otherwise pass as a complete answer. abort() also emits finished, which ends the loop
        // below.
        if (answer.body.size() > kMaxAnswer) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that had already finished would never quit the loop, so waiting for it would hang.
    if (!reply->isFinished()) loop.exec();
    answer.body += reply->readAll();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without a status there was no HTTP answer at all. An HTTP error such as 404 does have one
    // and is returned to the caller to judge.
    const bool transportFailed = answer.status == 0;
    const QString error = reply->errorString();
    // The error text is copied out before this, and the reply goes before the network manager that
    // owns it.
    delete reply;
    if (tooLarge) throw ProviderError("The storage provider's answer is too large.");
    if (transportFailed) throw ProviderError("The storage provider cannot be reached: " + error.toStdString());
    return answer;
}

// Turns an answer into a JSON object or throws, with the HTTP status attached for refusals and
// other non-2xx answers. `what` names the step in the message; the provider's body is left out of
// it.
Json jsonOf(const Answer& answer, const char* what) {
    if (answer.status == 401 || answer.status == 403)
        throw ProviderError(std::string("The storage provider refused access (") + what + ").", answer.status);
    if (answer.status < 200 || answer.status >= 300)
        throw ProviderError(std::string("The storage provider failed (") + what + ", HTTP " +
                                std::to_string(answer.status) + ").",
                            answer.status);
    // A success without a body, as a DELETE may give, counts as an empty object. Callers that need
    // a field must check for it themselves.
    if (answer.body.trimmed().isEmpty()) return Json::object();
    try {
        Json json = tessarine_client::parseJson(answer.body.toStdString());
        if (json.is_object()) return json;
    } catch (const std::exception&) {
    }
    // Reached both when parsing throws and when the JSON is valid but not an object.
    throw ProviderError(std::string("The storage provider's answer does not read (") + what + ").");
}

std::string text(const Json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Tokens tokensOf(const Json& json, const std::string& keptRefresh) {
    Tokens t;
    t.accessToken = text(json, "access_token");
    if (t.accessToken.empty()) throw ProviderError("The storage provider returned no access token.");
    t.refreshToken = text(json, "refresh_token");
    // A refresh answer may leave out the refresh token, which means the old one stays in use.
    // Without this the account could not be refreshed a second time.
    if (t.refreshToken.empty()) t.refreshToken = keptRefresh;
    // The provider sends a lifetime, stored here as a point in time: 3600 received at second 10000
    // becomes 13600. Without the field the expiry stays unset, meaning unknown.
    if (const auto it = json.find("expires_in"); it != json.end() && it->is_number_integer())
        t.expiresAtSecs = QDateTime::currentSecsSinceEpoch() + it->get<qint64>();
    return t;
}

// Keys and values are percent-encoded, so a value cannot break the pairs apart: "a&b" is sent as
// "a%26b".
QByteArray form(const std::vector<std::pair<std::string, std::string>>& fields) {
    QByteArray out;
    for (const auto& [k, v] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QByteArray::fromStdString(k).toPercentEncoding() + '=' + QByteArray::fromStdString(v).toPercentEncoding();
    }
    return out;
}

// Keeps a query the configured address already has: with "v=2" there and parent 7 the result is
// "v=2&parent=7". The text is already encoded, so it is set in strict mode.
QUrl withQuery(const QString& address, const std::vector<std::pair<std::string, std::string>>& fields) {
    QUrl url(address);
    QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    const QByteArray more = form(fields);
    if (!query.isEmpty() && !more.isEmpty()) query += '&';
    url.setQuery(QString::fromLatin1(query + more), QUrl::StrictMode);
    return url;
}

}  // namespace

// Strict parsing makes a malformed address invalid instead of letting QUrl repair it into
// something else.
bool isAllowedProviderAddress(const QString& address) { return isAllowedProviderUrl(QUrl(address, QUrl::StrictMode)); }

bool isAllowedProviderUrl(const QUrl& url) {
    // User info is refused, so credentials cannot be placed in the address itself.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    // QHostAddress reads only literal IPs. Any other host name gives a null address, which is not
    // loopback, so "localhost" needs its own test.
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback());
}

// All or nothing: one bad provider entry throws, and no partial configuration is returned.
CloudConfig parseCloudConfig(const Json& json) {
    if (!json.is_object() || !json.contains("providers") || !json["providers"].is_object())
        throw std::invalid_argument("the file must hold {\"providers\": {…}}");
    CloudConfig out;
    for (const auto& [name, provider] : json["providers"].items()) {
        if (name != "googleDrive" && name != "dropbox" && name != "oneDrive")
            throw std::invalid_argument("unknown provider " + name);
        if (!provider.is_object()) throw std::invalid_argument("provider " + name + " must be an object");
        ProviderConfig c;
        c.authorizeUrl = field(provider, "authorizeUrl", name);
        c.tokenUrl = field(provider, "tokenUrl", name);
        c.folderUrl = field(provider, "folderUrl", name);
        c.uploadUrl = field(provider, "uploadUrl", name);
        c.clientId = field(provider, "clientId", name, false).toStdString();
        if (const auto it = provider.find("clientSecret"); it != provider.end() && it->is_string())
            c.clientSecret = it->get<std::string>();
        out[name] = std::move(c);
    }
    return out;
}

// These key names are the stored form, read back by fromJson. They differ from the provider's
// "access_token" style, so tokensOf cannot read this object.
Json Tokens::toJson() const {
    Json j = {{"accessToken", accessToken}, {"refreshToken", refreshToken}};
    if (expiresAtSecs) j["expiresAt"] = *expiresAtSecs;
    return j;
}

// Only the access token is required. Tokens without a refresh token load, but refresh() will then
// ask for a new connection.
std::optional<Tokens> Tokens::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    Tokens t;
    t.accessToken = text(json, "accessToken");
    t.refreshToken = text(json, "refreshToken");
    if (const auto it = json.find("expiresAt"); it != json.end() && it->is_number_integer())
        t.expiresAtSecs = it->get<qint64>();
    if (t.accessToken.empty()) return std::nullopt;
    return t;
}

// Exchanges the code from the sign-in page for tokens. Under OAuth with PKCE, the verifier and
// redirectUri must belong to the authorization request that produced the code, or the provider
// refuses it.
TokenGrant CloudProviderClient::redeem(const std::string& code, const std::string& verifier,
                                       const std::string& redirectUri) const {
    std::vector<std::pair<std::string, std::string>> fields = {{"grant_type", "authorization_code"},
                                                               {"code", code},
                                                               {"code_verifier", verifier},
                                                               {"redirect_uri", redirectUri},
                                                               {"client_id", config_.clientId}};
    if (!config_.clientSecret.empty()) fields.emplace_back("client_secret", config_.clientSecret);
    const Json json = jsonOf(send("POST", QUrl(config_.tokenUrl), "application/x-www-form-urlencoded", form(fields), {}),
                             "sign-in");
    TokenGrant grant{tokensOf(json, {}), std::nullopt};
    if (const std::string account = text(json, "account"); !account.empty()) grant.account = account;
    return grant;
}

Tokens CloudProviderClient::refresh(const Tokens& tokens) const {
    // Reported as 401 without a network call, so callers see the same status as when the provider
    // itself refuses access.
    if (tokens.refreshToken.empty()) throw ProviderError("The storage account must be connected again.", 401);
    std::vector<std::pair<std::string, std::string>> fields = {
        {"grant_type", "refresh_token"}, {"refresh_token", tokens.refreshToken}, {"client_id", config_.clientId}};
    if (!config_.clientSecret.empty()) fields.emplace_back("client_secret", config_.clientSecret);
    return tokensOf(
        jsonOf(send("POST", QUrl(config_.tokenUrl), "application/x-www-form-urlencoded", form(fields), {}), "refresh"),
        tokens.refreshToken);
}

std::vector<RemoteFolder> CloudProviderClient::listFolders(const Tokens& tokens, const std::string& parentId) const {
    const Json json =
        jsonOf(send("GET", withQuery(config_.folderUrl, {{"parent", parentId}}), {}, {}, tokens.accessToken), "folders");
    std::vector<RemoteFolder> out;
    if (const auto it = json.find("folders"); it != json.end() && it->is_array())
        for (const Json& f : *it) {
            // An entry without an id could not be opened or used as a parent, so it is skipped; an
            // empty name is kept.
            if (!f.is_object() || text(f, "id").empty()) continue;
            out.push_back({text(f, "id"), text(f, "name"), f.value("hasChildren", false)});
        }
    return out;
}

RemoteFolder CloudProviderClient::createFolder(const Tokens& tokens, const std::string& parentId,
                                               const std::string& name) const {
    const Json body = {{"parent", parentId}, {"name", name}};
    const Json json = jsonOf(send("POST", QUrl(config_.folderUrl), "application/json",
                                  QByteArray::fromStdString(tessarine_client::dumpJson(body)), tokens.accessToken),
                             "new folder");
    if (text(json, "id").empty()) throw ProviderError("The storage provider did not create the folder.");
    // If the provider does not echo the name, the requested one is used. A new folder has no
    // children yet.
    return {text(json, "id"), text(json, "name").empty() ? name : text(json, "name"), false};
}

// Sends the bytes as the raw body, with the parent and name in the query. The returned id is what
// remove() takes later.
std::string CloudProviderClient::upload(const Tokens& tokens, const std::string& parentId, const std::string& name,
                                        const QByteArray& bytes) const {
    const Json json = jsonOf(send("POST", withQuery(config_.uploadUrl, {{"parent", parentId}, {"name", name}}),
                                  "application/octet-stream", bytes, tokens.accessToken),
                             "upload");
    if (text(json, "id").empty()) throw ProviderError("The storage provider did not keep the file.");
    return text(json, "id");
}

void CloudProviderClient::remove(const Tokens& tokens, const std::string& fileId) const {
    QString address = config_.uploadUrl;
    while (address.endsWith(QLatin1Char('/'))) address.chop(1);
    // Encoding the id keeps it a single path segment: "a/b" becomes "a%2Fb". Trailing slashes were
    // cut above so that exactly one separates the two.
    const QUrl url(address + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(fileId))));
    // The status is looked at before jsonOf, which would throw on 404 and make a repeated delete
    // fail.
    const Answer answer = send("DELETE", url, {}, {}, tokens.accessToken);
    if (answer.status == 404) return;  // already gone
    jsonOf(answer, "delete");
}

}  // namespace tessarine_server::cloud
