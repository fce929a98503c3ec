#pragma once
// Text helpers (ui) for labels built from stored names.

#include <QString>

namespace tessarine_studio {

// The text with its first UTF-16 code unit upper-cased and the rest lower-cased.
QString capitalize(const QString& text);

}  // namespace tessarine_studio
