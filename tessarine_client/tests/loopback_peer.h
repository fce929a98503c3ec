#pragma once

// A tiny HTTP peer on 127.0.0.1 for the call tests: it records every request and answers each
// with what the test's handler says (or never, for the time-out case).

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include "test_task.h"

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_client::testing {

struct PeerRequest {
    std::string method;
    std::string path;
    std::string version;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    bool has(const std::string& name) const { return headers.count(name) != 0; }
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct PeerResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

class LoopbackPeer {
public:
    // Answers with `handler(request)`; none leaves the request unanswered.
    using Handler = std::function<std::optional<PeerResponse>(const PeerRequest&)>;

    explicit LoopbackPeer(Handler handler = {}) : handler_(std::move(handler)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // A queue of answers, one per request, in order; the last one repeats.
    void answerWith(std::vector<PeerResponse> responses) {
        queue_ = std::move(responses);
        handler_ = [this](const PeerRequest&) -> std::optional<PeerResponse> {
            const PeerResponse r = queue_.at(std::min(served_, queue_.size() - 1));
            ++served_;
            return r;
        };
    }

    // Offers the requests the handler left unanswered to `handler` again, in order; those it
    // still leaves unanswered stay held.
    void answerHeld(const Handler& handler) {
        auto held = std::move(held_);
        held_.clear();
        for (auto& [socket, request] : held) {
            if (!socket) continue;
            if (const auto response = handler(request)) respond(socket, *response);
            else held_.emplace_back(socket, request);
        }
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/"; }
    const std::vector<PeerRequest>& requests() const { return requests_; }

private:
    void onData(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        PeerRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0).toStdString();
        request.path = first.value(1).toStdString();
        request.version = first.value(2).toStdString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0) continue;
            request.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
                lines[i].mid(colon + 1).trimmed().toStdString();
        }
        const qsizetype length = QByteArray::fromStdString(request.header("content-length")).toLongLong();
        if (buffer.size() < end + 4 + length) return;
        request.body = buffer.mid(end + 4, length).toStdString();
        buffers_.erase(socket);
        requests_.push_back(request);

        std::optional<PeerResponse> response = handler_ ? handler_(request) : PeerResponse{};
        if (!response) {
            held_.emplace_back(socket, std::move(request));
            return;
        }
        respond(socket, *response);
    }

    static void respond(QTcpSocket* socket, const PeerResponse& response) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        out += "Content-Type: " + QByteArray::fromStdString(response.contentType) + "\r\n";
        out += "Content-Length: " + QByteArray::number(static_cast<qsizetype>(response.body.size())) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += QByteArray::fromStdString(response.body);
        socket->write(out);
        socket->disconnectFromHost();
    }

    Handler handler_;
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<std::pair<QPointer<QTcpSocket>, PeerRequest>> held_;
    std::vector<PeerRequest> requests_;
    std::vector<PeerResponse> queue_;
    std::size_t served_ = 0;
};

// The outcome of a task: its value or its failure. QCoro::waitFor on a task that throws does not
// come back, so tests wait on this wrapper instead.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};
template <>
struct Outcome<void> {
    bool value = false;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> out;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out.value = true;
        } else {
            out.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

template <typename T>
Outcome<T> run(QCoro::Task<T> task) {
    return tessarine_testing::waitForTask(capture(std::move(task)));
}

// The failure of an outcome as E; fails the test when there is none or another kind.
template <typename E, typename T>
E failureOf(const Outcome<T>& outcome) {
    if (!outcome.error) throw std::logic_error("the call succeeded");
    try {
        std::rethrow_exception(outcome.error);
    } catch (const E& e) {
        return e;
    } catch (...) {
        // A second handler for std::exception would never be reached when E is std::exception.
        std::string what = "a failure that is no std::exception";
        try {
            throw;
        } catch (const std::exception& other) {
            what = other.what();
        } catch (...) {
        }
        throw std::logic_error("another failure: " + what);
    }
}

}  // namespace tessarine_client::testing
