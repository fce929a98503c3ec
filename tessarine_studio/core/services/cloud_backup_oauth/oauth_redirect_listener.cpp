/*
 * Serves just enough HTTP on the loopback address to catch one redirect. Each accepted connection
 * becomes a peer whose bytes collect until its head is complete; a head that counts moves its
 * socket to caught_, frees the port and settles the outcome, and other heads get an error and are
 * dropped. settle() takes the first outcome only and wakes the waiting coroutine through the event
 * loop. The caught socket then stays open until answer() sends the page or close() aborts it.
 */
#include "core/services/cloud_backup_oauth/oauth_redirect_listener.h"

#include "core/providers/live_stream_connection.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>
#include <utility>

namespace tessarine_studio {

// One connection whose request head is still arriving. The socket belongs to the Qt object tree,
// not to this struct, so erasing a peer does not delete its socket.
struct OAuthRedirectListener::Peer {
    QTcpSocket* socket = nullptr;
    QByteArray head;
    std::unique_ptr<LiveTimer> silence;
};

namespace {

QByteArray response(int status, const char* reason, const QByteArray& contentType, const QByteArray& body) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    // Counted in bytes, not characters: the emoji on the success page adds 4.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    return out + body;
}

QByteArray plain(int status, const char* reason) {
    return response(status, reason, "text/plain; charset=utf-8", reason);
}

}  // namespace

QByteArray oauthResultPage(bool connected) {
    const QByteArray block =
        connected ? QByteArray("<h2>You're connected \xF0\x9F\x8E\x89</h2><p>You can close this tab and return to "
                               "Tessarine.</p>")
                  : QByteArray("<h2>Sign-in did not complete.</h2><p>Return to Tessarine Studio for details.</p>");
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tessarine</title><style>"
           "body{font-family:system-ui,-apple-system,sans-serif;background:#faf7f2;color:#2b2b2b;margin:0;"
           "display:flex;height:100vh;align-items:center;justify-content:center}"
           "div{text-align:center}</style></head><body><div>" +
           block + "</div></body></html>";
}

OAuthRedirectListener::OAuthRedirectListener(std::shared_ptr<LiveUpdateClock> clock, QObject* parent)
    : QObject(parent), clock_(clock ? std::move(clock) : makeSystemLiveUpdateClock()) {}

// The cleared flag stops a resume that is already queued: the coroutine that owns this listener
// may be gone together with it.
OAuthRedirectListener::~OAuthRedirectListener() {
    *alive_ = false;
    close();
}

void OAuthRedirectListener::listen(quint16 port) {
    server_ = new QTcpServer(this);
    if (!server_->listen(QHostAddress::LocalHost, port)) {
        const bool taken = server_->serverError() == QAbstractSocket::AddressInUseError;
        const std::string error = taken ? "Exception: Port " + std::to_string(port) + " is in use by another program."
                                        : server_->errorString().toStdString();
        // The error text is built before this line because it reads from the server. With server_
        // null again, port() answers 0.
        delete server_;
        server_ = nullptr;
        throw std::runtime_error(error);
    }
    connect(server_, &QTcpServer::newConnection, this, &OAuthRedirectListener::accept);
    connect(server_, &QTcpServer::acceptError, this, [this] { settle(Outcome::stopped); });
}

void OAuthRedirectListener::expire() { settle(Outcome::timedOut); }

void OAuthRedirectListener::settle(Outcome outcome) {
    // The first outcome wins, so a deadline that fires after a redirect changes nothing.
    if (outcome_ != Outcome::waiting) return;
    outcome_ = outcome;
    // After a redirect the caught socket must stay open for answer(); the other outcomes have
    // nobody left to answer.
    if (outcome != Outcome::redirected) close();
    if (!waiter_) return;
    const std::coroutine_handle<> waiter = std::exchange(waiter_, {});
    // Queued because the resumed coroutine may destroy this listener, which must not happen while
    // one of its handlers is still on the stack. The lambda holds its own share of the flag, so it
    // can test it after the listener has gone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter, alive = alive_] {
            if (*alive) waiter.resume();
        },
        Qt::QueuedConnection);
}

quint16 OAuthRedirectListener::port() const { return server_ ? server_->serverPort() : 0; }

void OAuthRedirectListener::stopListening() {
    if (server_) {
        server_->close();
        // Deleted later, since this can run inside one of the server's own signals, such as
        // acceptError.
        server_->deleteLater();
        server_ = nullptr;
    }
    for (auto& peer : peers_) {
        // Disconnected first: abort() emits disconnected, which would call drop() and erase from
        // peers_ during this loop.
        peer->socket->disconnect(this);
        peer->socket->abort();
        peer->socket->deleteLater();
    }
    peers_.clear();
}

void OAuthRedirectListener::close() {
    stopListening();
    if (caught_) {
        caught_->abort();
        caught_->deleteLater();
    }
}

void OAuthRedirectListener::answer(bool connected) {
    if (!caught_) return;
    QTcpSocket* socket = caught_;
    // Cleared before the write, so a second answer does nothing and close() no longer aborts the
    // socket while the page is being sent.
    caught_ = nullptr;
    socket->setParent(nullptr);  // sends the page even when the listener goes at once
    socket->write(response(200, "OK", "text/html; charset=utf-8", oauthResultPage(connected)));
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kPeerTimeoutMs, socket, &QObject::deleteLater);  // a browser that never reads
    // Closes only after the pending bytes are written, unlike abort(), which discards them.
    socket->disconnectFromHost();
}

void OAuthRedirectListener::accept() {
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        if (outcome_ != Outcome::waiting) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);  // outlives the server, which goes as soon as a redirect is caught
        auto peer = std::make_unique<Peer>();
        peer->socket = socket;
        // The address stays valid while peers_ grows, because the vector holds pointers; the
        // callbacks use it to name their peer.
        Peer* raw = peer.get();
        // Started once and not restarted by read(), so a peer has 10 seconds in all to complete
        // its head.
        peer->silence = clock_->start(std::chrono::milliseconds(kPeerTimeoutMs), false, [this, raw] { drop(raw); });
        peers_.push_back(std::move(peer));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { read(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
    }
}

// Does nothing when the peer is no longer in the list. Otherwise the peer is freed here, so a
// caller must not touch it afterwards.
void OAuthRedirectListener::drop(Peer* peer) {
    for (auto it = peers_.begin(); it != peers_.end(); ++it) {
        if (it->get() != peer) continue;
        // The peer may be dropped from its own socket's signal: let Qt delete the socket afterwards.
        peer->socket->disconnect(this);
        peer->socket->abort();
        peer->socket->deleteLater();
        peers_.erase(it);
        return;
    }
}

void OAuthRedirectListener::read(Peer* peer) {
    QTcpSocket* socket = peer->socket;
    peer->head += socket->readAll();
    // A head can arrive in several pieces, so the search runs over everything received so far.
    const qsizetype end = peer->head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (peer->head.size() > kMaxHead) {
            socket->write(plain(431, "Request Header Fields Too Large"));
            // drop() aborts the socket and with it any unsent bytes, so the reply has to be
            // flushed first.
            socket->flush();
            drop(peer);
        }
        return;
    }
    // A head that arrives complete in one read skips the check above, so its length is tested here
    // too.
    if (end > kMaxHead) {
        socket->write(plain(431, "Request Header Fields Too Large"));
        socket->flush();
        drop(peer);
        return;
    }
    // "GET /?code=abc HTTP/1.1" splits into three parts; "nonsense" gives one part and is answered
    // with 400.
    const QList<QByteArray> parts = peer->head.left(peer->head.indexOf("\r\n")).split(' ');
    const bool wellFormed = parts.size() == 3 && parts[2].startsWith("HTTP/");
    const QUrl target = wellFormed ? QUrl(QString::fromLatin1(parts[1])) : QUrl();
    const QUrlQuery query(target);
    // Presence is enough here, even with an empty value; CloudBackupOAuth::connect compares the
    // state and checks the code.
    const bool counts = wellFormed && parts[0] == "GET" && target.path() == QLatin1String("/") &&
                        (query.hasQueryItem(QStringLiteral("state")) || query.hasQueryItem(QStringLiteral("code")) ||
                         query.hasQueryItem(QStringLiteral("error")));
    if (!counts || outcome_ != Outcome::waiting) {
        socket->write(wellFormed ? plain(404, "Not Found") : plain(400, "Bad Request"));
        socket->flush();
        drop(peer);
        return;
    }
    // The caught connection stays open until the sign-in's outcome is known; nothing else is let in.
    socket->disconnect(this);
    caught_ = socket;
    // Taken out by hand, since drop() would abort the socket, and before stopListening(), which
    // aborts every peer still in the list. Erasing the peer also ends its silence timer.
    for (auto it = peers_.begin(); it != peers_.end(); ++it)
        if (it->get() == peer) {
            peers_.erase(it);
            break;
        }
    stopListening();
    // Parameters arrive percent-encoded; the checks compare decoded values. The first of a repeated
    // name counts.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        if (!params_.contains(key)) params_.insert(key, value);
    settle(Outcome::redirected);
}

}  // namespace tessarine_studio
