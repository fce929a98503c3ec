/*
 * Writes a cover as a one-page PDF, either the whole wrap with bleed or a single surface at its
 * trim size. Both ways copy the document, validate its composition, stop on blocking preflight
 * errors, load the fonts and index the assets, then hand writePage a callback that does the
 * painting. The callback runs before writePage returns, so the references and asset pointers it
 * uses stay valid. Positions are worked out in points and turned into device units just before
 * drawing, with backgrounds always under the elements.
 */
#include "cover/cover_errors.h"
#include "cover/cover_image.h"
#include "cover/cover_render.h"
#include "cover/cover_text_layout.h"

#include "pdf/font_bytes_loader.h"
#include "pdf/pdf_layout.h"
#include "pdf/pdf_page_boxes.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <functional>
#include <map>

namespace tessarine_export::cover {

namespace {

constexpr double K = kCoverDeviceUnitsPerPt;
// Boxes beyond this show nothing a page can hold; Qt's painter would be given infinities.
constexpr double kMaxBoxPt = 100000;

QRectF deviceRect(double x, double y, double w, double h) { return QRectF(x * K, y * K, w * K, h * K); }

// Takes a box in device units, so the limit is scaled by K. Width and height are tested only
// against the upper limit; drawPicture() checks for itself that they are positive.
bool drawable(const QRectF& box) {
    return std::isfinite(box.x()) && std::isfinite(box.y()) && std::isfinite(box.width()) &&
           std::isfinite(box.height()) && std::abs(box.x()) <= kMaxBoxPt * K && std::abs(box.y()) <= kMaxBoxPt * K &&
           box.width() <= kMaxBoxPt * K && box.height() <= kMaxBoxPt * K;
}

// loadFonts() stores and element() looks up faces by this key, so both must build it here. A bold
// liberationSerif line gives "liberationSerif:true:false".
std::string fontCacheKey(const CoverElement& e) {
    return e.fontKey + ":" + (e.bold ? "true" : "false") + ":" + (e.italic ? "true" : "false");
}

using FontMap = std::map<std::string, pdf::PdfFacePtr>;

// Loads one face for each combination of font, bold and italic, however many elements share it,
// and does so before the page is begun.
FontMap loadFonts(const CoverComposition& c, const FontBytesLoader& loader) {
    FontMap fonts;
    for (const auto& e : c.elements) {
        if (e.type != CoverElementType::text) continue;
        const std::string key = fontCacheKey(e);
        if (!fonts.contains(key)) fonts[key] = coverFace(e, loader);
    }
    return fonts;
}

using AssetMap = std::map<std::string, const PrintCoverAsset*>;

// The pointers lead into `d.assets`, so the document must outlive the map and its asset list must
// not change meanwhile. When an id occurs twice the later asset wins, as it does in the preflight.
AssetMap assetMap(const CoverRenderDocument& d) {
    AssetMap assets;
    for (const auto& a : d.assets) assets[a.assetId] = &a;
    return assets;
}

// The picture's crop, decoded no finer than print needs, drawn centred in `box` (device units)
// to cover it or to fit inside it.
void drawPicture(QPainter& p, const QByteArray& bytes, const PrintCoverCrop& crop, const QRectF& box, bool cover) {
    // Empty boxes draw nothing and are turned away before their sides are used in the scale.
    if (box.width() <= 0 || box.height() <= 0 || !drawable(box)) return;
    const QSize size = coverImageSize(bytes);
    if (!size.isValid()) throw CoverStateError("Cover artwork is corrupt.");
    const QRect cropped = coverCropRect(size, crop);
    const QSizeF boxPt(box.width() / K, box.height() / K);
    const QImage image = decodeCoverImage(bytes, crop, coverImageDecodeSize(cropped.size(), boxPt, cover));
    if (image.isNull()) throw CoverStateError("Cover artwork is corrupt.");
    // Placed by the crop's own proportions: the decoded pixels may round them slightly.
    const double sx = box.width() / cropped.width();
    const double sy = box.height() / cropped.height();
    // For a 400 x 200 crop in a 100 x 100 box the two scales are 0.25 and 0.5. Covering takes 0.5
    // and draws 200 x 100, with 50 units cut off at each side; fitting takes 0.25 and draws 100 x
    // 50.
    const double scale = cover ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF drawn(cropped.width() * scale, cropped.height() * scale);
    const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    p.save();
    // Trims what a covering picture hangs over its box. Intersecting keeps the clip writePage()
    // set, so artwork still cannot reach past the exact page size.
    p.setClipRect(box, Qt::IntersectClip);
    p.drawImage(target, image);
    p.restore();
}

// The text block wrapped at `box`'s width and centred in the box both ways.
void drawText(QPainter& p, const CoverElement& e, const pdf::PdfFace& face, const QRectF& box,
              pdf::ColourGlyphs& pictures) {
    // The wrapping width is passed in points, while the block's height and line step are used in
    // device units, like the box. A block taller than its box gets a negative offset and hangs
    // over equally above and below.
    const CoverTextBlock block = layoutCoverText(e, face, box.width() / K);
    const double top = box.top() + (box.height() - block.height) / 2;
    p.setPen(QColor(QString::fromStdString(e.color)));
    for (std::size_t n = 0; n < block.paragraphs.size(); ++n) {
        const QTextLayout& layout = *block.paragraphs[n];
        // Lines sit in their step, the extra leading shared above and below.
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // With a step of 60 and a line height of 50, each line is moved down by 5.
            // `colourFaces` runs parallel to `paragraphs`, so the same index serves both.
            const double leading = (block.lineStep - line.height()) / 2;
            pdf::drawTextLine(p, layout, line, QPointF(box.left(), top + leading), block.colourFaces[n], pictures);
        }
    }
}

// Draws surfaces and elements; shared by the wrap and the single surfaces.
struct Painter {
    // Everything but `pictures` is borrowed, so a Painter must not outlive the call that built its
    // maps.
    QPainter& p;
    const CoverComposition& c;
    const AssetMap& assets;
    const FontMap& fonts;
    pdf::ColourGlyphs pictures = {};

    // The colour goes down first and shows through transparent parts of the artwork. A picture
    // that is not available leaves just the colour here, whereas element() throws for one.
    void background(const CoverSurfaceStyle& style, const QRectF& box) {
        p.fillRect(box, QColor(QString::fromStdString(style.background)));
        if (!style.assetId) return;
        const auto it = assets.find(*style.assetId);
        if (it == assets.end() || !it->second->bytes) return;
        drawPicture(p, *it->second->bytes, style.crop, box, true);
    }

    // A wrap surface: front and back run out into the bleed on their outer side, top and bottom.
    void wrapSurface(const CoverSurfaceStyle& style, const PrintCoverRect& r, bool outerBleed, double fullHeight,
                     double bleed) {
        // A surface whose x equals the bleed is the left-hand one. With a bleed of 9, a left
        // surface at x 9 and 432 wide is drawn from 0 to 441, and a right one at x 461 from 461 to
        // 902. The exact comparison relies on the geometry using the bleed itself as that x.
        const double left = outerBleed && r.x == bleed ? 0 : r.x;
        const double width = r.width + (outerBleed ? bleed : 0);
        // The spine has no outer side, but it still runs into the bleed at top and bottom.
        const bool tall = outerBleed || bleed > 0;
        background(style, deviceRect(left, tall ? 0 : r.y, width, tall ? fullHeight : r.height));
    }

    void element(const CoverElement& e, const PrintCoverRect& r) {
        const QRectF box =
            deviceRect(r.x + e.x * r.width, r.y + e.y * r.height, e.width * r.width, e.height * r.height);
        if (!drawable(box)) return;
        // For a quarter turn the sides are swapped before layout: a spine box 20 wide and 400 high
        // lays its text out 400 wide and 20 high, and the turn brings that back onto the box.
        const bool turned = isQuarterTurn(e.rotationDegrees);
        // Content is laid out around the origin, then moved to the box centre and turned. The
        // painter's y axis points down, as the designer's canvas does: a positive angle turns
        // clockwise on paper as on screen, and a spine line at 90 degrees reads downwards.
        const QRectF local = turned ? QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width())
                                    : QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height());
        p.save();
        p.setOpacity(e.opacity);
        // The painter applies the later rotation to the content first, so it turns about its own
        // centre. In the other order it would swing around the page corner.
        p.translate(box.center());
        p.rotate(e.rotationDegrees);
        if (e.type == CoverElementType::image) {
            const auto it = assets.find(e.assetId);
            if (it == assets.end() || !it->second->bytes) throw CoverStateError("Cover artwork is unavailable.");
            drawPicture(p, *it->second->bytes, e.crop, local, e.fit == CoverImageFit::cover);
        } else {
            // at() finds the face because loadFonts() went over the text elements of this same
            // composition.
            drawText(p, e, *fonts.at(fontCacheKey(e)), local, pictures);
        }
        p.restore();
    }

    // Draws in ascending sortOrder, so an element with a higher value lies on top. The list holds
    // pointers, leaving the composition's own order alone.
    void elements(CoverSurface which, const PrintCoverRect& r) {
        std::vector<const CoverElement*> list;
        for (const auto& e : c.elements)
            if (e.surface == which) list.push_back(&e);
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        for (const auto* e : list) element(*e, r);
    }
};

// One page of `sizePt`, painted by `paint`, with its exact boxes and the document's author.
QByteArray writePage(const CoverRenderDocument& d, const QString& title, QSizeF sizePt, double bleedPt,
                     const std::function<void(QPainter&)>& paint) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 points to the inch this makes one point K device units, the scale deviceRect()
        // uses. Resolution and page layout are set before the painter begins, since the first page
        // is made from them.
        writer.setResolution(int(72 * K));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tessarine Studio"));
        // Qt writes whole points: the page is made a little larger and cut to size afterwards.
        const QPageSize size(QSizeF(std::ceil(sizePt.width() - 1e-6), std::ceil(sizePt.height() - 1e-6)),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
        // A width of 612.5 points makes a page 613 wide here, and setPageBoxes() is given the
        // exact 612.5. The 1e-6 keeps a width of 612.0000001 from growing to 613.
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter p;
        if (!p.begin(&writer)) throw std::runtime_error("The PDF cannot be written.");
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Artwork is embedded as its pixels, not re-compressed as JPEG.
        p.setRenderHint(QPainter::LosslessImageRendering);
        // Keeps the strip added by rounding up free of paint.
        p.setClipRect(deviceRect(0, 0, sizePt.width(), sizePt.height()));
        paint(p);
        p.end();
    }
    const QString author = d.creator ? QString::fromStdString(*d.creator) : QString();
    // Runs after the inner block, when the painter has ended and the writer is gone, so `bytes`
    // holds the complete PDF.
    return pdf::setPageBoxes(bytes, {pdf::PageBox{sizePt, bleedPt}}, author, d.created).bytes;
}

bool isError(const CoverCompositionIssue& issue) { return issue.severity == PrintCoverIssueSeverity::error; }

}  // namespace

QByteArray CoverCompositionPdfGenerator::generateWrap(const CoverRenderDocument& input, const FontBytesLoader& loader) {
    CoverRenderDocument document = input;
    document.composition = input.composition.validated();
    // Warnings let the export go on; a single error on any surface stops the whole wrap.
    for (const auto& issue : CoverCompositionPreflight::run(document, loader))
        if (isError(issue)) throw CoverStateError("Cover export has blocking preflight issues.");
    const PrintCoverGeometry g = document.geometry();
    const FontMap fonts = loadFonts(document.composition, loader);
    const AssetMap assets = assetMap(document);
    const CoverComposition& c = document.composition;
    return writePage(document, QString::fromStdString(document.title), QSizeF(g.totalWidthPt, g.totalHeightPt),
                     c.bleedPt, [&](QPainter& p) {
                         Painter painter{p, c, assets, fonts};
                         // All three backgrounds come before any element. An element may reach
                         // beyond its own surface, and a neighbour's background painted later
                         // would cover that part.
                         painter.wrapSurface(c.back, g.backRect, true, g.totalHeightPt, c.bleedPt);
                         painter.wrapSurface(c.front, g.frontRect, true, g.totalHeightPt, c.bleedPt);
                         painter.wrapSurface(c.spine, g.spineRect, false, g.totalHeightPt, c.bleedPt);
                         painter.elements(CoverSurface::front, g.frontRect);
                         painter.elements(CoverSurface::back, g.backRect);
                         painter.elements(CoverSurface::spine, g.spineRect);
                     });
}

QByteArray CoverCompositionPdfGenerator::generateSurface(const CoverRenderDocument& input, CoverSurface surface,
                                                         const FontBytesLoader& loader) {
    CoverRenderDocument document = input;
    document.composition = input.composition.validated();
    for (const auto& issue : CoverCompositionPreflight::run(document, loader))
        if (isError(issue) && (!issue.surface || *issue.surface == surface))
            throw CoverStateError("Cover surface has blocking preflight issues.");
    double width = 0;
    try {
        // Only the spine needs the geometry, which can fail; a failure becomes width 0 and is
        // reported by the dimension check below, as is a spine of no width.
        width = document.surfaceWidthPt(surface);
    } catch (const CoverArgumentError&) {
        width = 0;
    }
    const double height = document.trimHeightPt;
    if (!std::isfinite(width) || width <= 0 || !std::isfinite(height) || height <= 0)
        throw CoverStateError("Cover surface has invalid dimensions.");
    const FontMap fonts = loadFonts(document.composition, loader);
    const AssetMap assets = assetMap(document);
    const QString title = QString::fromStdString(document.title + " " + surfaceName(surface) + " cover");
    // A single surface has no bleed, so it starts at the origin and fills the page, and
    // background() is called without wrapSurface().
    return writePage(document, title, QSizeF(width, height), 0, [&](QPainter& p) {
        Painter painter{p, document.composition, assets, fonts};
        const PrintCoverRect r{0, 0, width, height};
        painter.background(document.composition.surface(surface), deviceRect(0, 0, width, height));
        painter.elements(surface, r);
    });
}

QByteArray CoverCompositionPdfGenerator::generateSurface(const CoverRenderDocument& document, CoverSurface surface) {
    // The temporary loader lives until the call returns, by which time the finished bytes no
    // longer need it.
    return generateSurface(document, surface, RootBundleFontLoader());
}

}  // namespace tessarine_export::cover
