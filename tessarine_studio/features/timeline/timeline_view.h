#pragma once

// TimelineView: the interactive picture of one timeline: a pan-and-zoom canvas that widens as
// the author zooms, with zoom buttons and Ctrl+= / Ctrl+- / Ctrl+0. It reports a click on an
// empty spot of a lane, a click on an event, and a long-press drag of an event to a new start;
// it never changes the timeline itself.

#include "features/timeline/timeline_painter.h"

#include "core/services/thumbnail_service.h"
#include "core/state/provider_container.h"
#include "ui/components/pan_zoom_canvas.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QToolButton;
class QAccessibleInterface;

namespace tessarine_studio {

// Thumbnails capture the whole canvas, not the part the viewport shows.
class TimelineView : public PanZoomCanvas, public ThumbnailCanvas {
    Q_OBJECT
public:
    using LaneTap = std::function<void(const TimelineCoordinate&, const std::optional<tessarine_client::UuidValue>&)>;
    using EventTap = std::function<void(const tessarine_client::TimelineEvent&)>;
    using EventMoved = std::function<void(const tessarine_client::TimelineEvent&, const TimelineCoordinate&)>;

    // Reads the "Main" lane preference from the container and follows it.
    TimelineView(ProviderContainer& container, QWidget* parent = nullptr);
    ~TimelineView() override;

    // The timeline must carry its bounds and every event's start (timelineLayoutProblem).
    void setTimeline(std::shared_ptr<const tessarine_client::Timeline> timeline);
    void setCallbacks(LaneTap onLaneTap, EventTap onEventTap, EventMoved onEventMoved);

    // The latest layout; null before the first build or when the timeline cannot be laid out.
    const std::shared_ptr<const TimelineResolvedLayout>& layout() const { return layout_; }
    double zoom() const { return zoom_; }
    QSizeF canvasSize() const { return sceneSize(); }
    bool isDragging() const { return dragEvent_.has_value(); }
    const std::optional<TimelineRange>& dragRange() const { return dragRange_; }
    const std::optional<QPointF>& hoverPoint() const { return hover_; }

    // The whole canvas as an image at the pixel ratio (not the viewport); null when too large.
    QImage renderCanvas(double pixelRatio);
    QSize thumbnailCanvasSize() const override {
        return QSize(int(std::ceil(sceneSize().width())), int(std::ceil(sceneSize().height())));
    }
    QImage renderThumbnailCanvas(double pixelRatio) override { return renderCanvas(pixelRatio); }

    // Hit tests in canvas coordinates.
    const TimelineResolvedLane* laneAt(const QPointF& canvasPoint) const;
    const TimelineResolvedEvent* eventAt(const QPointF& canvasPoint) const;
    TimelineCoordinate coordinateAt(double canvasX) const;

    // Gesture steps, in view coordinates (the mouse handlers and tests call them).
    void handleTap(const QPointF& viewPoint);
    void handleHover(const QPointF& viewPoint);
    void handleLongPressStart(const QPointF& viewPoint);
    void handleLongPressMove(const QPointF& viewPoint);
    void handleLongPressEnd();

    void zoomIn() { zoomBy(1.25); }
    void zoomOut() { zoomBy(0.8); }
    void fitToView() { resetSceneTransform(); }

    // One label per event, lanes top to bottom, each lane's events in order.
    std::vector<QString> accessibleEventLabels() const;
    int accessibleEventCount() const;
    QString accessibleEventLabel(int index) const;
    QRectF accessibleEventRect(int index) const;  // in view coordinates
    void activateAccessibleEvent(int index);
    QAccessibleInterface* accessibleEventChild(int index);

    QSize sizeHint() const override;

protected:
    void paintScene(QPainter& painter, const QRectF& exposed) override;
    void paintViewBackground(QPainter& painter, const QRect& exposed) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void handleTransform();
    void layoutZoomControls();
    std::optional<TimelineRange> rangeFor(const TimelineResolvedEvent& event) const;
    const TimelineResolvedEvent* accessibleEvent(int index, const TimelineResolvedLane** lane = nullptr) const;
    void dropAccessibleChildren();

    ProviderContainer& container_;
    ProviderSubscription mainRowSubscription_;
    bool showMainRow_ = false;
    std::shared_ptr<const tessarine_client::Timeline> timeline_;
    std::shared_ptr<const TimelineResolvedLayout> layout_;
    QString problem_;
    TimelineTextMetrics metrics_;
    double zoom_ = 1.0;
    std::optional<QPointF> hover_;
    std::optional<tessarine_client::TimelineEvent> dragEvent_;
    std::optional<TimelineRange> dragRange_;
    LaneTap onLaneTap_;
    EventTap onEventTap_;
    EventMoved onEventMoved_;

    enum class Press { none, pressed, panning, dragging };
    Press press_ = Press::none;
    QPointF pressPoint_;
    QPointF lastPoint_;
    QTimer longPress_;
    QWidget* controls_ = nullptr;
    bool focusedOnce_ = false;
    std::vector<unsigned> accessibleChildren_;
};

}  // namespace tessarine_studio
