#include "fixed_layout/comic_book_pdf_generator.h"

#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_preflight.h"
#include "fixed_layout/image_source.h"
#include "fixed_layout/layout_colors.h"
#include "fixed_layout/print_drawing.h"
#include "pdf/pdf_jpeg_pass.h"
#include "pdf/pdf_page_boxes.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace tessarine_export::fixed_layout {

namespace {

constexpr double kUnitsPerPt = pdf::kDeviceUnitsPerPt;
using Type = ComicBookExportElementType;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Sizes beyond any page keep text layout and Qt's fixed-point metrics sane.
double letteringSize(double size) { return std::isfinite(size) && size > 0 ? std::clamp(size, 1.0, 1000.0) : 18; }

// Artwork as drawn: each asset decoded once and, drawn from the same image, embedded once. JPEGs
// that can go into the file as they are become placeholders that the JPEG pass fills with their
// own bytes; decoded pictures are kept only while pages still to come use them.
class ArtworkCache {
public:
    struct Art {
        const QImage* image = nullptr;
        QSize pixels;  // the picture's own size (a placeholder is tiny)
        bool lossless = true;
    };

    ArtworkCache(const ComicBookExportDocument& d, const std::map<std::string, const ComicBookExportAsset*>& assets)
        : assets_(assets) {
        for (std::size_t n = 0; n < d.pages.size(); ++n)
            for (const auto& e : d.pages[n].elements)
                if (e.type == Type::artwork && e.assetId) lastPage_[*e.assetId] = n;
    }

    std::optional<Art> art(const std::string& id) {
        if (const auto it = placeholders_.find(id); it != placeholders_.end())
            return Art{&it->second.first, it->second.second, true};
        if (const auto it = images_.find(id); it != images_.end()) return Art{&it->second, it->second.size(), !jpeg_[id]};
        const auto a = assets_.find(id);
        if (a == assets_.end() || !a->second->bytes || a->second->bytes->isEmpty()) return std::nullopt;
        const QByteArray& bytes = *a->second->bytes;
        const ImageSource source(bytes);
        if (source.format() == ImageFormat::jpeg) {
            const pdf::JpegInfo info = pdf::readJpegInfo(bytes);
            if (info.passable) {
                const int index = int(jpegs_.size());
                jpegs_.append(bytes);
                auto& entry = placeholders_[id] = {pdf::jpegPlaceholder(index), QSize(info.width, info.height)};
                return Art{&entry.first, entry.second, true};
            }
        }
        // Never more than the decoder's memory limit.
        QImage image = source.decode({}, QSize(12000, 12000));
        if (image.isNull()) return std::nullopt;
        jpeg_[id] = source.format() == ImageFormat::jpeg;
        const QImage& kept = images_.emplace(id, std::move(image)).first->second;
        return Art{&kept, kept.size(), !jpeg_[id]};
    }

    const QList<QByteArray>& jpegs() const { return jpegs_; }

    void pageDone(std::size_t n) {
        for (auto it = images_.begin(); it != images_.end();)
            it = lastPage_[it->first] <= n ? images_.erase(it) : std::next(it);
    }

private:
    const std::map<std::string, const ComicBookExportAsset*>& assets_;
    std::unordered_map<std::string, std::size_t> lastPage_;
    std::unordered_map<std::string, QImage> images_;
    std::unordered_map<std::string, bool> jpeg_;
    std::unordered_map<std::string, std::pair<QImage, QSize>> placeholders_;
    QList<QByteArray> jpegs_;
};

struct PageWriter {
    QPainter& p;
    QPdfWriter& writer;
    const ComicBookExportDocument& d;
    const LetteringFaces& faces;
    ArtworkCache& artwork;
    double bleed = 0;

    // Turns about the box centre as the studio's canvas and the EPUB do: clockwise for a positive
    // angle on the y-down page.
    void turn(const QRectF& box, double degrees) {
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
        if (l.text.empty()) return;
        p.save();
        if (clip) p.setClipRect(QRectF(clip->topLeft() * kUnitsPerPt, clip->size() * kUnitsPerPt), Qt::IntersectClip);
        const auto box = layOutLettering(l, faces, area.width(), &writer);
        const double top = centreVertically ? area.top() + (area.height() - box->heightPt()) / 2 : area.top();
        box->draw(p, QPointF(area.left(), top) + shift);
        p.restore();
    }

    Lettering letteringOf(const ComicBookExportElement& e, QColor colour) const {
        return {e.text.value_or(""), e.bold, e.italic, letteringSize(e.fontSize), colour, letteringAlign(e.alignment)};
    }

    void element(const ComicBookExportElement& e, QPointF offset, QSizeF parent) {
        const QRectF box(offset.x() + e.x * parent.width(), offset.y() + e.y * parent.height(), e.width * parent.width(),
                         e.height * parent.height());
        if (!drawableBox(box) || !(box.width() > 0) || !(box.height() > 0)) return;
        p.save();
        turn(box, e.rotationDegrees);
        const QColor ink = printColor(e.color, kInkBlack);
        switch (e.type) {
            case Type::artwork: {
                const auto art = e.assetId ? artwork.art(*e.assetId) : std::nullopt;
                if (!art) break;
                // Drawings and flat colour stay lossless; a JPEG that had to be decoded goes back as JPEG.
                p.setRenderHint(QPainter::LosslessImageRendering, art->lossless);
                drawCoveringImage(p, *art->image, art->pixels,
                                  cropPixels(art->pixels, e.cropX, e.cropY, e.cropWidth, e.cropHeight), box);
                break;
            }
            case Type::balloon: {
                p.save();
                p.translate(box.topLeft() * kUnitsPerPt);
                paintBalloon(p, box.size(),
                             {e.shape, e.tailX, e.tailY, printColor(e.fill, kPageWhite), printColor(e.outline, kInkBlack),
                              e.outlineWidth});
                p.restore();
                const double W = box.width(), H = box.height();
                const double side = std::max(0.1 * W, 6.0), top = std::max(0.1 * H, 5.0), bottom = std::max(0.24 * H, 8.0);
                text(letteringOf(e, ink), QRectF(box.left() + side, box.top() + top, W - 2 * side, H - top - bottom), true, {}, box);
                break;
            }
            case Type::caption: {
                p.save();
                p.scale(kUnitsPerPt, kUnitsPerPt);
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
                const double o = std::clamp(finiteOr(e.outlineWidth, 0), 0.0, 8.0);
                if (o > 0) {
                    const Lettering outline = letteringOf(e, printColor(e.outline, kInkBlack));
                    const QPointF shifts[] = {{-o, 0},  {o, 0},  {0, -o}, {0, o}, {-0.7 * o, -0.7 * o}, {0.7 * o, -0.7 * o},
                                              {-0.7 * o, 0.7 * o}, {0.7 * o, 0.7 * o}};
                    for (const QPointF& s : shifts) text(outline, box, true, s);
                }
                text(letteringOf(e, ink), box, true);
                break;
            }
            case Type::text:
                text(letteringOf(e, ink), box, false, {}, box);
                break;
        }
        p.restore();
    }

    void panel(const ComicBookExportPanel& panel, const std::vector<const ComicBookExportElement*>& elements) {
        const double w = panel.width * d.pageWidthPt, h = panel.height * d.pageHeightPt;
        const QRectF box(bleed + panel.x * d.pageWidthPt, bleed + panel.y * d.pageHeightPt, w, h);
        if (!drawableBox(box) || !(w > 0) || !(h > 0)) return;
        const double r = std::clamp(finiteOr(panel.cornerRadius, 0), 0.0, std::min(w, h) / 2);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(box.topLeft() * kUnitsPerPt, box.size() * kUnitsPerPt), r * kUnitsPerPt, r * kUnitsPerPt);
        p.save();
        turn(box, panel.rotationDegrees);
        if (panel.clipContent) p.setClipRect(QRectF(box.topLeft() * kUnitsPerPt, box.size() * kUnitsPerPt), Qt::IntersectClip);
        if (panel.backgroundColor && isLayoutColor(*panel.backgroundColor)) {
            p.setPen(Qt::NoPen);
            p.setBrush(printColor(*panel.backgroundColor, kPageWhite));
            p.drawPath(rounded);
        }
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

    void page(const ComicBookExportPage& page, QSizeF size) {
        p.save();
        const QRectF whole(0, 0, size.width() * kUnitsPerPt, size.height() * kUnitsPerPt);
        p.setClipRect(whole);
        p.fillRect(whole, printColor(page.backgroundColor.value_or(std::string(kPageWhite)), kPageWhite));
        std::vector<const ComicBookExportPanel*> panels;
        for (const auto& x : page.panels) panels.push_back(&x);
        std::stable_sort(panels.begin(), panels.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        std::vector<const ComicBookExportElement*> elements;
        for (const auto& x : page.elements) elements.push_back(&x);
        std::stable_sort(elements.begin(), elements.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        for (const auto* panelRecord : panels) {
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
                                           const std::optional<QDateTime>& created) {
    if (hasBlockingIssue(ComicBookPreflight::run(d)))
        throw FixedLayoutStateError("Comic export has blocking preflight issues.");
    const double b = bleed && std::isfinite(d.bleedPt) && d.bleedPt > 0 ? d.bleedPt : 0;
    const QSizeF size(d.pageWidthPt + 2 * b, d.pageHeightPt + 2 * b);
    if (!(size.width() > 0) || !(size.height() > 0) || !drawableBox(QRectF(QPointF(), size)))
        throw FixedLayoutStateError("Comic export has invalid page dimensions.");
    const LetteringFaces faces = LetteringFaces::load(loader);
    std::map<std::string, const ComicBookExportAsset*> assets;
    for (const auto& a : d.assets) assets[a.id] = &a;
    ArtworkCache artwork(d, assets);

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(int(72 * kUnitsPerPt));
        writer.setTitle(QString::fromStdString(d.title));
        writer.setCreator(QStringLiteral("Tessarine Studio"));
        // Qt writes whole points: the page is made a little larger and cut to size afterwards.
        const QPageSize pageSize(QSizeF(std::ceil(size.width() - 1e-6), std::ceil(size.height() - 1e-6)),
                                 QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter p;
        if (!p.begin(&writer)) throw FixedLayoutStateError("The PDF cannot be written.");
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        PageWriter pages{p, writer, d, faces, artwork, b};
        for (std::size_t n = 0; n < d.pages.size(); ++n) {
            if (n > 0 && !writer.newPage()) throw FixedLayoutStateError("The PDF cannot be written.");
            pages.page(d.pages[n], size);
            if (b > 0) paintCropMarks(p, size, b);
            artwork.pageDone(n);
        }
        p.end();
    }
    QList<pdf::PageBox> boxes;
    for (std::size_t n = 0; n < std::max<std::size_t>(1, d.pages.size()); ++n) boxes.append(pdf::PageBox{size, b});
    const QString author = d.creator ? QString::fromStdString(*d.creator) : QString();
    return pdf::passJpegsThrough(pdf::setPageBoxes(bytes, boxes, author, created).bytes, artwork.jpegs());
}

}  // namespace tessarine_export::fixed_layout
