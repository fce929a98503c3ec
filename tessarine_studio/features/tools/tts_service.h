#pragma once

// The one speech service of the run: wraps the system's speech engine and publishes whether it is
// reading. Without an engine (no speech service on this computer) it is unavailable and every
// operation leaves its state as it is.

#include <QObject>
#include <QPointer>
#include <QString>

namespace tessarine_studio {

class SpeechEngine;

enum class TtsState { idle, playing, paused };

class TtsService : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinRate = 0.1;
    static constexpr double kMaxRate = 1.0;
    static constexpr double kNormalRate = 0.5;

    // The studio's service, made on first use over the TextToSpeech platform service.
    static TtsService& instance();
    // Tests put a service of their own in its place (none restores the studio's).
    static void setInstanceForTesting(TtsService* service);

    explicit TtsService(SpeechEngine* engine, QObject* parent = nullptr);

    bool isAvailable() const;
    TtsState state() const { return state_; }
    double rate() const { return rate_; }

    void setRate(double rate);
    void play(const QString& text);
    void pause();
    void stop();

    // The service's rate 0.1..1.0 (0.5 normal) on the engine's scale -1..1 (0 normal).
    static double engineRate(double rate);

Q_SIGNALS:
    void stateChanged(TtsState state);

private:
    void ensureConfigured();
    void setState(TtsState state);

    QPointer<SpeechEngine> engine_;
    bool configured_ = false;
    TtsState state_ = TtsState::idle;
    double rate_ = kNormalRate;
};

}  // namespace tessarine_studio
