/*
 * Paints a comic page by page into PDF bytes while the print checks run on another thread, or are
 * taken ready-made from the caller. Each page is built back to front: background, panels with
 * their elements, free elements, then crop marks when there is a bleed. Boxes are worked out in
 * points and scaled to device units for direct painter calls. Turns and clips add up on one shared
 * painter, so they rely on balanced save and restore calls. The finished bytes are returned after
 * the findings are settled, and a blocking finding takes the place of any drawing error.
 */
#include "fixed_layout/comic_book_pdf_generator.h"

#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_preflight.h"
#include "fixed_layout/layout_colors.h"
#include "fixed_layout/layout_text.h"
#include "fixed_layout/print_document.h"
#include "fixed_layout/print_drawing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <future>
#include <unordered_map>

namespace tessarine_export::fixed_layout {

namespace {

constexpr double kUnitsPerPt = pdf::kDeviceUnitsPerPt;
using Type = ComicBookExportElementType;

// An infinite value takes the fallback too, so it does not end up as the upper bound of a later
// clamp.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Sizes beyond any page keep text layout and Qt's fixed-point metrics sane.
double letteringSize(double size) { return std::isfinite(size) && size > 0 ? std::clamp(size, 1.0, 1000.0) : 18; }

// Holds references to the painter, document, faces and artwork, so it must not outlive them. It is
// built by aggregate initialisation, which ties the order of these fields to the braces in
// generate.
struct PageWriter {
    QPainter& p;
    QPaintDevice* device;
    const ComicBookExportDocument& d;
    const LetteringFaces& faces;
    PrintArtwork& artwork;
    double bleed = 0;

    // Turns about the box centre as the studio's canvas and the EPUB do: clockwise for a positive
    // angle on the y-down page.
    void turn(const QRectF& box, double degrees) {
        // The box is in points and its centre in device units. The change stays on the painter, so
        // the caller saves before and restores after.
        if (degrees == 0 || !std::isfinite(degrees)) return;
        const QPointF c = box.center() * kUnitsPerPt;
        p.translate(c);
        p.rotate(degrees);
        p.translate(-c);
    }

    // Lettering stays in its frame (`clip`), as the reader's page shows it; a sound effect's
    // outline may spill past it.
    void text(const Lettering& l, const QRectF& area, bool centreVertically, QPointF shift = {},
              std::optional<QRectF> clip = std::nullopt) {
        drawLettering(p, device, l, faces, area, centreVertically, shift, clip);
    }

    Lettering letteringOf(const ComicBookExportElement& e, QColor colour) const {
        return {e.text.value_or(""), e.bold, e.italic, letteringSize(e.fontSize), colour, letteringAlign(e.alignment)};
    }

    // Offset and parent are in points: the panel's corner and size, or the trim area for a free
    // element. With x 0.25 in a panel 200 points wide that starts at 50, the box starts at 100.
    // Inside a panel the element's own turn adds to the panel's.
    void element(const ComicBookExportElement& e, QPointF offset, QSizeF parent) {
        const QRectF box(offset.x() + e.x * parent.width(), offset.y() + e.y * parent.height(), e.width * parent.width(),
                         e.height * parent.height());
        // The negated comparisons also reject NaN. Leaving here, before the save, keeps the
        // painter's state stack balanced.
        if (!drawableBox(box) || !(box.width() > 0) || !(box.height() > 0)) return;
        p.save();
        turn(box, e.rotationDegrees);
        const QColor ink = printColor(e.color, kInkBlack);
        switch (e.type) {
            case Type::artwork: {
                const auto art = e.assetId ? artwork.art(*e.assetId) : std::nullopt;
                // Leaves the switch and not the method, so the restore at the end still runs.
                if (!art) break;
                // Drawings and flat colour stay lossless; a JPEG that had to be decoded goes back as JPEG.
                p.setRenderHint(QPainter::LosslessImageRendering, art->lossless);
                drawCoveringImage(p, *art->image, art->pixels,
                                  cropPixels(art->pixels, e.cropX, e.cropY, e.cropWidth, e.cropHeight), box);
                break;
            }
            case Type::balloon: {
                // The inner save confines the move to the balloon's shape, which is painted from
                // its own origin. The lettering after it uses page coordinates again.
                p.save();
                p.translate(box.topLeft() * kUnitsPerPt);
                paintBalloon(p, box.size(),
                             {e.shape, e.tailX, e.tailY, printColor(e.fill, kPageWhite), printColor(e.outline, kInkBlack),
                              e.outlineWidth});
                p.restore();
                // The text area is the box less these insets, while the clip stays the whole box,
                // so long lettering may run into the inset but not out of the frame.
                const BalloonTextInset in = balloonTextInset(box.width(), box.height());
                text(letteringOf(e, ink),
                     QRectF(box.left() + in.side, box.top() + in.top, box.width() - 2 * in.side,
                            box.height() - in.top - in.bottom),
                     true, {}, box);
                break;
            }
            case Type::caption: {
                p.save();
                // With the painter scaled, the box and the pen width can both be given in points.
                // The scale must be undone before the lettering is drawn.
                p.scale(kUnitsPerPt, kUnitsPerPt);
                // Qt draws a pen of width 0 as a thin hairline, so no outline has to be asked for
                // with NoPen.
                p.setPen(e.outlineWidth > 0 && std::isfinite(e.outlineWidth)
                             ? QPen(printColor(e.outline, kInkBlack), e.outlineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                             : QPen(Qt::NoPen));
                p.setBrush(printColor(e.fill, kPageWhite));
                p.drawRect(box);
                p.restore();
                text(letteringOf(e, ink), box.adjusted(5, 5, -5, -5), true, {}, box);
                break;
            }
            case Type::soundEffect: {
                // Limits the outline to 8 points; an infinite or NaN width means no outline.
                const double o = std::clamp(finiteOr(e.outlineWidth, 0), 0.0, 8.0);
                if (o > 0) {
                    const Lettering outline = letteringOf(e, printColor(e.outline, kInkBlack));
                    // Draws the word eight times around its place to form the outline. The factor
                    // 0.7 is close to 1/√2, so the diagonal copies lie about as far out as the
                    // straight ones: for a width of 2 they shift by 1.4 each way, a distance of
                    // 1.98.
                    const QPointF shifts[] = {{-o, 0},  {o, 0},  {0, -o}, {0, o}, {-0.7 * o, -0.7 * o}, {0.7 * o, -0.7 * o},
                                              {-0.7 * o, 0.7 * o}, {0.7 * o, 0.7 * o}};
                    for (const QPointF& s : shifts) text(outline, box, true, s);
                }
                // The word itself comes last, over the shifted copies.
                text(letteringOf(e, ink), box, true);
                break;
            }
            case Type::text:
                drawPageText(p, device, letteringOf(e, ink), faces, box);
                break;
        }
        p.restore();
    }

    // Expects the panel's own elements already in drawing order. Background, contents and border
    // follow in that order, so the border lies over the artwork.
    void panel(const ComicBookExportPanel& panel, const std::vector<const ComicBookExportElement*>& elements) {
        const double w = panel.width * d.pageWidthPt, h = panel.height * d.pageHeightPt;
        const QRectF box(bleed + panel.x * d.pageWidthPt, bleed + panel.y * d.pageHeightPt, w, h);
        if (!drawableBox(box) || !(w > 0) || !(h > 0)) return;
        // A corner cannot be rounder than half the shorter side: a panel of 100 by 40 points gets
        // at most 20.
        const double r = std::clamp(finiteOr(panel.cornerRadius, 0), 0.0, std::min(w, h) / 2);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(box.topLeft() * kUnitsPerPt, box.size() * kUnitsPerPt), r * kUnitsPerPt, r * kUnitsPerPt);
        p.save();
        turn(box, panel.rotationDegrees);
        // Set after the turn, so the clip turns with the panel. It also covers the border, which
        // is stroked half inside and half outside the path: a border of 4 points loses the outer 2
        // when content is clipped.
        if (panel.clipContent) p.setClipRect(QRectF(box.topLeft() * kUnitsPerPt, box.size() * kUnitsPerPt), Qt::IntersectClip);
        // A colour that fails this test leaves the panel without a background, so the page shows
        // through.
        if (panel.backgroundColor && isLayoutColor(*panel.backgroundColor)) {
            p.setPen(Qt::NoPen);
            p.setBrush(printColor(*panel.backgroundColor, kPageWhite));
            p.drawPath(rounded);
        }
        // The rounded clip applies to the elements alone. It is dropped before the border is
        // drawn, or the outer half of the stroke would be lost at the corners too.
        p.save();
        if (panel.clipContent) p.setClipPath(rounded, Qt::IntersectClip);
        for (const auto* e : elements) element(*e, box.topLeft(), box.size());
        p.restore();
        if (panel.borderWidth > 0 && std::isfinite(panel.borderWidth)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(printColor(panel.borderColor, kInkBlack), panel.borderWidth * kUnitsPerPt));
            p.drawPath(rounded);
        }
        p.restore();
    }

    // The size includes the bleed on both sides, so the background fills the bleed as well.
    void page(const ComicBookExportPage& page, QSizeF size) {
        p.save();
        const QRectF whole(0, 0, size.width() * kUnitsPerPt, size.height() * kUnitsPerPt);
        p.setClipRect(whole);
        p.fillRect(whole, printColor(page.backgroundColor.value_or(std::string(kPageWhite)), kPageWhite));
        std::vector<const ComicBookExportPanel*> panels;
        for (const auto& x : page.panels) panels.push_back(&x);
        // Sorts pointers and leaves the document untouched. The sort is stable, so records with
        // equal sortOrder keep the document's order and the output does not vary.
        std::stable_sort(panels.begin(), panels.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        std::vector<const ComicBookExportElement*> elements;
        for (const auto& x : page.elements) elements.push_back(&x);
        std::stable_sort(elements.begin(), elements.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        for (const auto* panelRecord : panels) {
            // Filtering the sorted list keeps each panel's elements in drawing order.
            std::vector<const ComicBookExportElement*> own;
            for (const auto* e : elements)
                if (e->panelId == panelRecord->id) own.push_back(e);
            panel(*panelRecord, own);
        }
        // Free elements lie above every panel; one naming no panel of the page is not drawn.
        for (const auto* e : elements)
            if (!e->panelId) element(*e, QPointF(bleed, bleed), QSizeF(d.pageWidthPt, d.pageHeightPt));
        p.restore();
    }
};

}  // namespace

QByteArray ComicBookPdfGenerator::generate(const ComicBookExportDocument& d, const FontBytesLoader& loader, bool bleed,
                                           const std::optional<QDateTime>& created,
                                           std::vector<ComicBookIssue>* findings,
                                           const std::vector<ComicBookIssue>* checked) {
    // The checks decode every picture on worker threads while the pages are drawn; nothing comes
    // back when they find a blocking problem, and their refusal goes before any other failure.
    std::future<std::vector<ComicBookIssue>> checks;
    // Findings handed in are judged at once, before fonts are loaded or a page is drawn.
    if (checked) {
        if (hasBlockingIssue(*checked)) {
            if (findings) *findings = *checked;
            throw FixedLayoutStateError("Comic export has blocking preflight issues.");
        }
    } else {
        // The task reads the document by reference. That holds because every path below waits for
        // its result, and a future from std::async waits in its destructor as well.
        checks = std::async(std::launch::async, [&] { return ComicBookPreflight::run(d); });
    }
    // Runs once per export, since a future gives its result a single time. The verdict is taken
    // before the findings are moved out to the caller.
    const auto settle = [&] {
        std::vector<ComicBookIssue> issues = checked ? *checked : checks.get();
        const bool blocked = hasBlockingIssue(issues);
        if (findings) *findings = std::move(issues);
        if (blocked) throw FixedLayoutStateError("Comic export has blocking preflight issues.");
    };
    QByteArray out;
    try {
        // A bleed that is not finite or not positive counts as none. A trim of 400 by 600 points
        // with a bleed of 9 gives a page of 418 by 618.
        const double b = bleed && std::isfinite(d.bleedPt) && d.bleedPt > 0 ? d.bleedPt : 0;
        const QSizeF size(d.pageWidthPt + 2 * b, d.pageHeightPt + 2 * b);
        // Thrown inside the try block, so blocking findings still take precedence over this
        // message.
        if (!(size.width() > 0) || !(size.height() > 0) || !drawableBox(QRectF(QPointF(), size)))
            throw FixedLayoutStateError("Comic export has invalid page dimensions.");
        const LetteringFaces faces = LetteringFaces::load(loader);
        std::unordered_map<std::string, const QByteArray*> bytes;
        std::unordered_map<std::string, std::size_t> lastPage;
        // A later asset replaces an earlier one with the same id, as in the checks. The pointers
        // lead into the document; null stands for an asset without bytes.
        for (const auto& a : d.assets) bytes[a.id] = a.bytes ? &*a.bytes : nullptr;
        // Pages are visited in ascending order, so the last assignment wins: an asset drawn on
        // pages 0 and 3 is recorded with 3.
        for (std::size_t n = 0; n < d.pages.size(); ++n)
            for (const auto& e : d.pages[n].elements)
                if (e.type == Type::artwork && e.assetId) lastPage[*e.assetId] = n;
        PrintArtwork artwork(std::move(bytes), std::move(lastPage));

        PrintPdf pdf(size, d.title);
        QPainter& p = pdf.painter();
        PageWriter pages{p, pdf.device(), d, faces, artwork, b};
        for (std::size_t n = 0; n < d.pages.size(); ++n) {
            // The first page is already open when the PDF is created, so a new one is begun from
            // the second on.
            if (n > 0) pdf.newPage();
            pages.page(d.pages[n], size);
            // Drawn after the page has restored its own clip and state, and over its contents.
            if (b > 0) paintCropMarks(p, size, b);
            artwork.pageDone(n);
        }
        out = pdf.finish(d.pages.size(), b, d.creator, created, artwork.jpegs());
    } catch (...) {
        // When the findings block, this throws and its error replaces the one being handled.
        // Otherwise the original error goes on, with the findings already delivered.
        settle();
        throw;
    }
    // Outside the try block, so a refusal here does not enter the handler and settle a second
    // time. The drawn bytes are then dropped.
    settle();
    return out;
}

}  // namespace tessarine_export::fixed_layout
