#include "tessarine_server.h"

#include "account_service.h"
#include "dispatcher.h"
#include "stream_hub.h"

#include <QTcpServer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tessarine_server {

namespace {

const char* reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        default:
            return status >= 500 ? "Internal Server Error" : "Error";
    }
}

// The head of one request, as far as the server reads it.
struct RequestHead {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    std::map<QByteArray, QByteArray> headers;  // names in lower case; the last one of a name wins

    QByteArray value(const char* name) const {
        auto it = headers.find(QByteArray(name));
        return it == headers.end() ? QByteArray() : it->second;
    }
};

bool parseHead(const QByteArray& text, RequestHead& head) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty()) return false;
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) return false;
    head.method = first[0];
    head.target = first[1];
    head.version = first[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return false;
        head.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }
    return true;
}

// Stands between a client and the stream side, which would take unmasked client frames: the
// client's bytes are read here, every frame head is checked for its mask, and only then passed
// on over a socket pair. A frame that is not masked closes the connection unread.
class MaskGate : public QObject {
public:
    // `socket` holds the upgrade head, `headBytes` long, unread.
    static void start(QTcpSocket* socket, qint64 headBytes, QWebSocketServer& webSockets) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        auto* near = new QTcpSocket(socket);
        auto* far = new QTcpSocket;
        if (!near->setSocketDescriptor(fds[0])) ::close(fds[0]);
        if (!far->setSocketDescriptor(fds[1])) ::close(fds[1]);
        if (near->state() != QAbstractSocket::ConnectedState || far->state() != QAbstractSocket::ConnectedState) {
            delete far;
            socket->abort();
            socket->deleteLater();
            return;
        }
        new MaskGate(socket, near, headBytes);
        webSockets.handleConnection(far);
    }

private:
    static constexpr qint64 kPending = 1024 * 1024;  // bytes the stream side has yet to take

    MaskGate(QTcpSocket* client, QTcpSocket* near, qint64 headBytes)
        : QObject(client), client_(client), near_(near), headLeft_(headBytes) {
        // The kernel holds what the stream side is not ready for.
        client_->setReadBufferSize(64 * 1024);
        connect(client_, &QTcpSocket::readyRead, this, &MaskGate::pass);
        connect(near_, &QTcpSocket::bytesWritten, this, &MaskGate::pass);
        connect(near_, &QTcpSocket::readyRead, this, [this] { client_->write(near_->readAll()); });
        connect(client_, &QTcpSocket::disconnected, this, [this] {
            near_->abort();
            client_->deleteLater();
        });
        connect(near_, &QTcpSocket::disconnected, this, [this] {
            if (near_->bytesAvailable() > 0) client_->write(near_->readAll());
            client_->disconnectFromHost();
        });
        pass();
    }

    void pass() {
        if (refused_) return;
        while (client_->bytesAvailable() > 0 && near_->bytesToWrite() < kPending) {
            const QByteArray chunk = client_->read(64 * 1024);
            if (!framesMasked(chunk)) {
                refused_ = true;
                near_->abort();
                client_->abort();
                return;
            }
            near_->write(chunk);
        }
    }

    // Follows the frame heads through `chunk`; whether every one complete so far is masked.
    bool framesMasked(const QByteArray& chunk) {
        qsizetype at = 0;
        const qsizetype end = chunk.size();
        while (at < end) {
            if (headLeft_ > 0) {  // the upgrade head
                const qint64 n = std::min<qint64>(headLeft_, end - at);
                headLeft_ -= n;
                at += n;
            } else if (payloadLeft_ > 0) {
                const qint64 n = std::min<qint64>(payloadLeft_, end - at);
                payloadLeft_ -= n;
                at += n;
            } else {
                frameHead_ += chunk[at++];
                if (frameHead_.size() < 2) continue;
                const auto byte = [this](int i) { return static_cast<unsigned char>(frameHead_[i]); };
                if (!(byte(1) & 0x80)) return false;
                const int lengthCode = byte(1) & 0x7f;
                const int lengthBytes = lengthCode == 126 ? 2 : lengthCode == 127 ? 8 : 0;
                if (frameHead_.size() < 2 + lengthBytes + 4) continue;
                quint64 length = lengthCode;
                if (lengthBytes > 0) {
                    length = 0;
                    for (int i = 0; i < lengthBytes; ++i) length = (length << 8) | byte(2 + i);
                }
                // Over any frame the stream side takes: it closes such a connection itself.
                payloadLeft_ = static_cast<qint64>(std::min<quint64>(length, quint64{1} << 62));
                frameHead_.clear();
            }
        }
        return true;
    }

    QTcpSocket* client_;
    QTcpSocket* near_;
    qint64 headLeft_;
    qint64 payloadLeft_ = 0;
    QByteArray frameHead_;
    bool refused_ = false;
};

// One client connection: requests are read one at a time with a bounded head and a body of at
// most the declared length, which is refused at once when it is over the limit. WebSocket
// upgrades leave with their unread head for the stream side.
class HttpConnection : public QObject {
public:
    HttpConnection(QTcpSocket* socket, Dispatcher& dispatcher, QWebSocketServer& webSockets, const ServerLimits& limits)
        : QObject(socket), socket_(socket), dispatcher_(dispatcher), webSockets_(webSockets), limits_(limits) {
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            // Silent too long, or a request that never finished.
            if (inRequest_ && !draining_)
                answer({408, "The request took too long.", "text/plain; charset=utf-8"}, true);
            else socket_->abort();
        });
        // Qt would otherwise take in whatever a client sends, however much, before anyone reads it.
        socket_->setReadBufferSize(limits_.maxHeadBytes + 64 * 1024);
        connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::read);
        connect(socket_, &QTcpSocket::disconnected, this, [this] { socket_->deleteLater(); });
        deadline_.start(limits_.idleMillis);
    }

private:
    void read() {
        if (draining_) return drain();
        while (!closing_ && !waiting_ && socket_->bytesAvailable() > 0) {
            if (!inRequest_) {
                inRequest_ = true;
                deadline_.start(limits_.requestMillis);  // the whole request, however slowly it comes
            }
            if (!haveHead_ && !readHead()) return;
            if (haveHead_) {
                // Read straight into the body, with no chunk between socket and body.
                const qint64 want = std::min<qint64>(socket_->bytesAvailable(), length_ - body_.size());
                if (want > 0) {
                    const qsizetype had = body_.size();
                    body_.resize(had + want);
                    body_.resize(had + std::max<qint64>(socket_->read(body_.data() + had, want), 0));
                }
                if (body_.size() < length_) return;
                finish();
                return;
            }
        }
    }

    // Whether a whole head was read; answers and closes when it cannot be.
    bool readHead() {
        const QByteArray peeked = socket_->peek(limits_.maxHeadBytes + 4);
        const qsizetype end = peeked.indexOf("\r\n\r\n");
        if (end < 0) {
            if (peeked.size() > limits_.maxHeadBytes)
                answer({431, "The request head is larger than 64 KiB.", "text/plain; charset=utf-8"}, true);
            return false;
        }
        RequestHead head;
        if (!parseHead(peeked.left(end), head)) {
            answer({400, "The request head cannot be read.", "text/plain; charset=utf-8"}, true);
            return false;
        }
        if (head.value("upgrade").toLower().contains("websocket")) {
            // The stream side reads the head itself; this connection is no longer ours.
            deadline_.stop();
            disconnect(socket_, nullptr, this, nullptr);
            setParent(nullptr);
            deleteLater();
            MaskGate::start(socket_, end + 4, webSockets_);
            closing_ = true;
            return false;
        }
        socket_->read(end + 4);
        head_ = std::move(head);
        if (!head_.value("transfer-encoding").isEmpty()) {
            answer({411, "Send the body with a Content-Length.", "text/plain; charset=utf-8"}, true);
            return false;
        }
        const QByteArray declared = head_.value("content-length");
        bool ok = true;
        length_ = declared.isEmpty() ? 0 : declared.toLongLong(&ok);
        if (!ok || length_ < 0) {
            answer({400, "The Content-Length is not a number.", "text/plain; charset=utf-8"}, true);
            return false;
        }
        const std::string path = QUrl::fromEncoded(head_.target).path().toStdString();
        if (std::optional<HttpAnswer> refused =
                dispatcher_.refuseBeforeBody(path, head_.value("authorization").toStdString(), length_)) {
            // Refused from the head (too large, or large without a sign-in): the body is not
            // kept. A client that sends it anyway has it thrown away, up to the limit, so that it
            // can read the answer; then the connection closes.
            // The answer says the connection closes: a client must not send its next request on it.
            answer(*refused, false, true);
            draining_ = true;
            drainLeft_ = std::min(length_, dispatcher_.bodyLimitFor(path));
            deadline_.start(limits_.requestMillis);
            drain();
            return false;
        }
        body_.clear();
        // Grown as the body comes: a declared length reserves no memory the client has not sent.
        body_.reserve(std::min<qint64>(length_, 64 * 1024));
        haveHead_ = true;
        return true;
    }

    void drain() {
        while (socket_->bytesAvailable() > 0 && drainLeft_ > 0)
            drainLeft_ -= socket_->skip(std::min<qint64>(socket_->bytesAvailable(), drainLeft_));
        if (drainLeft_ <= 0 && !closing_) {
            closing_ = true;
            deadline_.stop();
            socket_->disconnectFromHost();
        }
    }

    void finish() {
        const QUrl url = QUrl::fromEncoded(head_.target);
        const bool close = head_.value("connection").toLower() == "close" ||
                           (head_.version == "HTTP/1.0" && head_.value("connection").toLower() != "keep-alive");
        const QByteArray body = std::move(body_);
        const qint64 length = length_;
        haveHead_ = false;
        body_ = QByteArray();
        length_ = 0;
        // Nothing more is read until this request is answered (a sign-in answers later).
        waiting_ = true;
        deadline_.stop();
        QPointer<HttpConnection> self(this);
        dispatcher_.handleLater(head_.method == "POST", url.path().toStdString(),
                                head_.value("authorization").toStdString(), body, length,
                                socket_->peerAddress().toString().toStdString(), [self, close](HttpAnswer result) {
                                    if (!self) return;
                                    self->waiting_ = false;
                                    self->answer(result, close);
                                    if (!self->closing_)
                                        QTimer::singleShot(0, self, [self] {
                                            if (self) self->read();
                                        });
                                });
    }

    // `close` closes once the answer is out; `closesLater` only announces a close that follows,
    // as after draining a refused body.
    void answer(const HttpAnswer& result, bool close, bool closesLater = false) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(result.status) + ' ' + reasonOf(result.status) + "\r\n";
        out += "Content-Type: " + result.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(result.body.size()) + "\r\n";
        for (const auto& [name, value] : result.headers) out += name + ": " + value + "\r\n";
        if (result.status == 405) out += "Allow: POST\r\n";
        if (close || closesLater) out += "Connection: close\r\n";
        out += "\r\n";
        // A large body goes on its own, which the socket keeps as it is: a stored picture is not
        // copied. A small one follows the head in the same write.
        if (result.body.size() < 64 * 1024) {
            out += result.body;
            socket_->write(out);
        } else {
            socket_->write(out);
            socket_->write(result.body);
        }
        inRequest_ = false;
        if (close) {
            closing_ = true;
            deadline_.stop();
            socket_->disconnectFromHost();  // after what was written has gone out
            return;
        }
        deadline_.start(limits_.idleMillis);
    }

    QTcpSocket* socket_;
    Dispatcher& dispatcher_;
    QWebSocketServer& webSockets_;
    const ServerLimits& limits_;
    QTimer deadline_;
    bool inRequest_ = false;
    bool haveHead_ = false;
    bool closing_ = false;
    bool draining_ = false;
    bool waiting_ = false;
    qint64 drainLeft_ = 0;
    RequestHead head_;
    qint64 length_ = 0;
    QByteArray body_;
};

// The one listening socket: each connection gets its own reader.
class FrontDoor : public QTcpServer {
public:
    FrontDoor(Dispatcher& dispatcher, QWebSocketServer& webSockets, const ServerLimits& limits)
        : dispatcher_(dispatcher), webSockets_(webSockets), limits_(limits) {}

protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        new HttpConnection(socket, dispatcher_, webSockets_, limits_);
    }

private:
    Dispatcher& dispatcher_;
    QWebSocketServer& webSockets_;
    const ServerLimits& limits_;
};

}  // namespace

struct Server::Parts {
    std::unique_ptr<DataService> data;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<StreamHub> hub;
    std::unique_ptr<QWebSocketServer> webSockets;
    std::unique_ptr<FrontDoor> door;
    ServerLimits limits;
};

Server::Server(ServerOptions options, std::unique_ptr<DataService> data) : parts_(std::make_unique<Parts>()) {
    if (!data) throw std::invalid_argument("the server needs a data service");
    parts_->data = std::move(data);
    AccountSettings settings;
    settings.accessTokenSeconds = options.accessTokenSeconds;
    settings.now = options.now;
    settings.lightPasswordHashing = options.lightPasswordHashing;
    settings.resetAnswerMillis = options.resetAnswerMillis;
    parts_->accounts = std::make_unique<AccountService>(options.dataDir, *parts_->data, std::move(settings));
    parts_->dispatcher = std::make_unique<Dispatcher>(*parts_->accounts, *parts_->data);
    parts_->dispatcher->linkPreviews.allowLoopback = options.allowLoopbackLinkPreviews;
    parts_->dispatcher->maxBodyBytes = options.limits.maxBodyBytes;
    parts_->dispatcher->maxUploadBodyBytes = options.limits.maxUploadBodyBytes;
    parts_->hub = std::make_unique<StreamHub>(*parts_->accounts, *parts_->data);
    parts_->limits = options.limits;

    StreamHub* hub = parts_->hub.get();
    parts_->webSockets =
        std::make_unique<QWebSocketServer>(QStringLiteral("tessarine-server"), QWebSocketServer::NonSecureMode);
    QWebSocketServer* webSockets = parts_->webSockets.get();
    QObject::connect(webSockets, &QWebSocketServer::newConnection, hub, [webSockets, hub] {
        while (webSockets->hasPendingConnections())
            hub->adopt(std::unique_ptr<QWebSocket>(webSockets->nextPendingConnection()));
    });
    parts_->data->onProjectUpdate = [hub](const std::string& projectId, const Json& update) {
        hub->publishProjectUpdate(projectId, update);
    };
    parts_->data->onProjectUpdateInBook = [hub](const std::string& projectId, const std::string& bookId,
                                                const Json& update) { hub->publishProjectUpdate(projectId, update, bookId); };
    // Streams learn at once that their session ended or their access went.
    parts_->data->onAccessChanged = [hub] { hub->recheck(); };
    parts_->data->onNotification = [hub](const std::string& authorId, const Json& notification) {
        hub->publishNotification(authorId, notification);
    };
    parts_->accounts->onSessionsEnded = [hub] { hub->recheck(); };
    hub->setRecheckInterval(options.streamRecheckMillis);
}

Server::~Server() {
    if (parts_->data) {
        parts_->data->onProjectUpdate = nullptr;
        parts_->data->onProjectUpdateInBook = nullptr;
        parts_->data->onAccessChanged = nullptr;
        parts_->data->onNotification = nullptr;
    }
}

quint16 Server::listen(quint16 port) {
    parts_->door = std::make_unique<FrontDoor>(*parts_->dispatcher, *parts_->webSockets, parts_->limits);
    if (!parts_->door->listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                 parts_->door->errorString().toStdString());
    parts_->data->publicOrigin = "http://127.0.0.1:" + std::to_string(parts_->door->serverPort());
    return parts_->door->serverPort();
}

AccountService& Server::accounts() { return *parts_->accounts; }
StreamHub& Server::streams() { return *parts_->hub; }
DataService& Server::data() { return *parts_->data; }

}  // namespace tessarine_server
