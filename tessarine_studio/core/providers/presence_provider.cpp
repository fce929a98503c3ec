#include "core/providers/presence_provider.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_stream_connection.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QTimer>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {
const QString kOwner = QStringLiteral("PresenceNotifier");
}  // namespace

QString PresenceState::statusOf(const UuidValue& authorId) const {
    const auto found = presences.find(authorId.toString());
    return found == presences.end() ? QStringLiteral("offline") : QString::fromStdString(found->second.status);
}

const Provider<PresenceConnect> presenceConnectProvider{
    "presenceConnectProvider", [](Ref ref) -> PresenceConnect {
        std::shared_ptr<Client> client = ref.watch(clientProvider);
        return [client](OutgoingStream<PresenceMessage> incoming) { return client->presence.connect(std::move(incoming)); };
    }};

PresenceNotifier::PresenceNotifier() = default;
PresenceNotifier::~PresenceNotifier() = default;

PresenceState PresenceNotifier::build() {
    alive_ = std::make_shared<int>(0);
    keeper_ = std::make_unique<LiveStreamKeeper>(kOwner, ref().read(liveUpdateClockProvider));
    const std::weak_ptr<int> alive = alive_;
    ref().onDispose([this, alive] {
        if (alive.expired()) return;
        alive_.reset();
        keeper_->stop();
        idleTimer_.reset();
        idle_ = false;
    });
    // A profile (at start-up, or at the next sign-in) opens the stream once the notification has
    // been handled, unless one is open already.
    ref().listen(
        authorProfileProvider,
        [this, alive](const auto*, const auto& next) {
            // A profile still loading may be the last author's, kept while the next one loads.
            if (alive.expired() || streaming_ || !next.valueOrNull() || next.isLoading() || next.hasError()) return;
            QTimer::singleShot(0, [this, alive] {
                if (!alive.expired() && !streaming_) runGuarded(kOwner, [this] { connect(); });
            });
        },
        true);
    return PresenceState{};
}

void PresenceNotifier::connect() {
    streaming_ = true;
    keeper_->resetAttempts();
    const PresenceConnect open = ref().read(presenceConnectProvider);
    const std::weak_ptr<int> alive = alive_;
    keeper_->openWith<PresenceMessage>(
        [this, alive, open](OutgoingStream<PresenceMessage> sink, LiveStreamKeeper::Events events) {
            // A failed or ended connection shows the author offline until the next one opens.
            auto error = events.error;
            events.error = [this, alive, error](std::exception_ptr e) {
                if (!alive.expired()) onLost();
                if (error) error(e);
            };
            auto done = events.done;
            events.done = [this, alive, done] {
                if (!alive.expired()) onLost();
                if (done) done();
            };
            return LiveStreamKeeper::listen<AuthorPresence>(open(std::move(sink)), std::move(events),
                                                            [this, alive](AuthorPresence p) {
                                                                if (!alive.expired()) onRecord(p);
                                                            });
        },
        PresenceMessage{.status = "ping"}, [this, alive] {
            if (!alive.expired()) onOpened();
        });
}

void PresenceNotifier::onOpened() {
    // Each connection first says where the author is and from which platform.
    announce(idle_ ? QStringLiteral("idle") : QStringLiteral("active"), true);
    lastActivityMicros_ = ref().read(liveUpdateClockProvider)->nowMicros();
    armIdleTimer(kIdleAfter);
}

void PresenceNotifier::onRecord(const AuthorPresence& presence) {
    PresenceState next = state();
    if (presence.status == "offline") next.presences.erase(presence.authorId.toString());
    else next.presences[presence.authorId.toString()] = presence;
    setState(std::move(next));
}

void PresenceNotifier::onLost() {
    if (state().ownStatus == QStringLiteral("offline")) return;
    PresenceState next = state();
    next.ownStatus = QStringLiteral("offline");
    setState(std::move(next));
}

void PresenceNotifier::announce(const QString& status, bool withPlatform) {
    PresenceMessage message;
    message.status = status.toStdString();
    if (withPlatform) message.platform = std::string(kPresencePlatform);
    if (!keeper_->send(std::any(message))) return;
    if (state().ownStatus == status) return;
    PresenceState next = state();
    next.ownStatus = status;
    setState(std::move(next));
}

void PresenceNotifier::reportActivity() {
    if (!streaming_) return;
    lastActivityMicros_ = ref().read(liveUpdateClockProvider)->nowMicros();
    if (!idle_) return;
    idle_ = false;
    armIdleTimer(kIdleAfter);
    announce(QStringLiteral("active"), false);
}

void PresenceNotifier::armIdleTimer(std::chrono::microseconds after) {
    const std::weak_ptr<int> alive = alive_;
    idleTimer_ = ref().read(liveUpdateClockProvider)
                     ->start(std::chrono::duration_cast<std::chrono::milliseconds>(after), false, [this, alive] {
                         if (!alive.expired()) runGuarded(kOwner, [this] { idleTimerDue(); });
                     });
}

void PresenceNotifier::idleTimerDue() {
    if (!streaming_ || idle_) return;
    // Input only notes its time: the timer looks when it is due and waits for the rest.
    const std::int64_t quiet = ref().read(liveUpdateClockProvider)->nowMicros() - lastActivityMicros_;
    const std::int64_t needed = std::chrono::duration_cast<std::chrono::microseconds>(kIdleAfter).count();
    if (quiet < needed) {
        armIdleTimer(std::chrono::microseconds(needed - quiet));
        return;
    }
    idle_ = true;
    announce(QStringLiteral("idle"), false);
}

void PresenceNotifier::endSession() {
    streaming_ = false;
    keeper_->stop();
    keeper_ = std::make_unique<LiveStreamKeeper>(kOwner, ref().read(liveUpdateClockProvider));
    idleTimer_.reset();
    idle_ = false;
    setState(PresenceState{});
}

const NotifierProvider<PresenceNotifier> presenceProvider{"presenceProvider"};

}  // namespace tessarine_studio
