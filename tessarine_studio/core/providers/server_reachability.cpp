#include "core/providers/server_reachability.h"

#include "core/providers/client_provider.h"
#include "core/providers/live_stream_connection.h"
#include "core/state/guarded.h"

#include "protocol/client.h"

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::Client;
using tessarine_client::ExchangeOutcome;

namespace {
const QString kOwner = QStringLiteral("ServerReachability");
}  // namespace

std::chrono::seconds reachabilityProbeDelay(std::int64_t attempt) {
    const std::int64_t n = std::clamp<std::int64_t>(attempt, 0, 4);
    return std::chrono::seconds(std::min<std::int64_t>(std::int64_t{2} << n, 30));
}

ServerReachability::ServerReachability(std::shared_ptr<LiveUpdateClock> clock, Probe probe)
    : clock_(std::move(clock)), probe_(std::move(probe)) {}

ServerReachability::~ServerReachability() = default;

void ServerReachability::report(const ExchangeOutcome& outcome) {
    if (outcome.answered) {
        lastAnswered_ = std::max(lastAnswered_, outcome.sequence);
        if (reachable_) return;
        reachable_ = true;
        timer_.reset();
        attempts_ = 0;
        Q_EMIT reachableChanged(true);
        return;
    }
    // Something sent later has been answered since: this failure is not news.
    if (outcome.sequence < lastAnswered_) return;
    if (!reachable_) return;
    reachable_ = false;
    attempts_ = 0;
    scheduleProbe();
    Q_EMIT reachableChanged(false);
}

void ServerReachability::scheduleProbe() {
    const std::weak_ptr<int> alive = alive_;
    timer_ = clock_->start(reachabilityProbeDelay(attempts_), false, [this, alive] {
        if (alive.expired()) return;
        runGuarded(kOwner, [this] { runProbe(); });
    });
}

void ServerReachability::runProbe() {
    if (reachable_) return;
    ++attempts_;
    // The next probe is due on its own schedule; a probe that is still waiting for its answer
    // (up to the call time-out) is not doubled.
    scheduleProbe();
    if (probing_ || !probe_) return;
    probing_ = true;
    const std::weak_ptr<int> alive = alive_;
    launch(kOwner, [](ServerReachability* self, std::weak_ptr<int> alive, Probe probe) -> QCoro::Task<void> {
        try {
            co_await probe();
        } catch (...) {
            // The outcome has been reported by the client; the failure itself is expected.
        }
        if (!alive.expired()) self->probing_ = false;
    }(this, alive, probe_));
}

const Provider<std::shared_ptr<ServerReachability>> serverReachabilityProvider{
    "serverReachabilityProvider", [](Ref ref) -> std::shared_ptr<ServerReachability> {
        std::shared_ptr<Client> client;
        try {
            client = ref.watch(clientProvider);
        } catch (const ProviderStateError&) {
            return nullptr;  // no server client in this container: nothing to watch
        }
        if (!client) return nullptr;
        const std::weak_ptr<Client> weakClient = client;
        auto reachability = std::make_shared<ServerReachability>(
            ref.watch(liveUpdateClockProvider), [weakClient]() -> QCoro::Task<void> {
                // Held for the call: the client may be replaced meanwhile.
                if (std::shared_ptr<Client> c = weakClient.lock())
                    co_await c->callEndpointRaw("authCore.status", "isSignedIn", {}, false);
            });
        const std::weak_ptr<ServerReachability> weak = reachability;
        client->setExchangeObserver([weak](const ExchangeOutcome& outcome) {
            if (auto r = weak.lock()) runGuarded(kOwner, [&] { r->report(outcome); });
        });
        ref.onDispose([weakClient] {
            if (auto c = weakClient.lock()) c->setExchangeObserver({});
        });
        return reachability;
    }};

}  // namespace tessarine_studio
