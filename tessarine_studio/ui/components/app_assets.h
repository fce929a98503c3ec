#pragma once

// Where the studio's own assets live (images, fonts, help): the "assets" folder beside the
// executable, unless start-up names another one.

#include <QString>

namespace tessarine_studio {

QString appAssetsDirectory();
void setAppAssetsDirectory(const QString& directory);
// The path of an asset given relative to the assets folder ("images/default_cover_front.png").
QString appAssetPath(const QString& relativePath);

}  // namespace tessarine_studio
