// One frame of the timeline view: resolve the layout for the zoomed canvas width and paint the
// visible 1600 x 900 rectangle into an image, for 10,000 events on 50 lanes at zoom 1, 2, 4 and
// 10, resolved and rasterised as the view does it (from the previous step's layout, on a worker of
// the global thread pool). The anchor in the same run is a QGraphicsScene with the same rectangles
// and titles: each zoom step sets every item's geometry for the new width and renders the same
// rectangle. Each timed frame is a zoom step: both first show the neighbouring zoom (untimed),
// so the timed step really changes the width; stepping to the width already shown let the scene
// skip every geometry change.

#include "features/timeline/timeline_layout.h"
#include "features/timeline/timeline_painter.h"
#include "ui/components/pan_zoom_canvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

using namespace tessarine_studio;
using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::TimelineLane;

constexpr int kEvents = 10'000;
constexpr int kLanes = 50;
constexpr QSize kView(1600, 900);

std::shared_ptr<const Timeline> makeTimeline() {
    auto t = std::make_shared<Timeline>();
    t->name = "Bench";
    t->coordinateMode = TimelineCoordinateMode::numeric;
    t->startValue = 0;
    t->endValue = 10'000;
    t->lanes.emplace();
    t->events.emplace();
    for (int i = 0; i < kLanes; ++i) {
        TimelineLane lane;
        lane.name = "Lane " + std::to_string(i);
        lane.color = "#5B7FA6";
        lane.sortOrder = i;
        t->lanes->push_back(lane);
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 9'900);
    std::uniform_real_distribution<double> length(1, 100);
    for (int i = 0; i < kEvents; ++i) {
        TimelineEvent e;
        e.title = "Event " + std::to_string(i);
        e.laneId = (*t->lanes)[std::size_t(i % kLanes)].id;
        e.startValue = std::round(at(random));
        if (i % 2 == 0) e.endValue = *e.startValue + std::round(length(random));
        t->events->push_back(e);
    }
    return t;
}

double canvasWidthAt(double zoom) { return std::max(double(kView.width()), zoom * 1080 + 120); }

// The step each timed frame comes from: one Ctrl+= / Ctrl+- away. Zoom 1 fills the view at both
// 1 and 1/1.25, so it comes from above.
double neighbourOf(double zoom) { return zoom > 1 ? zoom / 1.25 : zoom * 1.25; }

// The visible scene rectangle: the view's size over the zoom, a third of the way into the canvas.
QRectF visibleAt(double zoom, double canvasWidth) {
    const QSizeF size(kView.width() / zoom, kView.height() / zoom);
    return QRectF(QPointF((canvasWidth - size.width()) / 3, 0), size);
}

// Each pass shows the neighbouring zoom untimed, then times the real step to the measured one.
template <typename Frame>
void timeZoomSteps(benchmark::State& state, double zoom, Frame& frame) {
    for (auto _ : state) {
        frame(neighbourOf(zoom));
        QElapsedTimer timer;
        timer.start();
        frame(zoom);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

// Our frame: resolve the layout for the zoom's width (from the previous step's layout of the same
// record, as the view does) and paint the visible rectangle into the image.
class TimelineFrame {
public:
    TimelineFrame() : timeline_(makeTimeline()), scale_(timelineScaleFor(*timeline_)) {}

    void operator()(double z) {
        const double width = canvasWidthAt(z);
        const auto layout = TimelineResolvedLayout::resolve(
            timeline_, scale_, false, width - 120, QStringLiteral("#ff141838"),
            [&](const QString& s) { return metrics_.axisLabelWidth(s); },
            [&](const QString& s) { return metrics_.eventLabelSize(s); }, previous_.get());
        previous_ = layout;
        const QRectF visible = visibleAt(z, width);
        image_.fill(Qt::white);
        // Rasterised as the view does it.
        PanZoomCanvas::rasterizeOnPool([&] {
            QPainter painter(&image_);
            painter.scale(z, z);
            painter.translate(-visible.topLeft());
            TimelinePaintState paint{layout, QColor(0x14, 0x18, 0x38), std::nullopt, std::nullopt, std::nullopt};
            paintTimeline(painter, paint, QSizeF(width, layout->contentHeight() + 142), visible, metrics_);
        });
        benchmark::DoNotOptimize(image_.constBits());
    }
    const QImage& image() const { return image_; }

private:
    std::shared_ptr<const Timeline> timeline_;
    TimelineScale scale_;
    TimelineTextMetrics metrics_;
    QImage image_{kView, QImage::Format_ARGB32_Premultiplied};
    std::shared_ptr<const TimelineResolvedLayout> previous_;
};

void BM_TimelineFrame(benchmark::State& state) {
    TimelineFrame frame;
    timeZoomSteps(state, state.range(0) / 10.0, frame);
}
BENCHMARK(BM_TimelineFrame)->Arg(10)->Arg(20)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_GraphicsSceneFrame(benchmark::State& state) {
    const double zoom = state.range(0) / 10.0;
    const auto timeline = makeTimeline();
    // Rows as the layout gives them, so both draw the same rectangles.
    TimelineTextMetrics metrics;
    const auto base = TimelineResolvedLayout::resolve(
        timeline, timelineScaleFor(*timeline), false, 1080, QStringLiteral("#ff141838"),
        [&](const QString& s) { return metrics.axisLabelWidth(s); },
        [&](const QString& s) { return metrics.eventLabelSize(s); });
    QGraphicsScene scene;
    struct Item {
        QGraphicsRectItem* rect;
        QGraphicsSimpleTextItem* text;
        double start;
        double end;
        double y;
    };
    std::vector<Item> items;
    items.reserve(kEvents);
    for (const auto& lane : base->lanes())
        for (const auto& e : lane.events) {
            auto* rect = scene.addRect(QRectF(), QPen(Qt::white), QBrush(QColor(0x5B, 0x7F, 0xA6)));
            auto* text = scene.addSimpleText(QString::fromStdString(e.event->title), metrics.eventFont);
            items.push_back({rect, text, numericValue(e.start), numericValue(e.end), e.markerRect.center().y()});
        }
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    auto frame = [&](double z) {
        const double width = canvasWidthAt(z);
        const double axis = width - 120;
        scene.setSceneRect(0, 0, width, base->contentHeight() + 142);
        for (auto& item : items) {
            const double x0 = 60 + axis * item.start / 10'000, x1 = 60 + axis * item.end / 10'000;
            const double w = std::max(x1 - x0, 8.0);
            item.rect->setRect(QRectF((x0 + x1) / 2 - w / 2, item.y - 10, w, 20));
            item.text->setPos(x0, item.y + 14);
        }
        const QRectF visible = visibleAt(z, width);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(kView)), visible);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    };
    timeZoomSteps(state, zoom, frame);
}
BENCHMARK(BM_GraphicsSceneFrame)->Arg(10)->Arg(20)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

// With TESSARINE_TIMELINE_FRAMES set to a directory, writes our frame at each measured zoom there
// (timeline_zoom<10 x zoom>.png) instead of timing, to compare what a painter change draws.
int writeFrames(const QString& dir) {
    for (const int step : {10, 20, 40, 100}) {
        TimelineFrame frame;
        frame(neighbourOf(step / 10.0));
        frame(step / 10.0);
        const QString path = dir + QStringLiteral("/timeline_zoom%1.png").arg(step);
        if (!frame.image().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString dir = qEnvironmentVariable("TESSARINE_TIMELINE_FRAMES"); !dir.isEmpty()) return writeFrames(dir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
