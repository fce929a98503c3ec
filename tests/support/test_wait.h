#pragma once

// Waiting in tests, shared by every test program: driven by the event loop and bounded by time,
// never by a count of event-loop turns (a loopback reply under load takes as long as it takes).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace tessarine_testing {

// Generous on purpose: a wait that succeeds returns as soon as its condition holds, so only a
// broken test ever waits this long. A debug build sharing two cores with a soak run's CPU load
// takes several times as long as alone; ten seconds were seen to run out there.
inline constexpr std::chrono::milliseconds kWaitDeadline{30000};

// Runs the event loop until `done()` holds or `deadline` has passed; returns whether it holds.
// The loop sleeps until an event arrives; a short heartbeat wakes it for conditions that change
// without one (a child process, another thread).
template <typename F>
bool waitUntil(F&& done, std::chrono::milliseconds deadline = kWaitDeadline) {
    if (done()) return true;
    const QDeadlineTimer until(deadline);
    QTimer heartbeat;
    heartbeat.start(5);
    while (!done()) {
        if (until.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // deleteLater() from inside a wait is honoured as a real event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Delivers everything already posted to the event loop (queued calls, zero-time timers, coalesced
// renders), then what that work posted in turn, `depth` rounds deep. Each round ends when a marker
// posted behind the pending work has run, whatever the machine's load.
inline void drainEvents(int depth = 8) {
    for (int round = 0; round < depth; ++round) {
        QObject marker;
        bool queued = false;
        bool timed = false;
        QMetaObject::invokeMethod(
            &marker, [&queued] { queued = true; }, Qt::QueuedConnection);
        QTimer::singleShot(0, &marker, [&timed] { timed = true; });
        waitUntil([&] { return queued && timed; });
    }
}

// Waits `duration` of real time while the event loop runs. Only for a test that must let real
// time pass (a server's token expiry, a child process); waits on the studio's own timers drive
// their injectable clock instead.
inline void runFor(std::chrono::milliseconds duration) {
    const QDeadlineTimer until(duration);
    waitUntil([&] { return until.hasExpired(); }, duration + std::chrono::milliseconds(1000));
    // On a busy machine the time can pass before the loop has run the timers due by then (a
    // drop-down's guard against an early release, say): they run now, before the caller goes on.
    drainEvents(1);
}

}  // namespace tessarine_testing
