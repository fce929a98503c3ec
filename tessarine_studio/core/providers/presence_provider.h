#pragma once
// Presence (core): tells the server whether the signed-in author is active or idle, and keeps the
// presence of the author's team peers that the server pushes. Idle after 600 seconds without
// qualifying input. A session's end drops the stream and everything it taught, so that the next
// author starts from nothing; the next sign-in connects anew.

#include "core/state/provider.h"

#include "protocol/definitions/team_chat_and_presence_records.h"
#include "protocol/stream.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tessarine_studio {

class LiveStreamKeeper;
class LiveTimer;

struct PresenceState {
    // The latest presence of each author the server reported, by author id, except "offline".
    std::map<std::string, tessarine_client::AuthorPresence> presences;
    // "active" or "idle" as last announced; "offline" while no stream is open.
    QString ownStatus = QStringLiteral("offline");

    // The status of an author, "offline" without an entry.
    QString statusOf(const tessarine_client::UuidValue& authorId) const;
};

// Opens the presence stream on the client of the container (tests put a fake in its place).
using PresenceConnect = std::function<tessarine_client::MethodStream<tessarine_client::AuthorPresence>(
    tessarine_client::OutgoingStream<tessarine_client::PresenceMessage>)>;
extern const Provider<PresenceConnect> presenceConnectProvider;

inline constexpr std::chrono::seconds kIdleAfter{600};
inline constexpr const char* kPresencePlatform = "linux";

class PresenceNotifier : public Notifier<PresenceState> {
public:
    PresenceNotifier();
    ~PresenceNotifier() override;

    PresenceState build() override;

    // A key press, a pointer press or a move with a button held. Before the first connection
    // it changes nothing; otherwise it only notes the time unless the author was idle.
    void reportActivity();
    // The session ended (log out, expiry, a refused refresh): the stream closes, the timers stop
    // and the peers' presence is forgotten.
    void endSession();

    bool isIdle() const { return idle_; }

private:
    void connect();
    void onOpened();
    void onRecord(const tessarine_client::AuthorPresence& presence);
    void onLost();
    void armIdleTimer(std::chrono::microseconds after);
    void idleTimerDue();
    void announce(const QString& status, bool withPlatform);

    std::unique_ptr<LiveStreamKeeper> keeper_;
    std::unique_ptr<LiveTimer> idleTimer_;
    std::int64_t lastActivityMicros_ = 0;
    bool idle_ = false;
    bool streaming_ = false;  // a connection was opened for this session
    std::shared_ptr<int> alive_;
};

extern const NotifierProvider<PresenceNotifier> presenceProvider;

}  // namespace tessarine_studio
