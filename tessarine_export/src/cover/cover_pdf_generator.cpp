#include "cover/cover_errors.h"
#include "cover/cover_render.h"

#include "format/font_library.h"
#include "pdf/font_bytes_loader.h"
#include "pdf/pdf_font_cache.h"
#include "pdf/pdf_page_boxes.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <cmath>
#include <map>
#include <numbers>

namespace tessarine_export::cover {

namespace {

// Device units per point: QPdfWriter at 720 dpi keeps positions and font sizes fine-grained.
constexpr double K = 10;

QRectF deviceRect(double x, double y, double w, double h) { return QRectF(x * K, y * K, w * K, h * K); }

std::string fontCacheKey(const CoverElement& e) {
    return e.fontKey + ":" + (e.bold ? "true" : "false") + ":" + (e.italic ? "true" : "false");
}

using FontMap = std::map<std::string, pdf::PdfFacePtr>;

FontMap loadFonts(const CoverComposition& c, const FontBytesLoader& loader) {
    FontMap fonts;
    for (const auto& e : c.elements) {
        if (e.type != CoverElementType::text) continue;
        const std::string key = fontCacheKey(e);
        if (fonts.contains(key)) continue;
        const BookFont* font = nullptr;
        for (const auto& f : FontLibrary::all)
            if (f.key == e.fontKey) font = &f;
        if (!font) throw CoverArgumentError("fontKey", "Unsupported font.", "\"" + e.fontKey + "\"");
        const std::string_view file = e.bold && e.italic ? font->boldItalicFile
                                      : e.bold           ? font->boldFile
                                      : e.italic         ? font->italicFile
                                                         : font->regularFile;
        fonts[key] = pdf::loadPdfFace(QString::fromUtf8(file.data(), qsizetype(file.size())), loader);
    }
    return fonts;
}

void drawImageCovering(QPainter& p, const QImage& image, const QRectF& box, bool cover) {
    if (image.isNull() || box.width() <= 0 || box.height() <= 0) return;
    const double sx = box.width() / image.width();
    const double sy = box.height() / image.height();
    const double scale = cover ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.drawImage(target, image);
    p.restore();
}

QImage croppedImage(const QByteArray& bytes, const PrintCoverCrop& crop) {
    return QImage::fromData(CoverCompositionPdfGenerator::croppedBytes(bytes, crop));
}

// Draws a text element's lines wrapped at `box`'s width, the block centred in the box.
void drawText(QPainter& p, QPaintDevice* device, const CoverElement& e, const pdf::PdfFacePtr& face,
              const QRectF& box) {
    QFont font = face->font(e.fontSizePt);
    font.setLetterSpacing(QFont::AbsoluteSpacing, e.letterSpacingPt * K);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(e.alignment == CoverTextAlignment::left    ? Qt::AlignLeft
                        : e.alignment == CoverTextAlignment::right ? Qt::AlignRight
                                                                   : Qt::AlignHCenter);
    const double step = e.fontSizePt * e.lineHeight * K;
    QList<std::shared_ptr<QTextLayout>> layouts;
    double total = 0;
    for (const QString& paragraph : QString::fromStdString(e.text).split(QLatin1Char('\n'))) {
        auto layout = std::make_shared<QTextLayout>(paragraph, font, device);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, total));
            total += step;
        }
        layout->endLayout();
        layouts.append(layout);
    }
    const double top = box.top() + (box.height() - total) / 2;
    p.setPen(QColor(QString::fromStdString(e.color)));
    for (const auto& layout : layouts) {
        // Lines sit in their step, the extra leading shared above and below.
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double leading = (step - line.height()) / 2;
            line.draw(&p, QPointF(box.left(), top + leading));
        }
    }
}

struct Painter {
    QPainter& p;
    QPaintDevice* device;
    const CoverComposition& c;
    const std::map<std::string, const PrintCoverAsset*>& assets;
    const FontMap& fonts;

    void surface(const CoverSurfaceStyle& style, const PrintCoverRect& r, bool outerBleed, double fullHeight,
                 double bleed) {
        const double left = outerBleed && r.x == bleed ? 0 : r.x;
        const double width = r.width + (outerBleed ? bleed : 0);
        const bool tall = outerBleed || bleed > 0;
        const QRectF box = deviceRect(left, tall ? 0 : r.y, width, tall ? fullHeight : r.height);
        p.fillRect(box, QColor(QString::fromStdString(style.background)));
        if (!style.assetId) return;
        const auto it = assets.find(*style.assetId);
        if (it == assets.end() || !it->second->bytes) return;
        drawImageCovering(p, croppedImage(*it->second->bytes, style.crop), box, true);
    }

    void element(const CoverElement& e, const PrintCoverRect& r) {
        const double w = e.width * r.width;
        const double h = e.height * r.height;
        const QRectF box = deviceRect(r.x + e.x * r.width, r.y + e.y * r.height, w, h);
        const bool turned = isQuarterTurn(e.rotationDegrees);
        // Content is laid out around the origin, then moved to the box centre and turned. A positive
        // angle turns counter-clockwise on the printed page.
        const QRectF local = turned ? QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width())
                                    : QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height());
        p.save();
        p.setOpacity(e.opacity);
        p.translate(box.center());
        p.rotate(-e.rotationDegrees);
        if (e.type == CoverElementType::image) {
            const auto it = assets.find(e.assetId);
            if (it == assets.end() || !it->second->bytes) throw CoverStateError("Cover artwork is unavailable.");
            drawImageCovering(p, croppedImage(*it->second->bytes, e.crop), local, e.fit == CoverImageFit::cover);
        } else {
            drawText(p, device, e, fonts.at(fontCacheKey(e)), local);
        }
        p.restore();
    }

    void elements(CoverSurface which, const PrintCoverRect& r) {
        std::vector<const CoverElement*> list;
        for (const auto& e : c.elements)
            if (e.surface == which) list.push_back(&e);
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        for (const auto* e : list) element(*e, r);
    }
};

}  // namespace

QByteArray CoverCompositionPdfGenerator::croppedBytes(const QByteArray& bytes, const PrintCoverCrop& crop) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) throw CoverStateError("Cover artwork is corrupt.");
    const int W = image.width();
    const int H = image.height();
    const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    const int left = std::clamp(round(crop.x * W), 0, W - 1);
    const int top = std::clamp(round(crop.y * H), 0, H - 1);
    const int width = std::clamp(round(crop.width * W), 1, W - left);
    const int height = std::clamp(round(crop.height * H), 1, H - top);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.copy(left, top, width, height).save(&buffer, "PNG");
    return png;
}

QByteArray CoverCompositionPdfGenerator::generateWrap(const CoverRenderDocument& input, const FontBytesLoader& loader) {
    CoverRenderDocument document = input;
    document.composition = input.composition.validated();
    for (const auto& issue : CoverCompositionPreflight::run(document))
        if (issue.severity == PrintCoverIssueSeverity::error)
            throw CoverStateError("Cover export has blocking preflight issues.");
    const PrintCoverGeometry g = document.geometry();
    const FontMap fonts = loadFonts(document.composition, loader);
    std::map<std::string, const PrintCoverAsset*> assets;
    for (const auto& a : document.assets) assets[a.assetId] = &a;

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(int(72 * K));
        writer.setTitle(QString::fromStdString(document.title));
        writer.setCreator(QStringLiteral("Tessarine Studio"));
        // Qt writes whole points: the page is made a little larger and cut to size afterwards.
        const QPageSize size(QSizeF(std::ceil(g.totalWidthPt - 1e-6), std::ceil(g.totalHeightPt - 1e-6)),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter p;
        if (!p.begin(&writer)) throw std::runtime_error("The PDF cannot be written.");
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setClipRect(deviceRect(0, 0, g.totalWidthPt, g.totalHeightPt));
        Painter painter{p, &writer, document.composition, assets, fonts};
        const CoverComposition& c = document.composition;
        painter.surface(c.back, g.backRect, true, g.totalHeightPt, c.bleedPt);
        painter.surface(c.front, g.frontRect, true, g.totalHeightPt, c.bleedPt);
        painter.surface(c.spine, g.spineRect, false, g.totalHeightPt, c.bleedPt);
        painter.elements(CoverSurface::front, g.frontRect);
        painter.elements(CoverSurface::back, g.backRect);
        painter.elements(CoverSurface::spine, g.spineRect);
        p.end();
    }
    const QString author = document.creator ? QString::fromStdString(*document.creator) : QString();
    return pdf::setPageBoxes(bytes, {pdf::PageBox{QSizeF(g.totalWidthPt, g.totalHeightPt)}}, author, document.created)
        .bytes;
}

}  // namespace tessarine_export::cover
