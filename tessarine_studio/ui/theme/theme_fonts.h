#pragma once

// The typefaces bundled under assets/fonts. Loaded once at start-up (not at static
// initialisation: the font database needs the GUI application).

#include <QFont>
#include <QString>
#include <QStringList>

namespace tessarine_studio {

// Adds every .ttf/.otf file of the folder to the application's fonts and answers the families
// they bring. A folder loaded before is not loaded again. A missing folder or a file that is no
// font prints one line and is skipped: display texts then fall back to the default family.
QStringList loadBundledFonts(const QString& fontsDirectory);

// Sets font's size to from's times factor, in the unit from's size is given in: the studio's
// font is sized in pixels, whose point size reads -1 (scaling that gave a negative size, which
// Qt refuses with a warning and leaves the text at full size).
void setScaledSize(QFont& font, const QFont& from, qreal factor);

}  // namespace tessarine_studio
