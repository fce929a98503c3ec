#include "pdf/font_bytes_loader.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

namespace tessarine_export {

RootBundleFontLoader::RootBundleFontLoader()
    : root_(QCoreApplication::applicationDirPath() + QStringLiteral("/assets")) {}

RootBundleFontLoader::RootBundleFontLoader(QString assetsRoot) : root_(std::move(assetsRoot)) {}

QByteArray RootBundleFontLoader::load(const QString& fileName) const {
    // A name is a bare file name from the font tables: anything that could leave the folder is refused.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.startsWith(QLatin1Char('.')))
        throw std::runtime_error("Font file not found: " + fileName.toStdString());
    QFile file(root_ + QStringLiteral("/fonts/") + fileName);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Font file not found: " + fileName.toStdString());
    return file.readAll();
}

}  // namespace tessarine_export
