// The author directory with 10,000 public authors: (a) the list scrolled from top to bottom in
// steps of 120 pixels, one step per painted turn of the event loop; (b) one keystroke in the
// search field, answered at once from memory (so that only the studio's own work is timed) and
// shown. Beside each, in the same run: a QListView over a QStandardItemModel of the names,
// scrolled the same way, and the same keystroke filtering it through a QSortFilterProxyModel.
// Reported: the 95th-percentile and longest frames, the keystroke's time to the painted list,
// and the ratios. The directory must stay under 16 ms and within twice the anchor.
// Not like for like as to the rows: the anchor draws one name per row, the directory its tiles
// (avatar, pen name, genres, favourite star); the scroll steps and the keystroke's repaint are
// the same on both sides.

#include "features/social/authors_tab.h"

#include "core/providers/core_providers.h"
#include "core/state/provider.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"

#include "../social_feed/list_frames.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <vector>

using namespace tessarine_studio;
using social_bench::Frames;
using social_bench::scrollThrough;
using social_bench::waitExposed;
using tessarine_client::AuthorProfile;

namespace {

constexpr int kAuthors = 10000;
constexpr int kStep = 120;

const AuthorList& authors() {
    static const AuthorList list = [] {
        AuthorList out;
        out.reserve(kAuthors);
        const char* genres[] = {"Fantasy", "Horror", "Romance", "Mystery", "Thriller"};
        for (int i = 0; i < kAuthors; ++i) {
            AuthorProfile a;
            a.id = tessarine_client::UuidValue::random();
            a.authUserId = a.id;
            a.penName = "Author " + std::to_string(i) + (i % 7 ? " Marlow" : " Quill");
            tessarine_client::RecordList<tessarine_client::PublishedWork> works;
            for (int w = 0; w < 3; ++w) {
                tessarine_client::PublishedWork pw;
                pw.title = "Work";
                pw.genre = std::string(genres[(i + w) % 5]);
                works.push_back(pw);
            }
            a.publishedWorks = works;
            out.push_back(std::move(a));
        }
        return out;
    }();
    return list;
}

// The server's answer, at once: pen names holding the query.
class LocalDirectory final : public PublicAuthorsNotifier {
protected:
    QCoro::Task<AuthorList> fetch(Ref) override {
        AuthorList out;
        for (const auto& a : authors())
            if (query().isEmpty() || QString::fromStdString(*a.penName).contains(query(), Qt::CaseInsensitive))
                out.push_back(a);
        co_return out;
    }
};




Frames lastList;
Frames lastAnchorList;
double lastKeystroke = 0;
double lastAnchorKeystroke = 0;

std::unique_ptr<ProviderContainer> directoryContainer() {
    return std::make_unique<ProviderContainer>(std::vector<Override>{
        publicAuthorsProvider.overrideWith(
            [] { return std::unique_ptr<PublicAuthorsNotifier>(std::make_unique<LocalDirectory>()); }),
        authorProfileProvider.overrideWith([](Ref) -> QCoro::Task<AuthorProfile> {
            throw std::runtime_error("nobody signed in");
            co_return AuthorProfile{};
        })});
}

void settle(AuthorsTab& tab, int rows) {
    QElapsedTimer t;
    t.start();
    while (tab.list()->authorModel()->rowCount() != rows && t.elapsed() < 60000) QApplication::processEvents();
}

void BM_Directory_10000_Authors_Scrolled(benchmark::State& state) {
    for (auto _ : state) {
        auto container = directoryContainer();
        AuthorsTab tab(*container);
        tab.resize(1280, 800);
        tab.show();
        waitExposed(tab);
        settle(tab, kAuthors);
        lastList = scrollThrough(*tab.list(), kStep);
        state.SetIterationTime(lastList.p95 / 1000.0);
        state.counters["longest_ms"] = lastList.longest;
        state.counters["over_16ms"] = lastList.over16;
    }
}

void BM_Directory_Search_Keystroke(benchmark::State& state) {
    for (auto _ : state) {
        auto container = directoryContainer();
        AuthorsTab tab(*container);
        tab.resize(1280, 800);
        tab.show();
        waitExposed(tab);
        settle(tab, kAuthors);
        // "Quill": every seventh author.
        QTest::keyClicks(tab.searchField(), QStringLiteral("Quil"));
        settle(tab, static_cast<int>(std::count_if(authors().begin(), authors().end(), [](const AuthorProfile& a) {
                    return QString::fromStdString(*a.penName).contains(QStringLiteral("Quil"), Qt::CaseInsensitive);
                })));
        QElapsedTimer keystroke;
        keystroke.start();
        QTest::keyClick(tab.searchField(), Qt::Key_L);
        settle(tab, (kAuthors + 6) / 7);
        tab.list()->viewport()->repaint();
        lastKeystroke = static_cast<double>(keystroke.nsecsElapsed()) / 1e6;
        state.SetIterationTime(lastKeystroke / 1000.0);
    }
}

void BM_Anchor_QListView_10000_Names_Scrolled(benchmark::State& state) {
    for (auto _ : state) {
        QStandardItemModel model;
        for (const auto& a : authors()) model.appendRow(new QStandardItem(QString::fromStdString(*a.penName)));
        QListView view;
        view.setModel(&model);
        view.setUniformItemSizes(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(300, 700);
        view.show();
        waitExposed(view);
        QApplication::processEvents();
        lastAnchorList = scrollThrough(view, kStep);
        state.SetIterationTime(lastAnchorList.p95 / 1000.0);
        state.counters["longest_ms"] = lastAnchorList.longest;
        state.counters["over_16ms"] = lastAnchorList.over16;
    }
    state.counters["directory_p95_ms"] = lastList.p95;
    state.counters["directory_to_anchor_p95"] = lastAnchorList.p95 > 0 ? lastList.p95 / lastAnchorList.p95 : 0;
}

void BM_Anchor_QSortFilterProxyModel_Keystroke(benchmark::State& state) {
    for (auto _ : state) {
        QStandardItemModel model;
        for (const auto& a : authors()) model.appendRow(new QStandardItem(QString::fromStdString(*a.penName)));
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        QListView view;
        view.setModel(&proxy);
        view.setUniformItemSizes(true);
        view.resize(300, 700);
        QLineEdit field;
        QObject::connect(&field, &QLineEdit::textEdited, &proxy, &QSortFilterProxyModel::setFilterFixedString);
        field.show();
        view.show();
        waitExposed(view);
        QTest::keyClicks(&field, QStringLiteral("Quil"));
        QApplication::processEvents();
        QElapsedTimer keystroke;
        keystroke.start();
        QTest::keyClick(&field, Qt::Key_L);
        QApplication::processEvents();
        view.viewport()->repaint();
        lastAnchorKeystroke = static_cast<double>(keystroke.nsecsElapsed()) / 1e6;
        state.SetIterationTime(lastAnchorKeystroke / 1000.0);
    }
    state.counters["directory_keystroke_ms"] = lastKeystroke;
    state.counters["directory_to_anchor"] = lastAnchorKeystroke > 0 ? lastKeystroke / lastAnchorKeystroke : 0;
}

}  // namespace

BENCHMARK(BM_Directory_10000_Authors_Scrolled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Directory_Search_Keystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Anchor_QListView_10000_Names_Scrolled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Anchor_QSortFilterProxyModel_Keystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
