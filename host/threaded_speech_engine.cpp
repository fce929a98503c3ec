/*
 * Runs a speech engine on a worker thread and passes requests and signals between it and the
 * owner's thread. The first say() or isAvailable() starts the thread, whose queued factory call
 * ends in opened() back on the owner's thread, while a timer may call giveUp() first. The state,
 * the waiting text and the rate are touched on the owner's thread alone; the worker reaches the
 * owner through a locked link. Once open, requests go to the engine as queued calls, so they keep
 * their order.
 */
#include "threaded_speech_engine.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <mutex>

namespace tessarine_host {

using tessarine_studio::SpeechEngine;

namespace {

QString missingText() { return QStringLiteral("Read aloud is not available on this computer."); }

}  // namespace

// What the engine's thread may still reach once it has opened: the owner, while it lives.
struct ThreadedSpeechEngine::Link {
    std::mutex mutex;
    ThreadedSpeechEngine* owner = nullptr;
};

ThreadedSpeechEngine::ThreadedSpeechEngine(Factory factory, std::chrono::milliseconds openTimeout, QObject* parent)
    : SpeechEngine(parent), factory_(std::move(factory)), openTimeout_(openTimeout) {}

// Clearing the owner first makes an engine that opens from now on be deleted by the worker itself.
// An engine already handed over is deleted by a queued call, on the thread it lives on.
ThreadedSpeechEngine::~ThreadedSpeechEngine() {
    if (link_) {
        std::lock_guard lock(link_->mutex);
        link_->owner = nullptr;
    }
    if (!thread_) return;
    SpeechEngine* engine = engine_;
    QObject* anchor = anchor_;
    QThread* thread = thread_;
    QMetaObject::invokeMethod(
        anchor,
        [engine, anchor, thread] {
            delete engine;
            anchor->deleteLater();
            thread->quit();
        },
        Qt::QueuedConnection);
    // A thread still waiting for the daemon ends with the process; deleting it now would abort.
    if (thread_->wait(2000)) delete thread_;
}

void ThreadedSpeechEngine::start() {
    opening_ = Opening::pending;
    link_ = std::make_shared<Link>();
    link_->owner = this;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("speech"));
    thread_->start();
    // Gives queued calls a target on the thread before any engine exists; it has no parent because
    // an object with one cannot change threads.
    anchor_ = new QObject;
    anchor_->moveToThread(thread_);
    timeout_ = new QTimer(this);
    timeout_->setSingleShot(true);
    connect(timeout_, &QTimer::timeout, this, &ThreadedSpeechEngine::giveUp);
    timeout_->start(openTimeout_);

    const Factory factory = factory_;
    const std::shared_ptr<Link> link = link_;
    QMetaObject::invokeMethod(
        anchor_,
        [factory, link] {
            std::unique_ptr<SpeechEngine> engine;
            try {
                engine = factory();
                if (engine && !engine->isAvailable()) engine.reset();
            } catch (...) {
                engine.reset();
            }
            // Held until the result is posted, so the owner cannot be destroyed between the check
            // and the post. With no owner left, the return deletes the engine here, on its own
            // thread.
            std::lock_guard lock(link->mutex);
            if (!link->owner) return;
            ThreadedSpeechEngine* owner = link->owner;
            SpeechEngine* opened = engine.release();
            QMetaObject::invokeMethod(
                owner, [owner, opened] { owner->opened(opened); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void ThreadedSpeechEngine::opened(SpeechEngine* engine) {
    timeout_->stop();
    if (!engine) {
        opening_ = Opening::missing;
        // Empty if giveUp() has already reported the text, so one request does not fail twice.
        if (waitingText_) {
            waitingText_.reset();
            Q_EMIT speechFailed(missingText());
        }
        return;
    }
    // An engine that opens after the time-out still serves the next request.
    engine_ = engine;
    opening_ = Opening::open;
    // Connected before the first call is queued, so that no early signal is lost.
    connect(engine_, &SpeechEngine::speechStarted, this, &SpeechEngine::speechStarted);
    connect(engine_, &SpeechEngine::speechResumed, this, &SpeechEngine::speechResumed);
    connect(engine_, &SpeechEngine::speechCompleted, this, &SpeechEngine::speechCompleted);
    connect(engine_, &SpeechEngine::speechCancelled, this, &SpeechEngine::speechCancelled);
    connect(engine_, &SpeechEngine::speechPaused, this, &SpeechEngine::speechPaused);
    connect(engine_, &SpeechEngine::speechFailed, this, &SpeechEngine::speechFailed);
    // The rate goes first, so the waiting text is already spoken at it.
    if (rate_) {
        const double rate = *rate_;
        onEngine([rate](SpeechEngine& e) { e.setRate(rate); });
    }
    if (waitingText_) {
        const QString text = *waitingText_;
        waitingText_.reset();
        onEngine([text](SpeechEngine& e) { e.say(text); });
    }
}

void ThreadedSpeechEngine::giveUp() {
    if (opening_ != Opening::pending) return;
    opening_ = Opening::missing;
    if (waitingText_) {
        waitingText_.reset();
        Q_EMIT speechFailed(missingText());
    }
}

void ThreadedSpeechEngine::onEngine(std::function<void(SpeechEngine&)> call) {
    SpeechEngine* engine = engine_;
    QMetaObject::invokeMethod(
        engine, [engine, call] { call(*engine); }, Qt::QueuedConnection);
}

bool ThreadedSpeechEngine::isAvailable() {
    if (opening_ == Opening::notStarted) start();
    return opening_ != Opening::missing;
}

void ThreadedSpeechEngine::say(const QString& text) {
    if (!isAvailable()) {
        Q_EMIT speechFailed(missingText());
        return;
    }
    if (opening_ == Opening::pending) {
        // One text is kept: with "A" and then "B" requested while opening, B alone is spoken.
        waitingText_ = text;
        return;
    }
    onEngine([text](SpeechEngine& e) { e.say(text); });
}

void ThreadedSpeechEngine::stop() {
    // The engine has not seen this text, so the cancellation is announced from here.
    if (opening_ == Opening::pending && waitingText_) {
        waitingText_.reset();
        Q_EMIT speechCancelled();
    } else if (opening_ == Opening::open) {
        onEngine([](SpeechEngine& e) { e.stop(); });
    }
}

void ThreadedSpeechEngine::pause() {
    if (opening_ == Opening::open) onEngine([](SpeechEngine& e) { e.pause(); });
}

void ThreadedSpeechEngine::setRate(double rate) {
    // Kept in each state, so a rate set before the engine opens is applied by opened().
    rate_ = rate;
    if (opening_ == Opening::open) onEngine([rate](SpeechEngine& e) { e.setRate(rate); });
}

}  // namespace tessarine_host
