/*
 * Holds the view as one uniform scale and one translation, and turns input into changes of that
 * pair. Wheel and middle-button handlers go through zoomAbout and panBy, which both end in
 * setSceneTransform, where a repaint is scheduled and listeners are told. A paint event maps its
 * area back to scene coordinates, calls prepareScene, has paintFramePart fill frame_ through the
 * pool helpers, and then draws that image onto the widget. The helpers block until their work is
 * finished, so the lambdas may capture locals and the frame by reference.
 */
#include "ui/components/pan_zoom_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>

namespace tessarine_studio {

PanZoomCanvas::PanZoomCanvas(QWidget* parent) : QWidget(parent) {}

void PanZoomCanvas::setSceneSize(const QSizeF& size) {
    if (size == sceneSize_) return;
    sceneSize_ = size;
    update();
}

void PanZoomCanvas::setOpaqueViewBackground(bool opaque) {
    opaqueBackground_ = opaque;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

// Raising the maximum to at least the minimum keeps the std::clamp in zoomAbout valid: limits of 2
// and 1 become 2 and 2. The current scale is left alone until the next zoom.
void PanZoomCanvas::setScaleLimits(double minimum, double maximum) {
    minScale_ = minimum;
    maxScale_ = std::max(minimum, maximum);
}

QTransform PanZoomCanvas::sceneTransform() const {
    return QTransform(scale_, 0, 0, scale_, translation_.x(), translation_.y());
}

void PanZoomCanvas::setSceneTransform(double scale, const QPointF& translation) {
    // Without this exit, a pan already stopped at the boundary would repaint and signal for
    // nothing, and a listener that writes the same transform back would recurse.
    if (scale == scale_ && translation == translation_) return;
    scale_ = scale;
    translation_ = translation;
    update();
    Q_EMIT transformChanged();
}

bool PanZoomCanvas::zoomAbout(const QPointF& c, double factor) {
    const double s = scale_;
    const double target = std::clamp(factor * s, minScale_, maxScale_);
    if (target == s) return false;
    const QPointF t = translation_;
    // Solves for the translation that maps the scene point under c to c again. With scale 1,
    // translation 0, c.x 100 and factor 2, the new translation is 100 - 2 * 100 = -100, and scene
    // x 100 still lands on 2 * 100 - 100 = 100. The boundary margins are not applied here, as they
    // could move the anchor; the next pan applies them.
    setSceneTransform(target, QPointF(c.x() - target / s * (c.x() - t.x()), c.y() - target / s * (c.y() - t.y())));
    return true;
}

bool PanZoomCanvas::zoomBy(double factor) { return zoomAbout(QRectF(rect()).center(), factor); }

QPointF PanZoomCanvas::clampedTranslation(const QPointF& t) const {
    auto axis = [](double value, double view, double scene, double before, double after, double s) {
        // At high the leading margin touches the start of the view, at low the trailing margin
        // touches its end. A 1000-wide scene in a 400-wide view at scale 1 without margins may
        // move between -600 and 0. A 200-wide scene gives low 200 and high 0, hence the min and
        // max below: it may then move anywhere inside the view.
        const double high = before * s;
        const double low = view - (scene + after) * s;
        return std::clamp(value, std::min(low, high), std::max(low, high));
    };
    return QPointF(axis(t.x(), width(), sceneSize_.width(), margins_.left(), margins_.right(), scale_),
                   axis(t.y(), height(), sceneSize_.height(), margins_.top(), margins_.bottom(), scale_));
}

void PanZoomCanvas::panBy(const QPointF& viewDelta) {
    setSceneTransform(scale_, clampedTranslation(translation_ + viewDelta));
}

QPointF PanZoomCanvas::mapToScene(const QPointF& p) const { return (p - translation_) / scale_; }

QPointF PanZoomCanvas::mapFromScene(const QPointF& p) const { return p * scale_ + translation_; }

QRectF PanZoomCanvas::visibleSceneRect() const {
    return QRectF(mapToScene(QPointF(0, 0)), mapToScene(QPointF(width(), height())));
}

bool PanZoomCanvas::fitsInImage(const QSizeF& size, double pixelRatio) {
    // Computed in double, so huge sizes cannot overflow before they are compared, and a NaN fails
    // the comparisons. A 16384 by 16384 image takes exactly 1 GiB and still passes.
    const double w = std::ceil(size.width() * pixelRatio), h = std::ceil(size.height() * pixelRatio);
    // QImage's own limits: 32767 a side and 2 GiB of pixels; stay well inside the latter.
    return w >= 1 && h >= 1 && w <= 32767 && h <= 32767 && w * h * 4 <= double(1u << 30);
}

void PanZoomCanvas::rasterizeOnPool(const std::function<void()>& work) {
    QThreadPool* pool = QThreadPool::globalInstance();
    // A worker that waited for another worker could deadlock once all pool threads were waiting,
    // so nested calls run in place.
    if (pool->contains(QThread::currentThread())) return work();
    QSemaphore done;
    std::exception_ptr failure;
    // tryStart refuses when no thread is free, where start would queue the job and leave the
    // caller blocked behind unrelated work.
    const bool started = pool->tryStart([&] {
        try {
            work();
        } catch (...) {
            // An exception must not escape into the pool's thread. It is stored before the
            // release, so the caller sees it once acquire returns.
            failure = std::current_exception();
        }
        done.release();
    });
    if (!started) return work();
    done.acquire();
    if (failure) std::rethrow_exception(failure);
}

QImage PanZoomCanvas::renderScene(double pixelRatio, const QColor& background) {
    // Must come before the casts to int below, which need sizes that fit.
    if (!fitsInImage(sceneSize_, pixelRatio)) return QImage();
    QImage image(int(std::ceil(sceneSize_.width() * pixelRatio)), int(std::ceil(sceneSize_.height() * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(background);
    const QRectF whole(QPointF(0, 0), sceneSize_);
    prepareScene(whole);
    rasterizeOnPool([&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Only the pixel ratio is applied: the current pan and zoom have no effect on this image.
        painter.scale(pixelRatio, pixelRatio);
        paintScene(painter, whole);
    });
    return image;
}

void PanZoomCanvas::prepareScene(const QRectF&) {}

void PanZoomCanvas::paintViewBackground(QPainter&, const QRect&) {}

void PanZoomCanvas::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect();
    if (area.isEmpty()) return;
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
    // Rounded up so a fractional edge keeps its pixels: 101 view columns at ratio 1.5 need 152.
    // Repaints of the same pixel size skip the allocation.
    if (frame_.size() != pixels) frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (frame_.isNull()) return;
    frame_.setDevicePixelRatio(ratio);
    // An opaque background covers the whole frame only at a whole pixel ratio; else the last
    // row and column may be partly outside it.
    const bool copied = opaqueBackground_ && ratio == std::floor(ratio);
    // The reused frame still holds the previous paint, which would show through wherever the new
    // one is transparent.
    if (!copied) frame_.fill(Qt::transparent);
    const QRectF exposed =
        sceneTransform().inverted().mapRect(QRectF(area)).intersected(QRectF(QPointF(0, 0), sceneSize_));
    prepareScene(exposed);
    // Bands need whole device rows per view row, so that no row is shared by two painters.
    const int bands = paintsInBands() && ratio == std::floor(ratio) ? bandsFor(area.height()) : 1;
    if (bands <= 1) {
        rasterizeOnPool([&] { paintFramePart(frame_, area.topLeft(), area); });
    } else {
        uchar* const bits = frame_.bits();  // here: taking them may detach the image
        paintBands(bands, [&](int band) {
            // A painter of its own on the band's rows of the frame: the raster engine's work
            // follows what lands on its device, so each band costs its share.
            const int top = area.top() + area.height() * band / bands;
            // The next band computes its top with the same formula, so bands meet without gap or
            // overlap: 200 rows in 3 bands split at 0, 66, 133 and 200.
            const int bottom = area.top() + area.height() * (band + 1) / bands;
            const int row = int(std::lround((top - area.top()) * ratio));
            const int rows = int(std::lround((bottom - area.top()) * ratio)) - row;
            // Wraps the frame's own memory without copying, so frame_ must not be reallocated or
            // detached until paintBands returns.
            QImage part(bits + qsizetype(row) * frame_.bytesPerLine(), frame_.width(), rows, frame_.bytesPerLine(),
                        frame_.format());
            part.setDevicePixelRatio(ratio);
            paintFramePart(part, QPoint(area.left(), top), QRect(area.left(), top, area.width(), bottom - top));
        });
    }
    QPainter painter(this);
    // Source mode overwrites the widget's pixels instead of blending, which is right only when the
    // frame is opaque throughout.
    if (copied) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), frame_);
}

void PanZoomCanvas::paintFramePart(QImage& target, const QPoint& origin, const QRect& part) {
    const QRectF exposed = sceneTransform().inverted().mapRect(QRectF(part)).intersected(QRectF(QPointF(0, 0), sceneSize_));
    // The image's origin is `origin`, in view coordinates.
    QPainter painter(&target);
    painter.translate(-origin);
    paintViewBackground(painter, part);
    painter.setRenderHint(QPainter::Antialiasing);
    // setTransform replaces the translate above, so the origin has to be subtracted again. The
    // left factor applies first: scene to view, then view to image.
    painter.setTransform(sceneTransform() * QTransform::fromTranslate(-origin.x(), -origin.y()));
    paintScene(painter, exposed);
}

int PanZoomCanvas::bandsFor(int rows) {
    // A band shorter than this costs more in what every painter sets up than it saves.
    constexpr int kShortestBand = 64;
    constexpr int kMostBands = 8;
    const int workers = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    // 200 rows give 3 bands if the pool has that many threads; fewer than 128 rows give one. The
    // floor of 1 on workers keeps the clamp's upper bound from falling below its lower one.
    return std::clamp(rows / kShortestBand, 1, std::min(workers, kMostBands));
}

void PanZoomCanvas::paintBands(int bands, const std::function<void(int band)>& paintBand) {
    QThreadPool* pool = QThreadPool::globalInstance();
    std::atomic<int> next{0};
    std::mutex failed;
    std::exception_ptr failure;
    // Each worker takes the next band left: bands of a worker that could not start are painted
    // by the others.
    const auto work = [&] {
        // fetch_add hands out each index once, so no band is painted twice. A band that throws
        // does not stop the remaining ones.
        for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) {
            try {
                paintBand(band);
            } catch (...) {
                const std::lock_guard lock(failed);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    if (pool->contains(QThread::currentThread())) {
        work();
    } else {
        QSemaphore done;
        int started = 0;
        for (int i = 0; i < bands; ++i) {
            // Every successful start is matched by one release, which the acquire below counts on.
            // work catches what paintBand throws, so the release is reached.
            if (!pool->tryStart([&] {
                    work();
                    done.release();
                }))
                break;
            ++started;
        }
        if (started == 0) work();
        // Returns at once when nothing started. Otherwise it also keeps the captured locals alive
        // until the last worker is done with them.
        done.acquire(started);
    }
    if (failure) std::rethrow_exception(failure);
}

void PanZoomCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint steps = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // A usual wheel notch is 120 units, so one notch scales by 1.1, two by 1.21, and a notch
        // back by 1 / 1.1.
        if (steps.y() != 0) zoomAbout(event->position(), std::pow(1.1, steps.y() / 120.0));
    } else {
        const QPoint pixels = event->pixelDelta();
        // Devices that report pixel deltas pan by exactly those; otherwise a notch of 120 moves
        // the scene 60 view units.
        panBy(pixels.isNull() ? QPointF(steps) / 2.0 : QPointF(pixels));
    }
    event->accept();
}

void PanZoomCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        middlePanning_ = true;
        lastPan_ = event->position();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PanZoomCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (middlePanning_) {
        panBy(event->position() - lastPan_);
        // Advances even when the pan was stopped at the boundary, so the scene follows as soon as
        // the pointer turns back.
        lastPan_ = event->position();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PanZoomCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (middlePanning_ && event->button() == Qt::MiddleButton) {
        middlePanning_ = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tessarine_studio
