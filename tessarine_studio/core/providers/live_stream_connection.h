#pragma once

// What the long-lived server streams (project updates, release updates, presence, team chat)
// share: a keep-alive every 30 seconds while connected ("ping" unless the stream sends another),
// and a new connection after the stream ends or fails, 1, 2, 4, 8, 16 and then every 30 seconds,
// starting again at 1 second after any record.
//
// Timers and the clock come from liveUpdateClockProvider, and the streams from the connect
// providers below, so that tests drive both without waiting and without a server.

#include "core/state/provider.h"

#include "protocol/stream.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <any>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessarine_client {
struct AppNotification;
struct ProjectEntityUpdate;
struct ReleaseUpdate;
}  // namespace tessarine_client

namespace tessarine_studio {

// A running timer; destroying it cancels it.
class LiveTimer {
public:
    virtual ~LiveTimer() = default;
};

// Time as the stream keepers see it.
class LiveUpdateClock {
public:
    virtual ~LiveUpdateClock() = default;
    // Calls onTimeout after the delay, and again every delay when repeating, until the returned
    // timer is destroyed.
    virtual std::unique_ptr<LiveTimer> start(std::chrono::milliseconds delay, bool repeating,
                                             std::function<void()> onTimeout) = 0;
    // Local wall-clock time in microseconds since the epoch.
    virtual std::int64_t nowMicros() const = 0;
};

// Qt timers and the system clock.
std::shared_ptr<LiveUpdateClock> makeSystemLiveUpdateClock();
extern const Provider<std::shared_ptr<LiveUpdateClock>> liveUpdateClockProvider;

// Opens the project-updates stream of a project on the client of the container.
using ProjectUpdatesConnect = std::function<tessarine_client::MethodStream<tessarine_client::ProjectEntityUpdate>(
    tessarine_client::OutgoingStream<std::string>, tessarine_client::UuidValue)>;
extern const Provider<ProjectUpdatesConnect> projectUpdatesConnectProvider;

// Opens the release-updates stream on the client of the container.
using ReleaseUpdatesConnect = std::function<tessarine_client::MethodStream<tessarine_client::ReleaseUpdate>(
    tessarine_client::OutgoingStream<std::string>)>;
extern const Provider<ReleaseUpdatesConnect> releaseUpdatesConnectProvider;

// Opens the notification stream of an author on the client of the container.
using NotificationUpdatesConnect = std::function<tessarine_client::MethodStream<tessarine_client::AppNotification>(
    tessarine_client::OutgoingStream<std::string>, tessarine_client::UuidValue)>;
extern const Provider<NotificationUpdatesConnect> notificationUpdatesConnectProvider;

inline constexpr std::chrono::seconds kKeepAliveInterval{30};
inline constexpr const char* kKeepAliveText = "ping";

// The wait before reconnection attempt `attempt` (0 for the first after a record): 2^n seconds
// with n clamped to 0..5, and at most 30 seconds.
std::chrono::seconds reconnectDelay(std::int64_t attempt);

// Keeps one stream open for its owner. Not copyable; stop() (or destruction) ends everything:
// no timer fires and no event of the stream is delivered afterwards.
class LiveStreamKeeper {
public:
    // What the opened stream reports back.
    struct Events {
        // Before the owner handles a record; false when the record belongs to a dropped connection.
        std::function<bool()> record;
        std::function<void(std::exception_ptr)> error;
        std::function<void()> done;
        // The server accepted this connection: what changed while none was open can be read now.
        std::function<void()> opened;
    };
    // Opens the stream with the given outgoing sink, wires its events, and answers how to
    // cancel the subscription.
    using Connect = std::function<std::function<void()>(tessarine_client::OutgoingStream<std::string>, Events)>;

    // `owner` starts the diagnostic lines ("<owner>: <error>").
    LiveStreamKeeper(QString owner, std::shared_ptr<LiveUpdateClock> clock);
    ~LiveStreamKeeper();
    LiveStreamKeeper(const LiveStreamKeeper&) = delete;
    LiveStreamKeeper& operator=(const LiveStreamKeeper&) = delete;

    // Drops the present stream, sink and timers, then connects; `connect` is kept for the
    // reconnections. resetAttempts first makes the next failure wait 1 second again. `onOpened`
    // runs each time the server accepts a connection, the first and every reconnection.
    void open(Connect connect, std::function<void()> onOpened = {});
    // The same for a stream whose client side sends records of type Out, `keepAlive` every 30 s.
    template <typename Out>
    void openWith(std::function<std::function<void()>(tessarine_client::OutgoingStream<Out>, Events)> connect,
                  Out keepAlive, std::function<void()> onOpened = {}) {
        openAny(
            [connect = std::move(connect)](Events events, std::shared_ptr<tessarine_client::OutgoingChannel>& sink) {
                tessarine_client::OutgoingStream<Out> outgoing;
                sink = outgoing.channel();
                return connect(std::move(outgoing), std::move(events));
            },
            std::any(std::move(keepAlive)), std::move(onOpened));
    }
    void resetAttempts() { attempts_ = 0; }
    void stop();

    // Whether a connection is open now: the server accepted it and it has neither failed nor
    // ended (a connection waiting to be made again is not).
    bool isOpen() const;
    // Sends on the open connection; false, sending nothing, when none is open.
    bool send(const std::any& message);

    std::int64_t attempts() const { return attempts_; }

    // Wires a typed method stream to the keeper's events; onRecord runs after the reset.
    template <typename T>
    static std::function<void()> listen(tessarine_client::MethodStream<T> stream, Events events,
                                        std::function<void(T)> onRecord) {
        auto record = events.record;
        if (events.opened) stream.onOpened(std::move(events.opened));
        stream.listen(
            [record, onRecord = std::move(onRecord)](T value) {
                if (record && !record()) return;
                if (onRecord) onRecord(std::move(value));
            },
            std::move(events.error), std::move(events.done));
        return [stream]() mutable { stream.cancel(); };
    }

private:
    // Makes the outgoing stream (handing its channel back through `sink` first) and opens.
    using AnyConnect =
        std::function<std::function<void()>(Events, std::shared_ptr<tessarine_client::OutgoingChannel>& sink)>;
    void openAny(AnyConnect connect, std::any keepAlive, std::function<void()> onOpened);
    void openNow();
    void scheduleReconnect();
    void dropConnection();

    QString owner_;
    std::shared_ptr<LiveUpdateClock> clock_;
    AnyConnect connect_;
    std::any keepAliveMessage_;
    std::function<void()> onOpened_;
    std::shared_ptr<tessarine_client::OutgoingChannel> sink_;
    bool accepted_ = false;  // the server accepted the present connection
    std::function<void()> cancelSubscription_;
    std::unique_ptr<LiveTimer> keepAlive_;
    std::unique_ptr<LiveTimer> reconnect_;
    std::int64_t attempts_ = 0;
    std::uint64_t generation_ = 0;  // events of an earlier connection are dropped
    bool stopped_ = false;
    std::shared_ptr<int> alive_;
};

}  // namespace tessarine_studio
