/*
 * Keeps one server stream open, with keep-alive messages and growing reconnect delays. The connect
 * function is stored, openNow runs it, and the stream reports back through the Events callbacks;
 * an error or an end leads to scheduleReconnect, whose timer calls openNow again. generation_
 * tells the present connection from earlier ones, so late callbacks are ignored. Time and timers
 * come from the LiveUpdateClock, and the connect functions come from providers, so either can be
 * replaced.
 */
#include "core/providers/live_stream_connection.h"

#include "core/providers/client_provider.h"
#include "core/state/guarded.h"

#include "protocol/client.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

class QtLiveTimer : public LiveTimer {
public:
    QtLiveTimer(std::chrono::milliseconds delay, bool repeating, std::function<void()> onTimeout) : timer_(new QTimer) {
        timer_->setSingleShot(!repeating);
        timer_->setInterval(delay);
        // The timer is also the context object of the connection, so the handler cannot run after
        // the timer is gone.
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(onTimeout));
        timer_->start();
    }
    ~QtLiveTimer() override {
        if (!timer_) return;
        // The timer may be cancelled from its own timeout handler: let Qt delete it afterwards.
        timer_->stop();
        // Disconnecting keeps the handler from running between this point and the deferred
        // deletion.
        timer_->disconnect();
        timer_->deleteLater();
    }

private:
    QPointer<QTimer> timer_;
};

class SystemLiveUpdateClock : public LiveUpdateClock {
public:
    std::unique_ptr<LiveTimer> start(std::chrono::milliseconds delay, bool repeating,
                                     std::function<void()> onTimeout) override {
        return std::make_unique<QtLiveTimer>(delay, repeating, std::move(onTimeout));
    }
    std::int64_t nowMicros() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace

std::shared_ptr<LiveUpdateClock> makeSystemLiveUpdateClock() { return std::make_shared<SystemLiveUpdateClock>(); }

const Provider<std::shared_ptr<LiveUpdateClock>> liveUpdateClockProvider{
    "liveUpdateClockProvider", [](Ref) { return makeSystemLiveUpdateClock(); }};

const Provider<ProjectUpdatesConnect> projectUpdatesConnectProvider{
    "projectUpdatesConnectProvider", [](Ref ref) -> ProjectUpdatesConnect {
        std::shared_ptr<Client> client = ref.watch(clientProvider);
        return [client](OutgoingStream<std::string> incoming, UuidValue projectId) {
            return client->projectUpdates.connect(std::move(incoming), projectId);
        };
    }};

const Provider<ReleaseUpdatesConnect> releaseUpdatesConnectProvider{
    "releaseUpdatesConnectProvider", [](Ref ref) -> ReleaseUpdatesConnect {
        std::shared_ptr<Client> client = ref.watch(clientProvider);
        return [client](OutgoingStream<std::string> incoming) {
            return client->releaseUpdates.connect(std::move(incoming));
        };
    }};

const Provider<NotificationUpdatesConnect> notificationUpdatesConnectProvider{
    "notificationUpdatesConnectProvider", [](Ref ref) -> NotificationUpdatesConnect {
        std::shared_ptr<Client> client = ref.watch(clientProvider);
        return [client](OutgoingStream<std::string> incoming, UuidValue authorId) {
            return client->notificationUpdates.connect(std::move(incoming), authorId);
        };
    }};

// Doubles from one second up to a ceiling: attempts 0 to 4 give 1, 2, 4, 8 and 16 seconds, and
// attempt 5 gives 32, cut to 30. Clamping the attempt first also keeps the shift in range for
// large or negative counts.
std::chrono::seconds reconnectDelay(std::int64_t attempt) {
    const std::int64_t n = std::clamp<std::int64_t>(attempt, 0, 5);
    return std::chrono::seconds(std::clamp<std::int64_t>(std::int64_t{1} << n, 1, 30));
}

LiveStreamKeeper::LiveStreamKeeper(QString owner, std::shared_ptr<LiveUpdateClock> clock)
    : owner_(std::move(owner)), clock_(std::move(clock)), alive_(std::make_shared<int>(0)) {}

LiveStreamKeeper::~LiveStreamKeeper() { stop(); }

void LiveStreamKeeper::open(Connect connect, std::function<void()> onOpened) {
    openAny(
        [connect = std::move(connect)](Events events, std::shared_ptr<OutgoingChannel>& sink) {
            OutgoingStream<std::string> outgoing;
            // The channel is kept before the stream is moved into connect, because the keeper
            // needs it later to send and close.
            sink = outgoing.channel();
            return connect(std::move(outgoing), std::move(events));
        },
        std::any(std::string(kKeepAliveText)), std::move(onOpened));
}

void LiveStreamKeeper::openAny(AnyConnect connect, std::any keepAlive, std::function<void()> onOpened) {
    connect_ = std::move(connect);
    keepAliveMessage_ = std::move(keepAlive);
    onOpened_ = std::move(onOpened);
    openNow();
}

bool LiveStreamKeeper::isOpen() const { return !stopped_ && accepted_ && sink_ && !sink_->isEnded() && !reconnect_; }

// Nothing is queued: a message offered while the stream is not open is refused with false.
bool LiveStreamKeeper::send(const std::any& message) {
    if (!isOpen()) return false;
    return sink_->send(message);
}

void LiveStreamKeeper::dropConnection() {
    // Raised first, so anything the old connection reports while it is being cancelled counts as
    // stale and starts no reconnect.
    ++generation_;
    accepted_ = false;
    if (cancelSubscription_) {
        // Moved out before the call, so a nested dropConnection does not cancel the same
        // subscription twice.
        auto cancel = std::move(cancelSubscription_);
        cancelSubscription_ = nullptr;
        cancel();
    }
    if (sink_) {
        sink_->close();
        sink_.reset();
    }
    keepAlive_.reset();
}

void LiveStreamKeeper::openNow() {
    if (stopped_ || !connect_) return;
    reconnect_.reset();
    dropConnection();

    const QString owner = owner_;

    const std::weak_ptr<int> alive = alive_;
    // Taken after dropConnection raised the counter, so it names the connection about to be
    // opened.
    const std::uint64_t generation = generation_;
    auto current = [this, alive, generation] { return !alive.expired() && generation == generation_ && !stopped_; };
    Events events;
    events.record = [this, current] {
        if (!current()) return false;
        // Only a received record resets the delay. A stream that is accepted but ends before
        // delivering one keeps backing off.
        attempts_ = 0;
        return true;
    };
    // The first error or end finishes this connection: whatever it reports afterwards is dropped.
    events.error = [this, current, owner](std::exception_ptr error) {
        if (!current()) return;
        ++generation_;
        accepted_ = false;
        reportError(owner, error);
        scheduleReconnect();
    };
    events.opened = [this, current] {
        if (!current()) return;
        accepted_ = true;
        if (onOpened_) runGuarded(owner_, [this] { onOpened_(); });
    };
    events.done = [this, current] {
        if (!current()) return;
        ++generation_;
        accepted_ = false;
        scheduleReconnect();
    };
    try {
        // The events are not moved, because the catch block still needs the error handler. That
        // handler may also run during this call, which is why the generation is compared again
        // below.
        cancelSubscription_ = connect_(events, sink_);
    } catch (...) {
        // A stream that cannot even be opened is retried like one that failed.
        events.error(std::current_exception());
        return;
    }
    // A connection that already failed or ended while it was being opened keeps no keep-alive.
    if (generation != generation_ || !sink_) return;
    std::shared_ptr<OutgoingChannel> sink = sink_;
    // The timer function holds the channel and its own copy of the message, and does not use the
    // keeper.
    keepAlive_ = clock_->start(kKeepAliveInterval, true, [sink, owner, message = keepAliveMessage_]() mutable {
        runGuarded(owner, [&] {
            if (!sink->isEnded()) sink->send(message);
        });
    });
}

void LiveStreamKeeper::scheduleReconnect() {
    if (stopped_) return;
    keepAlive_.reset();
    reconnect_.reset();
    // The delay uses the count before it is raised, so the first retry after a record waits one
    // second and the next one two.
    const auto delay = reconnectDelay(attempts_);
    ++attempts_;
    const std::weak_ptr<int> alive = alive_;
    const QString owner = owner_;
    reconnect_ = clock_->start(delay, false, [this, alive, owner] {
        if (alive.expired()) return;
        runGuarded(owner, [this] { openNow(); });
    });
}

void LiveStreamKeeper::stop() {
    // Set before the connection is dropped, so nothing that happens during closing can schedule a
    // reconnect; openNow also returns at once from here on.
    stopped_ = true;
    reconnect_.reset();
    dropConnection();
    connect_ = nullptr;
    onOpened_ = nullptr;
}

}  // namespace tessarine_studio
