#include "protocol/stream_connection.h"

#include "protocol/auth_key_source.h"
#include "protocol/exchange_log.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/protocol.h"
#include "protocol/server_exception.h"

#include <QDebug>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <coroutine>

namespace tessarine_client {

namespace {

constexpr const char* kMethod = "connect";

const char* const kOutcomes[] = {"success", "endpointNotFound", "authenticationFailed", "authorizationDeclined",
                                 "invalidArguments"};

// A refused opening as the call failure of the same kind.
EndpointCallException refusal(const std::string& outcome) {
    if (outcome == "endpointNotFound") return EndpointCallException("Not found", 404);
    if (outcome == "authenticationFailed") return EndpointCallException("Unauthorized", 401);
    if (outcome == "authorizationDeclined") return EndpointCallException("Forbidden", 403);
    return EndpointCallException("Bad request", 400);
}

std::exception_ptr failure(const std::string& text) { return std::make_exception_ptr(MethodStreamException(text)); }

std::exception_ptr listenError(const std::string& text) {
    return failure("Method stream WebSocket listen error: " + text);
}

// A frame that cannot be read: answered with "brm" and the end of the connection.
class UnreadableFrame : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const std::string& field(const Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || !it->is_string()) throw UnreadableFrame(std::string("missing or mistyped \"") + key + "\"");
    return it->get_ref<const std::string&>();
}

std::optional<std::string> optionalField(const Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw UnreadableFrame(std::string("mistyped \"") + key + "\"");
    return it->get<std::string>();
}

Json frameOf(const char* type) {
    Json frame(Json::value_t::object);
    frame["type"] = type;
    return frame;
}

Json frameOf(const char* type, Json data) {
    Json frame = frameOf(type);
    frame["data"] = std::move(data);
    return frame;
}

Json addressed(const std::string& endpoint, const std::string& method, const std::string& cid) {
    Json data(Json::value_t::object);
    data["en"] = endpoint;
    data["m"] = method;
    data["cid"] = cid;
    return data;
}

}  // namespace

// A one-shot answer that a coroutine waits for; resumed from the event loop, never from inside
// the socket's signal that produced it.
struct StreamConnection::Waiter {
    bool done = false;
    std::string outcome;
    std::exception_ptr error;
    std::coroutine_handle<> handle;

    void resolve(std::string value) {
        if (done) return;
        done = true;
        outcome = std::move(value);
        wake();
    }
    void fail(std::exception_ptr e) {
        if (done) return;
        done = true;
        error = std::move(e);
        wake();
    }
    void wake() {
        if (!handle) return;
        std::coroutine_handle<> h = std::exchange(handle, {});
        QTimer::singleShot(0, [h] { h.resume(); });
    }
};

namespace {

struct Await {
    std::shared_ptr<StreamConnection::Waiter> waiter;
    bool await_ready() const noexcept { return waiter->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
    void await_resume() const {
        if (waiter->error) std::rethrow_exception(waiter->error);
    }
};

}  // namespace

QUrl streamAddress(const std::string& serverAddress) {
    QUrl url(QString::fromStdString(serverAddress));
    if (url.scheme() == QLatin1String("http")) url.setScheme(QStringLiteral("ws"));
    else if (url.scheme() == QLatin1String("https")) url.setScheme(QStringLiteral("wss"));
    url.setPath(QStringLiteral("/v1/websocket"));
    url.setFragment(QString());
    return url;
}

StreamConnection::StreamConnection(QUrl address, std::function<std::shared_ptr<AuthKeySource>()> keySource,
                                   StreamTimings timings, std::shared_ptr<ExchangeLog> exchanges)
    : address_(std::move(address)),
      keySource_(std::move(keySource)),
      timings_(std::move(timings)),
      exchanges_(std::move(exchanges)),
      attemptTimer_(new QTimer(this)),
      pingTimer_(new QTimer(this)),
      idleTimer_(new QTimer(this)) {
    attemptTimer_->setSingleShot(true);
    idleTimer_->setSingleShot(true);
    connect(attemptTimer_, &QTimer::timeout, this, [this] {
        if (state_ == State::Connecting) finishConnecting(failure("Method stream connection attempt timed out"));
    });
    connect(pingTimer_, &QTimer::timeout, this, [this] { sendOrReport(frameOf("ping")); });
    connect(idleTimer_, &QTimer::timeout, this, &StreamConnection::onIdleCheck);
}

StreamConnection::~StreamConnection() {
    alive_.reset();
    closeConnection(failure("Method stream WebSocket connection closed"));
}

std::chrono::steady_clock::time_point StreamConnection::now() const {
    return timings_.clock ? timings_.clock() : std::chrono::steady_clock::now();
}

void StreamConnection::open(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
                            std::shared_ptr<StreamController> controller) {
    // Runs by itself; every failure ends up on the controller.
    (void)openStream(std::move(endpoint), std::move(args), std::move(outgoing), std::move(controller));
}

QCoro::Task<void> StreamConnection::openStream(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
                                               std::shared_ptr<StreamController> controller) {
    std::weak_ptr<bool> alive = alive_;
    std::optional<Key> registered;
    const auto gone = [&] {
        if (alive.expired()) throw MethodStreamException("Method stream WebSocket connection closed");
    };
    try {
        for (int attempt = 0;; ++attempt) {
            co_await connectOnce();
            gone();

            const Key key{QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), endpoint, kMethod};
            auto answer = std::make_shared<Waiter>();
            std::vector<std::string> names;
            for (const auto& [name, channel] : outgoing) names.push_back(name);
            inbound_[key] = Inbound{controller, names, answer};
            registered = key;

            std::optional<std::string> auth;
            if (std::shared_ptr<AuthKeySource> source = keySource_()) {
                auth = co_await source->authHeaderValue();
                gone();
            }
            // The connection may have ended while the key was fetched; the answer then holds why.
            if (!answer->done) {
                Json data = addressed(endpoint, kMethod, std::get<0>(key));
                data["args"] = dumpJson(Json(args));
                data["is"] = names;
                if (auth) data["auth"] = *auth;
                sendFrame(frameOf("omsc", std::move(data)));
            }
            // A named awaiter: GCC 12 mishandles temporaries that own resources in co_await.
            Await answered{answer};
            co_await answered;
            gone();

            if (answer->outcome == "success") {
                registered.reset();
                if (controller->isCancelled()) {
                    // Cancelled while opening: the server still has it open.
                    sendOrReport(frameOf("cmsc", [&] {
                        Json d = addressed(endpoint, kMethod, std::get<0>(key));
                        d["cr"] = "done";
                        return d;
                    }()));
                    closeMethodStream(key, false);
                    closeIfNoStreams();
                    co_return;
                }
                controller->onCancel = [this, alive, key] {
                    if (alive.expired()) return;
                    Json d = addressed(std::get<1>(key), std::get<2>(key), std::get<0>(key));
                    d["cr"] = "done";
                    sendOrReport(frameOf("cmsc", std::move(d)));
                    closeMethodStream(key, false);
                    closeIfNoStreams();
                };
                subscribeOutgoing(key, outgoing);
                controller->markOpened();
                co_return;
            }

            inbound_.erase(key);
            registered.reset();
            closeIfNoStreams();
            if (answer->outcome == "authenticationFailed" && attempt == 0) {
                if (std::shared_ptr<AuthKeySource> source = keySource_()) {
                    const bool renewed = co_await source->refreshAuthKey(auth);
                    gone();
                    if (renewed) continue;
                }
            }
            throw refusal(answer->outcome);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!alive.expired() && registered) {
            auto it = inbound_.find(*registered);
            if (it != inbound_.end() && it->second.controller == controller) {
                inbound_.erase(it);
                closeIfNoStreams();
            }
        }
        if (!controller->isClosed()) {
            controller->addError(error);
            controller->close();
        }
    }
}

QCoro::Task<void> StreamConnection::connectOnce() {
    if (state_ == State::Open) co_return;
    auto waiter = std::make_shared<Waiter>();
    connectWaiters_.push_back(waiter);
    if (state_ == State::Closed) startConnecting();
    Await connected{waiter};
    co_await connected;
}

void StreamConnection::startConnecting() {
    state_ = State::Connecting;
    socketReady_ = false;
    attempt_ = exchanges_->begin();
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(socket_, &QWebSocket::connected, this, &StreamConnection::onSocketConnected);
    connect(socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &StreamConnection::onSocketError);
    connect(socket_, &QWebSocket::disconnected, this, &StreamConnection::onSocketDisconnected);
    connect(socket_, &QWebSocket::textMessageReceived, this, &StreamConnection::onText);
    connect(socket_, &QWebSocket::binaryMessageReceived, this, &StreamConnection::onBinary);
    socket_->open(address_);
}

void StreamConnection::onSocketConnected() {
    if (state_ != State::Connecting) return;
    socketReady_ = true;
    socket_->sendTextMessage(QString::fromStdString(dumpJson(frameOf("ping"))));
    attemptTimer_->start(timings_.connectionAttempt);
    exchanges_->end(attempt_, true);
}

void StreamConnection::onSocketError() {
    if (!socket_) return;
    // The peer going away is reported once, by disconnected().
    if (socket_->error() == QAbstractSocket::RemoteHostClosedError) return;
    const std::string text = socket_->errorString().toStdString();
    if (state_ == State::Connecting && !socketReady_)
        finishConnecting(failure("Method stream WebSocket failed to connect with error: " + text));
    else if (state_ == State::Connecting) finishConnecting(listenError(text));
    else if (state_ == State::Open) dropConnection(listenError(text));
}

void StreamConnection::onSocketDisconnected() {
    if (!socket_) return;
    if (state_ == State::Connecting && !socketReady_)
        finishConnecting(
            failure("Method stream WebSocket failed to connect with error: " + socket_->errorString().toStdString()));
    else if (state_ == State::Connecting) finishConnecting(failure("Method stream WebSocket connection closed"));
    else if (state_ == State::Open) dropConnection(failure("Method stream WebSocket connection closed"));
}

void StreamConnection::onBinary() {
    if (state_ == State::Closed) return;
    if (state_ == State::Connecting) finishConnecting(listenError("a frame that is not text"));
    else closeConnection(listenError("a frame that is not text"));
}

void StreamConnection::onText(const QString& text) {
    if (state_ == State::Closed) return;
    if (state_ == State::Connecting) {
        if (!socketReady_) return;
        finishConnecting(nullptr);
    } else {
        lastFrame_ = now();
        armIdleCheck(timings_.idleTimeout);
    }
    handleFrame(text.toStdString());
}

void StreamConnection::finishConnecting(std::exception_ptr failed) {
    attemptTimer_->stop();
    auto waiters = std::move(connectWaiters_);
    connectWaiters_.clear();
    if (failed) {
        state_ = State::Closed;
        socketReady_ = false;
        if (QWebSocket* socket = std::exchange(socket_, nullptr)) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        for (auto& w : waiters) w->fail(failed);
        return;
    }
    state_ = State::Open;
    lastFrame_ = now();
    pingTimer_->start(timings_.pingInterval);
    armIdleCheck(timings_.idleTimeout);
    for (auto& w : waiters) w->resolve("open");
}

void StreamConnection::armIdleCheck(std::chrono::milliseconds after) { idleTimer_->start(after); }

void StreamConnection::onIdleCheck() {
    if (state_ != State::Open) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now() - lastFrame_);
    if (elapsed >= timings_.idleTimeout) {
        dropConnection(failure("Method stream connection idle timeout"));
        return;
    }
    armIdleCheck(timings_.idleTimeout - elapsed);
}

void StreamConnection::handleFrame(const std::string& text) {
    std::string type;
    Json data;
    std::any object;
    std::exception_ptr exception;
    try {
        Json frame = parseJson(text);
        if (!frame.is_object()) throw UnreadableFrame("not an object");
        type = field(frame, "type");
        const bool needsData = type != "ping" && type != "pong";
        if (needsData) {
            auto it = frame.find("data");
            if (it == frame.end() || !it->is_object()) throw UnreadableFrame("missing \"data\"");
            data = *it;
        }
        if (type == "omsr") {
            field(data, "cid"), field(data, "en"), field(data, "m");
            const std::string& res = field(data, "res");
            if (std::find(std::begin(kOutcomes), std::end(kOutcomes), res) == std::end(kOutcomes))
                throw UnreadableFrame("unknown outcome");
        } else if (type == "msm" || type == "msse" || type == "cmsc") {
            field(data, "en"), field(data, "m"), field(data, "cid"), optionalField(data, "p");
            if (type == "cmsc") {
                const std::string& reason = field(data, "cr");
                if (reason != "done" && reason != "error") throw UnreadableFrame("unknown reason");
            } else {
                const char* key = type == "msm" ? "o" : "ex";
                auto it = data.find(key);
                if (it == data.end() || !it->is_object()) throw UnreadableFrame(std::string("missing \"") + key + "\"");
                Json wrapped = *it;
                std::any decoded = Protocol::instance().deserializeByClassName(wrapped);
                if (type == "msm") {
                    object = std::move(decoded);
                } else {
                    try {
                        throwIfServerException(decoded);
                    } catch (...) {
                        exception = std::current_exception();
                    }
                    if (!exception) throw UnreadableFrame("\"ex\" is not an exception");
                }
            }
        } else if (type == "brm") {
            field(data, "req");
        } else if (type != "ping" && type != "pong" && type != "omsc") {
            throw UnreadableFrame("unknown type");
        }
    } catch (const std::exception& e) {
        Json d(Json::value_t::object);
        d["req"] = text;
        sendOrReport(frameOf("brm", std::move(d)));
        closeConnection(listenError(std::string("Unreadable frame (") + e.what() + "): " + text));
        return;
    }

    if (type == "ping") {
        sendOrReport(frameOf("pong"));
        return;
    }
    if (type == "pong" || type == "omsc") return;
    if (type == "brm") {
        closeConnection(listenError("Bad request message: " + text + ", closing connection"));
        return;
    }

    const Key key{data["cid"].get<std::string>(), data["en"].get<std::string>(), data["m"].get<std::string>()};
    if (type == "omsr") {
        auto it = inbound_.find(key);
        if (it != inbound_.end()) it->second.answer->resolve(data["res"].get<std::string>());
        return;
    }
    if (type == "msm") {
        auto it = inbound_.find(key);
        if (it == inbound_.end() || it->second.controller->isClosed()) {
            Json d = addressed(std::get<1>(key), std::get<2>(key), std::get<0>(key));
            d["cr"] = "error";
            sendOrReport(frameOf("cmsc", std::move(d)));
            return;
        }
        it->second.controller->add(std::move(object));
        return;
    }
    if (type == "msse") {
        auto it = inbound_.find(key);
        if (it == inbound_.end()) return;
        std::shared_ptr<StreamController> controller = it->second.controller;
        controller->onCancel = nullptr;
        if (!controller->isClosed()) controller->addError(exception);
        // Ends like a server close, so that its outgoing streams stop too.
        closeMethodStream(key, false);
        closeIfNoStreams();
        return;
    }
    // cmsc
    const std::optional<std::string> part = optionalField(data, "p");
    if (part) {
        auto it = outgoing_.find({std::get<0>(key), std::get<1>(key), std::get<2>(key), *part});
        if (it != outgoing_.end()) {
            std::shared_ptr<OutgoingChannel> channel = it->second;
            outgoing_.erase(it);
            channel->cancelSubscription();
        }
    } else {
        closeMethodStream(key, data["cr"].get<std::string>() == "error");
    }
    closeIfNoStreams();
}

void StreamConnection::subscribeOutgoing(const Key& key, const OutgoingChannels& outgoing) {
    std::weak_ptr<bool> alive = alive_;
    const std::string cid = std::get<0>(key);
    const std::string endpoint = std::get<1>(key);
    const std::string method = std::get<2>(key);
    for (const auto& [name, channel] : outgoing) {
        const OutgoingKey okey{cid, endpoint, method, name};
        outgoing_[okey] = channel;
        const auto frame = [cid, endpoint, method, name = name](const char* type, const char* field, Json value) {
            Json d = addressed(endpoint, method, cid);
            d["p"] = name;
            d[field] = std::move(value);
            return frameOf(type, std::move(d));
        };
        const auto forget = [this, okey, channel = channel] {
            auto it = outgoing_.find(okey);
            if (it != outgoing_.end() && it->second == channel) outgoing_.erase(it);
            closeIfNoStreams();
        };
        channel->subscribe(
            [this, alive, frame](const Json& wrapped) {
                if (!alive.expired()) sendOrReport(frame("msm", "o", wrapped));
            },
            [this, alive, frame, forget] {
                if (alive.expired()) return;
                sendOrReport(frame("cmsc", "cr", "done"));
                forget();
            },
            [this, alive, frame, forget](std::exception_ptr error) {
                if (alive.expired()) return;
                try {
                    std::rethrow_exception(error);
                } catch (const ServerException& e) {
                    const Json json = e.toJson();
                    if (auto className = Protocol::instance().getClassNameForObject(json)) {
                        Json wrapped(Json::value_t::object);
                        wrapped["className"] = *className;
                        wrapped["data"] = json;
                        sendOrReport(frame("msse", "ex", std::move(wrapped)));
                    }
                } catch (...) {
                }
                sendOrReport(frame("cmsc", "cr", "error"));
                forget();
            });
    }
}

void StreamConnection::closeMethodStream(const Key& key, bool withError) {
    auto it = inbound_.find(key);
    if (it == inbound_.end()) return;
    Inbound stream = std::move(it->second);
    inbound_.erase(it);
    for (const std::string& name : stream.outgoingNames) {
        auto out = outgoing_.find({std::get<0>(key), std::get<1>(key), std::get<2>(key), name});
        if (out == outgoing_.end()) continue;
        std::shared_ptr<OutgoingChannel> channel = out->second;
        outgoing_.erase(out);
        channel->cancelSubscription();
    }
    stream.answer->fail(failure("Method stream closed before it was opened"));
    stream.controller->onCancel = nullptr;
    if (withError && !stream.controller->isClosed())
        stream.controller->addError(failure("Method stream connection closed with an error"));
    stream.controller->close();
}

void StreamConnection::closeIfNoStreams() {
    if (state_ == State::Closed) return;
    if (inbound_.empty() && outgoing_.empty()) closeConnection(nullptr);
}

void StreamConnection::closeConnection(std::exception_ptr failed) {
    attemptTimer_->stop();
    pingTimer_->stop();
    idleTimer_->stop();
    state_ = State::Closed;
    socketReady_ = false;
    // Everything is detached before any user code runs: a handler may open a new stream at once.
    QWebSocket* socket = std::exchange(socket_, nullptr);
    auto inbound = std::move(inbound_);
    inbound_.clear();
    auto outgoing = std::move(outgoing_);
    outgoing_.clear();
    auto waiters = std::move(connectWaiters_);
    connectWaiters_.clear();
    if (socket) {
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }

    for (auto& [key, channel] : outgoing) channel->cancelSubscription();
    const std::exception_ptr reason = failed ? failed : failure("Method stream WebSocket connection closed");
    for (auto& w : waiters) w->fail(reason);
    for (auto& [key, stream] : inbound) stream.controller->onCancel = nullptr;
    for (auto& [key, stream] : inbound) {
        stream.answer->fail(reason);
        if (failed && !stream.controller->isClosed()) stream.controller->addError(failed);
        stream.controller->close();
    }
}

void StreamConnection::dropConnection(std::exception_ptr failed) {
    // A failed opening says nothing: a server that refuses the upgrade looks refused too. An open
    // socket that drops, though, means the server has stopped answering as of now.
    const std::uint64_t exchange = exchanges_->begin();
    const std::shared_ptr<ExchangeLog> exchanges = exchanges_;
    closeConnection(std::move(failed));
    exchanges->end(exchange, false);
}

void StreamConnection::sendFrame(const Json& frame) {
    const std::string text = dumpJson(frame);
    if (state_ != State::Open || !socket_)
        throw MethodStreamException("Message posted when web socket connection is closed: " + text);
    socket_->sendTextMessage(QString::fromStdString(text));
}

void StreamConnection::sendOrReport(const Json& frame) {
    try {
        sendFrame(frame);
    } catch (const std::exception& e) {
        qWarning().noquote() << "StreamConnection:" << e.what();
    }
}

}  // namespace tessarine_client
