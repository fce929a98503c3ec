/*
 * Renders the first page of a PDF to an image, encodes it as PNG in memory, and can run both steps
 * as one background job; a failure in either step surfaces as an exception.
 */
#include "features/covers/cover_surface_rasterizer.h"

#include "features/export/export_io.h"

#include <QBuffer>
#include <QPdfDocument>

#include <cmath>
#include <stdexcept>

namespace tessarine_studio {

QImage CoverSurfaceRasterizer::renderFirstPage(const QByteArray& pdf, double dotsPerInch) {
    // QBuffer needs a writable array to point at, hence the copy; bytes and buffer are declared
    // before the document so that both outlive it.
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw std::runtime_error("Expected one cover surface page.");
    const QSizeF points = document.pagePointSize(0);
    // PDF points are 1/72 inch: 396 x 612 points at 300 dpi give 1650 x 2550 pixels.
    const QSize pixels(static_cast<int>(std::lround(points.width() * dotsPerInch / 72)),
                       static_cast<int>(std::lround(points.height() * dotsPerInch / 72)));
    QImage image = document.render(0, pixels);
    if (image.isNull()) throw std::runtime_error("Expected one cover surface page.");
    return image;
}

QByteArray CoverSurfaceRasterizer::rasterizeNow(const QByteArray& pdf) {
    const QImage image = renderFirstPage(pdf);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) throw std::runtime_error("The cover surface could not be written as PNG.");
    return png;
}

QCoro::Task<QByteArray> CoverSurfaceRasterizer::rasterize(QByteArray pdf) {
    auto work = std::function<QByteArray()>([pdf] { return rasterizeNow(pdf); });
    co_return co_await export_screens::inBackground<QByteArray>(work);
}

}  // namespace tessarine_studio
