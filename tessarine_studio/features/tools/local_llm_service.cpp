#include "features/tools/local_llm_service.h"

#include "core/services/held_reply.h"
#include "core/state/signal_wait.h"

#include "protocol/errors.h"
#include "protocol/json.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <memory>

namespace tessarine_studio {

using tessarine_client::Json;

namespace {

std::optional<LocalLlmService::Timeouts>& timeoutOverride() {
    static std::optional<LocalLlmService::Timeouts> value;
    return value;
}

LocalLlmService::HostResolver& resolverOverride() {
    static LocalLlmService::HostResolver value;
    return value;
}

LocalLlmService::Timeouts timeouts() { return timeoutOverride().value_or(LocalLlmService::Timeouts{}); }

const QString kNotLocal = QStringLiteral("Local model address must be on this computer or your local network.");

// Signals the end of one host lookup.
class HostLookup : public QObject {
    Q_OBJECT
public:
    QList<QHostAddress> addresses;
    void finish(const QHostInfo& info) {
        if (info.error() == QHostInfo::NoError) addresses = info.addresses();
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

QCoro::Task<QList<QHostAddress>> lookUpHost(QString host) {
    auto lookup = std::make_unique<HostLookup>();
    HostLookup* raw = lookup.get();
    QHostInfo::lookupHost(host, raw, [raw](const QHostInfo& info) { raw->finish(info); });
    const std::optional<std::chrono::milliseconds> limit = std::chrono::milliseconds(10000);
    co_await SignalOrTimeout(raw, &HostLookup::done, limit);
    co_return lookup->addresses;
}

// One manager for every request, owned by the application: a request's coroutine that is never
// resumed (its panel closed, the studio quitting) must not keep a manager of its own, and with it
// a network thread, running past the application's end.
QNetworkAccessManager& network() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Prompts carry manuscript text: never through a proxy.
        manager->setProxy(QNetworkProxy::NoProxy);
    }
    return *manager;
}

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// One request, the whole exchange within the limit. A reply that grows beyond the size limit is
// abandoned.
QCoro::Task<HttpAnswer> exchange(QUrl url, HttpHeaders headers, std::optional<QByteArray> postBody,
                                 std::chrono::milliseconds limit) {
    QNetworkRequest request(url);
    request.setTransferTimeout(int(limit.count()));
    // Never on to a redirected address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    const HeldReply held(postBody ? network().post(request, *postBody) : network().get(request));
    QNetworkReply* reply = held.reply;
    auto buffer = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, buffer, tooLarge] {
        if (*tooLarge) return;
        buffer->append(reply->readAll());
        if (buffer->size() > LocalLlmService::kMaxReplyBytes) {
            *tooLarge = true;
            buffer->clear();
            reply->abort();
        }
    });
    bool finished = reply->isFinished();
    const std::optional<std::chrono::milliseconds> deadline = limit;
    if (!finished) finished = co_await SignalOrTimeout(reply, &QNetworkReply::finished, deadline);
    if (!held.reply) throw LocalLlmError(QStringLiteral("Could not reach the local model server."));
    if (!finished) {
        reply->abort();
        throw LocalLlmError(
            QStringLiteral("The local model server did not answer within %1 seconds.").arg(limit.count() / 1000.0));
    }
    if (*tooLarge) throw LocalLlmError(QStringLiteral("The local model's answer is larger than 16 MiB."));
    if (!*tooLarge) buffer->append(reply->readAll());
    if (buffer->size() > LocalLlmService::kMaxReplyBytes)
        throw LocalLlmError(QStringLiteral("The local model's answer is larger than 16 MiB."));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            throw LocalLlmError(
                QStringLiteral("The local model server did not answer within %1 seconds.").arg(limit.count() / 1000.0));
        throw LocalLlmError(QStringLiteral("Could not reach the local model server: ") + reply->errorString());
    }
    co_return HttpAnswer{status.toInt(), *buffer, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
}

QUrl requestUrl(const QString& baseUrl, const char* path) {
    const QString text = LocalLlmService::normalizeBaseUrl(baseUrl) + QLatin1String(path);
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw LocalLlmError(QStringLiteral("Not a usable local model address: ") + text);
    return url;
}

Json parseObject(const QString& body, const QString& what) {
    Json value;
    try {
        value = tessarine_client::parseJson(body.toStdString());
    } catch (const std::exception&) {
        throw LocalLlmError(what + QStringLiteral(" is not JSON."));
    }
    if (!value.is_object()) throw LocalLlmError(what + QStringLiteral(" is not a JSON object."));
    return value;
}

}  // namespace

QString LocalLlmService::normalizeBaseUrl(const QString& text) {
    QString out = text.trimmed();
    while (out.endsWith(QLatin1Char('/'))) out.chop(1);
    if (out.endsWith(QLatin1String("/v1"))) out.chop(3);
    return out;
}

HttpHeaders LocalLlmService::authHeaders(const std::optional<QString>& key) {
    if (!key) return {};
    const QString trimmed = key->trimmed();
    if (trimmed.isEmpty()) return {};
    return {{QByteArray("Authorization"), QByteArray("Bearer ") + trimmed.toUtf8()}};
}

QByteArray LocalLlmService::completionBody(const QString& model, int maxTokens, const QString& prompt) {
    Json body = Json::object();
    body["model"] = model.toStdString();
    body["max_tokens"] = maxTokens;
    body["stream"] = false;
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = prompt.toStdString();
    body["messages"] = Json::array({message});
    return QByteArray::fromStdString(tessarine_client::dumpJson(body));
}

QString LocalLlmService::decodeBody(const QByteArray& body, const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mime = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts[i].trimmed();
        if (p.toLower().startsWith("charset=")) {
            charset = p.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    const bool json = mime == "application/json" || mime.endsWith("+json") || mime == "text/json";
    if (json) return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

QString LocalLlmService::cutErrorBody(const QString& body) {
    if (body.size() <= kMaxErrorBodyChars) return body;
    qsizetype cut = kMaxErrorBodyChars;
    if (body.at(cut - 1).isHighSurrogate()) --cut;
    return body.left(cut) + QStringLiteral("…");
}

QStringList LocalLlmService::parseModels(AiPlatform platform, const QString& body) {
    const Json value = parseObject(body, QStringLiteral("The model list"));
    const bool ollama = platform == AiPlatform::ollama;
    const Json list = value.value(ollama ? "models" : "data", Json());
    if (list.is_null()) return {};
    if (!list.is_array()) throw LocalLlmError(QStringLiteral("The model list is not a list."));
    QStringList out;
    for (const auto& item : list) {
        if (!item.is_object())
            throw LocalLlmError(QStringLiteral("The model list holds an entry that is not an object."));
        const Json name = item.value(ollama ? "name" : "id", Json());
        if (name.is_null()) continue;
        if (!name.is_string()) throw LocalLlmError(QStringLiteral("The model list holds a name that is not text."));
        const QString text = QString::fromStdString(name.get<std::string>());
        if (!text.isEmpty()) out.push_back(text);
    }
    return out;
}

QString LocalLlmService::parseCompletion(const QString& body) {
    const Json value = parseObject(body, QStringLiteral("The local model's answer"));
    const auto choices = value.find("choices");
    if (choices == value.end() || !choices->is_array())
        throw LocalLlmError(QStringLiteral("The local model's answer has no list of choices."));
    if (choices->empty()) throw LocalLlmError(QStringLiteral("The local model's answer has no choice."));
    const Json& first = choices->front();
    if (!first.is_object() || !first.contains("message") || !first["message"].is_object())
        throw LocalLlmError(QStringLiteral("The local model's answer has no message."));
    const Json& content = first["message"].value("content", Json());
    if (!content.is_string()) throw LocalLlmError(QStringLiteral("The local model's answer has no text."));
    return QString::fromStdString(content.get<std::string>());
}

bool LocalLlmService::isLocalNetworkAddress(const QHostAddress& address) {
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
    if (v6[0] == 0xfe && (v6[1] & 0xc0) == 0x80) return true;  // link-local fe80::/10
    return (v6[0] & 0xfe) == 0xfc;                             // unique local fc00::/7
}

QCoro::Task<void> LocalLlmService::checkLocalModelAddress(QUrl url) {
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw LocalLlmError(kNotLocal);
    const QString host = url.host();
    if (host.isEmpty()) throw LocalLlmError(kNotLocal);
    QList<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(host)) {
        addresses = {literal};
    } else {
        const HostResolver resolver = resolverOverride() ? resolverOverride() : HostResolver(lookUpHost);
        addresses = co_await resolver(host);
    }
    if (addresses.isEmpty()) throw LocalLlmError(kNotLocal);
    for (const auto& a : addresses)
        if (!isLocalNetworkAddress(a)) throw LocalLlmError(kNotLocal);
}

QCoro::Task<QStringList> LocalLlmService::listModels(AiPlatform platform, QString baseUrl, std::optional<QString> key) {
    const QUrl url = requestUrl(baseUrl, platform == AiPlatform::ollama ? "/api/tags" : "/v1/models");
    const HttpHeaders headers = authHeaders(key);
    const std::optional<QByteArray> noBody;
    const std::chrono::milliseconds limit = timeouts().listModels;
    const auto answer = co_await exchange(url, headers, noBody, limit);
    const QString body = decodeBody(answer.body, answer.contentType);
    if (answer.status != 200)
        throw LocalLlmError(QStringLiteral("HTTP %1: %2").arg(answer.status).arg(cutErrorBody(body)));
    co_return parseModels(platform, body);
}

QCoro::Task<LocalLlmConnectResult> LocalLlmService::connect(AiPlatform platform, QString baseUrl,
                                                            std::optional<QString> key) {
    LocalLlmConnectResult result;
    try {
        result.models = co_await listModels(platform, baseUrl, key);
        result.ok = true;
    } catch (const std::exception& e) {
        result.ok = false;
        result.models.clear();
        result.error = QString::fromUtf8(e.what());
    }
    co_return result;
}

QCoro::Task<QString> LocalLlmService::generateText(QString baseUrl, int maxTokens, QString model, QString prompt) {
    QUrl url;
    try {
        url = requestUrl(baseUrl, "/v1/chat/completions");
    } catch (const LocalLlmError&) {
        throw LocalLlmError(kNotLocal);
    }
    co_await checkLocalModelAddress(url);
    const HttpHeaders headers{{QByteArray("Content-Type"), QByteArray("application/json")}};
    const std::optional<QByteArray> body = completionBody(model, maxTokens, prompt);
    const std::chrono::milliseconds limit = timeouts().generate;
    const auto answer = co_await exchange(url, headers, body, limit);
    const QString text = decodeBody(answer.body, answer.contentType);
    if (answer.status != 200)
        throw LocalLlmError(QStringLiteral("Local model error %1: %2").arg(answer.status).arg(cutErrorBody(text)));
    co_return parseCompletion(text);
}

void LocalLlmService::setTimeoutsForTesting(std::optional<Timeouts> value) { timeoutOverride() = value; }

void LocalLlmService::setHostResolverForTesting(HostResolver resolver) { resolverOverride() = std::move(resolver); }

}  // namespace tessarine_studio

#include "local_llm_service.moc"
