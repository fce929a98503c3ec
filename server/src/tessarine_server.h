#pragma once

// The local server: HTTP calls and the stream WebSocket on one port of 127.0.0.1.

#include "server_api.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tessarine_server {

class AccountService;
class StreamHub;

// What one connection may take; tests make the time-outs short.
struct ServerLimits {
    qint64 maxHeadBytes = 64 * 1024;
    qint64 maxBodyBytes = 32LL * 1024 * 1024;
    qint64 maxUploadBodyBytes = 4 * kMaxUploadFileBytes + 1024 * 1024;  // per file of an upload
    int idleMillis = 60 * 1000;     // a connection with no request under way
    int requestMillis = 30 * 1000;  // from a request's first byte to its last
};

struct ServerOptions {
    QString dataDir;
    std::int64_t accessTokenSeconds = 15 * 60;
    // Seconds since the epoch; tests move it on.
    std::function<std::int64_t()> now;
    // The cheapest password hashing, for tests only.
    bool lightPasswordHashing = false;
    // How often open streams are checked against their token's expiry.
    int streamRecheckMillis = 10000;
    ServerLimits limits;
    // How long a password reset request takes to answer, known address or not.
    int resetAnswerMillis = 300;
    // Link previews may fetch pages on 127.0.0.1 and ::1 (tests serve their pages there).
    bool allowLoopbackLinkPreviews = false;
};

class Server {
public:
    Server(ServerOptions options, std::unique_ptr<DataService> data);
    ~Server();

    // Listens on 127.0.0.1 (0 picks a free port); answers the port. Throws when it cannot.
    quint16 listen(quint16 port = 0);

    AccountService& accounts();
    StreamHub& streams();
    DataService& data();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tessarine_server
