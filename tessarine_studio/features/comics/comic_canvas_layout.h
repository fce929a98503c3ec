#pragma once

// Where everything of a spread stands on the comic canvas. The scene is measured in points on
// the trim page, so stored sizes (lettering, padding, outlines) keep their size against the page.
// Each page, panel and element box has a transform from its own unrotated box to the scene; hit
// tests and drags map the pointer back through its inverse, so a box follows the pointer at any
// zoom and inside a turned panel.

#include "features/comics/comic_layout.h"

#include "protocol/definitions/comic_book_records.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

class ComicElementDrawing;

// The page height in pixels for the height the canvas has: 48 less, within 180..900.
double comicPageHeight(double availableHeight);

struct ComicCanvasElement {
    const tessarine_client::ComicElement* record = nullptr;
    std::optional<ComicElementData> data;  // none: the stored element cannot be read
    QSizeF size;                           // the box, in points
    QTransform toScene;                    // box (0,0)-(size) to the scene; not turned by its rotation
    QSizeF parentSize;                     // the page's or panel's box
    QTransform parentToScene;              // the parent's unrotated box to the scene
    std::shared_ptr<const ComicElementDrawing> drawing;  // kept by the canvas; none: drawn from scratch
};

struct ComicCanvasPanel {
    const tessarine_client::ComicPanel* record = nullptr;
    NormalizedRect frame;
    double rotationDegrees = 0;
    QSizeF size;
    QTransform toScene;  // the panel's own box, turned about its centre
    bool clipContent = true;
    tessarine_client::Json style;
    std::vector<ComicCanvasElement> elements;
};

struct ComicCanvasPage {
    const tessarine_client::ComicBookPage* record = nullptr;
    QRectF rect;  // in the scene
    std::vector<ComicCanvasPanel> panels;      // by sort order: later ones above
    std::vector<ComicCanvasElement> elements;  // on the page itself, above every panel
};

struct ComicCanvasLayout {
    QSizeF sceneSize;
    double gap = 0;  // between pages, in points
    std::vector<ComicCanvasPage> pages;

    // The spread's pages in one row by sort order (right to left for "rightToLeft"), each
    // trimWidth x trimHeight points, `gap` points apart and after the last.
    static ComicCanvasLayout build(const tessarine_client::ComicBookDocument& document,
                                   const std::vector<const tessarine_client::ComicBookPage*>& pages, double gap);

    struct Hit {
        const ComicCanvasPage* page = nullptr;
        const ComicCanvasPanel* panel = nullptr;
        const ComicCanvasElement* element = nullptr;
    };
    // The topmost thing under the scene point: a page-level element, else a panel's element,
    // else the panel, else the page.
    Hit hitTest(const QPointF& scene) const;
    const ComicCanvasPage* page(const tessarine_client::UuidValue& id) const;
};

// A point of the scene in a box's own coordinates, through the inverse of its transform.
QPointF mapIntoBox(const QTransform& toScene, const QPointF& scene);
bool boxContains(const QTransform& toScene, const QSizeF& size, const QPointF& scene);

// The frame moved (or resized) by the pointer's move from `from` to `to` (scene points), counted
// in the parent's own unzoomed, unrotated box; clamped.
NormalizedRect movedFrame(const NormalizedRect& frame, const QTransform& parentToScene, const QSizeF& parentSize,
                          const QPointF& from, const QPointF& to);
NormalizedRect resizedFrame(const NormalizedRect& frame, const QTransform& parentToScene, const QSizeF& parentSize,
                            const QPointF& from, const QPointF& to);

// The new panel's geometry for a rectangle dragged on a page box of the given size (any corner
// order; clamped to the page); none when it is under 12 x 12 (in the units given).
std::optional<std::string> drawnPanelGeometry(const QPointF& a, const QPointF& b, const QSizeF& page,
                                              double minimumSide = 12);

}  // namespace tessarine_studio
