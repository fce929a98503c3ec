// The save lane: one save at a time, the newest waiting save wins and answers the callers it
// replaced, failures reach exactly the callers of the failed save, and a lane outlives its callers
// until its last save has ended.
#include "core/state/autosave_timer.h"
#include "core/state/save_lane.h"

#include "test_task.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>

using namespace tessarine_studio;

namespace {

// Saves that wait until the test lets them go; each records what it was asked to store.
struct HeldServer {
    std::deque<std::coroutine_handle<>> held;
    std::vector<int> sent;
    int failNext = 0;

    struct Wait {
        HeldServer* server;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> h) { server->held.push_back(h); }
        void await_resume() const {}
    };
    SaveLane<int>::Job job(int value) {
        return [this, value]() -> QCoro::Task<int> {
            sent.push_back(value);
            co_await Wait{this};
            if (failNext > 0) {
                --failNext;
                throw std::runtime_error("Server unreachable");
            }
            co_return value * 10;
        };
    }
    // Lets the oldest held save answer once the lane has handed it over.
    void releaseOne() {
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !held.empty(); }));
        auto h = held.front();
        held.pop_front();
        h.resume();
    }
};

// Resumes on the event loop's next turn, so a job truly suspends.
struct NextTurn {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) { save_lane_detail::resumeLater({h}); }
    void await_resume() const {}
};

// What one caller of the lane got back.
struct Answer {
    bool done = false;
    std::optional<int> value;
    std::string error;
};

std::shared_ptr<Answer> start(std::shared_ptr<SaveLane<int>> lane, SaveLane<int>::Job job) {
    auto answer = std::make_shared<Answer>();
    launch(QStringLiteral("SaveLaneTest"),
           [](std::shared_ptr<SaveLane<int>> l, SaveLane<int>::Job j, std::shared_ptr<Answer> a) -> QCoro::Task<void> {
               try {
                   auto task = l->save(std::move(j));
                   a->value = co_await std::move(task);
               } catch (const std::exception& e) {
                   a->error = e.what();
               }
               a->done = true;
           }(std::move(lane), std::move(job), answer));
    return answer;
}

bool ended(const std::shared_ptr<Answer>& a) {
    return tessarine_testing::waitUntil([&] { return a->done; });
}

}  // namespace

TEST(SaveLaneTest, OneSaveAtATimeAndTheNewestWaitingSaveAnswersThoseItReplaced) {
    HeldServer server;
    auto lane = SaveLane<int>::create();
    auto first = start(lane, server.job(1));
    auto second = start(lane, server.job(2));
    auto third = start(lane, server.job(3));
    EXPECT_EQ(server.sent, std::vector<int>{1});  // the others wait
    EXPECT_TRUE(lane->busy());
    EXPECT_TRUE(lane->hasWaiting());

    server.releaseOne();
    ASSERT_TRUE(ended(first));
    EXPECT_EQ(first->value, 10);
    EXPECT_FALSE(second->done);

    server.releaseOne();
    ASSERT_TRUE(ended(second));
    ASSERT_TRUE(ended(third));
    EXPECT_EQ(server.sent, (std::vector<int>{1, 3}));
    EXPECT_EQ(second->value, 30);  // replaced: answered by the save that carried newer content
    EXPECT_EQ(third->value, 30);
    EXPECT_FALSE(lane->busy());
}

TEST(SaveLaneTest, AFailureReachesTheCallersOfThatSaveOnlyAndTheNextSaveStillRuns) {
    HeldServer server;
    auto lane = SaveLane<int>::create();
    server.failNext = 1;
    auto first = start(lane, server.job(1));
    auto second = start(lane, server.job(2));
    server.releaseOne();
    ASSERT_TRUE(ended(first));
    EXPECT_EQ(first->error, "Server unreachable");
    EXPECT_FALSE(first->value);
    server.releaseOne();
    ASSERT_TRUE(ended(second));
    EXPECT_TRUE(second->error.empty());
    EXPECT_EQ(second->value, 20);
}

TEST(SaveLaneTest, ASaveEndsAfterItsCallerAndEveryHolderOfTheLaneAreGone) {
    HeldServer server;
    auto lane = SaveLane<int>::create();
    std::weak_ptr<SaveLane<int>> watched = lane;
    {
        auto task = lane->save(server.job(1));
        (void)task;  // the caller stops waiting at once
    }
    start(lane, server.job(2));
    lane.reset();
    ASSERT_FALSE(watched.expired());
    server.releaseOne();
    server.releaseOne();
    EXPECT_EQ(server.sent, (std::vector<int>{1, 2}));
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return watched.expired(); }));
}

TEST(SaveLaneTest, IdleWaitsForTheRunningAndTheWaitingSave) {
    HeldServer server;
    auto lane = SaveLane<int>::create();
    tessarine_testing::waitForTask(lane->idle());  // nothing under way: at once

    start(lane, server.job(1));
    start(lane, server.job(2));
    bool idle = false;
    launch(QStringLiteral("SaveLaneTest"), [](std::shared_ptr<SaveLane<int>> l, bool* flag) -> QCoro::Task<void> {
        co_await l->idle();
        *flag = true;
    }(lane, &idle));
    server.releaseOne();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return server.held.size() == 1; }));
    tessarine_testing::drainEvents();
    EXPECT_FALSE(idle);  // the second save still runs
    server.releaseOne();
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return idle; }));
    EXPECT_FALSE(lane->busy());
}

TEST(SaveLaneTest, OneRecordsEditorsShareItsLaneWhileAnyHoldsIt) {
    auto a = SaveLane<int>::forKey(QStringLiteral("record-a"));
    EXPECT_EQ(a, SaveLane<int>::forKey(QStringLiteral("record-a")));
    EXPECT_NE(a, SaveLane<int>::forKey(QStringLiteral("record-b")));
    std::weak_ptr<SaveLane<int>> old = a;
    a.reset();
    EXPECT_TRUE(old.expired());  // nobody holds it: a later editor starts a fresh one
}

TEST(SaveLaneTest, ALaneWithoutResultsSerialisesToo) {
    auto lane = SaveLane<void>::create();
    std::vector<std::string> order;
    auto job = [&order](std::string name) {
        return [&order, name]() -> QCoro::Task<void> {
            order.push_back(name + " start");
            co_await NextTurn{};
            order.push_back(name + " end");
        };
    };
    auto first = lane->save(job("one"));
    auto second = lane->save(job("two"));
    tessarine_testing::waitForTask(std::move(first));
    tessarine_testing::waitForTask(std::move(second));
    EXPECT_EQ(order, (std::vector<std::string>{"one start", "one end", "two start", "two end"}));
}

TEST(AutosaveTimerTest, ARestartReplacesThePendingRunAndAStopCancelsIt) {
    auto timer = makeQtAutosaveTimer();
    std::vector<int> fired;
    timer->start(std::chrono::milliseconds(1), [&] { fired.push_back(1); });
    timer->start(std::chrono::milliseconds(1), [&] { fired.push_back(2); });
    EXPECT_TRUE(timer->isActive());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !fired.empty(); }));
    tessarine_testing::drainEvents();
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_FALSE(timer->isActive());

    timer->start(std::chrono::milliseconds(1), [&] { fired.push_back(3); });
    timer->stop();
    // A later run proves the stopped one would have fired by now.
    timer->start(std::chrono::milliseconds(5), [&] { fired.push_back(4); });
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired, (std::vector<int>{2, 4}));
}
