// The speech engine's own thread: a daemon that never answers must not freeze the studio, requests
// made while the engine opens reach it once it has, and one that never opens counts as missing.

#include "threaded_speech_engine.h"

#include "test_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;
using tessarine_host::ThreadedSpeechEngine;
using tessarine_studio::SpeechEngine;
using tessarine_testing::waitUntil;

namespace {

// What the engines saw, and on which thread; written on the engine's thread, read by the test.
struct Record {
    // add() and seen() both take it, since the list grows on the engine's thread while the test
    // polls it.
    std::mutex mutex;
    QStringList calls;
    bool onStudioThread = false;

    void add(const QString& call) {
        std::lock_guard lock(mutex);
        calls << call;
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) onStudioThread = true;
    }
    QStringList seen() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

class RecordingEngine final : public SpeechEngine {
public:
    explicit RecordingEngine(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    void say(const QString& text) override {
        record_->add(QStringLiteral("say ") + text);
        // This comes back through the engine under test, so a test that sees it knows the call
        // made the round trip between threads.
        Q_EMIT speechStarted();
    }
    void stop() override { record_->add(QStringLiteral("stop")); }
    void pause() override { record_->add(QStringLiteral("pause")); }
    void setRate(double rate) override { record_->add(QStringLiteral("rate %1").arg(rate)); }

private:
    // Shared, because the engine's thread may still hold the record after a test body has
    // returned.
    std::shared_ptr<Record> record_;
};

// Holds the engine's thread in its factory, as a daemon that does not answer does.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void wait() {
        std::unique_lock lock(mutex);
        // The predicate covers a release() that came before the wait and wake-ups without cause;
        // once open, the gate stays open.
        opened.wait(lock, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

TEST(ThreadedSpeechEngine, RequestsWaitForTheEngineAndRunOnItsThread) {
    auto record = std::make_shared<Record>();
    auto gate = std::make_shared<Gate>();
    ThreadedSpeechEngine engine([record, gate] {
        gate->wait();
        return std::make_unique<RecordingEngine>(record);
    });
    int started = 0;
    // The engine passes the signal on from its owner's thread, so this lambda and its plain
    // counter need no lock.
    QObject::connect(&engine, &SpeechEngine::speechStarted, [&] { ++started; });

    EXPECT_TRUE(engine.isAvailable());  // opening: not yet known to be missing
    engine.setRate(-0.5);
    engine.say(QStringLiteral("The tide came in."));
    // The factory is still held at the gate, so both requests can only be stored on the studio's
    // side.
    EXPECT_TRUE(record->seen().isEmpty());

    gate->release();
    // Queued calls run in order: once the text has started, the rate before it has been recorded
    // too.
    ASSERT_TRUE(waitUntil([&] { return started == 1; }));
    EXPECT_EQ(record->seen(), (QStringList{QStringLiteral("rate -0.5"), QStringLiteral("say The tide came in.")}));
    engine.pause();
    engine.stop();
    // pause() and stop() send no signal here, so the test counts entries instead: rate, say, pause
    // and stop make 4.
    ASSERT_TRUE(waitUntil([&] { return record->seen().size() == 4; }));
    EXPECT_EQ(record->seen().mid(2), (QStringList{QStringLiteral("pause"), QStringLiteral("stop")}));
    EXPECT_FALSE(record->onStudioThread);
}

TEST(ThreadedSpeechEngine, AnEngineThatNeverOpensCountsAsMissingWithoutBlocking) {
    auto record = std::make_shared<Record>();
    auto gate = std::make_shared<Gate>();
    {
        ThreadedSpeechEngine engine(
            [record, gate] {
                gate->wait();
                return std::make_unique<RecordingEngine>(record);
            },
            50ms);
        QStringList failed;
        QObject::connect(&engine, &SpeechEngine::speechFailed, [&](const QString& message) { failed << message; });
        EXPECT_TRUE(engine.isAvailable());
        engine.say(QStringLiteral("Nobody hears this."));
        // The gate is still shut, so it is the 50 ms timer that drops the waiting text and reports
        // it, once.
        ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
        EXPECT_EQ(failed.at(0), QStringLiteral("Read aloud is not available on this computer."));
        EXPECT_FALSE(engine.isAvailable());

        // Answering late, the engine still serves the next request.
        gate->release();
        ASSERT_TRUE(waitUntil([&] { return engine.isAvailable(); }));
        engine.say(QStringLiteral("Now it does."));
        // The list holds this text alone, because the time-out cleared the first one; it is not
        // spoken late.
        ASSERT_TRUE(waitUntil([&] { return record->seen() == QStringList{QStringLiteral("say Now it does.")}; }));
    }
}

// A null engine is reported as soon as the factory returns, without waiting for the time-out.
TEST(ThreadedSpeechEngine, NoEngineOnThisComputerFailsEachRequest) {
    ThreadedSpeechEngine engine([]() -> std::unique_ptr<SpeechEngine> { return nullptr; });
    int failed = 0;
    QObject::connect(&engine, &SpeechEngine::speechFailed, [&] { ++failed; });
    engine.say(QStringLiteral("Hello."));
    ASSERT_TRUE(waitUntil([&] { return failed == 1; }));
    EXPECT_FALSE(engine.isAvailable());
    engine.say(QStringLiteral("Again."));
    // Once the engine is known to be missing, say() emits the failure before it returns, so no
    // wait is needed.
    EXPECT_EQ(failed, 2);
}

TEST(ThreadedSpeechEngine, StoppingWhileItOpensCancelsTheWaitingText) {
    auto record = std::make_shared<Record>();
    auto gate = std::make_shared<Gate>();
    ThreadedSpeechEngine engine([record, gate] {
        gate->wait();
        return std::make_unique<RecordingEngine>(record);
    });
    int cancelled = 0;
    QObject::connect(&engine, &SpeechEngine::speechCancelled, [&] { ++cancelled; });
    engine.say(QStringLiteral("Never mind."));
    engine.stop();
    // The text had not left the studio's thread, so stop() cancels it on the spot.
    EXPECT_EQ(cancelled, 1);
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return engine.isAvailable(); }));
    // isAvailable() is already true while the engine opens, so this text may be stored first or
    // sent straight on; the record is the same.
    engine.say(QStringLiteral("This one."));
    ASSERT_TRUE(waitUntil([&] { return !record->seen().isEmpty(); }));
    EXPECT_EQ(record->seen(), QStringList{QStringLiteral("say This one.")});
}

}  // namespace
