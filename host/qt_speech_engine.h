#pragma once

// The studio's speech engine on Linux: Qt's text to speech through Speech Dispatcher. The engine
// is made on first use, so that a run that never reads aloud never starts the speech daemon, and
// it runs on a thread of its own (see threaded_speech_engine.h).

#include "features/tools/speech_engine.h"

#include <memory>

class QTextToSpeech;

namespace tessarine_studio {
class PlatformRegistrar;
}

namespace tessarine_host {

class QtSpeechEngine final : public tessarine_studio::SpeechEngine {
    Q_OBJECT
public:
    explicit QtSpeechEngine(QObject* parent = nullptr);
    ~QtSpeechEngine() override;

    bool isAvailable() override;
    void say(const QString& text) override;
    void stop() override;
    void pause() override;
    void setRate(double rate) override;

    // Publishes a new engine, on its own thread, as the TextToSpeech platform service.
    static void registerWith(tessarine_studio::PlatformRegistrar& registrar);

private:
    QTextToSpeech* engine();

    QTextToSpeech* speech_ = nullptr;
    bool tried_ = false;
    bool stopping_ = false;
    int lastState_ = 0;
};

}  // namespace tessarine_host
