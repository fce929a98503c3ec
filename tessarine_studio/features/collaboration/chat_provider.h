#pragma once
// A team's chat: the messages pushed on the team's chat stream, whether the stream is connected,
// its last failure and the unread count. One ChatNotifier per team, dropped with its stream once
// nothing watches it; the next watch starts afresh.

#include "core/state/provider.h"

#include "protocol/definitions/team_chat_and_presence_records.h"
#include "protocol/stream.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessarine_studio {

class LiveStreamKeeper;

// The messages of one chat, in arrival order. Only appended to, and shared by every state of the
// chat, so that a state change copies no message.
class ChatLog {
public:
    const std::vector<tessarine_client::ChatMessage>& messages() const { return messages_; }
    std::size_t size() const { return messages_.size(); }
    void append(tessarine_client::ChatMessage message) { messages_.push_back(std::move(message)); }

private:
    std::vector<tessarine_client::ChatMessage> messages_;
};

struct ChatState {
    std::shared_ptr<const ChatLog> log = std::make_shared<ChatLog>();
    // How many of the log's messages this state holds (the log may already have more).
    std::size_t count = 0;
    bool connected = false;
    std::optional<QString> error;
    std::int64_t unreadCount = 0;
};

// Opens a team's chat stream (tests put a fake in its place).
using ChatConnect = std::function<tessarine_client::MethodStream<tessarine_client::ChatMessage>(
    tessarine_client::OutgoingStream<std::string>, tessarine_client::UuidValue)>;
extern const Provider<ChatConnect> chatConnectProvider;

class ChatNotifier : public Notifier<ChatState> {
public:
    explicit ChatNotifier(tessarine_client::UuidValue teamId);
    ~ChatNotifier() override;

    ChatState build() override;

    // Sends the trimmed text; true only when an open stream took it (not while it connects or
    // waits to connect again). Nothing is added locally: the server sends the message back.
    bool send(const QString& text);
    // The count drops to 0 at once; the server is told without waiting.
    void markRead();

    const tessarine_client::UuidValue& teamId() const { return teamId_; }

private:
    QCoro::Task<void> seedAndConnect(std::weak_ptr<int> alive);
    void connect();
    void onMessage(tessarine_client::ChatMessage message);
    void publishSoon();
    void change(const std::function<void(ChatState&)>& edit);

    tessarine_client::UuidValue teamId_;
    std::int64_t liveThresholdMicros_ = 0;
    std::optional<tessarine_client::UuidValue> myAuthorId_;
    std::set<std::string> seenIds_;
    std::shared_ptr<ChatLog> log_;
    std::unique_ptr<LiveStreamKeeper> keeper_;
    std::int64_t pendingUnread_ = 0;
    bool publishQueued_ = false;
    std::shared_ptr<int> alive_;
};

// Built on the first watch of a team; dropped, stream and all, once nothing watches it.
extern const NotifierProviderFamily<ChatNotifier, tessarine_client::UuidValue> chatProvider;

// "" below 1, the number up to 99, "99+" from 100.
QString unreadBadgeText(std::int64_t count);
// The name a bubble shows: the author's pen name, else "Unknown".
QString chatAuthorName(const tessarine_client::ChatMessage& message);
// The time a bubble shows, "3:07 PM", in local time.
QString chatTimeText(const tessarine_client::DateTime& sentAt);
// The first letter of a name in upper case, "?" for an empty one.
QString initialOf(const QString& name);

}  // namespace tessarine_studio
