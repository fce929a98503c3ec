#pragma once

// The server side of the method streams: every client's streams share one WebSocket, and each
// frame is a JSON object with "type" and, for most types, "data".

#include "server_api.h"

#include <QObject>

#include <map>
#include <memory>
#include <set>
#include <string>

class QTimer;
class QWebSocket;

namespace tessarine_server {

class AccountService;

class StreamHub : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFrameBytes = 4LL * 1024 * 1024;
    // Streams one connection may hold open at once.
    static constexpr std::size_t kMaxStreamsPerConnection = 64;
    // What one account may hold at once, over all its connections.
    static constexpr std::size_t kMaxStreamsPerAccount = 256;
    static constexpr std::size_t kMaxConnectionsPerAccount = 16;

    StreamHub(AccountService& accounts, DataService& data, QObject* parent = nullptr);
    ~StreamHub() override;

    // Takes over a freshly upgraded connection.
    void adopt(std::unique_ptr<QWebSocket> socket);

    // Sends the update to every open project-updates stream of that project.
    // `bookId` is the book the entity lies in (empty outside books): a collaborator's stream
    // carries only what lies in the books shared with it.
    void publishProjectUpdate(const std::string& projectId, const Json& update, const std::string& bookId = {});

    // Sends a stored notification to every open notification stream of its author.
    void publishNotification(const std::string& authorId, const Json& notification);

    std::size_t openStreamCount() const;

    // Presence: a stream silent this long is gone; chat: a room sends this many messages first,
    // and texts longer than this are dropped.
    static constexpr qint64 kPresenceSilenceMs = 90000;
    static constexpr std::size_t kChatHistory = 1000;
    static constexpr qsizetype kMaxChatCharacters = 4000;

    // Checks every open stream against its token and its access now; closes those that lost
    // either. Also runs every `intervalMs` (for tokens that expire).
    void recheck();
    void setRecheckInterval(int intervalMs);

private:
    qint64 nowMs() const;
    struct Stream {
        std::string endpoint;
        std::string auth;       // the authorization it was opened with
        std::string projectId;  // for project updates
        std::string teamId;     // for chat
        std::string authorId;   // whose stream it is
        // Presence: what the device last said ("active", "idle"; empty before its first word),
        // the platform of its first message, and when it was last heard.
        std::string status;
        std::string platform;
        qint64 lastHeardMs = 0;
        std::uint64_t opened = 0;  // the order streams were opened in
    };
    struct Connection {
        std::map<std::string, Stream> streams;  // by connection id
    };

    void onText(QWebSocket* socket, const QString& text);
    void onOpen(QWebSocket* socket, Connection& connection, const Json& data);
    void send(QWebSocket* socket, const Json& frame);
    class AccessCheck;
    // Whether the stream's token is still valid and still reaches what the stream follows.
    bool stillAllowed(const Stream& stream, AccessCheck& access);
    void closeStream(QWebSocket* socket, const std::string& cid, const Stream& stream);
    void badRequest(QWebSocket* socket, const QString& text);
    // Forgets a stream, also in the index by project.
    void forget(QWebSocket* socket, const std::string& cid, const Stream& stream);

    // A client's message on its own stream: a chat text or a presence word.
    void onChatText(const Stream& stream, const Json& wrapped);
    void onPresenceMessage(Stream& stream, const Json& wrapped);
    void sendRecord(QWebSocket* socket, const std::string& cid, const std::string& endpoint, const char* className,
                    const Json& record);
    // The author's presence over all their devices: "active" beats "idle"; empty when none is open.
    std::string presenceOf(const std::string& authorId) const;
    Json presenceRecord(const std::string& authorId, const std::string& status) const;
    // Tells the author's team peers when the author's presence changed.
    void announcePresence(const std::string& authorId);
    void announceLater(const std::string& authorId);

    AccountService& accounts_;
    DataService& data_;
    std::map<QWebSocket*, Connection> connections_;
    // The project-update streams of each project, so that a write reaches only its own followers.
    std::map<std::string, std::set<std::pair<QWebSocket*, std::string>>> byProject_;
    QTimer* recheckTimer_ = nullptr;
    // What each author's peers were last told.
    std::map<std::string, std::string> announced_;
    std::set<std::string> toAnnounce_;
    std::uint64_t opened_ = 0;
};

}  // namespace tessarine_server
