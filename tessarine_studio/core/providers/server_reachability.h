#pragma once

// Whether the server answers. A network that is up says nothing about a server that has crashed
// or been stopped (the local server is always "on the network"), so the studio also watches the
// outcome of its own calls and stream connections.
//
// A call that got no answer at all (refused, reset, timed out, an open stream connection that
// dropped) marks the server unreachable at once; any HTTP status is an answer. While unreachable,
// a cheap unauthenticated call probes the server after 2, 4, 8, 16 and then every 30 seconds;
// the first answer, from the probe or from anything else, marks it reachable again.
//
// A failed call that was sent before some other call got its answer is old news and changes
// nothing, so a burst of calls in flight when the server went away (or came back) flips the
// state once.

#include "core/state/provider.h"

#include "protocol/exchange_log.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace tessarine_studio {

class LiveTimer;
class LiveUpdateClock;

// The wait before probe `attempt` (0 for the first after the server went away): 2, 4, 8, 16,
// then 30 seconds.
std::chrono::seconds reachabilityProbeDelay(std::int64_t attempt);

class ServerReachability : public QObject {
    Q_OBJECT
public:
    // Sends one probe; its outcome comes back through report() like any call's. The task ends
    // when the probe has ended, answered or not.
    using Probe = std::function<QCoro::Task<void>()>;

    ServerReachability(std::shared_ptr<LiveUpdateClock> clock, Probe probe);
    ~ServerReachability() override;

    // True until a call gets no answer; then false until the next answer.
    bool isReachable() const { return reachable_; }
    // How one exchange with the server ended.
    void report(const tessarine_client::ExchangeOutcome& outcome);

    // Probes sent since the server went away.
    std::int64_t probeAttempts() const { return attempts_; }

Q_SIGNALS:
    void reachableChanged(bool reachable);

private:
    void scheduleProbe();
    void runProbe();

    std::shared_ptr<LiveUpdateClock> clock_;
    Probe probe_;
    bool reachable_ = true;
    std::uint64_t lastAnswered_ = 0;  // the latest-sent exchange that got an answer
    std::int64_t attempts_ = 0;
    bool probing_ = false;  // a probe is in flight; the next timer does not send another
    std::unique_ptr<LiveTimer> timer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The reachability of the container's server client, fed by every call and stream connection of
// that client and probing with "authCore.status isSignedIn". Null in a container that has no
// client, which then counts as reachable. Timers come from liveUpdateClockProvider.
extern const Provider<std::shared_ptr<ServerReachability>> serverReachabilityProvider;

}  // namespace tessarine_studio
