#include "ui/components/pan_zoom_canvas.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace tessarine_studio {
namespace {

// Records what it was asked to paint and fills the scene with one colour.
class RecordingCanvas : public PanZoomCanvas {
public:
    std::vector<QRectF> exposed;

protected:
    void paintScene(QPainter& painter, const QRectF& area) override {
        exposed.push_back(area);
        painter.fillRect(area, Qt::red);
    }
};

TEST(PanZoomCanvasTest, ZoomKeepsThePointUnderTheCentreAndStopsAtItsLimits) {
    RecordingCanvas canvas;
    canvas.resize(400, 200);
    canvas.setSceneSize(QSizeF(1000, 500));
    int changes = 0;
    QObject::connect(&canvas, &PanZoomCanvas::transformChanged, [&] { ++changes; });
    const QPointF centre(200, 100);
    const QPointF before = canvas.mapToScene(centre);
    std::vector<double> scales;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(canvas.zoomBy(1.25));
        scales.push_back(canvas.scale());
        const QPointF after = canvas.mapToScene(centre);
        EXPECT_NEAR(after.x(), before.x(), 1e-9);
        EXPECT_NEAR(after.y(), before.y(), 1e-9);
    }
    EXPECT_EQ(scales, (std::vector<double>{1.25, 1.5625, 1.953125}));
    while (canvas.zoomBy(1.25)) {
    }
    EXPECT_EQ(canvas.scale(), 10);
    const int atLimit = changes;
    EXPECT_FALSE(canvas.zoomBy(1.25));
    EXPECT_EQ(changes, atLimit);  // the matrix did not change
    while (canvas.zoomBy(0.8)) {
    }
    EXPECT_EQ(canvas.scale(), 0.5);
    canvas.resetSceneTransform();
    EXPECT_EQ(canvas.scale(), 1);
    EXPECT_EQ(canvas.translation(), QPointF());
}

TEST(PanZoomCanvasTest, PanningStaysWithinTheMargins) {
    RecordingCanvas canvas;
    canvas.resize(400, 200);
    canvas.setSceneSize(QSizeF(1000, 500));
    canvas.setBoundaryMargins(QMarginsF(80, 50, 80, 50));
    canvas.panBy(QPointF(500, 500));
    EXPECT_EQ(canvas.translation(), QPointF(80, 50));
    canvas.panBy(QPointF(-5000, -5000));
    EXPECT_EQ(canvas.translation(), QPointF(400 - 1080, 200 - 550));
    EXPECT_EQ(canvas.mapFromScene(canvas.mapToScene(QPointF(13, 17))), QPointF(13, 17));
}

TEST(PanZoomCanvasTest, PaintsOnlyTheExposedSceneArea) {
    RecordingCanvas canvas;
    canvas.resize(400, 200);
    canvas.setSceneSize(QSizeF(1000, 500));
    canvas.setSceneTransform(2.0, QPointF(-100, 0));
    canvas.exposed.clear();
    QImage target(400, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.render(&target, QPoint(), QRegion(0, 0, 100, 50));
    ASSERT_FALSE(canvas.exposed.empty());
    EXPECT_EQ(canvas.exposed.back(), QRectF(50, 0, 50, 25));
}

TEST(PanZoomCanvasTest, RendersTheWholeSceneOrNothingWhenTooLarge) {
    RecordingCanvas canvas;
    canvas.resize(100, 100);
    canvas.setSceneSize(QSizeF(300, 120));
    canvas.setSceneTransform(3.0, QPointF(-50, -50));
    const QImage image = canvas.renderScene(2.5);
    EXPECT_EQ(image.size(), QSize(750, 300));
    EXPECT_EQ(canvas.exposed.back(), QRectF(0, 0, 300, 120));
    EXPECT_EQ(image.pixelColor(749, 299), QColor(Qt::red));
    canvas.setSceneSize(QSizeF(20000, 100));
    EXPECT_TRUE(canvas.renderScene(2.5).isNull());
}

}  // namespace
}  // namespace tessarine_studio
