#pragma once

// A speech engine for tests: records what it was asked and reports events when the test says so.
// No audio device is needed.

#include "features/tools/speech_engine.h"

#include <QStringList>

#include <vector>

namespace tessarine_testing {

class FakeSpeechEngine final : public tessarine_studio::SpeechEngine {
public:
    using SpeechEngine::SpeechEngine;

    bool available = true;
    QStringList spoken;
    std::vector<double> rates;
    QStringList calls;  // "say", "stop", "pause", "rate" in order

    bool isAvailable() override { return available; }
    void say(const QString& text) override {
        calls << QStringLiteral("say");
        spoken << text;
    }
    void stop() override { calls << QStringLiteral("stop"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void setRate(double rate) override {
        calls << QStringLiteral("rate");
        rates.push_back(rate);
    }

    void reportStarted() { Q_EMIT speechStarted(); }
    void reportResumed() { Q_EMIT speechResumed(); }
    void reportCompleted() { Q_EMIT speechCompleted(); }
    void reportCancelled() { Q_EMIT speechCancelled(); }
    void reportPaused() { Q_EMIT speechPaused(); }
    void reportError(const QString& message) { Q_EMIT speechFailed(message); }
};

}  // namespace tessarine_testing
