#pragma once

// What one comic element draws inside its box: artwork cropped from an illustration, a balloon
// with its tail, a caption box, a sound effect or page text. Boxes are in points on the trim
// page, so lettering keeps its size against the page at any window size, zoom or in print.
// Pure QPainter on a QImage: safe on a painting worker.

#include "features/comics/comic_layout.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

class QFont;
class QPainter;
class QTransform;

namespace tessarine_studio {

// The closed outline of a balloon body in `rect` with its tail pointing at `tail`.
QPainterPath buildBalloonPath(const QRectF& rect, ComicBalloonShape shape, const QPointF& tail);

// A colour text read leniently: the first "#" dropped, the rest hexadecimal (blanks around it
// allowed), the low 24 bits as an opaque colour; `fallback` for text that does not read.
QColor comicColor(std::string_view text, const QColor& fallback = Qt::black);

// A style map's values read leniently: the fallback for a missing key or a value of another type.
double comicStyleNumber(const tessarine_client::Json& style, const char* key, double fallback);
bool comicStyleFlag(const tessarine_client::Json& style, const char* key, bool fallback = false);
std::string comicStyleText(const tessarine_client::Json& style, const char* key, const char* fallback);

// The plain text of a rich-text delta; a text that is not a JSON list comes back unchanged.
QString comicPlainDelta(std::string_view text);

// The picture an artwork element shows: ready, still loading, or not to be had.
struct ComicArtwork {
    QImage image;
    bool broken = false;
    QSizeF shownPixels;  // how large the canvas shows it (device pixels), where it has chosen a copy
};

// What an element draws that follows from its content and its box's size alone: a balloon's
// outline and the laid-out lettering. Building them costs more than drawing them, so a canvas
// keeps one per element until the element, its box's size or the base font changes. Made on the
// UI thread and drawn on a painting worker while that thread waits. Letters too small to be filled
// as outlines are drawn through the making thread's fonts; larger ones from glyph outlines kept
// with the drawing once asked for (outlineLettering), which painters on several workers may fill
// at once.
class ComicElementDrawing {
public:
    // None for artwork: it draws nothing to keep.
    static std::shared_ptr<ComicElementDrawing> make(const QSizeF& box, const ComicElementData& element,
                                                     const QFont& base);
    ~ComicElementDrawing();
    // Whether it draws what one made now for these would draw.
    bool drawsAlike(const QSizeF& box, const ComicElementData& element, const QFont& base) const;

    struct Balloon;
    struct Lettering;
    const Balloon* balloon() const { return balloon_.get(); }
    // The lettering's letter size (box points); 0 without lettering.
    int letterPixels() const;
    // Makes and keeps the lettering's glyph outlines, which it is filled from where letters are
    // large; on the making thread, before painters draw it at such a size at once.
    void outlineLettering() const;
    const Lettering* lettering() const { return lettering_.get(); }

private:
    ComicElementDrawing() = default;
    QSizeF box_;
    ComicElementData drawn_;  // what it was made from, without place and turn
    std::unique_ptr<QFont> base_;
    std::unique_ptr<Balloon> balloon_;
    std::unique_ptr<Lettering> lettering_;
};

// Whether letters of that size are filled as glyph outlines through that device transform, as
// the raster painter fills large glyphs; else they are drawn through the font's glyph cache.
bool comicLetteringOutlined(int pixelSize, const QTransform& device);

// Draws the element in `box` (points); rotation turns the drawing about the box's centre.
// `seen` is the part of the painter's device that is looked at (device pixels): what would land
// wholly outside it is not drawn. None: all of it is drawn. `drawing`, made for this element and
// box's size, is drawn instead of building its outline and lettering again.
void paintComicElement(QPainter& painter, const QRectF& box, const ComicElementData& element,
                       const ComicArtwork& artwork = {}, const std::optional<QRectF>& seen = std::nullopt,
                       const ComicElementDrawing* drawing = nullptr);
// A stored element that cannot be read: a box that says so, which the author can still select
// and delete.
void paintInvalidComicElement(QPainter& painter, const QRectF& box);

// Strokes every contour of the path in dashes of 5 with gaps of 3 (in the painter's units).
void drawDashedPath(QPainter& painter, const QPainterPath& path, const QPen& pen);

}  // namespace tessarine_studio
