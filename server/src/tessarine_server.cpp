#include "tessarine_server.h"

#include "account_service.h"
#include "dispatcher.h"
#include "stream_hub.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <stdexcept>

namespace tessarine_server {

namespace {

class HttpFront : public QAbstractHttpServer {
public:
    explicit HttpFront(Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        bool lengthOk = false;
        const qint64 declared = request.value(QByteArrayLiteral("content-length")).toLongLong(&lengthOk);
        const HttpAnswer answer =
            dispatcher_.handle(request.method() == QHttpServerRequest::Method::Post, request.url().path().toStdString(),
                               request.value(QByteArrayLiteral("authorization")).toStdString(), request.body(),
                               lengthOk ? declared : -1);
        QHttpServerResponder responder = makeResponder(request, socket);
        const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
        if (answer.status == 405)
            responder.write(answer.body, {{"Content-Type", answer.contentType}, {"Allow", "POST"}}, status);
        else
            responder.write(answer.body, {{"Content-Type", answer.contentType}}, status);
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    Dispatcher& dispatcher_;
};

// Whether a request head asks for a WebSocket.
bool isWebSocketUpgrade(const QByteArray& head) {
    for (const QByteArray& line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "upgrade")
            return line.mid(colon + 1).trimmed().toLower().contains("websocket");
    }
    return false;
}

// The one listening socket. It reads each connection's request head first: WebSocket upgrades
// go to the stream side, everything else to the HTTP side (whose own upgrade handling this Qt
// version offers no way to reach).
class FrontDoor : public QTcpServer {
public:
    static constexpr qsizetype kMaxHead = 16 * 1024;

    explicit FrontDoor(QWebSocketServer& webSockets) : webSockets_(webSockets) {}

protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::disconnected, socket, [socket] {
            // Closed before it was handed on.
            if (socket->parent() && socket->property("tessarineWaiting").toBool()) socket->deleteLater();
        });
        socket->setProperty("tessarineWaiting", true);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { sort(socket); });
    }

private:
    void sort(QTcpSocket* socket) {
        if (!socket->isOpen()) return;
        const QByteArray head = socket->peek(kMaxHead);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0 && head.size() < kMaxHead) return;  // the head is not complete yet
        socket->setProperty("tessarineWaiting", false);
        socket->disconnect(this);
        if (end >= 0 && isWebSocketUpgrade(head.left(end))) {
            webSockets_.handleConnection(socket);
        } else {
            addPendingConnection(socket);
            Q_EMIT newConnection();
        }
        // The data that arrived is still unread: let the new owner see it.
        Q_EMIT socket->readyRead();
    }

    QWebSocketServer& webSockets_;
};

}  // namespace

struct Server::Parts {
    std::unique_ptr<DataService> data;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<StreamHub> hub;
    std::unique_ptr<HttpFront> http;
    std::unique_ptr<QWebSocketServer> webSockets;
};

Server::Server(ServerOptions options, std::unique_ptr<DataService> data) : parts_(std::make_unique<Parts>()) {
    if (!data) throw std::invalid_argument("the server needs a data service");
    parts_->data = std::move(data);
    AccountSettings settings;
    settings.accessTokenSeconds = options.accessTokenSeconds;
    settings.now = options.now;
    settings.lightPasswordHashing = options.lightPasswordHashing;
    parts_->accounts = std::make_unique<AccountService>(options.dataDir, *parts_->data, std::move(settings));
    parts_->dispatcher = std::make_unique<Dispatcher>(*parts_->accounts, *parts_->data);
    parts_->hub = std::make_unique<StreamHub>(*parts_->accounts, *parts_->data);
    parts_->http = std::make_unique<HttpFront>(*parts_->dispatcher);

    StreamHub* hub = parts_->hub.get();
    parts_->webSockets =
        std::make_unique<QWebSocketServer>(QStringLiteral("tessarine-server"), QWebSocketServer::NonSecureMode);
    QWebSocketServer* webSockets = parts_->webSockets.get();
    QObject::connect(webSockets, &QWebSocketServer::newConnection, hub, [webSockets, hub] {
        while (webSockets->hasPendingConnections()) hub->adopt(std::unique_ptr<QWebSocket>(webSockets->nextPendingConnection()));
    });
    parts_->data->onProjectUpdate = [hub](const std::string& projectId, const Json& update) {
        hub->publishProjectUpdate(projectId, update);
    };
    // Streams learn at once that their session ended or their access went.
    parts_->data->onAccessChanged = [hub] { hub->recheck(); };
    parts_->accounts->onSessionsEnded = [hub] { hub->recheck(); };
    hub->setRecheckInterval(options.streamRecheckMillis);
}

Server::~Server() {
    if (parts_->data) {
        parts_->data->onProjectUpdate = nullptr;
        parts_->data->onAccessChanged = nullptr;
    }
}

quint16 Server::listen(quint16 port) {
    auto door = std::make_unique<FrontDoor>(*parts_->webSockets);
    if (!door->listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                 door->errorString().toStdString());
    const quint16 bound = door->serverPort();
    parts_->http->bind(door.release());  // the HTTP side owns it from here
    return bound;
}

AccountService& Server::accounts() { return *parts_->accounts; }
StreamHub& Server::streams() { return *parts_->hub; }
DataService& Server::data() { return *parts_->data; }

}  // namespace tessarine_server
