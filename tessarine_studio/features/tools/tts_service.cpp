/*
 * Reads text aloud through a speech engine and publishes whether it is idle, playing or paused.
 * play, pause and stop set the state at once; the engine's signals, connected on the first play,
 * then correct it as speech starts, pauses, ends or fails.
 */
#include "features/tools/tts_service.h"

#include "features/tools/speech_engine.h"

#include "core/platform/platform_services.h"

#include <QCoreApplication>

#include <algorithm>

namespace tessarine_studio {

namespace {

// Returns a reference to the pointer itself, so the same function serves to read and to replace
// it.
TtsService*& testInstance() {
    static TtsService* service = nullptr;
    return service;
}

}  // namespace

TtsService& TtsService::instance() {
    if (testInstance()) return *testInstance();
    // Lives for the rest of the run, like the engine it speaks through.
    static TtsService* service =
        new TtsService(PlatformServiceRegistry::instance().service<SpeechEngine>(PlatformService::TextToSpeech),
                       QCoreApplication::instance());
    return *service;
}

void TtsService::setInstanceForTesting(TtsService* service) { testInstance() = service; }

TtsService::TtsService(SpeechEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {}

bool TtsService::isAvailable() const { return engine_ && engine_->isAvailable(); }

// Clamps first, then maps linearly: 0.5 gives 0, 1.0 gives 1 and 0.1 gives -0.8, which is the
// lowest value sent.
double TtsService::engineRate(double rate) { return (std::clamp(rate, kMinRate, kMaxRate) - 0.5) * 2.0; }

void TtsService::setRate(double rate) {
    rate_ = std::clamp(rate, kMinRate, kMaxRate);
    if (isAvailable()) engine_->setRate(engineRate(rate_));
}

void TtsService::play(const QString& text) {
    if (!isAvailable()) return;
    ensureConfigured();
    if (text.trimmed().isEmpty()) return;
    // Playing is set after this stop, so an idle caused by a cancel signal during the stop does
    // not remain.
    engine_->stop();
    // Sent again because setRate only stores the rate while the engine is unavailable.
    engine_->setRate(engineRate(rate_));
    setState(TtsState::playing);
    engine_->say(text);
}

void TtsService::pause() {
    if (!isAvailable()) return;
    engine_->pause();
    setState(TtsState::paused);
}

void TtsService::stop() {
    if (!isAvailable()) return;
    engine_->stop();
    setState(TtsState::idle);
}

void TtsService::ensureConfigured() {
    // Connecting twice would deliver each engine signal twice.
    if (configured_) return;
    configured_ = true;
    SpeechEngine* e = engine_.data();
    connect(e, &SpeechEngine::speechStarted, this, [this] { setState(TtsState::playing); });
    connect(e, &SpeechEngine::speechResumed, this, [this] { setState(TtsState::playing); });
    connect(e, &SpeechEngine::speechCompleted, this, [this] { setState(TtsState::idle); });
    connect(e, &SpeechEngine::speechCancelled, this, [this] { setState(TtsState::idle); });
    connect(e, &SpeechEngine::speechPaused, this, [this] { setState(TtsState::paused); });
    connect(e, &SpeechEngine::speechFailed, this, [this](const QString&) { setState(TtsState::idle); });
}

// Emits even when the state is unchanged, so listeners can hear playing from play and again from
// speechStarted.
void TtsService::setState(TtsState state) {
    state_ = state;
    Q_EMIT stateChanged(state);
}

}  // namespace tessarine_studio
