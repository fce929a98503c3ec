#pragma once

// A painted canvas that the author can pan and zoom: a scene of logical size shown through a
// uniform scale and a translation. Subclasses paint the scene in scene coordinates and get only
// the part a paint event exposes; hit tests map view points back to the scene. Ctrl + wheel
// zooms about the pointer, the wheel pans, the middle button drags the scene.
//
// The scene is rasterised into an image on a worker of the global thread pool while the UI thread
// waits, then blitted: on the UI thread Qt's raster engine splits every large fill across that
// pool and waits for it, primitive by primitive, which costs far more than the fill. Subclasses'
// paintScene and paintViewBackground therefore run on that worker: they may read the widget's
// state (the UI thread is blocked meanwhile) but must not touch QPixmap, QIcon, the network or
// other widgets; prepareScene, run first on the UI thread, may. A subclass whose painting only
// reads may have a frame painted in horizontal bands on several workers at once (paintsInBands).

#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

#include <functional>

namespace tessarine_studio {

class PanZoomCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PanZoomCanvas(QWidget* parent = nullptr);

    void setSceneSize(const QSizeF& size);
    QSizeF sceneSize() const { return sceneSize_; }
    void setScaleLimits(double minimum, double maximum);
    double minimumScale() const { return minScale_; }
    double maximumScale() const { return maxScale_; }
    // How far past the scene's edges panning may go, in scene units.
    void setBoundaryMargins(const QMarginsF& margins) { margins_ = margins; }

    double scale() const { return scale_; }
    QPointF translation() const { return translation_; }
    // Scene to view: translate, then scale uniformly.
    QTransform sceneTransform() const;
    // Sets the matrix as given (no limits applied); emits transformChanged when it changed.
    void setSceneTransform(double scale, const QPointF& translation);
    void resetSceneTransform() { setSceneTransform(1.0, QPointF()); }

    // Scales by `factor` about the view point, clamped into the limits; the scene point under
    // it stays put. False when the scale is already at the limit.
    bool zoomAbout(const QPointF& viewPoint, double factor);
    // About the centre of the view.
    bool zoomBy(double factor);
    // Moves the scene by a view distance, kept within the boundary margins.
    void panBy(const QPointF& viewDelta);

    QPointF mapToScene(const QPointF& viewPoint) const;
    QPointF mapFromScene(const QPointF& scenePoint) const;
    QRectF visibleSceneRect() const;

    // The whole scene, not the viewport, at the pixel ratio; a null image when it would be too
    // large for an image.
    QImage renderScene(double pixelRatio, const QColor& background = Qt::transparent);
    static bool fitsInImage(const QSizeF& size, double pixelRatio);

    // Runs `work` on a worker of the global thread pool and waits for it; on the calling thread
    // when that already is a pool worker or no worker is free. Exceptions reach the caller.
    static void rasterizeOnPool(const std::function<void()>& work);
    // Runs `paintBand` for every band from 0 to `bands` on as many pool workers at once as are
    // free, and waits for all; on the calling thread when that is a pool worker or none is free.
    // The first exception reaches the caller.
    static void paintBands(int bands, const std::function<void(int band)>& paintBand);
    // How many bands a frame of that many rows is split into, after the pool's size.
    static int bandsFor(int rows);

    // Whether paintViewBackground covers every pixel it is given with an opaque colour: then a
    // frame is neither cleared first nor blended onto the widget, only copied, and nothing
    // beneath the widget is painted first.
    void setOpaqueViewBackground(bool opaque);
    bool opaqueViewBackground() const { return opaqueBackground_; }

Q_SIGNALS:
    void transformChanged();

protected:
    // Runs on the UI thread before the scene area is rasterised: the place for work that needs
    // it (starting loads, caches of pixmaps). Nothing by default.
    virtual void prepareScene(const QRectF& exposed);
    // Paints the scene; the painter is in scene coordinates, `exposed` is the scene area to draw.
    virtual void paintScene(QPainter& painter, const QRectF& exposed) = 0;
    // Paints behind the scene, in view coordinates; nothing by default.
    virtual void paintViewBackground(QPainter& painter, const QRect& exposed);
    // Whether this frame may be painted in horizontal bands, one painter each, on several pool
    // workers at once: paintViewBackground and paintScene then run side by side and must only
    // read, and each painter's device is its band's rows (`exposed` is the band's part). Asked on the
    // UI thread after prepareScene. No by default.
    virtual bool paintsInBands() const { return false; }

    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF clampedTranslation(const QPointF& t) const;
    // Paints the view area `part` into `target`, whose top left is the view point `origin`.
    void paintFramePart(QImage& target, const QPoint& origin, const QRect& part);

    QSizeF sceneSize_;
    double scale_ = 1.0;
    QPointF translation_;
    double minScale_ = 0.5;
    double maxScale_ = 10.0;
    QMarginsF margins_;
    bool middlePanning_ = false;
    bool opaqueBackground_ = false;
    QPointF lastPan_;
    QImage frame_;  // reused between paints of the same size
};

}  // namespace tessarine_studio
