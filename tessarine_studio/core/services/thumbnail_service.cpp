/*
 * Turns a widget into a small PNG and hands it to an uploader, holding back repeated attempts for
 * the same item. capture ties the steps together: it checks the time of the item's last attempt,
 * works out the size and ratio, renders, awaits the upload and reports the path. The attempt times
 * are the shared state: a time is stored before the work begins and removed when nothing could be
 * rendered or something failed, so only a success or an attempt in progress holds back the next
 * one.
 */
#include "core/services/thumbnail_service.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace tessarine_studio {

ThumbnailService::ThumbnailService(Uploader uploader, Clock clock)
    : uploader_(std::move(uploader)), clock_(std::move(clock)) {}

ThumbnailService& ThumbnailService::instance() {
    // Until setUploader is called, an upload fails with this error, which capture prints.
    static ThumbnailService service([](QByteArray, QString) -> QCoro::Task<QString> {
        throw std::runtime_error("no thumbnail upload configured");
        // Never reached, but a co_return makes the lambda a coroutine, so the error travels in the
        // task and appears where it is awaited.
        co_return QString();
    });
    return service;
}

std::int64_t ThumbnailService::now() const {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double ThumbnailService::thumbnailPixelRatio(const QSize& logicalSize) {
    const int longer = std::max(logicalSize.width(), logicalSize.height());
    // A missing widget yields an invalid QSize of -1 x -1, and capture asks for the ratio before
    // capturePng turns such a boundary away. This also prevents a division by zero.
    if (longer <= 0) return 1.0;
    return std::clamp(400.0 / longer, 0.1, 3.0);
}

QSize ThumbnailService::captureSize(const BoundaryKey& boundary) {
    QWidget* widget = boundary.data();
    if (!widget) return QSize();
    // ThumbnailCanvas is not a QWidget, so this cast looks across to another base of the same
    // object.
    if (const auto* canvas = dynamic_cast<const ThumbnailCanvas*>(widget)) return canvas->thumbnailCanvasSize();
    return widget->size();
}

std::optional<QByteArray> ThumbnailService::capturePng(const BoundaryKey& boundary, double pixelRatio) {
    QWidget* widget = boundary.data();
    if (!widget || !widget->isVisible()) return std::nullopt;
    const QSize logical = captureSize(boundary);
    if (logical.width() <= 0 || logical.height() <= 0) return std::nullopt;
    if (auto* canvas = dynamic_cast<ThumbnailCanvas*>(widget)) {
        const QImage drawing = canvas->renderThumbnailCanvas(pixelRatio);
        if (drawing.isNull()) throw std::runtime_error("the canvas is too large to capture");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!drawing.save(&buffer, "PNG")) throw std::runtime_error("PNG encoding failed");
        if (png.isEmpty()) return std::nullopt;
        return png;
    }

    // Rounding up keeps a partly covered last row or column, and the minimum of 1 keeps the image
    // valid: 10000 x 10 at 0.1 becomes 1000 x 1.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(logical.width() * pixelRatio))),
                       std::max(1, static_cast<int>(std::ceil(logical.height() * pixelRatio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw std::runtime_error("cannot allocate the thumbnail image");
    // Set before painting, so that the painter takes logical coordinates and scales them to the
    // image's pixels.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("PNG encoding failed");
    if (png.isEmpty()) return std::nullopt;
    return png;
}

QCoro::Task<void> ThumbnailService::capture(QString itemId, BoundaryKey boundary,
                                            std::function<void(const QString&)> onUploaded, bool force) {
    const std::int64_t started = now();
    if (!force) {
        const auto it = lastAttempt_.find(itemId);
        // An attempt exactly 45 s after the last one goes through.
        if (it != lastAttempt_.end() && started - it->second < kMinimumIntervalUs) co_return;
    }
    // An attempt in progress blocks further unforced ones.
    lastAttempt_[itemId] = started;
    try {
        const QSize size = captureSize(boundary);
        const auto png = capturePng(boundary, thumbnailPixelRatio(size));
        if (!png) {
            lastAttempt_.erase(itemId);
            co_return;
        }
        // The item's mark stays in place while the upload is awaited. onUploaded runs inside the
        // same try, so an exception from it counts as a failed attempt.
        const QString path = co_await uploader_(*png, itemId);
        onUploaded(path);
    } catch (const std::exception& e) {
        lastAttempt_.erase(itemId);
        qWarning().noquote()
            << QStringLiteral("ThumbnailService.capture failed for %1: %2").arg(itemId, QString::fromUtf8(e.what()));
    } catch (...) {
        lastAttempt_.erase(itemId);
        qWarning().noquote() << QStringLiteral("ThumbnailService.capture failed for %1: unknown error").arg(itemId);
    }
}

}  // namespace tessarine_studio
