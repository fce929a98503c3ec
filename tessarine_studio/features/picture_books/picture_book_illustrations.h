#pragma once

// The picture book studio's illustration operations behind its library and its AI buttons:
// upload, place, alt text, delete (with the book's placements changed and saved first), and the
// single and batch generation dialogs whose approved pictures it places.

#include "features/illustrations/illustration_asset_browser.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tessarine_studio {

class PictureBookStudioModel;
class PictureLoader;
class ProviderContainer;

class PictureBookIllustrations {
public:
    struct Host {
        ProviderContainer& container;
        QWidget* widget = nullptr;                      // dialogs' context; gone when the studio closes
        std::function<PictureBookStudioModel*()> model;  // null until loaded
        std::function<std::vector<tessarine_client::IllustrationAsset>()> assets;
        std::function<void(bool changed)> afterChange;
        std::function<QCoro::Task<void>()> saveNow;
        std::function<void(const QString&)> showMessage;  // a short confirmation
        std::function<void()> stateChanged;               // busy flag or status changed
        IllustrationImageLookup lookup;
        PictureLoader* pictures = nullptr;  // tells when a looked-up picture has loaded
    };
    explicit PictureBookIllustrations(Host host);

    bool busy() const { return busy_; }
    const std::optional<QString>& status() const { return status_; }
    void clearStatus() { status_.reset(); }
    IllustrationAssetBrowser::Actions browserActions();

    QCoro::Task<void> upload();
    void insert(const tessarine_client::IllustrationAsset& asset);
    QCoro::Task<void> editAltText(tessarine_client::IllustrationAsset asset);
    QCoro::Task<void> deleteAsset(tessarine_client::IllustrationAsset asset);
    QCoro::Task<void> generate(bool forThisPage);
    QCoro::Task<void> generateAllPages();
    // The title bar's "Story assist": a pasted manuscript reviewed, its accepted pages appended.
    QCoro::Task<void> storyAssist();

private:
    std::vector<tessarine_client::IllustrationAsset> approvedAssets() const;
    void setStatus(std::optional<QString> status);

    Host host_;
    bool busy_ = false;
    std::optional<QString> status_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    ~PictureBookIllustrations() { *alive_ = false; }
};

}  // namespace tessarine_studio
