#pragma once

// The comic studio's working area: every page of the selected spread side by side at its trim
// proportions, zoomed and panned, where the author selects, moves and resizes panels and
// elements and draws new panels. It keeps nothing but the gesture under way; every change goes
// through the studio's state, whose change it follows.

#include "features/comics/comic_canvas_layout.h"
#include "features/comics/comic_element_painter.h"
#include "features/fixed_layout/drag_layers.h"

#include "ui/components/pan_zoom_canvas.h"

#include <QHash>
#include <QImage>
#include <QPointer>

#include <optional>
#include <vector>

namespace tessarine_studio {

class ComicStudioState;
class PictureLoader;

class ComicCanvas : public PanZoomCanvas {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 4.0;

    explicit ComicCanvas(ComicStudioState& state, QWidget* parent = nullptr);

    // Artwork addresses by asset id, as the project's illustrations give them.
    void setAssetAddresses(QHash<QString, QString> addresses);

    const ComicCanvasLayout& layout() const { return layout_; }
    // The artwork the canvas has loaded, by address.
    PictureLoader& pictures() { return *pictures_; }
    // Pixels per point at zoom 1: the page fits the canvas's height.
    double baseScale() const { return baseScale_; }
    double zoom() const { return scale() / baseScale_; }
    // Whether the view still shows the whole spread by itself (no zoom or pan of the author's).
    bool followsSpread() const { return followsSpread_; }
    // Zooms about the canvas's centre, within 0.25 to 4.
    void setZoom(double zoom);
    // Whether a smaller copy of a shown picture is still being made: the canvas paints again,
    // with exactly the picture a fresh canvas settles on, once it is there.
    bool refiningPictures() const { return making_ > 0; }

    // Where a thing stands in the canvas's own pixels (for tests and the screen).
    QPointF viewPointOf(const ComicCanvasElement& element, const QPointF& inBox) const;
    QRectF viewRectOfPage(const tessarine_client::UuidValue& pageId) const;

protected:
    void prepareScene(const QRectF& exposed) override;
    void paintScene(QPainter& painter, const QRectF& exposed) override;
    void paintViewBackground(QPainter& painter, const QRect& exposed) override;
    bool paintsInBands() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Gesture { none, moveElement, resizeElement, movePanel, resizePanel, draw, pan };

    void rebuild();
    void fitScale();
    // Places the row of pages in the view at `zoom` (or at the zoom that shows it whole).
    void placeSpread(double zoom);
    // The gesture's undo step, taken once at its first move.
    void startMoving();
    const ComicCanvasElement* selectedElement() const;
    const ComicCanvasPanel* selectedPanel() const;
    // View pixels as scene points at the current scale.
    double pixels(double px) const { return px / scale(); }
    static QColor backgroundColour();
    void paintPages(QPainter& painter, DragLayer layer);
    // `seen`: the device area the painter lands on (what lies wholly outside it is left out).
    void paintPage(QPainter& painter, const ComicCanvasPage& page, const std::optional<QRectF>& seen);
    void paintPanel(QPainter& painter, const ComicCanvasPanel& panel, const std::optional<QRectF>& seen);
    void paintElement(QPainter& painter, const ComicCanvasElement& element, bool selected,
                      const std::optional<QRectF>& seen);
    bool isMoving(const ComicCanvasElement& element) const;
    bool isMoving(const ComicCanvasPanel& panel) const;
    bool holdsMoving(const ComicCanvasPanel& panel) const;
    bool holdsMoving(const ComicCanvasPage& page) const;
    // All that the layers beneath and above the dragged thing are painted from.
    QByteArray layerSignature() const;

    ComicStudioState& state_;
    ComicCanvasLayout layout_;
    double baseScale_ = 1.0;
    bool fitted_ = false;
    bool followsSpread_ = true;  // the view shows the whole spread until the author zooms or pans
    bool placing_ = false;
    std::optional<tessarine_client::UuidValue> shownSpread_;
    std::size_t shownPages_ = 0;
    PictureLoader* pictures_;
    QHash<QString, QString> addresses_;
    QHash<QString, ComicArtwork> artwork_;  // by asset id, taken on the UI thread before painting
    // Each shown picture halved again and again (by its cache key): a frame draws the smallest
    // copy still as large as the picture is shown, not the whole decoded picture. Smaller copies
    // are made on a worker; meanwhile the smallest one made so far is drawn.
    struct Halvings {
        std::vector<QImage> copies;
        bool making = false;
    };
    QHash<qint64, Halvings> halvings_;
    int making_ = 0;  // copies being made
    void makeHalvings(qint64 key, const QSizeF& shown);
    // Each shown element's outline and lettering, by element id: made again only when the
    // element's content or its box's size changes.
    QHash<QString, std::shared_ptr<const ComicElementDrawing>> drawings_;
    void keepDrawings();
    int smallestLetters_ = 0;  // the smallest letter size among them (points); 0: no lettering

    Gesture gesture_ = Gesture::none;
    bool moved_ = false;  // the gesture has changed something (and taken its undo step)
    QPointF last_;          // the gesture's previous point, in the scene
    QPointF viewLast_;      // and in the view, for panning
    NormalizedRect frame_;  // the moving frame between moves
    std::optional<tessarine_client::UuidValue> gesturePage_;
    QPointF drawStart_;     // page points
    QPointF drawNow_;

    // The dragged element or panel, set before each paint; none outside a drag.
    std::optional<tessarine_client::UuidValue> moving_;
    DragLayers layers_;
};

}  // namespace tessarine_studio
