#pragma once

// Turns the one-page PDF of a cover surface into the PNG the server keeps as the book's front or
// back picture: 300 dpi, so a 6 x 9 inch surface becomes 1800 x 2700 pixels.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>

namespace tessarine_studio {

struct CoverSurfaceRasterizer {
    static constexpr double kDotsPerInch = 300;
    // The first page at `dotsPerInch`. Fails with "Expected one cover surface page." when the PDF
    // gives no page. Pure work: any thread.
    static QImage renderFirstPage(const QByteArray& pdf, double dotsPerInch = kDotsPerInch);
    static QByteArray rasterizeNow(const QByteArray& pdf);
    // The same on the thread pool, handed back on this thread.
    static QCoro::Task<QByteArray> rasterize(QByteArray pdf);
};

}  // namespace tessarine_studio
