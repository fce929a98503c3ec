#include "test_wait.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

using namespace std::chrono_literals;
using tessarine_testing::drainEvents;
using tessarine_testing::runFor;
using tessarine_testing::waitUntil;

TEST(WaitUntil, ReturnsOnceATimerMakesTheConditionTrue) {
    bool fired = false;
    QTimer::singleShot(30, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; }));
}

TEST(WaitUntil, GivesUpAtTheDeadline) {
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
    worker->wait();
    delete worker;
}

TEST(WaitUntil, HonoursDeleteLaterMadeDuringTheWait) {
    auto* object = new QObject;
    bool destroyed = false;
    QObject::connect(object, &QObject::destroyed, [&] { destroyed = true; });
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
            QTimer::singleShot(0, &context, [&] {
                order.push_back(2);
                QMetaObject::invokeMethod(&context, [&] { order.push_back(3); }, Qt::QueuedConnection);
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
