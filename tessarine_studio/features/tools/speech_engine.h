#pragma once

// The system's text-to-speech engine as the studio needs it: speak one text, stop, pause, set the
// rate, and six events. The host publishes one as the TextToSpeech platform service; tests give
// a fake. Rates are on the engine's scale, -1 (slowest) .. 0 (normal) .. 1 (fastest).

#include <QObject>
#include <QString>

namespace tessarine_studio {

class SpeechEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechEngine() override;

    // False when this computer has no speech engine to speak through.
    virtual bool isAvailable() { return true; }
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void setRate(double rate) = 0;

Q_SIGNALS:
    void speechStarted();
    void speechResumed();
    void speechCompleted();
    void speechCancelled();
    void speechPaused();
    void speechFailed(const QString& message);
};

}  // namespace tessarine_studio
