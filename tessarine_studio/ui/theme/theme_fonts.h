#pragma once

// The typefaces bundled under assets/fonts. Loaded once at start-up (not at static
// initialisation: the font database needs the GUI application).

#include <QString>
#include <QStringList>

namespace tessarine_studio {

// Adds every .ttf/.otf file of the folder to the application's fonts and answers the families
// they bring. A folder loaded before is not loaded again. A missing folder or a file that is no
// font prints one line and is skipped: display texts then fall back to the default family.
QStringList loadBundledFonts(const QString& fontsDirectory);

}  // namespace tessarine_studio
