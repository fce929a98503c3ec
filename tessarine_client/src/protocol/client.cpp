#include "protocol/client.h"

#include "protocol/call_body.h"

#include "protocol/definitions/server_exceptions_and_greeting.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/protocol.h"
#include "protocol/sign_in_modules.h"
#include "protocol/stream_connection.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

namespace tessarine_client {

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Failures that mean the network itself failed (status -1), as opposed to TLS or HTTP protocol
// failures, which keep their own kind.
bool isNetworkFailure(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::UnknownProxyError:
            return true;
        default:
            return false;
    }
}

}  // namespace

QByteArray callBody(const Json::object_t& args, const std::string& method) {
    QByteArray out;
    out += '{';
    auto member = [&out](const std::string& key) {
        if (out.size() > 1) out += ',';
        out += dumpJson(Json(key));
        out += ':';
    };
    for (const auto& [key, value] : args) {
        if (key == "method") continue;
        member(key);
        if (value.is_binary()) {
            const auto& bytes = value.get_binary();
            appendByteList(out, bytes.data(), bytes.size());
        } else {
            out += dumpJson(value);
        }
    }
    member("method");
    out += dumpJson(Json(method));
    out += '}';
    return out;
}

struct Client::Answer {
    int status = 0;
    QByteArray body;
    std::optional<std::string> authorization;  // the key the call was sent with
};

std::string checkServerAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return "The server address \"" + address + "\" is not a valid address.";
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return {};
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        if (isLoopbackHost(url.host())) return {};
        return "The server address \"" + address +
               "\" must use https: (plain http: is allowed only for this computer).";
    }
    return "The server address \"" + address + "\" must use https:.";
}

void ModuleCaller::callStreamingEndpointRaw(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
                                            std::shared_ptr<StreamController> controller) {
    client_.callStreamingEndpointRaw(std::move(endpoint), std::move(args), std::move(outgoing), std::move(controller));
}

QCoro::Task<QByteArray> ModuleCaller::callEndpointRaw(std::string endpoint, std::string method, Json::object_t args,
                                                      bool authenticated) {
    return client_.callEndpointRaw(std::move(endpoint), std::move(method), std::move(args), authenticated);
}

CoreModuleCaller::CoreModuleCaller(Client& client)
    : ModuleCaller(client, kCoreModule), CoreModuleEndpoints(static_cast<EndpointCaller&>(*this)) {}

std::vector<std::pair<std::string, EndpointProxy*>> CoreModuleCaller::endpointRefLookup() {
    return CoreModuleEndpoints::endpointRefLookup();
}

Modules::Modules(Client& client)
    : authIdp(client, kIdentityProviderModule), authLegacy(client, kLegacyModule), authCore(client) {}

namespace {

// The application object, when the client is made on its thread (a parent must live on the
// child's thread); else none.
QObject* applicationOnThisThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread() ? app : nullptr;
}

}  // namespace

Client::Client(const std::string& serverAddress)
    : ClientEndpoints(static_cast<EndpointCaller&>(*this)),
      serverAddress_(serverAddress.ends_with('/') ? serverAddress : serverAddress + "/"),
      http_(std::make_unique<QNetworkAccessManager>(applicationOnThisThread())) {
    // The manager is owned by the application too, so that its thread stops as the application
    // goes even while a suspended call still holds the client (a client that goes first takes it
    // along).
    QObject::connect(http_.get(), &QObject::destroyed, [this] { (void)http_.release(); });
    registerSignInModules();
    registerServerException<AiDisabledException>();
    registerServerException<DownloadAccessDeniedException>();
    modules_ = std::make_unique<Modules>(*this);
}

Client::~Client() {
    // Calls that the teardown aborts are not outcomes worth telling anyone about.
    exchanges_->setObserver({});
    if (http_) QObject::disconnect(http_.get(), &QObject::destroyed, nullptr, nullptr);
}

bool Client::isStreamSocketOpen() const { return streams_ && streams_->isConnected(); }

void Client::setStreamTimings(StreamTimings timings) {
    streamTimings_ = timings;
    if (streams_) streams_->setTimings(std::move(timings));
}

void Client::callStreamingEndpointRaw(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
                                      std::shared_ptr<StreamController> controller) {
    // The same rule as for calls: plain ws only to this computer.
    if (std::string reason = checkServerAddress(serverAddress_); !reason.empty()) {
        controller->addError(std::make_exception_ptr(ServerAddressException(reason)));
        controller->close();
        return;
    }
    if (!streams_) {
        streams_ = std::make_unique<StreamConnection>(
            streamAddress(serverAddress_), [this] { return authKeySource_; }, streamTimings_, exchanges_);
    }
    streams_->open(std::move(endpoint), std::move(args), std::move(outgoing), std::move(controller));
}

Protocol& Client::protocol() const { return Protocol::instance(); }

std::vector<std::pair<std::string, ModuleCaller*>> Client::moduleLookup() {
    return {{modules_->authIdp.name(), &modules_->authIdp},
            {modules_->authLegacy.name(), &modules_->authLegacy},
            {modules_->authCore.name(), &modules_->authCore}};
}

void Client::raiseLookupFailure(std::string_view typeName, const std::vector<EndpointProxy*>& found) {
    if (found.empty()) throw EndpointLookupError("No endpoint of type \"" + std::string(typeName) + "\" found.");
    std::string names;
    for (const EndpointProxy* p : found) {
        if (!names.empty()) names += ", ";
        names += "\"" + std::string(p->name()) + "\"";
    }
    throw EndpointLookupError("Found " + std::to_string(found.size()) + " endpoints of type \"" +
                              std::string(typeName) + "\": " + names + ".");
}

QCoro::Task<Client::Answer> Client::send(const std::string& endpoint, const std::string& method,
                                         const Json::object_t& args, bool authenticated) {
    // Checked before anything is sent or any key is asked for.
    const std::string address = serverAddress_ + endpoint;
    if (std::string reason = checkServerAddress(serverAddress_); !reason.empty()) throw ServerAddressException(reason);
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid()) throw ServerAddressException("The address \"" + address + "\" is not a valid address.");

    std::optional<std::string> header;
    if (authenticated && authKeySource_) {
        // Held for the await: the source may be replaced while we wait.
        std::shared_ptr<AuthKeySource> source = authKeySource_;
        header = co_await source->authHeaderValue();
    }

    const QByteArray payload = callBody(args, method);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    if (header) request.setRawHeader(QByteArrayLiteral("authorization"), QByteArray::fromStdString(*header));
    request.setTransferTimeout(static_cast<int>(callTimeout_.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // Held for the await: the client may go first.
    const std::shared_ptr<ExchangeLog> exchanges = exchanges_;
    const std::uint64_t exchange = exchanges->begin();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(http_->post(request, payload),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        Answer answer{status.toInt(), reply->readAll(), header};
        exchanges->end(exchange, true);
        co_return answer;
    }

    const QNetworkReply::NetworkError error = reply->error();
    const std::string errorText = reply->errorString().toStdString();
    if (error == QNetworkReply::OperationCanceledError) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(callTimeout_).count();
        exchanges->end(exchange, false);
        throw CallTimeoutException(static_cast<int>(seconds));
    }
    if (isNetworkFailure(error)) {
        exchanges->end(exchange, false);
        throw EndpointCallException(errorText, -1);
    }
    // TLS and protocol failures: something did answer, so reachability is not told either way.
    throw TransportException(errorText);
}

void Client::raiseFailure(const Answer& answer) {
    const std::string body = answer.body.toStdString();
    std::any decoded;
    if (!body.empty()) {
        try {
            Json json = parseJson(body);
            if (json.is_object()) decoded = Protocol::instance().deserializeByClassName(json);
        } catch (const std::exception&) {
            // Not JSON, or no class we know: the status decides.
        }
    }
    throwIfServerException(decoded);
    throw EndpointCallException::forStatus(answer.status, body);
}

QCoro::Task<QByteArray> Client::callEndpointRaw(std::string endpoint, std::string method, Json::object_t args,
                                                bool authenticated) {
    Answer answer = co_await send(endpoint, method, args, authenticated);
    if (answer.status == 200) co_return std::move(answer.body);

    std::exception_ptr first;
    try {
        raiseFailure(answer);
    } catch (const EndpointCallException& e) {
        // A call sent without a key is not helped by a new one (and the refresh call itself is one).
        if (e.kind() != EndpointCallException::Kind::Unauthorized || !authenticated || !authKeySource_) throw;
        first = std::current_exception();
    }

    std::shared_ptr<AuthKeySource> source = authKeySource_;
    const bool renewed = co_await source->refreshAuthKey(answer.authorization);
    if (!renewed) std::rethrow_exception(first);

    // One more attempt with the new key; its outcome stands, failure included.
    answer = co_await send(endpoint, method, args, authenticated);
    if (answer.status == 200) co_return std::move(answer.body);
    raiseFailure(answer);
}

}  // namespace tessarine_client
