#include "ui/components/pan_zoom_canvas.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tessarine_studio {
namespace {

// Records what it was asked to paint and fills the scene with one colour.
class RecordingCanvas : public PanZoomCanvas {
public:
    std::vector<QRectF> exposed;
    std::vector<QRectF> prepared;
    std::vector<bool> paintedOnPool;  // per paint: whether it ran on a worker of the global pool
    bool preparedOnCallerThread = true;

protected:
    void prepareScene(const QRectF& area) override {
        prepared.push_back(area);
        preparedOnCallerThread = preparedOnCallerThread && QThread::currentThread() == thread();
    }
    void paintScene(QPainter& painter, const QRectF& area) override {
        exposed.push_back(area);
        paintedOnPool.push_back(QThreadPool::globalInstance()->contains(QThread::currentThread()));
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
    EXPECT_EQ(canvas.prepared.back(), canvas.exposed.back());
}

// The scene is rasterised on a worker of the global pool (where the raster engine fills alone
// instead of handing each large fill to that pool and waiting), prepared on the caller's thread,
// and lands on the target exactly where the view shows it.
TEST(PanZoomCanvasTest, RasterisesOnAPoolWorkerIntoTheExposedArea) {
    RecordingCanvas canvas;
    canvas.resize(400, 200);
    canvas.setSceneSize(QSizeF(100, 50));
    canvas.setSceneTransform(2.0, QPointF(30, 20));  // the scene covers view (30,20)-(230,120)
    QImage target(400, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::blue);
    canvas.render(&target, QPoint(), QRegion(0, 0, 300, 150), QWidget::DrawChildren);
    ASSERT_EQ(canvas.paintedOnPool.size(), 1u);
    EXPECT_TRUE(canvas.paintedOnPool.back());
    EXPECT_TRUE(canvas.preparedOnCallerThread);
    EXPECT_EQ(canvas.exposed.back(), QRectF(0, 0, 100, 50));
    struct Case {
        QPoint at;
        QColor color;
    };
    const Case cases[] = {{{30, 20}, Qt::red},   {{229, 119}, Qt::red},  {{29, 20}, Qt::blue},
                          {{230, 60}, Qt::blue}, {{100, 120}, Qt::blue}, {{350, 180}, Qt::blue}};
    for (const auto& c : cases) EXPECT_EQ(target.pixelColor(c.at), c.color) << c.at.x() << "," << c.at.y();

    // Already on a pool worker (an export running in the background): painted right there.
    QImage whole;
    QThread* ranOn = nullptr;
    QThreadPool::globalInstance()->start([&] {
        ranOn = QThread::currentThread();
        whole = canvas.renderScene(1.0);
    });
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_EQ(whole.size(), QSize(100, 50));
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_EQ(whole.pixelColor(99, 49), QColor(Qt::red));
    EXPECT_TRUE(canvas.paintedOnPool.back());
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

// A background of one opaque colour under a half-transparent square.
class BackedCanvas : public PanZoomCanvas {
protected:
    void paintViewBackground(QPainter& painter, const QRect& exposed) override {
        painter.fillRect(exposed, QColor(20, 30, 40));
    }
    void paintScene(QPainter& painter, const QRectF&) override {
        painter.fillRect(QRectF(10, 10, 50, 30), QColor(255, 0, 0, 128));
    }
};

// Where the background is opaque the frame is neither cleared nor blended, only copied: frame
// after frame it looks exactly as a blended one, with nothing left of the frame before.
TEST(PanZoomCanvasTest, AFrameOnAnOpaqueBackgroundIsCopiedAndLooksAsABlendedOne) {
    const auto frames = [](bool opaque) {
        BackedCanvas canvas;
        canvas.setOpaqueViewBackground(opaque);
        canvas.resize(200, 120);
        canvas.setSceneSize(QSizeF(100, 60));
        std::vector<QImage> shown;
        for (const auto& [scale, at] : {std::pair(1.0, QPointF(0, 0)), std::pair(2.0, QPointF(30, 20)),
                                        std::pair(0.5, QPointF(-5, 7))}) {
            canvas.setSceneTransform(scale, at);
            QImage target(200, 120, QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::blue);
            canvas.render(&target);
            shown.push_back(target);
        }
        return shown;
    };
    const auto blended = frames(false);
    const auto copied = frames(true);
    ASSERT_EQ(copied.size(), blended.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copied[i], blended[i]);
        EXPECT_EQ(copied[i].pixelColor(199, 119), QColor(20, 30, 40));
    }
}

}  // namespace
}  // namespace tessarine_studio
