/*
 * Wraps Qt's text to speech and turns its state changes into the studio's speech signals. The
 * calls go through engine(), which opens the speech object on first use and returns null if that
 * failed, so they then do nothing. The last state and a stopping flag are kept between changes,
 * because a new state alone doesn't tell a resume from a start or a cancellation from a
 * completion.
 */
#include "qt_speech_engine.h"

#include "threaded_speech_engine.h"

#include "core/platform/platform_services.h"

#include <QTextToSpeech>

namespace tessarine_host {

QtSpeechEngine::QtSpeechEngine(QObject* parent) : SpeechEngine(parent) {}

QtSpeechEngine::~QtSpeechEngine() = default;

QTextToSpeech* QtSpeechEngine::engine() {
    // The flag records the attempt, not its success: after a failure speech_ stays null, and later
    // calls return that null without trying again.
    if (tried_) return speech_;
    tried_ = true;
    if (QTextToSpeech::availableEngines().isEmpty()) return nullptr;
    auto* speech = new QTextToSpeech(this);
    if (speech->state() == QTextToSpeech::Error) {
        delete speech;
        return nullptr;
    }
    speech_ = speech;
    lastState_ = speech_->state();
    connect(speech_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        // The previous state decides the signal: Paused to Speaking is a resume, Ready to Speaking
        // a start, and Speaking to Ready a completion unless a stop was requested.
        const int previous = lastState_;
        lastState_ = state;
        switch (state) {
            case QTextToSpeech::Speaking:
                if (previous == QTextToSpeech::Paused) Q_EMIT speechResumed();
                else Q_EMIT speechStarted();
                break;
            case QTextToSpeech::Paused:
                Q_EMIT speechPaused();
                break;
            case QTextToSpeech::Ready:
                if (stopping_) {
                    stopping_ = false;
                    Q_EMIT speechCancelled();
                } else if (previous != QTextToSpeech::Ready) {
                    Q_EMIT speechCompleted();
                }
                break;
            case QTextToSpeech::Error:
                Q_EMIT speechFailed(speech_->errorString());
                break;
        }
    });
    connect(speech_, &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString& message) { Q_EMIT speechFailed(message); });
    return speech_;
}

bool QtSpeechEngine::isAvailable() { return engine() != nullptr; }

void QtSpeechEngine::say(const QString& text) {
    if (auto* e = engine()) e->say(text);
}

void QtSpeechEngine::stop() {
    if (auto* e = engine()) {
        // Set before stopping, since the state change may arrive during the call. When already
        // Ready no change would follow, and a flag left set would report the next text's normal
        // end as cancelled.
        if (e->state() != QTextToSpeech::Ready) stopping_ = true;
        e->stop();
    }
}

void QtSpeechEngine::pause() {
    if (auto* e = engine()) e->pause();
}

void QtSpeechEngine::setRate(double rate) {
    if (auto* e = engine()) e->setRate(rate);
}

// Hands over a factory, leaving ThreadedSpeechEngine to make the engine.
void QtSpeechEngine::registerWith(tessarine_studio::PlatformRegistrar& registrar) {
    // Opening connects to the speech daemon, which can wait for ever: never on the studio's thread.
    registrar.publish(std::make_shared<ThreadedSpeechEngine>(
        []() -> std::unique_ptr<tessarine_studio::SpeechEngine> { return std::make_unique<QtSpeechEngine>(); }));
}

}  // namespace tessarine_host
