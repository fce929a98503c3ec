// Two figures of the dashboard, each beside its anchor in the same run.
// (a) The writing heat map given 3,650 daily records and painted into an image, beside a
//     QTableView over a QStandardItemModel of 20 x 7 coloured cells built and painted the same
//     way. Both must stay under 2 ms, the heat map no slower than the anchor.
// (b) One keystroke in the activity log's search over 100,000 entries: the prepared list filtered
//     and the shown list updated and painted, beside QSortFilterProxyModel::setFilterFixedString
//     (case-insensitive) over the same texts with its list painted. Both under 16 ms, the log no
//     slower than the anchor. Each keystroke types one more letter of a query, as an author does.
// Fair: (a) is not like for like — the heat map also files the 3,650 records on their local days
// and finds the best day before it paints, while the anchor only builds and paints its 140 cells;
// (b) is, but for the log also searching each entry's second line; both sides paint the rows in
// view of the updated list into an image of the same size.

#include "features/dashboard/activity_log_section.h"
#include "features/dashboard/heat_map.h"

#include "core/registry/registries.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>

#include <algorithm>
#include <vector>

using namespace tessarine_studio;
using tessarine_client::ActivityLog;
using tessarine_client::AuthorWordGoal;
using tessarine_client::DateTime;
using tessarine_client::EventComponent;

namespace {

constexpr int kDays = 3650;
constexpr int kEntries = 100000;
const QDate kToday(2026, 12, 18);

std::vector<AuthorWordGoal> makeHistory() {
    std::vector<AuthorWordGoal> history;
    history.reserve(kDays);
    for (int day = 0; day < kDays; ++day) {
        AuthorWordGoal g;
        g.createdAt = DateTime::fromQDateTime(QDateTime(kToday.addDays(-day), QTime(18, 30)));
        g.currentWordCount = (day * 53) % 1900;
        history.push_back(std::move(g));
    }
    return history;
}

// Renders what the widget shows now into an image of its size: the paint an author waits for.
void paintOnce(QWidget& widget, QImage& into) {
    into.fill(Qt::white);
    widget.render(&into);
}

double heatMapFigure = 0;
double heatAnchorFigure = 0;

void BM_HeatMap_3650_Records_Built_And_Painted(benchmark::State& state) {
    const auto history = makeHistory();
    WritingActivityHeatmap map(false);
    map.setToday(kToday);
    map.resize(map.sizeHint());
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    std::vector<double> building;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        map.setHistory(history);
        building.push_back(t.nsecsElapsed() / 1e6);
        paintOnce(map, image);
        const double elapsed = t.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(building.begin(), building.end());
    heatMapFigure = ms[ms.size() / 2];
    state.counters["median_ms"] = heatMapFigure;
    // Where the time goes: the day totals, and the paint after them.
    state.counters["totals_median_ms"] = building[building.size() / 2];
}

void BM_Anchor_QTableView_20x7_Coloured_Cells_Built_And_Painted(benchmark::State& state) {
    QTableView view;
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.horizontalHeader()->setDefaultSectionSize(17);
    view.verticalHeader()->setDefaultSectionSize(17);
    view.resize(20 * 17 + 4, 7 * 17 + 4);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QStandardItemModel model(7, 20);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 20; ++col) {
                auto* cell = new QStandardItem;
                cell->setBackground(QColor::fromHsv(250, 40 + ((row * 20 + col) * 37) % 200, 230));
                model.setItem(row, col, cell);
            }
        view.setModel(&model);
        paintOnce(view, image);
        const double elapsed = t.nsecsElapsed() / 1e6;
        view.setModel(nullptr);
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    heatAnchorFigure = ms[ms.size() / 2];
    state.counters["median_ms"] = heatAnchorFigure;
    state.counters["heat_map_median_ms"] = heatMapFigure;
    state.counters["heat_map_to_anchor"] = heatAnchorFigure > 0 ? heatMapFigure / heatAnchorFigure : 0;
}

std::vector<ActivityLog> makeLog() {
    static const char* kinds[] = {"Created scene", "Updated chapter", "Exported book", "Renamed draft", "Added world node",
                                  "Completed task"};
    std::vector<ActivityLog> log;
    log.reserve(kEntries);
    const auto now = DateTime::now();
    for (int i = 0; i < kEntries; ++i) {
        ActivityLog a;
        a.component = static_cast<EventComponent>(i % 14);
        a.description = std::string(kinds[i % 6]) + " \"Harbour Lights " + std::to_string(i) + "\"";
        if (i % 3 == 0) a.subDescription = "In the book Tides of the North";
        a.timestamp = DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - std::int64_t(i) * 60'000'000LL);
        log.push_back(std::move(a));
    }
    return log;
}

// The query an author types, one letter more each keystroke, then erased again.
const QStringList kKeystrokes = [] {
    QStringList out;
    const QString query = QStringLiteral("lights 4");
    for (int n = 1; n <= query.size(); ++n) out << query.left(n);
    for (int n = query.size() - 1; n >= 0; --n) out << query.left(n);
    return out;
}();

double logFigure = 0;
double logAnchorFigure = 0;

void BM_ActivityLog_100000_Entries_One_Keystroke(benchmark::State& state) {
    const auto log = makeLog();
    const ActivityLogIndex index(&log);
    ActivityRowModel model;
    model.setRows(&log, index.apply(std::nullopt, QString()));
    QListView view;
    // The studio's looks, as the section draws its rows.
    ActivityRowDelegate delegate(componentStyles(*makeStudioRegistries()), nullptr);
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setUniformItemSizes(true);
    view.resize(900, 700);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    paintOnce(view, image);
    std::vector<double> ms;
    std::vector<double> filtering;
    int at = 0;
    for (auto _ : state) {
        const QString query = kKeystrokes[at++ % kKeystrokes.size()];
        QElapsedTimer t;
        t.start();
        auto rows = index.apply(std::nullopt, query);
        filtering.push_back(t.nsecsElapsed() / 1e6);
        model.setRows(&log, std::move(rows));
        paintOnce(view, image);
        const double elapsed = t.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(filtering.begin(), filtering.end());
    logFigure = ms[ms.size() / 2];
    state.counters["median_ms"] = logFigure;
    // Where the time goes: the filter, and the list's update and paint after it.
    state.counters["filter_median_ms"] = filtering[filtering.size() / 2];
    state.counters["longest_ms"] = ms.back();
}

void BM_Anchor_QSortFilterProxyModel_100000_Texts_One_Keystroke(benchmark::State& state) {
    const auto log = makeLog();
    QStringList texts;
    texts.reserve(kEntries);
    for (const auto& a : log) texts << QString::fromStdString(a.description);
    QStringListModel source(texts);
    QSortFilterProxyModel proxy;
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&source);
    QListView view;
    view.setModel(&proxy);
    view.setUniformItemSizes(true);
    view.resize(900, 700);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    paintOnce(view, image);
    std::vector<double> ms;
    int at = 0;
    for (auto _ : state) {
        const QString query = kKeystrokes[at++ % kKeystrokes.size()];
        QElapsedTimer t;
        t.start();
        proxy.setFilterFixedString(query);
        paintOnce(view, image);
        const double elapsed = t.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    logAnchorFigure = ms[ms.size() / 2];
    state.counters["median_ms"] = logAnchorFigure;
    state.counters["longest_ms"] = ms.back();
    state.counters["log_median_ms"] = logFigure;
    state.counters["log_to_anchor"] = logAnchorFigure > 0 ? logFigure / logAnchorFigure : 0;
}

}  // namespace

BENCHMARK(BM_HeatMap_3650_Records_Built_And_Painted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_Anchor_QTableView_20x7_Coloured_Cells_Built_And_Painted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_ActivityLog_100000_Entries_One_Keystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(64);
BENCHMARK(BM_Anchor_QSortFilterProxyModel_100000_Texts_One_Keystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(64);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
