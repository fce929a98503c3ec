#pragma once

// The research board's drawing surface: paints the board model through the shared pan-and-zoom
// canvas (only what a grid index finds in the exposed area), caches each card's body per zoom
// step, and turns pointer and key input into the model's operations. A note being edited gets
// the one live text field; the selected group the one title field.

#include "features/boards/board_canvas_model.h"
#include "features/boards/board_image_source.h"

#include "ui/components/pan_zoom_canvas.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace tessarine_studio {

// What the canvas asks of the screen around it.
struct BoardCanvasServices {
    std::function<QCoro::Task<std::optional<BoardLinkMetadata>>(QString url)> fetchPreview;
    // Picks and uploads a picture; answers its address, none when cancelled. Throws on failure.
    std::function<QCoro::Task<std::optional<QString>>()> pickAndUploadImage;
    std::function<QCoro::Task<std::optional<EntityLinkTarget>>()> pickEntity;
    std::function<void(const EntityTabRequest&)> openTab;
    // The kinds a link card may name, with their glyphs.
    EntityLinkKinds linkKinds;
    std::function<QCoro::Task<bool>(BoardDeleteQuestion)> confirmDelete;
    std::function<void(const QString&)> showMessage;
};

class BoardCanvasView : public PanZoomCanvas {
    Q_OBJECT
public:
    BoardCanvasView(ResearchBoardContent& content, std::function<void(ResearchBoardContent&)> onChanged,
                    BoardCanvasServices services, QWidget* parent = nullptr);
    ~BoardCanvasView() override;

    BoardCanvasModel& model() { return model_; }
    PictureLoader& images() { return *images_; }
    void setSnapToGrid(bool on) { model_.snapToGrid = on; }
    void setSearchQuery(const QString& query);

    // The operations the editor's toolbar calls.
    void addNoteAtOrigin();
    void addGroupAtOrigin();
    void addImage(std::optional<QPointF> scenePos, const QString& url);
    void addShape(const QString& shape, std::optional<QPointF> scenePos);
    void addEntityLink(const EntityLinkTarget& target, std::optional<QPointF> scenePos);

    // The element under a view point (cards first, then shapes, then groups).
    std::optional<QString> elementAt(QPointF viewPoint) const;
    QPlainTextEdit* noteEditor() const { return noteEditor_; }
    QLineEdit* groupTitleEditor() const { return titleEditor_; }
    QFrame* selectionToolbar() const { return toolbar_; }
    // The card body cache's size, for tests and the benchmark.
    int cachedBodies() const { return static_cast<int>(bodies_.size()); }
    // The kept tiles of the connection layer (empty ones included), for tests.
    int cachedConnectionTiles() const { return static_cast<int>(linkTiles_.size()); }
    // Opens the context menu's action directly (tests; the menu calls the same).
    QCoro::Task<void> contextAction(QString value, QPointF scenePos);

Q_SIGNALS:
    void modelRepainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintViewBackground(QPainter& painter, const QRect& exposed) override;
    void prepareScene(const QRectF& exposed) override;
    void paintScene(QPainter& painter, const QRectF& exposed) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A card body rendered at one zoom step; rebuilt when what it shows changes.
    struct Body {
        QImage image;
        QString content;
        tessarine_client::Json properties;
        double width = 0;
        double step = 0;
        double height = 0;        // the content's, in scene units
        double storedHeight = 0;  // the element's own height, which can make the card taller
    };
    void onModelChanged();
    void onViewChanged();
    void rebuildIndex();
    void scheduleMeasure();
    void measureCards();
    double contentHeight(const CanvasElement& e);
    QRectF cardRect(const CanvasElement& e) const;
    QRectF cardPaintRect(const CanvasElement& e) const;
    const Body& body(const CanvasElement& e, double scale);
    void paintCard(QPainter& p, const CanvasElement& e, double scale);
    void paintShape(QPainter& p, const CanvasElement& e);
    void paintGroup(QPainter& p, const CanvasElement& e);
    void paintConnections(QPainter& p, const QRectF& exposed);
    bool strokeConnections(QPainter& p, const QRectF& area, double deviceScale) const;
    void paintConnectionTiles(QPainter& p, const QRectF& exposed);
    struct LinkBlock {
        int i0, j0, i1, j1;  // tiles, both ends included
    };
    bool strokeConnectionBlock(const LinkBlock& block, QImage& scratch, double deviceScale, QPointF phase) const;
    void renderConnectionBlocks(const std::vector<LinkBlock>& blocks, double deviceScale, QPointF phase);
    void retireLinkTile(QImage&& tile);
    void paintGrid(QPainter& p, const QRectF& exposed);
    void syncOverlays();
    void syncTransformFromModel();
    void showContextMenu(QPoint global, QPointF scenePos);
    void showGroupMenu(const QString& elementId, QPoint global);
    void requestDelete();
    void startPreview(const QString& elementId, const QString& url);
    QColor primary() const;

    BoardCanvasModel model_;
    BoardCanvasServices services_;
    std::function<void(ResearchBoardContent&)> onChanged_;
    PictureLoader* images_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    // Grid index: element indices by cell of 512 scene units.
    QHash<quint64, std::vector<std::uint32_t>> cells_;
    QHash<QString, std::uint32_t> indexById_;  // the first element of each id
    bool indexDirty_ = true;
    QHash<QString, Body> bodies_;
    std::vector<std::uint32_t> exposedElements_;  // found by prepareScene, in board order
    bool measureQueued_ = false;
    bool syncing_ = false;

    // The connections, kept as tiles of device pixels while the board, the scale and the sub-pixel
    // part of the translation stay the same: panning then blits them instead of stroking every
    // visible curve again. Only view frames use them, never a whole-scene render.
    struct LinkLayerKey {
        double scale = 0;
        QPointF phase;
        std::size_t fingerprint = 0;
        bool operator==(const LinkLayerKey&) const = default;
    };
    bool viewFrame_ = false;
    std::vector<std::pair<QPointF, QPointF>> linkEnds_;  // this frame's drawable connections
    std::optional<LinkLayerKey> linkKey_;
    QHash<quint64, QImage> linkTiles_;    // a null image: nothing crosses that tile
    std::vector<QImage> spareLinkTiles_;  // dropped tiles' images, reused for new ones
    std::vector<QImage> linkScratch_;     // where blocks of tiles are stroked, one per chunk

    // Pointer state.
    enum class Press { none, element, board };
    Press press_ = Press::none;
    std::optional<QString> pressedId_;
    QPointF pressPos_, lastPos_;
    bool dragging_ = false;
    bool marquee_ = false;

    QPlainTextEdit* noteEditor_ = nullptr;
    std::optional<QString> noteEditorId_;
    QLineEdit* titleEditor_ = nullptr;
    std::optional<QString> titleEditorId_;
    QFrame* toolbar_ = nullptr;
    std::optional<QString> toolbarId_;
    QFrame* zoomControls_ = nullptr;
};

}  // namespace tessarine_studio
