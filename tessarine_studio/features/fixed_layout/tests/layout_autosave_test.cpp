/*
 * Drives LayoutAutosave<int> with a hand-run timer and a fake server, so that delays, overlapping
 * saves, failures and conflicts happen exactly when a test asks for them. A revision passed to
 * schedule() waits until elapse() fires the timer or flush() is called, then reaches fakeSave,
 * which records it in the shared FakeSaves and may stop at a gate or throw. The tests then compare
 * the list of sent revisions with what the autosave reports as pending, waiting, in flight or
 * failed. Plain ints stand for snapshots, so each expected list shows which snapshot was sent and
 * how often.
 */
#include "features/fixed_layout/layout_autosave.h"
#include "features/fixed_layout/tests/manual_autosave_timer.h"

#include "test_task.h"
#include "test_wait.h"

#include <QCoro/QCoroSignal>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace std::chrono_literals;
using tessarine_testing::waitForTask;
using tessarine_testing::waitUntil;

using ManualTimer = tessarine_testing::ManualAutosaveTimer;

// The server as the autosave sees it: what it was sent, and how each save ends. A held save stays
// running until the test releases it.
struct FakeSaves {
    std::vector<int> sent;
    std::deque<std::string> failures;  // the next saves fail with these texts
    // Read once, as a save starts: clearing it lets later saves through, but one already held
    // still needs release().
    bool hold = false;
    QObject gate;  // released by renaming it
    int running = 0;

    // Qt emits objectNameChanged only when the name really changes, so each release adds a
    // character. The signal is not remembered: a release with no save at the gate does nothing for
    // the next one.
    void release() { gate.setObjectName(gate.objectName() + QLatin1Char('+')); }
};

// Records the revision before it can stop at the gate, so a test can see what was sent while the
// save still runs. The running count drops before the throw, so a failed save does not count as
// running. Each failure text is used up by one save; once the queue is empty, saves succeed.
QCoro::Task<void> fakeSave(FakeSaves* saves, int revision) {
    saves->sent.push_back(revision);
    ++saves->running;
    if (saves->hold) co_await qCoro(&saves->gate, &QObject::objectNameChanged);
    --saves->running;
    if (!saves->failures.empty()) {
        const std::string text = saves->failures.front();
        saves->failures.pop_front();
        throw std::runtime_error(text);
    }
}

class LayoutAutosaveTest : public ::testing::Test {
protected:
    LayoutAutosaveTest() {
        auto timer = std::make_unique<ManualTimer>();
        timer_ = timer.get();
        autosave_ = std::make_unique<LayoutAutosave<int>>([this](int s) { return fakeSave(&saves_, s); },
                                                          std::move(timer));
    }
    // Lets the timer fire and waits for the save it starts to end.
    void elapseAndSettle() {
        // The save may finish only through the event loop, hence the wait. A failed ASSERT here
        // leaves this helper only, not the test that called it.
        timer_->elapse();
        ASSERT_TRUE(waitUntil([&] { return !autosave_->isInFlight(); }));
    }

    // Declared before autosave_ and so destroyed after it, because the save callback points into
    // this object.
    FakeSaves saves_;
    // Not owned: the timer is moved into the autosave, so use this pointer only while autosave_
    // exists.
    ManualTimer* timer_;
    std::unique_ptr<LayoutAutosave<int>> autosave_;
};

TEST_F(LayoutAutosaveTest, SeveralChangesWithinTheDelayMakeOneSaveOfTheLast) {
    for (int revision = 1; revision <= 3; ++revision) autosave_->schedule(revision);
    EXPECT_EQ(timer_->delay(), 900ms);
    EXPECT_TRUE(saves_.sent.empty());
    elapseAndSettle();
    EXPECT_EQ(saves_.sent, std::vector<int>{3});
    EXPECT_FALSE(autosave_->pending());
    EXPECT_FALSE(autosave_->lastError());
    EXPECT_FALSE(autosave_->isWaiting());
}

TEST_F(LayoutAutosaveTest, AChangeDuringASaveStaysPendingAndAFlushThenDoesNotWait) {
    saves_.hold = true;
    autosave_->schedule(1);
    timer_->elapse();
    ASSERT_TRUE(autosave_->isInFlight());
    autosave_->schedule(2);
    EXPECT_TRUE(autosave_->isWaiting());
    auto flush = autosave_->flush();
    waitForTask(flush);  // at once: one save at a time
    EXPECT_EQ(saves_.sent, std::vector<int>{1});
    saves_.release();
    ASSERT_TRUE(waitUntil([&] { return !autosave_->isInFlight(); }));
    ASSERT_TRUE(autosave_->pending());
    EXPECT_EQ(*autosave_->pending(), 2);
    // Without this the flush of 2 would stop at the gate too, and nothing would release it.
    saves_.hold = false;
    waitForTask(autosave_->flush());
    EXPECT_EQ(saves_.sent, (std::vector<int>{1, 2}));
    EXPECT_FALSE(autosave_->pending());
}

TEST_F(LayoutAutosaveTest, AFailedSaveKeepsItsSnapshotUntilTheNextChangeOrFlush) {
    // One failure for the timer's save and one for the flush; the third save, of revision 2, finds
    // the queue empty and succeeds.
    saves_.failures = {"Connection refused", "Connection refused"};
    autosave_->schedule(1);
    elapseAndSettle();
    EXPECT_EQ(autosave_->lastError(), QStringLiteral("Connection refused"));
    ASSERT_TRUE(autosave_->pending());
    EXPECT_FALSE(autosave_->isWaiting());  // no retry by itself
    waitForTask(autosave_->flush());       // Retry sends the same snapshot
    EXPECT_EQ(saves_.sent, (std::vector<int>{1, 1}));
    autosave_->schedule(2);  // a change clears the error and tries again later
    EXPECT_FALSE(autosave_->lastError());
    elapseAndSettle();
    EXPECT_EQ(saves_.sent, (std::vector<int>{1, 1, 2}));
    EXPECT_FALSE(autosave_->pending());
}

TEST_F(LayoutAutosaveTest, AConflictPausesUntilResolvedOrDiscarded) {
    autosave_->schedule(1);
    autosave_->pauseForConflict(5);
    EXPECT_FALSE(autosave_->isWaiting());
    autosave_->schedule(6);  // kept, not sent
    EXPECT_FALSE(autosave_->isWaiting());
    waitForTask(autosave_->flush());
    waitForTask(autosave_->settle());
    EXPECT_TRUE(saves_.sent.empty());
    EXPECT_EQ(*autosave_->pending(), 6);

    // The resolved value replaces the pending 6, which is never sent.
    waitForTask(autosave_->resolveConflict(7));
    EXPECT_EQ(saves_.sent, std::vector<int>{7});
    EXPECT_FALSE(autosave_->isPaused());
    EXPECT_FALSE(autosave_->pending());

    autosave_->pauseForConflict(8);
    autosave_->discardConflict();
    EXPECT_FALSE(autosave_->isPaused());
    EXPECT_FALSE(autosave_->pending());
    EXPECT_FALSE(autosave_->lastError());
}

TEST_F(LayoutAutosaveTest, ResolvingAgainstAnotherConflictKeepsTheError) {
    // Pausing sends nothing, so this one failure is left for the save that resolveConflict makes.
    saves_.failures = {"This book was changed elsewhere."};
    autosave_->pauseForConflict(1);
    waitForTask(autosave_->resolveConflict(2));
    EXPECT_EQ(autosave_->lastError(), QStringLiteral("This book was changed elsewhere."));
    EXPECT_EQ(*autosave_->pending(), 2);
}

TEST_F(LayoutAutosaveTest, SettlingWaitsForTheRunningSaveThenSavesWhatIsLeft) {
    saves_.hold = true;
    autosave_->schedule(1);
    timer_->elapse();
    autosave_->schedule(2);
    bool settled = false;
    // Pointers go in as parameters because a coroutine keeps its parameters in its own frame;
    // captures would die with this temporary lambda while the task is still suspended.
    auto settle = [](LayoutAutosave<int>* a, bool* done) -> QCoro::Task<void> {
        co_await a->settle();
        *done = true;
    }(autosave_.get(), &settled);
    tessarine_testing::drainEvents();
    EXPECT_FALSE(settled);
    // Cleared before the release, so that the save of 2 that follows the held save of 1 runs
    // straight through.
    saves_.hold = false;
    saves_.release();
    ASSERT_TRUE(waitUntil([&] { return settled; }));
    EXPECT_EQ(saves_.sent, (std::vector<int>{1, 2}));
    EXPECT_FALSE(autosave_->pending());
}

TEST_F(LayoutAutosaveTest, AnAutosaveGoneDuringItsSaveIsNotTouched) {
    saves_.hold = true;
    autosave_->schedule(1);
    timer_->elapse();
    ASSERT_EQ(saves_.running, 1);
    // The save of 1 is suspended at the gate here. It touches only saves_, which the fixture owns,
    // so it can still run to its end and bring the count to 0.
    autosave_.reset();
    saves_.release();
    ASSERT_TRUE(waitUntil([&] { return saves_.running == 0; }));
    EXPECT_EQ(saves_.sent, std::vector<int>{1});
}

}  // namespace
}  // namespace tessarine_studio
