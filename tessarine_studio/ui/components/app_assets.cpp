#include "ui/components/app_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tessarine_studio {

namespace {
QString& assetsDirectorySlot() {
    static QString directory;
    return directory;
}
}  // namespace

QString assetsDirectoryBeside(const QString& executableDir) {
    // Beside the executable in a build tree; under share/ when installed in a prefix.
    const QDir binDir(executableDir);
    const QString beside = binDir.filePath(QStringLiteral("assets"));
    if (QFileInfo(beside).isDir()) return beside;
    const QString installed = QDir::cleanPath(binDir.filePath(QStringLiteral("../share/tessarine-studio/assets")));
    if (QFileInfo(installed).isDir()) return installed;
    return beside;
}

QString appAssetsDirectory() {
    const QString& set = assetsDirectorySlot();
    if (!set.isEmpty()) return set;
    return assetsDirectoryBeside(QCoreApplication::applicationDirPath());
}

void setAppAssetsDirectory(const QString& directory) { assetsDirectorySlot() = directory; }

QString appAssetPath(const QString& relativePath) { return QDir(appAssetsDirectory()).filePath(relativePath); }

}  // namespace tessarine_studio
