/*
 * Registers the fonts of a folder with the application and scales font sizes in their own unit.
 * The loader remembers its answer per folder, so repeated calls neither register files twice nor
 * repeat their warnings.
 */
#include "ui/theme/theme_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

QStringList loadBundledFonts(const QString& fontsDirectory) {
    static QHash<QString, QStringList> loaded;  // by canonical folder
    const QDir dir(fontsDirectory);
    // Empty when the folder does not exist; otherwise links and relative spellings of one folder
    // lead to the same cache entry.
    const QString key = dir.canonicalPath();
    if (key.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Fonts: no font folder at %1").arg(fontsDirectory);
        return {};
    }
    if (const auto it = loaded.constFind(key); it != loaded.constEnd()) return *it;

    QStringList families;
    const QStringList files =
        dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0) {
            qWarning().noquote() << QStringLiteral("Fonts: cannot load %1").arg(dir.filePath(file));
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family)) families.append(family);
    }
    // An empty list is stored too, so files added to the folder later are not noticed in this
    // process.
    loaded.insert(key, families);
    return families;
}

// A font with neither size set leaves the target unchanged.
void setScaledSize(QFont& font, const QFont& from, qreal factor) {
    if (from.pointSizeF() > 0)
        font.setPointSizeF(from.pointSizeF() * factor);
    else if (from.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(from.pixelSize() * factor))));
}

}  // namespace tessarine_studio
