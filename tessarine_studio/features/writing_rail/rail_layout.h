#pragma once

// Emptying the writing rail's layouts while one of their controls may still be handling a click.

class QLayout;

namespace tessarine_studio {

// Empties a layout whose widgets a render made: they are hidden and detached at once and
// deleted later, since one of them may be the control whose click is running.
void clearRailLayout(QLayout* layout);

}  // namespace tessarine_studio
