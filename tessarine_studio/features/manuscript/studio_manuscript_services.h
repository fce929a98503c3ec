#pragma once

// The manuscript editor's services in the running studio: content through sceneContentProvider,
// saves through the project actions (online, or the write queue offline), the author's autosave delay.

#include "features/manuscript/document_editor_state.h"

namespace tessarine_studio {

class ProviderContainer;

ManuscriptServices studioManuscriptServices(ProviderContainer& container);

}  // namespace tessarine_studio
