#pragma once

// The project's picture library as both studios show it: newest first, two columns of tiles (the
// picture, its file name and size, "Edit alt text" and "Delete illustration"), the upload button
// and, in the picture book studio, the three AI entries. It shows what its owner gives and calls
// its owner back; the owner does the server work.

#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QAbstractListModel;
class QToolButton;

namespace tessarine_studio {

// What a tile's picture is kept decoded to: enough to cover the tile's picture at the screen's
// pixel ratio and the interface scale, so a library of hundreds of large pictures stays small in memory.
QSize illustrationTileBound(qreal devicePixelRatio);

// One tile's cell in a library `width` pixels wide: the tile and the gap to its right and below.
QSize illustrationTileCell(int width);

// A picture by its asset; sets *failed when it cannot be had (null image while loading).
using IllustrationImageLookup = std::function<QImage(const tessarine_client::IllustrationAsset&, bool* failed)>;

class IllustrationAssetBrowser : public QWidget {
    Q_OBJECT
public:
    using AssetAction = std::function<void(const tessarine_client::IllustrationAsset&)>;
    struct Actions {
        std::function<void()> upload;
        AssetAction insert;
        AssetAction remove;
        AssetAction editAltText;
        // Only the picture book studio gives these; without them the header shows no AI buttons.
        std::function<void()> generate;
        std::function<void()> illustrateThisPage;
        std::function<void()> generateAllPages;
    };

    IllustrationAssetBrowser(Actions actions, IllustrationImageLookup lookup, QWidget* parent = nullptr);

    void setAssets(std::vector<tessarine_client::IllustrationAsset> assets);
    void setUploading(bool uploading);
    void setErrorText(const std::optional<QString>& text);
    // Pictures that finished loading are drawn anew.
    void imagesChanged();

    // The tiles in the order shown (newest first).
    const std::vector<tessarine_client::IllustrationAsset>& shownAssets() const { return shown_; }
    QListView* tiles() const { return list_; }
    QToolButton* headerButton(const QString& tooltip) const;
    QLabel* errorLabel() const { return error_; }
    // The empty state's button; the empty state is built the first time it is needed.
    QPushButton* emptyUploadButton();
    // Where a tile's two buttons are, inside the tile's rectangle.
    enum class TileButton { altText, remove };
    static QRect tileButtonRect(const QRect& tile, TileButton which);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void buildEmptyState();
    void fitTiles();
    void recolourHeader();
    void activate(const QModelIndex& index, const QPoint& at);

    Actions actions_;
    IllustrationImageLookup lookup_;
    std::vector<tessarine_client::IllustrationAsset> shown_;
    std::vector<QToolButton*> headerButtons_;
    QToolButton* upload_ = nullptr;
    QLabel* error_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* list_ = nullptr;
    QSize cell_;
    QAbstractListModel* model_ = nullptr;
    QPushButton* emptyUpload_ = nullptr;
    QWidget* empty_ = nullptr;
};

}  // namespace tessarine_studio
