#pragma once

// The server side of the method streams: every client's streams share one WebSocket, and each
// frame is a JSON object with "type" and, for most types, "data".

#include "server_api.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>

class QWebSocket;

namespace tessarine_server {

class AccountService;

class StreamHub : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFrameBytes = 4LL * 1024 * 1024;

    StreamHub(AccountService& accounts, DataService& data, QObject* parent = nullptr);
    ~StreamHub() override;

    // Takes over a freshly upgraded connection.
    void adopt(std::unique_ptr<QWebSocket> socket);

    // Sends the update to every open project-updates stream of that project.
    void publishProjectUpdate(const std::string& projectId, const Json& update);

    std::size_t openStreamCount() const;

private:
    struct Stream {
        std::string endpoint;
        std::string projectId;  // for project updates
    };
    struct Connection {
        std::map<std::string, Stream> streams;  // by connection id
    };

    void onText(QWebSocket* socket, const QString& text);
    void onOpen(QWebSocket* socket, Connection& connection, const Json& data);
    void send(QWebSocket* socket, const Json& frame);
    void badRequest(QWebSocket* socket, const QString& text);

    AccountService& accounts_;
    DataService& data_;
    std::map<QWebSocket*, Connection> connections_;
};

}  // namespace tessarine_server
