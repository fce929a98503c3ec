/*
 * Supplies decoded pictures to the pages of a print book and writes the PDF in memory. A JPEG that
 * can be passed on whole is drawn as a numbered placeholder, and the last step puts the original
 * bytes in its place, so the list gathered while drawing must reach `finish` in unchanged order.
 * Construct, draw with newPage between pages, then call `finish` once.
 */
#include "fixed_layout/print_document.h"

#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/image_source.h"
#include "pdf/pdf_jpeg_pass.h"
#include "pdf/pdf_layout.h"
#include "pdf/pdf_page_boxes.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace tessarine_export::fixed_layout {

PrintArtwork::PrintArtwork(std::unordered_map<std::string, const QByteArray*> bytes,
                           std::unordered_map<std::string, std::size_t> lastPage)
    : bytes_(std::move(bytes)), lastPage_(std::move(lastPage)) {}

// Looks among placeholders, then decoded images, then the source bytes. A decoded image's pointer
// holds only until pageDone drops it.
std::optional<PrintArtwork::Art> PrintArtwork::art(const std::string& id) {
    if (const auto it = placeholders_.find(id); it != placeholders_.end())
        return Art{&it->second.first, it->second.second, true};
    if (const auto it = images_.find(id); it != images_.end()) return Art{&it->second, it->second.size(), !jpeg_[id]};
    const auto b = bytes_.find(id);
    if (b == bytes_.end() || !b->second || b->second->isEmpty()) return std::nullopt;
    const QByteArray& bytes = *b->second;
    const ImageSource source(bytes);
    if (source.format() == ImageFormat::jpeg) {
        const pdf::JpegInfo info = pdf::readJpegInfo(bytes);
        if (info.passable) {
            // The index is the JPEG's place in the list, so it is taken before the append. The
            // returned size is the real picture's, not the placeholder's.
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

void PrintArtwork::pageDone(std::size_t n) {
    // An image last used on page 4 survives pageDone(3) and goes with pageDone(4). Placeholders
    // stay until the end.
    for (auto it = images_.begin(); it != images_.end();)
        it = lastPage_[it->first] <= n ? images_.erase(it) : std::next(it);
}

// Members are destroyed in reverse order: painter, writer, buffer, bytes. Each uses the one before
// it, so the order matters.
struct PrintPdf::Impl {
    QSizeF size;
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
};

PrintPdf::PrintPdf(QSizeF pagePt, const std::string& title) : d(std::make_unique<Impl>()) {
    d->size = pagePt;
    d->buffer.open(QIODevice::WriteOnly);
    d->writer = std::make_unique<QPdfWriter>(&d->buffer);
    d->writer->setResolution(int(72 * pdf::kDeviceUnitsPerPt));
    d->writer->setTitle(QString::fromStdString(title));
    d->writer->setCreator(QStringLiteral("Tessarine Studio"));
    // The sheet is rounded up to whole points: 595.28 becomes 596. The small deduction keeps
    // rounding noise such as 612.0000001 from becoming 613. The exact size is kept for the page
    // boxes.
    const QPageSize pageSize(QSizeF(std::ceil(pagePt.width() - 1e-6), std::ceil(pagePt.height() - 1e-6)),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
    d->writer->setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    if (!d->painter.begin(d->writer.get())) throw FixedLayoutStateError("The PDF cannot be written.");
    d->painter.setRenderHint(QPainter::Antialiasing);
    d->painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

PrintPdf::~PrintPdf() {
    // Reached with an active painter when drawing failed; it must end before its writer goes.
    if (d->painter.isActive()) d->painter.end();
}

QPainter& PrintPdf::painter() { return d->painter; }

QPaintDevice* PrintPdf::device() { return d->writer.get(); }

void PrintPdf::newPage() {
    if (!d->writer->newPage()) throw FixedLayoutStateError("The PDF cannot be written.");
}

QByteArray PrintPdf::finish(std::size_t pageCount, double bleedPt, const std::optional<std::string>& author,
                            const std::optional<QDateTime>& created, const QList<QByteArray>& jpegs) {
    // The painter ends first, then the writer is destroyed so that its output is complete before
    // the bytes are read. No drawing is possible afterwards.
    d->painter.end();
    d->writer.reset();
    QList<pdf::PageBox> boxes;
    // An empty book is still one blank page.
    for (std::size_t n = 0; n < std::max<std::size_t>(1, pageCount); ++n) boxes.append(pdf::PageBox{d->size, bleedPt});
    const QString name = author ? QString::fromStdString(*author) : QString();
    return pdf::passJpegsThrough(pdf::setPageBoxes(d->bytes, boxes, name, created).bytes, jpegs);
}

}  // namespace tessarine_export::fixed_layout
