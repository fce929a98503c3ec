#pragma once
// Thumbnail service (core): small pictures of planning editors for their cards.

#include <QByteArray>
#include <QImage>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace tessarine_studio {

// A capture area that draws more than it shows (a canvas wider than its viewport): captures take
// its whole drawing, not the widget's visible part.
class ThumbnailCanvas {
public:
    virtual ~ThumbnailCanvas() = default;
    // The drawing's size in logical pixels.
    virtual QSize thumbnailCanvasSize() const = 0;
    // The drawing at the pixel ratio; a null image when it cannot be made.
    virtual QImage renderThumbnailCanvas(double pixelRatio) = 0;
};

// Renders the visible canvas of an open planning editor into a small PNG, uploads it as the
// item's thumbnail and hands the stored path back. Unforced uploads of one item are limited to
// one attempt per 45 seconds.
class ThumbnailService {
public:
    // The capture area: the widget that holds the editor's canvas. It is dropped when destroyed.
    using BoundaryKey = QPointer<QWidget>;
    // Uploads the PNG for the item and gives the stored path.
    using Uploader = std::function<QCoro::Task<QString>(QByteArray png, QString itemId)>;
    using Clock = std::function<std::int64_t()>;  // microseconds

    static constexpr std::int64_t kMinimumIntervalUs = 45'000'000;

    explicit ThumbnailService(Uploader uploader, Clock clock = {});

    // The service of the run. Start-up sets its uploader to the server's planning-thumbnail upload.
    static ThumbnailService& instance();
    void setUploader(Uploader uploader) { uploader_ = std::move(uploader); }

    // Captures and uploads unless the item had an attempt less than 45 s ago (or `force`).
    // Never fails: a failure is printed and unblocks the next attempt.
    QCoro::Task<void> capture(QString itemId, BoundaryKey boundary, std::function<void(const QString&)> onUploaded,
                              bool force = false);

    // The PNG of the boundary at the given pixel ratio; nothing when it cannot be rendered (gone,
    // hidden or of zero size). A ThumbnailCanvas gives its whole drawing. Rendering and encoding
    // errors reach the caller.
    static std::optional<QByteArray> capturePng(const BoundaryKey& boundary, double pixelRatio);

    // The logical size a capture of the boundary has.
    static QSize captureSize(const BoundaryKey& boundary);

    // 400 / the longer side, clamped to 0.1 … 3.0.
    static double thumbnailPixelRatio(const QSize& logicalSize);

private:
    std::int64_t now() const;

    Uploader uploader_;
    Clock clock_;
    std::unordered_map<QString, std::int64_t> lastAttempt_;
};

}  // namespace tessarine_studio
