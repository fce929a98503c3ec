#include "ui/components/app_assets.h"

#include <QCoreApplication>
#include <QDir>

namespace tessarine_studio {

namespace {
QString& assetsDirectorySlot() {
    static QString directory;
    return directory;
}
}  // namespace

QString appAssetsDirectory() {
    const QString& set = assetsDirectorySlot();
    if (!set.isEmpty()) return set;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
}

void setAppAssetsDirectory(const QString& directory) { assetsDirectorySlot() = directory; }

QString appAssetPath(const QString& relativePath) {
    return QDir(appAssetsDirectory()).filePath(relativePath);
}

}  // namespace tessarine_studio
