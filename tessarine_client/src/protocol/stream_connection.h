#pragma once

// The one WebSocket of a client that carries every method stream, multiplexed by connection id,
// endpoint and method. It is opened with the first stream and closed as soon as none remains.
// Internal to the client; features use stream.h.

#include "protocol/stream.h"

#include <QObject>
#include <QUrl>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class QTimer;
class QWebSocket;

namespace tessarine_client {

class AuthKeySource;
class ExchangeLog;

// The WebSocket address of a server address: http → ws, https → wss, path "/v1/websocket";
// host, port and query stay.
QUrl streamAddress(const std::string& serverAddress);

class StreamConnection : public QObject {
    Q_OBJECT
public:
    // A one-shot answer that an opening waits for.
    struct Waiter;

    // `keySource` is asked anew for each opening, as the client's source may change. `exchanges`
    // hears of each socket that opened and each open one that dropped.
    StreamConnection(QUrl address, std::function<std::shared_ptr<AuthKeySource>()> keySource, StreamTimings timings,
                     std::shared_ptr<ExchangeLog> exchanges);
    ~StreamConnection() override;

    void setTimings(StreamTimings timings) { timings_ = std::move(timings); }

    // Starts opening the method stream "connect" of `endpoint`; the outcome goes to `controller`.
    void open(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
              std::shared_ptr<StreamController> controller);

    bool isConnected() const { return state_ == State::Open; }

private:
    enum class State { Closed, Connecting, Open };
    using Key = std::tuple<std::string, std::string, std::string>;  // cid, endpoint, method
    using OutgoingKey = std::tuple<std::string, std::string, std::string, std::string>;
    struct Inbound {
        std::shared_ptr<StreamController> controller;
        std::vector<std::string> outgoingNames;
        std::shared_ptr<Waiter> answer;
    };

    QCoro::Task<void> openStream(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
                                 std::shared_ptr<StreamController> controller);
    QCoro::Task<void> connectOnce();
    void startConnecting();
    void finishConnecting(std::exception_ptr failure);
    void subscribeOutgoing(const Key& key, const OutgoingChannels& outgoing);
    void closeMethodStream(const Key& key, bool withError);
    void closeIfNoStreams();
    void closeConnection(std::exception_ptr failure);
    // Closes an open connection that the server stopped answering, and says so.
    void dropConnection(std::exception_ptr failure);

    void onSocketConnected();
    void onSocketError();
    void onSocketDisconnected();
    void onText(const QString& text);
    void onBinary();
    void handleFrame(const std::string& text);
    void onIdleCheck();
    void armIdleCheck(std::chrono::milliseconds after);

    void sendFrame(const Json& frame);
    void sendOrReport(const Json& frame);
    std::chrono::steady_clock::time_point now() const;

    QUrl address_;
    std::function<std::shared_ptr<AuthKeySource>()> keySource_;
    StreamTimings timings_;
    std::shared_ptr<ExchangeLog> exchanges_;
    std::uint64_t attempt_ = 0;  // the exchange of the socket being opened
    State state_ = State::Closed;
    bool socketReady_ = false;
    QWebSocket* socket_ = nullptr;
    QTimer* attemptTimer_;
    QTimer* pingTimer_;
    QTimer* idleTimer_;
    std::chrono::steady_clock::time_point lastFrame_{};
    std::vector<std::shared_ptr<Waiter>> connectWaiters_;
    std::map<Key, Inbound> inbound_;
    std::map<OutgoingKey, std::shared_ptr<OutgoingChannel>> outgoing_;
    // Lets coroutines that outlive the connection see that it is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tessarine_client
