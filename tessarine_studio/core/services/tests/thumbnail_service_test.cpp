// Thumbnail capture: the pixel ratio rule, rendering a widget region to PNG, and the 45-second
// limit per item on a fake clock.
#include "core/services/thumbnail_service.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

#include "test_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace tessarine_studio;

namespace {

// The widget is shown because capturePng turns down anything not visible. Its background is filled
// through the palette, so a capture has a known colour in each pixel.
std::unique_ptr<QWidget> canvas(int w, int h, QColor colour = Qt::red) {
    auto widget = std::make_unique<QWidget>();
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->resize(w, h);
    widget->show();
    return widget;
}

TEST(ThumbnailPixelRatio, LongerSideBecomesFourHundredPixels) {
    struct Case {
        QSize size;
        double ratio;
    };
    // The ratio is 400 divided by the longer side: 400 / 1600 gives 0.25. 400 / 50 would be 8 and
    // is cut to 3.0, while 400 / 10000 would be 0.04 and is raised to 0.1. The 100 x 400 case
    // shows that the height counts when it is the longer side.
    const Case cases[] = {
        {{200, 100}, 2.0}, {{1600, 900}, 0.25}, {{50, 50}, 3.0}, {{10000, 10}, 0.1}, {{100, 400}, 1.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ThumbnailService::thumbnailPixelRatio(c.size), c.ratio);
}

TEST(CapturePng, RendersTheRegionAtTheRatio) {
    auto widget = canvas(200, 100);
    const auto png = ThumbnailService::capturePng(widget.get(), 2.5);
    ASSERT_TRUE(png.has_value());
    const QImage image = QImage::fromData(*png, "PNG");
    // 200 x 100 logical pixels at 2.5 make 500 x 250 image pixels, so the pixel checked next is
    // the centre.
    EXPECT_EQ(image.size(), QSize(500, 250));
    EXPECT_EQ(image.pixelColor(250, 125).rgb(), QColor(Qt::red).rgb());
}

TEST(CapturePng, NothingForAMissingHiddenOrEmptyRegion) {
    auto empty = canvas(0, 100);
    EXPECT_FALSE(ThumbnailService::capturePng(empty.get(), 2.0).has_value());
    auto hidden = canvas(100, 100);
    hidden->hide();
    EXPECT_FALSE(ThumbnailService::capturePng(hidden.get(), 2.0).has_value());
    // The key is a QPointer, so it turns null when the widget dies at the end of the inner block,
    // and the capture sees a missing widget instead of a dangling pointer.
    ThumbnailService::BoundaryKey gone;
    {
        auto widget = canvas(100, 100);
        gone = widget.get();
    }
    EXPECT_FALSE(ThumbnailService::capturePng(gone, 2.0).has_value());
}

class ThumbnailCaptureTest : public ::testing::Test {
protected:
    // Fake time in microseconds. The service reads it through a lambda on each call, so a test
    // moves time by adding to this field.
    std::int64_t nowUs = 1'000'000'000;
    int uploads = 0;
    bool failUploads = false;
    QSize lastUploadSize;
    std::vector<QString> paths;
    // The fake upload counts a call before it may fail, so refused uploads show in the count too.
    // The decoded image size tells which pixel ratio the service chose.
    ThumbnailService service{[this](QByteArray png, QString itemId) -> QCoro::Task<QString> {
                                 ++uploads;
                                 if (failUploads) throw std::runtime_error("upload refused");
                                 lastUploadSize = QImage::fromData(png, "PNG").size();
                                 co_return QStringLiteral("thumbnails/%1.png").arg(itemId);
                             },
                             [this] { return nowUs; }};

    void capture(const QString& id, QWidget* boundary, bool force = false) {
        tessarine_testing::waitForTask(service.capture(
            id, boundary, [this](const QString& p) { paths.push_back(p); }, force));
    }
};

TEST_F(ThumbnailCaptureTest, OneUnforcedUploadPerFortyFiveSeconds) {
    auto widget = canvas(1600, 900);
    capture(QStringLiteral("n1"), widget.get());
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(lastUploadSize, QSize(400, 225));
    EXPECT_EQ(paths, std::vector<QString>{QStringLiteral("thumbnails/n1.png")});

    // 30 s is below the 45 s limit, so this attempt is turned away. It returns before the time is
    // stored, and so does not restart the wait.
    nowUs += 30'000'000;
    capture(QStringLiteral("n1"), widget.get());
    EXPECT_EQ(uploads, 1);
    capture(QStringLiteral("n2"), widget.get());  // other items are not held back
    EXPECT_EQ(uploads, 2);

    nowUs += 20'000'000;  // 50 s after the first
    capture(QStringLiteral("n1"), widget.get());
    EXPECT_EQ(uploads, 3);

    // Only 1 s after the last upload, which the forced call ignores.
    nowUs += 1'000'000;
    capture(QStringLiteral("n1"), widget.get(), /*force=*/true);
    EXPECT_EQ(uploads, 4);
    EXPECT_EQ(paths.size(), 4u);
}

// The clock stands still through this test. The last call gets through only because a capture with
// nothing to render removes its own mark.
TEST_F(ThumbnailCaptureTest, NothingToRenderDoesNotBlockTheNextAttempt) {
    capture(QStringLiteral("n1"), nullptr);
    EXPECT_EQ(uploads, 0);
    auto widget = canvas(0, 50);
    capture(QStringLiteral("n1"), widget.get());
    EXPECT_EQ(uploads, 0);
    widget->resize(50, 50);
    capture(QStringLiteral("n1"), widget.get());
    EXPECT_EQ(uploads, 1);
    // 400 / 50 is cut to a ratio of 3, and 50 x 3 is 150.
    EXPECT_EQ(lastUploadSize, QSize(150, 150));
}

TEST_F(ThumbnailCaptureTest, AFailedUploadIsPrintedAndDoesNotBlockARetry) {
    auto widget = canvas(200, 100);
    failUploads = true;
    capture(QStringLiteral("n1"), widget.get());
    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(paths.empty());
    // No time has passed since the failure, so this upload proves that the failed attempt's mark
    // was removed.
    failUploads = false;
    capture(QStringLiteral("n1"), widget.get());
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(lastUploadSize, QSize(400, 200));
    EXPECT_EQ(paths.size(), 1u);
}

}  // namespace
