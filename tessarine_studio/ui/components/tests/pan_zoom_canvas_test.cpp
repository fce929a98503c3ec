#include "ui/components/pan_zoom_canvas.h"
#include "thread_pool_size.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// How two frames of one size differ: the largest difference of one colour channel at any pixel,
// and how many pixels differ by more than one step.
struct Difference {
    int largest = 0;
    int pixels = 0;
};
Difference differenceOf(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.largest = std::max(d.largest, most);
            d.pixels += most > 1;
        }
    return d;
}


// Antialiased shapes, a turned picture and a dashed outline, each across several band edges;
// records the bands it was asked for and the threads that painted them.
class BandedCanvas : public PanZoomCanvas {
public:
    bool bands = true;
    mutable QMutex mutex;
    std::vector<QRectF> exposed;
    QSet<QThread*> threads;

protected:
    bool paintsInBands() const override { return bands; }
    void paintViewBackground(QPainter& painter, const QRect& area) override {
        painter.fillRect(area, QColor(236, 232, 226));
    }
    void paintScene(QPainter& painter, const QRectF& area) override {
        {
            const QMutexLocker lock(&mutex);
            exposed.push_back(area);
            threads.insert(QThread::currentThread());
        }
        painter.setPen(QPen(QColor(20, 20, 90), 2.5));
        painter.setBrush(QColor(200, 40, 40, 170));
        painter.drawEllipse(QRectF(13.3, 7.1, 181.7, 133.9));
        painter.save();
        painter.translate(110.4, 80.2);
        painter.rotate(17.5);
        QImage picture(40, 60, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 6, y * 4, 128));
        painter.drawImage(QRectF(-35.5, -52.25, 71, 104.5), picture);
        painter.restore();
        QPainterPath path;
        path.moveTo(5, 140);
        path.cubicTo(60, -20, 140, 200, 195, 3.3);
        QPen dashed(QColor(0, 110, 90), 3.7, Qt::DashDotLine);
        painter.strokePath(path, dashed);
    }
};

// A frame painted in horizontal bands on several workers at once is the frame painted in one pass:
// each band's painter has the one-pass transform moved by whole pixels. Its rounding may turn a
// colour channel by one step at antialiased pixels; the turned picture, drawn without smoothing,
// may take the neighbouring source pixel (here up to 6 steps apart) at a few of its pixels.
TEST(PanZoomCanvasTest, AFramePaintedInBandsIsTheFramePaintedInOnePass) {
    const auto frame = [](int threads, bool bands, std::vector<QRectF>* exposed = nullptr, int* painters = nullptr) {
        const tessarine_testing::ThreadPoolSize pool(threads);
        BandedCanvas canvas;
        canvas.bands = bands;
        canvas.setOpaqueViewBackground(true);
        canvas.resize(430, 333);
        canvas.setSceneSize(QSizeF(200, 150));
        canvas.setSceneTransform(2.13, QPointF(-7.4, 11.6));
        QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::blue);
        canvas.render(&target);
        if (exposed) *exposed = canvas.exposed;
        if (painters) *painters = int(canvas.threads.size());
        return target;
    };
    const QImage onePass = frame(1, true);
    EXPECT_EQ(frame(4, false), onePass);
    const auto expectAlike = [&](const QImage& banded) {
        ASSERT_EQ(banded.size(), onePass.size());
        const Difference d = differenceOf(banded, onePass);
        EXPECT_LE(d.largest, 6);
        EXPECT_LE(d.pixels, 150);  // of 143,190: a tenth of a percent
    };
    std::vector<QRectF> exposed;
    int threads = 0;
    expectAlike(frame(4, true, &exposed, &threads));
    {
        const tessarine_testing::ThreadPoolSize pool(4);
        EXPECT_EQ(PanZoomCanvas::bandsFor(333), 4);
    }
    // Four bands from top to bottom, each its own part of the scene, on pool workers only.
    ASSERT_EQ(exposed.size(), 4u);
    std::sort(exposed.begin(), exposed.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    EXPECT_DOUBLE_EQ(exposed.front().top(), 0);
    EXPECT_DOUBLE_EQ(exposed.back().bottom(), 150);
    for (std::size_t i = 1; i < exposed.size(); ++i) EXPECT_NEAR(exposed[i].top(), exposed[i - 1].bottom(), 1e-9);
    EXPECT_GE(threads, 1);
    EXPECT_LE(threads, 4);
    for (int n : {3, 7}) {
        SCOPED_TRACE(n);
        expectAlike(frame(n, true));
    }
    // Not a blank frame: the shapes are there.
    EXPECT_NE(onePass.pixelColor(215, 170), QColor(236, 232, 226));
}

// Fewer rows than a band is worth, or a pool of one: one pass.
TEST(PanZoomCanvasTest, ShortFramesAndAPoolOfOnePaintInOnePass) {
    const tessarine_testing::ThreadPoolSize pool(6);
    EXPECT_EQ(PanZoomCanvas::bandsFor(100), 1);
    EXPECT_EQ(PanZoomCanvas::bandsFor(200), 3);
    EXPECT_EQ(PanZoomCanvas::bandsFor(4000), 6);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    EXPECT_EQ(PanZoomCanvas::bandsFor(4000), 1);
}

}  // namespace
}  // namespace tessarine_studio
