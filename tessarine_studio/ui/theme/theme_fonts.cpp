#include "ui/theme/theme_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QtDebug>

namespace tessarine_studio {

QStringList loadBundledFonts(const QString& fontsDirectory) {
    static QHash<QString, QStringList> loaded;  // by canonical folder
    const QDir dir(fontsDirectory);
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
    loaded.insert(key, families);
    return families;
}

}  // namespace tessarine_studio
