#include "features/export/root_bundle_font_loader.h"

#include "ui/components/app_assets.h"

#include <QFile>

#include <stdexcept>

namespace tessarine_studio {

QByteArray RootBundleFontLoader::load(const QString& fileName) const {
    const QString relative = QStringLiteral("fonts/") + fileName;
    // A name is a file in the fonts folder, never a way out of it.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.startsWith(QLatin1Char('.')))
        throw std::runtime_error("Unable to load asset: \"assets/" + relative.toStdString() + "\".");
    QFile file(appAssetPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to load asset: \"assets/" + relative.toStdString() + "\".");
    return file.readAll();
}

}  // namespace tessarine_studio
