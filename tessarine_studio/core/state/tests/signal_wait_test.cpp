// Waiting for a signal or a time limit: one resumption whatever arrives, and when.
#include "core/state/signal_wait.h"

#include "test_task.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

namespace tessarine_studio {
namespace {

using namespace std::chrono_literals;

// Q_OBJECT in a .cpp file is why the generated .moc is included at the end.
class Emitter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void fired();
};

// Counts how often the coroutine got past its wait, and what the wait said.
QCoro::Task<void> waitOnce(Emitter* emitter, std::optional<std::chrono::milliseconds> limit, int* passes,
                           std::vector<bool>* answers) {
    // True means the signal came first; a spent limit or a destroyed sender gives false.
    const bool signalled = co_await SignalOrTimeout(emitter, &Emitter::fired, limit);
    ++*passes;
    answers->push_back(signalled);
}

TEST(SignalOrTimeout, ResumesOnceWhateverArrives) {
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> limit;
        int emissions;
        bool destroy;
        bool expected;
    };
    const Case cases[] = {
        {"one emission", 5000ms, 1, false, true},
        {"two emissions before the loop turns", 5000ms, 2, false, true},
        {"emissions racing a spent time limit", 0ms, 3, false, false},
        {"the time runs out", 1ms, 0, false, false},
        {"no limit, the sender goes", std::nullopt, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the heap, so that a row can destroy it while the coroutine is still waiting.
        auto* emitter = new Emitter;
        int passes = 0;
        std::vector<bool> answers;
        auto task = waitOnce(emitter, c.limit, &passes, &answers);
        // QCoro tasks start eagerly, so the coroutine is already at its wait when these emissions
        // come, before the event loop has run.
        for (int i = 0; i < c.emissions; ++i) Q_EMIT emitter->fired();
        if (c.destroy) delete emitter;
        tessarine_testing::waitForTask(std::move(task));
        tessarine_testing::drainEvents();  // late emissions and timers find nothing to resume
        EXPECT_EQ(passes, 1);
        ASSERT_EQ(answers.size(), 1u);
        // With a limit of 0 ms either side may win, so that row checks only the single pass. An
        // empty limit compares unequal to 0 ms, so its answer is checked.
        if (c.limit != std::chrono::milliseconds(0)) { EXPECT_EQ(answers[0], c.expected); }
        if (!c.destroy) delete emitter;
    }
}

TEST(SignalOrTimeout, AGoneSenderIsNoWait) {
    QPointer<Emitter> gone = new Emitter;
    delete gone.data();
    int passes = 0;
    std::vector<bool> answers;
    // Deleting the object cleared the QPointer, so the wait is handed null and must answer false
    // after one pass.
    tessarine_testing::waitForTask(waitOnce(gone.data(), 5000ms, &passes, &answers));
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

}  // namespace
}  // namespace tessarine_studio

#include "signal_wait_test.moc"
