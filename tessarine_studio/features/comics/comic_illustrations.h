#pragma once

// The comic studio's "Art" panel: the project's library without AI entries, and the studio's
// operations behind it (upload and place, alt text, delete with the comic's artwork changed and
// saved first).

#include "features/illustrations/illustration_asset_browser.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <vector>

namespace tessarine_studio {

class ComicStudioState;
class PictureLoader;
class ProviderContainer;

class ComicIllustrations : public QObject {
    Q_OBJECT
public:
    ComicIllustrations(ProviderContainer& container, ComicStudioState& state, QWidget* context);

    IllustrationAssetBrowser* browser() const { return browser_; }
    void setAssets(std::vector<tessarine_client::IllustrationAsset> assets);
    // The project's illustrations as the assets provider lists them (empty while loading).
    const std::vector<tessarine_client::IllustrationAsset>& assets() const { return assets_; }
    bool uploading() const { return uploading_; }
    // The library's error: the status when it is an upload's failure.
    void render();

    QCoro::Task<void> upload();
    QCoro::Task<void> editAltText(tessarine_client::IllustrationAsset asset);
    QCoro::Task<void> deleteIllustration(tessarine_client::IllustrationAsset asset,
                                         std::vector<tessarine_client::IllustrationAsset> assets);

private:
    QImage pictureOf(const tessarine_client::IllustrationAsset& asset, bool* failed);

    ProviderContainer& container_;
    QPointer<ComicStudioState> state_;
    QPointer<QWidget> context_;
    PictureLoader* pictures_ = nullptr;
    IllustrationAssetBrowser* browser_ = nullptr;
    std::vector<tessarine_client::IllustrationAsset> assets_;
    bool uploading_ = false;
};

}  // namespace tessarine_studio
