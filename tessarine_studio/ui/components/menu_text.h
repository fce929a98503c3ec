#pragma once

#include <QString>

namespace tessarine_studio {

// An author's text (a name, a tag) as a menu entry shows it: Qt would take a single "&" as the
// mark of a keyboard shortcut and hide it.
inline QString menuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace tessarine_studio
