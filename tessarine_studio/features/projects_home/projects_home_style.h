#pragma once

// The Projects home's inks (feature), from the theme of the moment.

#include "ui/theme/tessarine_theme.h"

#include <QColor>

namespace tessarine_studio::projects_home {

inline QColor cardInk() { return currentTheme().colorScheme.onSurface; }
inline QColor mutedInk() { return withOpacity(currentTheme().colorScheme.onSurface, 0.62); }
inline QColor cardFill() { return currentTheme().colorScheme.surface; }

}  // namespace tessarine_studio::projects_home
