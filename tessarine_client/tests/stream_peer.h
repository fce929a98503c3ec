#pragma once

// A scripted WebSocket peer on 127.0.0.1 for the stream tests: it records every frame the client
// sends and answers "ping" with "pong" and "omsc" with an "omsr" whose outcome the test picks.

#include "protocol/json.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include "test_wait.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tessarine_client::testing {

class StreamPeer {
public:
    // Outcomes for successive "omsc" frames; the last one repeats.
    std::vector<std::string> outcomes{"success"};
    // When false the peer stays silent until the test speaks (no pong, no omsr).
    bool answers = true;
    int connections = 0;
    int disconnections = 0;
    std::vector<Json> frames;  // every frame received, in order
    std::vector<std::string> paths;

    StreamPeer() : server_(QStringLiteral("peer"), QWebSocketServer::NonSecureMode) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                socket_ = socket;
                paths.push_back(socket->requestUrl().path().toStdString());
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [this, socket](const QString& text) { onText(socket, text); });
                QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
                    ++disconnections;
                    if (socket_ == socket) socket_ = nullptr;
                    socket->deleteLater();
                });
            }
        });
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/api/"; }

    void send(const Json& frame) { sendText(dumpJson(frame)); }
    void sendText(const std::string& text) {
        if (socket_) socket_->sendTextMessage(QString::fromStdString(text));
    }
    void dropConnection() {
        if (socket_) socket_->close();
    }

    // The frames of one type, in order.
    std::vector<Json> framesOf(const std::string& type) const {
        std::vector<Json> out;
        for (const Json& f : frames)
            if (f.value("type", "") == type) out.push_back(f);
        return out;
    }
    bool waitForFrame(const std::string& type, std::size_t count = 1) {
        return tessarine_testing::waitUntil([&] { return framesOf(type).size() >= count; });
    }

    // A frame addressed to a method stream that the client opened.
    static Json frameFor(const Json& omsc, const char* type, const char* key, Json value) {
        const Json& d = omsc["data"];
        Json data(Json::value_t::object);
        data["en"] = d["en"];
        data["m"] = d["m"];
        data["cid"] = d["cid"];
        if (key) data[key] = std::move(value);
        return Json{{"type", type}, {"data", data}};
    }

private:
    void onText(QWebSocket* socket, const QString& text) {
        Json frame = parseJson(text.toStdString());
        frames.push_back(frame);
        if (!answers) return;
        const std::string type = frame.value("type", "");
        if (type == "ping") {
            socket->sendTextMessage(QStringLiteral(R"({"type":"pong"})"));
        } else if (type == "omsc") {
            const std::string outcome = outcomes.at(std::min(served_++, outcomes.size() - 1));
            Json data(Json::value_t::object);
            data["cid"] = frame["data"]["cid"];
            data["res"] = outcome;
            data["en"] = frame["data"]["en"];
            data["m"] = frame["data"]["m"];
            socket->sendTextMessage(QString::fromStdString(dumpJson(Json{{"type", "omsr"}, {"data", data}})));
        }
    }

    QWebSocketServer server_;
    QWebSocket* socket_ = nullptr;
    std::size_t served_ = 0;
};

}  // namespace tessarine_client::testing
