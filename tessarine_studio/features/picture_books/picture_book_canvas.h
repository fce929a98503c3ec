#pragma once

// The spread on the picture book studio's canvas: its pages side by side, each element at its
// stored place, and the pointer gestures that select, move, turn and resize an element. The
// canvas keeps no layout of its own: the studio hands it the book and takes every change.

#include "features/fixed_layout/drag_layers.h"
#include "features/picture_books/picture_book_layout.h"

#include "ui/components/pan_zoom_canvas.h"

#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QHash>
#include <QImage>
#include <QSet>

#include <functional>
#include <optional>

namespace tessarine_studio {

using PictureBookAssetIndex = QHash<QString, tessarine_client::IllustrationAsset>;

class PictureBookCanvas : public PanZoomCanvas {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const tessarine_client::UuidValue& pageId)> pageSelected;
        std::function<void(const std::optional<tessarine_client::UuidValue>& elementId)> elementSelected;
        std::function<void(const tessarine_client::PictureBookPageElement& element)> elementChanged;
        // A drag is one undo step: it starts before its first change and ends on release.
        std::function<void()> gestureStarted;
        std::function<void()> gestureEnded;
    };
    // The picture of an asset; a null image while it loads or when it cannot be loaded (then
    // `failed` is set). Called on the UI thread only.
    using ImageLookup = std::function<QImage(const tessarine_client::IllustrationAsset& asset, bool* failed)>;

    explicit PictureBookCanvas(Callbacks callbacks, QWidget* parent = nullptr);

    void setBook(const tessarine_client::PictureBookDocument& document,
                 const tessarine_client::PictureBookSpread* spread, const PictureBookAssetIndex* assets,
                 const std::optional<tessarine_client::UuidValue>& selectedPageId,
                 const std::optional<tessarine_client::UuidValue>& selectedElementId, bool showGuides);
    void setImageLookup(ImageLookup lookup) { images_ = std::move(lookup); }

    // Where an element of the shown spread sits in view coordinates (its unrotated centre).
    std::optional<QPointF> elementCentreInView(const tessarine_client::UuidValue& elementId) const;
    std::optional<QPointF> pageCentreInView(int index) const;
    bool showsEmptySpread() const { return pages_.empty(); }
    // Whether the view still places the spread by itself: until the author zooms or pans, and
    // again for every other spread shown.
    bool followsSpread() const { return followsSpread_; }
    // The view stays as it is now when the spread or the canvas's size changes.
    void keepView();

protected:
    void prepareScene(const QRectF& exposed) override;
    void paintScene(QPainter& painter, const QRectF& exposed) override;
    void paintViewBackground(QPainter& painter, const QRect& exposed) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct ShownElement {
        tessarine_client::PictureBookPageElement record;
        PictureBookElementData data;  // "Invalid element" for a record that cannot be read
        bool invalid = false;
        int page = 0;
    };
    struct Drag {
        int element = -1;
        int kind = 0;  // PictureBookDrag
        QPointF startScene;
        QPointF startView;
        NormalizedRect frame;
        double rotation = 0;
        bool started = false;
        std::optional<tessarine_client::UuidValue> id;
    };

    void rebuild();
    void fitSpread();
    QRectF boxOf(const ShownElement& element) const;
    int elementAt(const QPointF& scene) const;
    int pageAt(const QPointF& scene) const;
    void paintElement(QPainter& painter, const ShownElement& element) const;
    // The spread, or the part of it beneath, at or above the dragged element.
    void paintLayer(QPainter& painter, DragLayer layer);
    // All that the layers beneath and above the dragged element are painted from.
    QByteArray layerSignature() const;

    Callbacks callbacks_;
    ImageLookup images_;
    tessarine_client::PictureBookDocument document_;
    std::vector<tessarine_client::PictureBookPage> pages_;
    std::vector<ShownElement> elements_;  // by page, then by layer
    const PictureBookAssetIndex* assets_ = nullptr;
    std::optional<tessarine_client::UuidValue> selectedPage_;
    std::optional<tessarine_client::UuidValue> selectedElement_;
    bool guides_ = true;
    QSizeF pageSize_;
    Drag drag_;
    bool followsSpread_ = true;
    bool placing_ = false;
    std::optional<tessarine_client::UuidValue> shownSpread_;
    // The pictures of the shown elements, looked up on the UI thread before each paint (the
    // paint runs on a worker).
    QHash<QString, QImage> pictures_;  // by asset id and shown size
    QHash<QString, QString> shownKeys_;  // element id -> its picture's key
    QSet<QString> brokenPictures_;

    // The dragged element, set before each paint; none outside a drag.
    std::optional<tessarine_client::UuidValue> moving_;
    DragLayers layers_;
};

}  // namespace tessarine_studio
