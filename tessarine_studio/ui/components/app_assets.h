#pragma once

// Where the studio's own assets live (images, fonts, help): the "assets" folder beside the
// executable, else share/tessarine-studio/assets of the prefix it is installed in, unless start-up
// names another one.

#include <QString>

namespace tessarine_studio {

QString appAssetsDirectory();
// The assets folder of an executable in `executableDir`: its "assets", else
// ../share/tessarine-studio/assets; the first when neither is there.
QString assetsDirectoryBeside(const QString& executableDir);
void setAppAssetsDirectory(const QString& directory);
// The path of an asset given relative to the assets folder ("images/default_cover_front.png").
QString appAssetPath(const QString& relativePath);

}  // namespace tessarine_studio
