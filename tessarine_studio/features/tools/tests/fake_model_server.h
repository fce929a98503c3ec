/*
 * Speaks just enough HTTP/1.1 for a client under test to send a request and read a scripted
 * answer. Bytes collect per socket in onData() until a whole request is there; it is then
 * recorded, paired with a reply and answered at once or by a timer. Everything runs on Qt signals,
 * so the test must keep an event loop turning. requests() grows when a request is complete,
 * answered() only when its reply is written. Each connection serves one request and is then
 * closed.
 */
#pragma once

// A local model server for tests, on 127.0.0.1: it records each request's method, path, headers
// and body bytes and answers with the scripted replies in order (the last one repeats), each
// after its own delay.

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <string>
#include <vector>

namespace tessarine_testing {

class FakeModelServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        std::map<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        bool has(const QByteArray& name) const { return headers.count(name) != 0; }
        QByteArray header(const QByteArray& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? QByteArray() : it->second;
        }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;
    };

    // A completion answer whose first choice says `content`.
    static Reply completion(const QString& content, int delayMs = 0) {
        // Backslashes must be escaped first; done later, the ones added for quotes and line breaks
        // would be doubled.
        QString escaped = content;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""))
            .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return Reply{200,
                     (QStringLiteral(R"({"choices":[{"message":{"role":"assistant","content":")") + escaped +
                      QStringLiteral("\"}}]}"))
                         .toUtf8(),
                     "application/json; charset=utf-8", delayMs};
    }

    FakeModelServer() {
        // Port 0 lets the system pick a free port, which address() then reports.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void script(std::vector<Reply> replies) {
        // Only the reply position starts over; requests() keeps what came before.
        replies_ = std::move(replies);
        served_ = 0;
    }
    const std::vector<Request>& requests() const { return requests_; }
    std::size_t answered() const { return answered_; }

private:
    void onData(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0) continue;
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = request.header("content-length").toLongLong();
        // The body is still arriving. The buffer stays as it is, and the next readyRead parses it
        // again from the start.
        if (buffer.size() < end + 4 + length) return;
        request.body = buffer.mid(end + 4, length);
        // `buffer` refers into this map and dies here, so the body is copied out first.
        buffers_.erase(socket);
        requests_.push_back(request);
        // With two replies, requests one to four get replies 0, 1, 1, 1. With no script the answer
        // is an empty 200.
        const Reply reply = replies_.empty() ? Reply{} : replies_.at(std::min(served_, replies_.size() - 1));
        ++served_;
        QPointer<QTcpSocket> target(socket);
        auto answer = [this, target, reply] {
            // The client may have hung up during the delay, which deletes the socket.
            if (!target) return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
            out += "Content-Type: " + reply.contentType + "\r\n";
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += reply.body;
            target->write(out);
            // Closes only after the pending bytes have been written.
            target->disconnectFromHost();
            ++answered_;
        };
        if (reply.delayMs > 0) QTimer::singleShot(reply.delayMs, socket, answer);
        else answer();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<Request> requests_;
    std::vector<Reply> replies_;
    std::size_t served_ = 0;
    std::size_t answered_ = 0;
};

}  // namespace tessarine_testing
