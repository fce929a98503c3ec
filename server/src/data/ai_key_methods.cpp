// The author's AI platform statuses and per-tool platform choices. A status holds what the
// studio shows (a hint of a key, a local server's address and model, whether it works). A key for
// an AI provider is never stored, logged or answered: this server contacts no provider. A local
// model server's key is kept sealed with the server's secret, for the probes this server makes.

#include "crypto.h"
#include "data/data_service_impl.h"

#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>
#include <QUrl>

namespace tessarine_server::data {

namespace {

// The order here is the order in which listKeys answers.
const char* const kPlatforms[] = {"anthropic", "openAi", "googleGemini", "lmStudio", "ollama"};

// Gives the position in kPlatforms: "openAi" is 1, "ollama" is 4, and an unknown name gets 5 and
// sorts last. Both the loop bound and the fallback equal the array's length and must follow it
// when a platform is added.
int platformRank(const std::string& platform) {
    for (int i = 0; i < 5; ++i)
        if (platform == kPlatforms[i]) return i;
    return 5;
}

// Splits the two kinds of record: saveKey refuses these platforms, and verifyKey probes only
// these.
bool isLocalPlatform(const std::string& platform) { return platform == "lmStudio" || platform == "ollama"; }

constexpr qsizetype kMaxKeyLength = 4096;
// Stored as lastError for a provider's key, so it reaches the studio as part of the status.
const char kNotChecked[] = "Not checked: the local server does not contact AI providers.";
const char kNotLocal[] = "Local model address must be on this computer or your local network.";
// Used twice in probeModelList: for a transfer that stalls and for the request as a whole.
constexpr int kProbeMillis = 10000;
constexpr qint64 kMaxModelList = 1024 * 1024;

// The key as sent, trimmed (a pasted key often ends in a newline). Refused when too long or
// holding control characters, which no key has and which would break the header it travels in.
QString checkedKey(const std::string& raw) {
    const QString key = QString::fromStdString(raw).trimmed();
    // Counts code points, not UTF-16 units, so a character outside the basic plane counts once. An
    // empty key passes: saveKey refuses it itself, while saveLocalConnection takes it to mean no
    // key.
    if (key.toUcs4().size() > kMaxKeyLength) throw ApiError(400, "The key is longer than 4096 characters.");
    for (const QChar ch : key)
        if (ch.category() == QChar::Other_Control) throw ApiError(400, "The key holds control characters.");
    return key;
}

// The last four characters of a key, shown after a mask; none for a key so short that they
// would be the key itself.
Json keyHint(const QString& key) {
    // "abcd" gives null and "abcde" gives "bcde". statusOf leaves a null hint out of its answer.
    if (key.size() <= 4) return nullptr;
    return key.right(4).toStdString();
}

// Accepts loopback, the private ranges and link-local addresses, in IPv4 and IPv6; everything else
// is refused.
bool isLocalNetworkAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);  // also the IPv4-mapped IPv6 forms
    if (isV4) {
        const quint32 a = v4 >> 24, b = (v4 >> 16) & 0xff;
        return a == 127 || a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) ||
               (a == 169 && b == 254);
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    if (address.isLoopback()) return true;
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    // The mask keeps the top two bits of the second byte, so 0x80 to 0xbf pass, which is fe80 to
    // febf.
    if (v6[0] == 0xfe && (v6[1] & 0xc0) == 0x80) return true;  // link-local fe80::/10
    return (v6[0] & 0xfe) == 0xfc;                             // unique local fc00::/7
}

// Lists a local model server's models, as the studio does from the device: only on this
// computer or the local network, 10 seconds, no redirects, at most 1 MiB. Answers {ok} or
// {ok, error} with the status or the connection's failure, never what the server wrote.
// Blocks: run it off the event loop.
Json probeModelList(const std::string& platform, const std::string& baseUrl, const std::optional<std::string>& key) {
    auto failed = [](const QString& error) { return Json{{"ok", false}, {"error", error.toStdString()}}; };
    QString base = QString::fromStdString(baseUrl).trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (base.endsWith(QLatin1String("/v1"))) base.chop(3);
    const QUrl url(base + QLatin1String(platform == "ollama" ? "/api/tags" : "/v1/models"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return failed(QStringLiteral("Not a usable local model address."));
    // A literal address needs no lookup. A host name is resolved with a blocking call, one reason
    // this function must stay off the event loop.
    QList<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(url.host())) addresses = {literal};
    else addresses = QHostInfo::fromName(url.host()).addresses();
    if (addresses.isEmpty()) return failed(QStringLiteral("Host not found."));
    // Every address of the host must be local; a name that resolves to one local and one public
    // address is refused.
    for (const auto& a : addresses)
        if (!isLocalNetworkAddress(a)) return failed(QString::fromLatin1(kNotLocal));

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // A redirect could lead to a host that was not checked above. Unfollowed, it ends as a plain
    // status, such as "HTTP 302".
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kProbeMillis);
    if (key && !key->empty()) request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(*key));
    QNetworkReply* reply = network.get(request);
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    QEventLoop loop;
    // Reads as data arrives, so an oversized answer is cut off early instead of being collected
    // whole. The abort makes the reply finish, which ends the loop below.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        body += reply->readAll();
        if (body.size() > kMaxModelList) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout starts over whenever bytes move, so a server that trickles its answer
    // would never trip it. This timer limits the whole exchange.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    limit.start(kProbeMillis);
    // A reply that has already finished will not signal again, and the loop would then wait
    // forever.
    if (!reply->isFinished()) loop.exec();
    body += reply->readAll();
    // Zero when no HTTP answer arrived. Status and error are copied out before the reply is
    // deleted.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString error = reply->errorString();
    const bool transferFailed = reply->error() != QNetworkReply::NoError;
    delete reply;
    // The order of these tests matters. Both aborts also leave a transfer error, so their own
    // reasons come first. The status comes before the error text because Qt reports a 404 as an
    // error too, and its text quotes the server's reason phrase.
    if (tooLarge || body.size() > kMaxModelList) return failed(QStringLiteral("The model list is larger than 1 MiB."));
    if (timedOut) return failed(QStringLiteral("No answer within 10 seconds."));
    if (status != 0 && status != 200) return failed(QStringLiteral("HTTP %1").arg(status));
    if (transferFailed || status == 0) return failed(error);
    // Only the shape is tested: a JSON object counts as working, and nothing from it is passed on.
    try {
        if (!tessarine_client::parseJson(body.toStdString()).is_object())
            return failed(QStringLiteral("The model list is not a JSON object."));
    } catch (const std::exception&) {
        return failed(QStringLiteral("The model list is not JSON."));
    }
    return Json{{"ok", true}};
}

// Builds the answer from named fields instead of copying the record, which keeps encryptedKey out
// of it. A field added to the record stays hidden until it is listed here; the optional ones are
// left out when missing or null.
Json statusOf(const Json& body) {
    Json status = Json::object();
    status["platform"] = body.value("platform", std::string());
    status["isConfigured"] = true;
    status["isEnabled"] = flagOf(body, "isEnabled", true);
    for (const char* key : {"isValid", "keyHint", "baseUrl", "model"})
        if (body.contains(key) && !body[key].is_null()) status[key] = body[key];
    status["serverReachable"] = flagOf(body, "serverReachable");
    for (const char* key : {"lastVerifiedAt", "lastError"})
        if (body.contains(key) && !body[key].is_null()) status[key] = body[key];
    return status;
}

}  // namespace

// Loaded on the first call and kept in secret_, so later calls share one signer.
const TokenSigner& DataServiceImpl::serverSecret() {
    if (!secret_)
        secret_ = std::make_shared<TokenSigner>(
            TokenSigner::loadOrCreate(QDir(dataDir_).filePath(QStringLiteral("token.key"))));
    return *secret_;
}

// The helpers below are captured by value, since the registered handlers run after this function
// has returned.
void DataServiceImpl::registerAiKeys() {
    // The caller's stored status of a platform, if any.
    auto stored = [this](const Call& c, const std::string& platform) -> std::optional<StoredRecord> {
        for (auto& r : store_.listByOwner("UserApiKey", c.author()))
            if (r.body.value("platform", std::string()) == platform) return r;
        return std::nullopt;
    };
    // Callers pass the whole body, usually a changed copy of the stored one. The owner and the
    // time are set here, so each saved status belongs to the calling author.
    auto save = [this](const Call& c, const std::optional<StoredRecord>& existing, Json body) {
        body["authorId"] = c.author();
        body["updatedAt"] = now();
        return existing ? update(*existing, std::move(body), c.session)
                        : create("UserApiKey", std::move(body), c.session);
    };
    // For methods that change a status but must not create one.
    auto requireStored = [stored](const Call& c, const std::string& platform) {
        auto record = stored(c, platform);
        if (!record) throw ApiError(404, "Not found");
        return *record;
    };

    add("userApiKeys", "listKeys", [this](Call& c) {
        auto records = store_.listByOwner("UserApiKey", c.author());
        // Platforms missing from kPlatforms share the last rank and keep the store's order among
        // themselves.
        std::stable_sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
            return platformRank(a.body.value("platform", std::string())) <
                   platformRank(b.body.value("platform", std::string()));
        });
        Json out = Json::array();
        for (const auto& r : records) out.push_back(statusOf(r.body));
        return out;
    });

    add("userApiKeys", "saveKey", [stored, save](Call& c) {
        const std::string platform = c.text("platform");
        if (isLocalPlatform(platform)) throw ApiError(400, "A local model server is saved with its connection.");
        const QString key = checkedKey(c.text("key"));
        if (key.isEmpty()) throw ApiError(400, "Enter an API key.");
        // Starting from the stored body lets isEnabled survive a change of key: a platform
        // switched off stays off.
        const auto existing = stored(c, platform);
        Json body = existing ? existing->body : Json::object();
        // These describe the previous key or connection and would be wrong beside the new one. The
        // key itself does not enter the body; only its hint does.
        for (const char* field : {"isValid", "lastVerifiedAt", "baseUrl", "model", "encryptedKey", "serverReachable"})
            body.erase(field);
        body["platform"] = platform;
        body["keyHint"] = keyHint(key);
        if (!body.contains("isEnabled")) body["isEnabled"] = true;
        body["lastError"] = kNotChecked;
        return statusOf(save(c, existing, std::move(body)).body);
    });

    // A provider's key is not checked here; a local connection this server can reach is asked
    // for its model list.
    addLong(
        "userApiKeys", "verifyKey",
        [this, requireStored](Call& c) -> LongPart {
            const auto existing = requireStored(c, c.text("platform"));
            const Json& body = existing.body;
            const std::string platform = c.text("platform");
            // Nothing to probe, so the long part yields null and the last part decides what to
            // answer.
            if (!isLocalPlatform(platform) || !flagOf(body, "serverReachable")) return [] { return Json(); };
            std::optional<std::string> key;
            // The sealed key is opened here, before the long part starts. That part gets copies of
            // all it needs and touches neither the call nor the store.
            if (const auto sealed = body.find("encryptedKey"); sealed != body.end() && sealed->is_string())
                key = serverSecret().open(sealed->get<std::string>());
            return [platform, baseUrl = body.value("baseUrl", std::string()), key] {
                return probeModelList(platform, baseUrl, key);
            };
        },
        [requireStored, save](Call& c) {
            const std::string platform = c.text("platform");
            // Read again because the record may have changed during the probe. Saving the earlier
            // copy would undo, for example, a setEnabled made meanwhile; a record deleted
            // meanwhile gives a 404.
            const auto existing = requireStored(c, platform);
            Json body = existing.body;
            if (!isLocalPlatform(platform)) {
                // Removed, not set to false: the key was not tested, so the status says nothing
                // about its validity.
                body.erase("isValid");
                body["lastError"] = kNotChecked;
            } else if (c.worked && c.worked->is_object() && flagOf(body, "serverReachable")) {
                const bool ok = flagOf(*c.worked, "ok");
                body["isValid"] = ok;
                body["lastVerifiedAt"] = now();
                body["lastError"] = ok ? Json() : c.worked->value("error", Json());
            } else {
                // A connection this server cannot reach is answered as stored, with no write;
                // setLocalVerified is what records a result for it.
                return statusOf(body);
            }
            return statusOf(save(c, existing, std::move(body)).body);
        });

    add("userApiKeys", "saveLocalConnection", [this, stored, save](Call& c) {
        const std::string platform = c.text("platform");
        const QString key = checkedKey(c.text("apiKey"));
        const auto existing = stored(c, platform);
        Json body = existing ? existing->body : Json::object();
        body["platform"] = platform;
        body["baseUrl"] = c.text("baseUrl");
        body["model"] = c.text("model");
        body["keyHint"] = keyHint(key);
        // An empty key stores null over an earlier sealed one, so a save that should keep the key
        // has to send it again.
        body["encryptedKey"] = key.isEmpty() ? Json() : Json(serverSecret().seal(key.toStdString()));
        const bool reachable = c.flag("serverReachable");
        // Either side's success is enough. With serverReachable false and clientVerified true,
        // isValid becomes true, yet verifyKey will not probe because it looks at serverReachable.
        const bool valid = reachable || c.flag("clientVerified");
        body["serverReachable"] = reachable;
        if (!body.contains("isEnabled")) body["isEnabled"] = true;
        body["isValid"] = valid;
        body["lastVerifiedAt"] = now();
        body["lastError"] = valid || c.isNull("clientError") ? Json() : Json(c.text("clientError"));
        return statusOf(save(c, existing, std::move(body)).body);
    });

    add("userApiKeys", "setEnabled", [requireStored, save](Call& c) {
        const auto existing = requireStored(c, c.text("platform"));
        // The full body is copied and one flag changed, so the key, the connection and the last
        // check stay as they were.
        Json body = existing.body;
        body["isEnabled"] = c.flag("enabled");
        return statusOf(save(c, existing, std::move(body)).body);
    });

    // Records a result the caller reports; nothing is contacted here. serverReachable is left
    // alone, so this does not make verifyKey start probing. A success clears the last error even
    // if one was sent.
    add("userApiKeys", "setLocalVerified", [requireStored, save](Call& c) {
        const auto existing = requireStored(c, c.text("platform"));
        Json body = existing.body;
        const bool ok = c.flag("ok");
        body["isValid"] = ok;
        body["lastVerifiedAt"] = now();
        body["lastError"] = ok || c.isNull("error") ? Json() : Json(c.text("error"));
        return statusOf(save(c, existing, std::move(body)).body);
    });

    add("userApiKeys", "deleteKey", [this, stored](Call& c) {
        // Deleting a platform that has no status succeeds quietly, so a repeated call does no
        // harm.
        if (auto existing = stored(c, c.text("platform"))) removeTree(*existing, c.session);
        return Json();
    });

    add("userApiKeys", "getToolPreferences",
        [this](Call& c) { return presentAll(store_.listByOwner("ToolPlatformPreference", c.author())); });

    add("userApiKeys", "setToolPreference", [this](Call& c) {
        const std::string toolKey = c.text("toolKey");
        // The size is counted in bytes, so 64 accented letters in UTF-8 are too long.
        if (toolKey.empty() || toolKey.size() > 64) throw ApiError(400, "Invalid tool key");
        Json body = Json::object();
        body["authorId"] = c.author();
        body["toolKey"] = toolKey;
        body["platform"] = c.text("platform");
        body["updatedAt"] = now();
        // One entry per tool key: the first is kept and changed, any others go.
        std::optional<StoredRecord> kept;
        // With three entries for the same tool, the first is updated and the other two are
        // removed; with none, a new one is created after the loop.
        for (auto& r : store_.listByOwner("ToolPlatformPreference", c.author())) {
            if (r.body.value("toolKey", std::string()) != toolKey) continue;
            if (!kept) kept = r;
            else removeTree(r, c.session);
        }
        if (kept) update(*kept, std::move(body), c.session);
        else create("ToolPlatformPreference", std::move(body), c.session);
        return Json();
    });
}

}  // namespace tessarine_server::data
