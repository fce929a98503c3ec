#include "features/tools/speech_engine.h"

namespace tessarine_studio {

// The interface's meta-object lives here, once for the studio and every engine.
SpeechEngine::~SpeechEngine() = default;

}  // namespace tessarine_studio
