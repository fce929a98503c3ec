#pragma once

// The names the author sees for element types, in the order of the types.

#include "screenplay/script_document.h"

#include <QString>

namespace tessarine_studio {

QString scriptElementLabel(tessarine_export::ScriptElementType type);

}  // namespace tessarine_studio
