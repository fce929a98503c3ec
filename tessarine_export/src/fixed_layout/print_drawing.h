#pragma once

// Drawing shared by the fixed-layout PDF writers (comics, picture books): balloons, lettering in
// the bundled faces with the kit's fallbacks, cropped artwork and crop marks. The painter works in
// device units of pdf::kDeviceUnitsPerPt a point, y downwards; positions and sizes here are points.

#include "pdf/pdf_font_cache.h"
#include "pdf/pdf_layout.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string>

class QPainter;

namespace tessarine_export {
class FontBytesLoader;
}

namespace tessarine_export::fixed_layout {

// The four Liberation Sans faces all lettering is set in.
struct LetteringFaces {
    pdf::PdfFacePtr regular, bold, italic, boldItalic;

    // Loaded once per run and shared; a font the loader cannot supply fails with its error.
    static LetteringFaces load(const FontBytesLoader& loader);
    const pdf::PdfFacePtr& select(bool bold, bool italic) const;
};

// "left", "right", "justify"; anything else centred.
pdf::TextAlign letteringAlign(const std::string& alignment);

struct Lettering {
    std::string text;
    bool bold = false;
    bool italic = false;
    double sizePt = 18;
    QColor color = Qt::black;
    pdf::TextAlign align = pdf::TextAlign::center;
};

// The text laid out at a width: one paragraph a line feed. Characters no bundled face has come
// from the installed fallback faces; what none has prints as a missing glyph.
std::unique_ptr<pdf::TextBox> layOutLettering(const Lettering& lettering, const LetteringFaces& faces, double widthPt,
                                              QPaintDevice* device);

// Sets the lettering at the width of `area` from its top, or centred in its height; `shift`
// moves it (a sound effect's outline), and `clip`, when given, cuts what leaves that box.
void drawLettering(QPainter& painter, QPaintDevice* device, const Lettering& lettering, const LetteringFaces& faces,
                   const QRectF& areaPt, bool centreVertically, QPointF shiftPt = {},
                   std::optional<QRectF> clipPt = std::nullopt);

// Page text (a picture book's text, a comic's free text): set from the top of `box`, wrapped at
// its full width and cut at its edges, where the EPUB's page text sits too.
void drawPageText(QPainter& painter, QPaintDevice* device, const Lettering& lettering, const LetteringFaces& faces,
                  const QRectF& boxPt);

struct BalloonStyle {
    std::string shape;  // "speech" (also anything unknown), "thought", "whisper", "shout"
    std::optional<double> tailX;  // fractions of the box from its top-left; (0.5, 1) when absent
    std::optional<double> tailY;
    QColor fill = Qt::white;
    QColor outline = Qt::black;
    double outlineWidth = 1.5;
};

// The balloon over a box of `boxPt` whose top-left is the painter's origin: the body in the upper
// 78 %, the tail below it towards the tail point.
void paintBalloon(QPainter& painter, QSizeF boxPt, const BalloonStyle& style);

// The pixels a crop keeps: floor of the left and top, rounded width and height, at least one
// pixel and inside the image. Crop fractions that are no numbers take the whole image's.
QRect cropPixels(QSize imageSize, double x, double y, double width, double height);

// Draws `crop` (in the picture's own `pixels`) of the whole `image` scaled to cover `boxPt`
// (proportions kept, centred, the rest clipped away). The whole image is drawn, so the writer
// embeds it once however many crops use it; `image` may be a stand-in of another size.
void drawCoveringImage(QPainter& painter, const QImage& image, QSize pixels, QRect crop, const QRectF& boxPt);

// Draws the `crop` fractions of `image` (a stand-in of any size for a picture of its own) stretched
// over `boxPt`, proportions not kept, and clipped to it: the crop window fills the box exactly.
// Crop fractions are bounded first (left and top 0..0.99, sizes 0.01 up to what remains).
void drawStretchedImage(QPainter& painter, const QImage& image, double cropX, double cropY, double cropWidth,
                        double cropHeight, const QRectF& boxPt);
// Where that draws the whole picture, in points.
QRectF stretchedImageRect(double cropX, double cropY, double cropWidth, double cropHeight, const QRectF& boxPt);

// Eight hairlines (0.5 pt black) in the bleed on the extensions of the trim edges, stopping 2 pt
// short of the trim; nothing when the bleed is 2 pt or less.
void paintCropMarks(QPainter& painter, QSizeF pagePt, double bleedPt);

// Boxes beyond this hold nothing a page can show; Qt's painter would be handed infinities.
bool drawableBox(const QRectF& boxPt);

}  // namespace tessarine_export::fixed_layout
