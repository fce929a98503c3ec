#pragma once

// The scaled drawing of one print-cover wrap in the Cover Designer: back, spine and front inside
// the bleed, the fold, safe-area and barcode guides, and the cover's elements, each text in the
// face it prints in. A click selects, a drag moves (snapping to guides unless Alt is held), eight
// handles resize, a knob turns, arrow keys nudge. Every change goes to the controller; a gesture
// is one undo step.

#include "cover/cover_composition.h"
#include "features/covers/cover_canvas_geometry.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"
#include "ui/components/pan_zoom_canvas.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTransform>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

class CoverComposerController;
class PictureLoader;

enum class CoverResizeDirection { northWest, north, northEast, east, southEast, south, southWest, west };

class CoverComposerCanvas : public PanZoomCanvas {
    Q_OBJECT
public:
    // `address` gives a picture's address from its stored path; `pictures` loads and keeps them.
    CoverComposerCanvas(CoverComposerController& controller, double trimWidthPt, double trimHeightPt, int pageCount,
                        tessarine_export::cover::PrintCoverReadingDirection direction,
                        std::vector<tessarine_client::IllustrationAsset> assets, PictureLoader* pictures,
                        std::function<QString(const std::string& storagePath)> address, QWidget* parent = nullptr);

    // The wrap as shown, in points.
    tessarine_export::cover::PrintCoverGeometry geometry() const;
    // The element's frame in scene points (before its turn), and where its handles and knob are.
    QRectF elementBox(const tessarine_export::cover::CoverElement& element) const;
    QPointF handleCentre(const tessarine_export::cover::CoverElement& element, CoverResizeDirection direction) const;
    QPointF knobCentre(const tessarine_export::cover::CoverElement& element) const;
    // Scene points to the widget's pixels and back.
    QPointF toView(const QPointF& scene) const { return mapFromScene(scene); }

    QSize sizeHint() const override { return {760, 520}; }

protected:
    void prepareScene(const QRectF& exposed) override;
    void paintScene(QPainter& painter, const QRectF& exposed) override;
    // The scene itself: wrap, surfaces, guides, elements and the selection.
    void paintWrap(QPainter& painter);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Drag { none, move, resize, rotate };
    void fit();
    void endGesture();
    const tessarine_client::IllustrationAsset* asset(const std::string& id) const;
    // The element's turn about its box centre: none for a quarter turn, whose content turns inside.
    QTransform boxTransform(const tessarine_export::cover::CoverElement& element) const;
    std::optional<std::string> elementAt(const QPointF& scene) const;
    QPointF unturned(const tessarine_export::cover::CoverElement& element, const QPointF& delta) const;
    void paintElement(QPainter& p, const tessarine_export::cover::CoverElement& element);
    void paintContent(QPainter& p, const tessarine_export::cover::CoverElement& element, const QRectF& local) const;
    void paintPicture(QPainter& p, const std::string& assetId, const tessarine_export::cover::PrintCoverCrop& crop,
                      const QRectF& box, bool cover) const;
    // A picture that cannot be had: a plain box with the broken-picture glyph.
    void paintBrokenPicture(QPainter& p, const QRectF& box) const;
    // What a picture's drawn content depends on: the image loaded, -1 when broken, 0 while loading.
    qint64 pictureKey(const std::string& assetId) const;

    // An element's content or a surface's picture as last drawn, in device pixels, with what it
    // was drawn from: while a drag only moves things, a frame blits these instead of laying out
    // every text and resampling every picture again.
    struct DrawnContent {
        tessarine_export::cover::CoverElement element;  // without its place, opacity and lock
        std::optional<tessarine_export::cover::CoverSurfaceStyle> surface;
        QRectF local;       // the area drawn, in the painter's coordinates at the time
        QTransform linear;  // those coordinates to device pixels, less the translation
        qint64 picture = 0; // the picture drawn (its cache key), 0 for none
        QImage image;
        QPoint origin;      // where the image's corner lies from the coordinates' origin, device pixels
        quint64 paint = 0;  // the last paint that used it
    };
    // Draws `paint` through the entry `key`, redrawing it only when `want` differs from it.
    void drawThroughCache(QPainter& p, const std::string& key, DrawnContent want,
                          const std::function<void(QPainter&)>& paint);

    CoverComposerController& controller_;
    double trimWidthPt_;
    double trimHeightPt_;
    int pageCount_;
    tessarine_export::cover::PrintCoverReadingDirection direction_;
    std::vector<tessarine_client::IllustrationAsset> assets_;
    PictureLoader* pictures_;
    std::function<QString(const std::string&)> address_;
    // Pictures as the worker may read them, taken from the loader on the UI thread.
    QHash<QString, QImage> ready_;
    // Asset ids whose pictures cannot be had, taken likewise.
    QSet<QString> broken_;
    // Touched only by the painting worker; entries not drawn for a few paints go.
    std::unordered_map<std::string, DrawnContent> drawn_;
    quint64 paints_ = 0;
    QColor accent_;
    QColor surfaceColour_;
    QColor onAccent_;
    QColor brokenInk_;

    Drag drag_ = Drag::none;
    std::string dragId_;
    CoverResizeDirection handle_ = CoverResizeDirection::east;
    QPointF last_;
};

// "#RRGGBB" with or without its "#"; anything else is the fallback.
QColor coverColour(const std::string& text, const QColor& fallback);

}  // namespace tessarine_studio
