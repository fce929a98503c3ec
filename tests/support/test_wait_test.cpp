/*
 * Checks the helpers that let a test wait on the Qt event loop: for a condition, for queued events
 * to run out, for a span of time, or for a coroutine task to end. Most cases schedule work first
 * and then call the helper, which has to run the loop for that work to happen. The coroutine cases
 * build their tasks on one small awaitable that resumes from a timer.
 */
#include "test_task.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <coroutine>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using tessarine_testing::drainEvents;
using tessarine_testing::runFor;
using tessarine_testing::waitForTask;
using tessarine_testing::waitUntil;

TEST(WaitUntil, ReturnsOnceATimerMakesTheConditionTrue) {
    bool fired = false;
    QTimer::singleShot(30, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; }));
}

TEST(WaitUntil, GivesUpAtTheDeadline) {
    // Started before the wait, so it has expired if the wait lasted its full 50 ms.
    const QDeadlineTimer deadline(50ms);
    EXPECT_FALSE(waitUntil([] { return false; }, 50ms));
    EXPECT_TRUE(deadline.hasExpired());
}

TEST(WaitUntil, SeesAConditionChangedByAnotherThread) {
    std::atomic<bool> done{false};
    QThread* worker = QThread::create([&] {
        QThread::msleep(20);
        done = true;
    });
    worker->start();
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    // The thread must have finished before it is deleted and before `done`, which it holds by
    // reference, leaves scope.
    worker->wait();
    delete worker;
}

TEST(WaitUntil, HonoursDeleteLaterMadeDuringTheWait) {
    auto* object = new QObject;
    bool destroyed = false;
    QObject::connect(object, &QObject::destroyed, [&] { destroyed = true; });
    // deleteLater only posts an event, so `destroyed` stays false until the wait handles that too.
    QTimer::singleShot(0, object, &QObject::deleteLater);
    EXPECT_TRUE(waitUntil([&] { return destroyed; }));
}

TEST(DrainEvents, DeliversChainsOfQueuedCallsAndZeroTimers) {
    QObject context;
    std::vector<int> order;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            order.push_back(1);
            // Each step is queued only when the one before runs, so handling just the events
            // pending at the start would leave `order` at {1}.
            QTimer::singleShot(0, &context, [&] {
                order.push_back(2);
                QMetaObject::invokeMethod(
                    &context, [&] { order.push_back(3); }, Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
    drainEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(RunFor, LetsRealTimePassWhileTimersRun) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const QDeadlineTimer deadline(60ms);
    runFor(60ms);
    EXPECT_TRUE(deadline.hasExpired());
    EXPECT_GT(ticks, 0);
}

// The loop stalled past the time (a busy machine): a timer due within it has still run when
// runFor returns, as a drop-down's guard timer must have before the test clicks.
TEST(RunFor, RunsTheTimersDueWithinItsTimeEvenAfterAStall) {
    bool due = false;
    QTimer::singleShot(0, [] { std::this_thread::sleep_for(150ms); });  // the stall
    // The sleep ends at about 150 ms, when this timer (60) and the run time (100) are both
    // overdue.
    QTimer::singleShot(60, [&] { due = true; });
    runFor(100ms);
    EXPECT_TRUE(due);
}

namespace {

// Resumes the awaiting coroutine from the event loop after `ms`; never when `ms` is negative.
struct After {
    int ms;
    // Suspends even for 0 ms, so a task never ends inside the call that creates it.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        // The handle is captured by value because await_suspend returns before the timer fires.
        if (ms >= 0) QTimer::singleShot(ms, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<int> answerAfter(int ms) {
    co_await After{ms};
    co_return 42;
}

QCoro::Task<void> failAfter(int ms) {
    co_await After{ms};
    throw std::logic_error("refused");
}

}  // namespace

TEST(WaitForTask, AnswersTheValueOfATaskThatEndsOnTheEventLoop) {
    EXPECT_EQ(waitForTask(answerAfter(20)), 42);
    // A named task is passed here, a temporary above.
    QCoro::Task<int> kept = answerAfter(0);
    EXPECT_EQ(waitForTask(kept), 42);
}

TEST(WaitForTask, HandsBackTheFailureOfATask) { EXPECT_THROW(waitForTask(failAfter(0)), std::logic_error); }

TEST(WaitForTask, FailsATaskThatDoesNotEndByTheDeadline) {
    // With -1 nothing resumes the task, so only the 30 ms deadline can end the wait.
    EXPECT_THROW(waitForTask(answerAfter(-1), 30ms), std::runtime_error);
}
