/*
 * Defines the destructor of the QObject base under the autosave template.
 */
#include "features/fixed_layout/layout_autosave.h"

namespace tessarine_studio {

LayoutAutosaveSignals::~LayoutAutosaveSignals() = default;

}  // namespace tessarine_studio
