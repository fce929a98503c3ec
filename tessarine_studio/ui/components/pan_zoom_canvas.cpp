#include "ui/components/pan_zoom_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>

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

void PanZoomCanvas::setScaleLimits(double minimum, double maximum) {
    minScale_ = minimum;
    maxScale_ = std::max(minimum, maximum);
}

QTransform PanZoomCanvas::sceneTransform() const {
    return QTransform(scale_, 0, 0, scale_, translation_.x(), translation_.y());
}

void PanZoomCanvas::setSceneTransform(double scale, const QPointF& translation) {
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
    setSceneTransform(target, QPointF(c.x() - target / s * (c.x() - t.x()), c.y() - target / s * (c.y() - t.y())));
    return true;
}

bool PanZoomCanvas::zoomBy(double factor) { return zoomAbout(QRectF(rect()).center(), factor); }

QPointF PanZoomCanvas::clampedTranslation(const QPointF& t) const {
    auto axis = [](double value, double view, double scene, double before, double after, double s) {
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
    const double w = std::ceil(size.width() * pixelRatio), h = std::ceil(size.height() * pixelRatio);
    // QImage's own limits: 32767 a side and 2 GiB of pixels; stay well inside the latter.
    return w >= 1 && h >= 1 && w <= 32767 && h <= 32767 && w * h * 4 <= double(1u << 30);
}

void PanZoomCanvas::rasterizeOnPool(const std::function<void()>& work) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) return work();
    QSemaphore done;
    std::exception_ptr failure;
    const bool started = pool->tryStart([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.release();
    });
    if (!started) return work();
    done.acquire();
    if (failure) std::rethrow_exception(failure);
}

QImage PanZoomCanvas::renderScene(double pixelRatio, const QColor& background) {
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
    if (frame_.size() != pixels) frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (frame_.isNull()) return;
    frame_.setDevicePixelRatio(ratio);
    // An opaque background covers the whole frame only at a whole pixel ratio; else the last
    // row and column may be partly outside it.
    const bool copied = opaqueBackground_ && ratio == std::floor(ratio);
    if (!copied) frame_.fill(Qt::transparent);
    const QRectF exposed =
        sceneTransform().inverted().mapRect(QRectF(area)).intersected(QRectF(QPointF(0, 0), sceneSize_));
    prepareScene(exposed);
    rasterizeOnPool([&] {
        // The image's origin is the exposed area's top left, in view coordinates.
        QPainter painter(&frame_);
        painter.translate(-area.topLeft());
        paintViewBackground(painter, area);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(sceneTransform() * QTransform::fromTranslate(-area.left(), -area.top()));
        paintScene(painter, exposed);
    });
    QPainter painter(this);
    if (copied) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), frame_);
}

void PanZoomCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint steps = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        if (steps.y() != 0) zoomAbout(event->position(), std::pow(1.1, steps.y() / 120.0));
    } else {
        const QPoint pixels = event->pixelDelta();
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
