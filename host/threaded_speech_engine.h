#pragma once

// A speech engine that opens and drives another engine on a thread of its own. Opening the
// system's speech engine connects to the speech daemon and can wait for it without end (a daemon
// stuck on a missing sound card); on its own thread that wait never freezes the studio. Until the
// engine has opened the requests wait; an engine that does not open in time counts as missing.

#include "features/tools/speech_engine.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class QTimer;

namespace tessarine_host {

class ThreadedSpeechEngine final : public tessarine_studio::SpeechEngine {
    Q_OBJECT
public:
    // Runs on the engine's thread; answers null when this computer has no engine to speak through.
    using Factory = std::function<std::unique_ptr<tessarine_studio::SpeechEngine>()>;

    explicit ThreadedSpeechEngine(Factory factory, std::chrono::milliseconds openTimeout = std::chrono::seconds(5),
                                  QObject* parent = nullptr);
    ~ThreadedSpeechEngine() override;

    // True while the engine opens or once it has opened; false once it failed or timed out.
    bool isAvailable() override;
    void say(const QString& text) override;
    void stop() override;
    void pause() override;
    void setRate(double rate) override;

private:
    enum class Opening { notStarted, pending, open, missing };
    struct Link;

    void start();
    void opened(tessarine_studio::SpeechEngine* engine);
    void giveUp();
    void onEngine(std::function<void(tessarine_studio::SpeechEngine&)> call);

    Factory factory_;
    std::chrono::milliseconds openTimeout_;
    Opening opening_ = Opening::notStarted;
    std::shared_ptr<Link> link_;
    QThread* thread_ = nullptr;
    QObject* anchor_ = nullptr;                         // lives on the engine's thread
    tessarine_studio::SpeechEngine* engine_ = nullptr;  // lives on the engine's thread
    QTimer* timeout_ = nullptr;
    std::optional<QString> waitingText_;
    std::optional<double> rate_;
};

}  // namespace tessarine_host
