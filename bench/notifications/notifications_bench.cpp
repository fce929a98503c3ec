// 5,000 notifications pushed within one second onto the open panel (through the list provider, as
// the stream pushes them), against a QListView over a QStandardItemModel taking the same rows at
// its top, in the same run. Reported: the longest frame (one turn of the event loop that takes
// the pushes due by then, renders and paints) of each, and their ratio. The panel must stay under
// 16 ms.

#include "features/notifications/notification_bell.h"
#include "features/notifications/notification_providers.h"

#include "core/providers/live_stream_connection.h"
#include "core/state/provider.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tessarine_studio;
using tessarine_client::AppNotification;
using tessarine_client::UuidValue;

namespace {

constexpr int kPushes = 5000;
constexpr qint64 kWindowMs = 1000;

const UuidValue kAuthor = UuidValue::parse("aaaaaaaa-1111-4111-8111-111111111111");

// The list as loaded for the author: twenty notifications.
class SeededNotifications final : public NotificationsNotifier {
public:
    AsyncValue<NotificationList> build() override {
        std::vector<AppNotification> list;
        for (int i = 0; i < 20; ++i) list.push_back(make(i + kPushes));
        return AsyncValue<NotificationList>::data(NotificationList(list.begin(), list.end()));
    }
    static AppNotification make(int i) {
        AppNotification n;
        n.authorId = kAuthor;
        n.component = i % 2 ? tessarine_client::EventComponent::task : tessarine_client::EventComponent::collaboration;
        n.title = "Bo commented on \"Harbour Lights\" (" + std::to_string(i) + ")";
        if (i % 3 == 0) n.body = "Chapter " + std::to_string(i % 40);
        n.createdAt = tessarine_client::DateTime::now().toUtc();
        return n;
    }
};

void waitExposed(QWidget& widget) {
    QElapsedTimer t;
    t.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Pushes kPushes over kWindowMs of wall time: each turn takes the pushes due by now and lets the
// event loop render and paint. The longest turn.
double longestFrameMs(const std::function<void(int)>& push) {
    QElapsedTimer clock;
    clock.start();
    int pushed = 0;
    double longest = 0;
    while (pushed < kPushes) {
        QElapsedTimer frame;
        frame.start();
        const int due = std::min<qint64>(kPushes, (clock.elapsed() + 1) * kPushes / kWindowMs);
        for (; pushed < due; ++pushed) push(pushed);
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        longest = std::max(longest, static_cast<double>(frame.nsecsElapsed()) / 1e6);
    }
    return longest;
}

double lastPanelMs = 0;
double lastAnchorMs = 0;

void BM_Panel_5000_Pushes(benchmark::State& state) {
    for (auto _ : state) {
        ProviderContainer container({notificationsProvider.overrideWith([] {
            return std::unique_ptr<NotificationsNotifier>(std::make_unique<SeededNotifications>());
        })});
        QWidget window;
        window.resize(1280, 800);
        NotificationPanel panel(container, QPixmap(), &window);
        panel.move(900, 50);
        window.show();
        waitExposed(window);
        QApplication::processEvents();
        auto& notifier = container.read(notificationsProvider.notifier());
        lastPanelMs = longestFrameMs([&](int i) {
            // What addPushed does for the list's author.
            auto next = withPushed(notifier.state().requireValue(), SeededNotifications::make(i), kAuthor);
            if (next) notifier.setState(AsyncValue<NotificationList>::data(std::move(*next)));
        });
        state.SetIterationTime(lastPanelMs / 1000.0);
        state.counters["rows"] = panel.model()->rowCount();
    }
}

void BM_Anchor_QListView_5000_Inserts(benchmark::State& state) {
    for (auto _ : state) {
        QStandardItemModel model;
        for (int i = 0; i < 20; ++i)
            model.appendRow(new QStandardItem(QString::fromStdString(SeededNotifications::make(i + kPushes).title)));
        QListView view;
        view.setModel(&model);
        view.resize(360, 520);
        view.show();
        waitExposed(view);
        lastAnchorMs = longestFrameMs([&](int i) {
            model.insertRow(0, new QStandardItem(QString::fromStdString(SeededNotifications::make(i).title)));
        });
        state.SetIterationTime(lastAnchorMs / 1000.0);
    }
    state.counters["panel_to_anchor"] = lastAnchorMs > 0 ? lastPanelMs / lastAnchorMs : 0;
    state.counters["panel_longest_frame_ms"] = lastPanelMs;
}

}  // namespace

BENCHMARK(BM_Panel_5000_Pushes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Anchor_QListView_5000_Inserts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
