// Restoring a project's workspace: 30 tabs in 4 groups (two columns of two groups), read from
// the preferences, parsed, built into splitters and tab groups and shown with the four visible
// tabs' contents. Steps: parse (the stored JSON and the V1 string), build (controller restore
// and the docking widgets), first show (window shown and painted). The anchor is what Qt offers
// for the same job: QMainWindow::restoreState over 30 dock widgets tabified in four areas,
// created, restored, shown and painted the same way.

#include "core/preferences/preference_store.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/docking/dock_layout.h"
#include "features/workspace/tab_content_factory.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_layout_store.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tessarine_studio;

namespace {

constexpr int kTabs = 30;
const QString kProject = QStringLiteral("bench-project");

QString tabId(int i) { return QStringLiteral("scene:%1").arg(i, 8, 10, QLatin1Char('0')); }

WorkspaceLayoutSnapshot makeSnapshot() {
    // Groups of 8, 7, 8 and 7 tabs: [g0 / g1] | [g2 / g3].
    DockLayout layout;
    layout.addRootItem(tabId(0));
    layout.addOntoLone(layout.root(), tabId(1));
    const int sizes[] = {8, 7, 8, 7};
    int next = 2;
    for (int i = next; i < sizes[0]; ++i) layout.addToGroup(layout.root(), tabId(next++));
    auto startGroup = [&](DockNode* beside, DockEdge edge) {
        const QString first = tabId(next++);
        layout.addToGroup(DockLayout::groupOf(layout.findItem(tabId(0))), first);
        layout.moveToEdge(first, beside, edge);
        return DockLayout::groupOf(layout.findItem(first));
    };
    DockNode* g2 = startGroup(layout.root(), DockEdge::right);
    for (int i = 1; i < sizes[2]; ++i) layout.addToGroup(g2, tabId(next++));
    DockNode* g1 = startGroup(DockLayout::groupOf(layout.findItem(tabId(0))), DockEdge::bottom);
    for (int i = 1; i < sizes[1]; ++i) layout.addToGroup(g1, tabId(next++));
    DockNode* g3 = startGroup(DockLayout::groupOf(layout.findItem(tabId(8))), DockEdge::bottom);
    for (int i = 1; i < sizes[3]; ++i) layout.addToGroup(g3, tabId(next++));
    WorkspaceLayoutSnapshot snapshot;
    snapshot.layout = writeLayoutV1(layout);
    for (int i = 0; i < kTabs; ++i)
        snapshot.tabs.push_back(WorkspaceTab(WorkspaceTabKind::scene, tabId(i).mid(6), QStringLiteral("Scene %1").arg(i + 1)));
    return snapshot;
}

struct Stored {
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;
    Stored() : prefs(std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("bench.ini")))) {
        WorkspaceLayoutStore(prefs.get()).save(kProject, makeSnapshot());
    }
};

Stored& stored() {
    static Stored s;
    return s;
}

TabContent placeholderContent(const WorkspaceTab& tab) {
    return TabContent{new TabContentBoundary(makeTabMessage(workspaceTabKindLabel(tab.kind()))), nullptr};
}

void BM_Workspace_Parse(benchmark::State& state) {
    WorkspaceLayoutStore store(stored().prefs.get());
    for (auto _ : state) {
        auto snapshot = store.load(kProject);
        auto layout = readLayoutV1(snapshot->layout);
        benchmark::DoNotOptimize(layout);
    }
}

void BM_Workspace_RestoreBuildShow(benchmark::State& state) {
    int groups = 0;
    for (auto _ : state) {
        WorkspaceController controller{WorkspaceLayoutStore(stored().prefs.get())};
        controller.setContentFactory(placeholderContent);
        QWidget window;
        window.resize(1280, 800);
        controller.restoreProject(kProject);
        auto* area = new DockArea(controller, &window);
        area->setGeometry(window.rect());
        window.show();
        window.repaint();
        groups = area->groupCount();
        state.PauseTiming();
        delete area;
        state.ResumeTiming();
    }
    state.counters["groups"] = groups;
    state.counters["tabs"] = kTabs;
}

QByteArray anchorState() {
    static const QByteArray saved = [] {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        std::vector<QDockWidget*> docks;
        const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                            Qt::BottomDockWidgetArea};
        for (int i = 0; i < kTabs; ++i) {
            auto* dock = new QDockWidget(QStringLiteral("Scene %1").arg(i + 1), &window);
            dock->setObjectName(tabId(i));
            dock->setWidget(new QLabel(QStringLiteral("Scene")));
            const int group = i < 8 ? 0 : i < 15 ? 1 : i < 23 ? 2 : 3;
            window.addDockWidget(areas[group], dock);
            docks.push_back(dock);
        }
        for (int i = 1; i < kTabs; ++i) {
            const int group = i < 8 ? 0 : i < 15 ? 1 : i < 23 ? 2 : 3;
            const int first = group == 0 ? 0 : group == 1 ? 8 : group == 2 ? 15 : 23;
            if (i != first) window.tabifyDockWidget(docks[std::size_t(first)], docks[std::size_t(i)]);
        }
        return window.saveState();
    }();
    return saved;
}

void BM_Anchor_QMainWindowRestoreState(benchmark::State& state) {
    const QByteArray saved = anchorState();
    for (auto _ : state) {
        QMainWindow window;
        window.resize(1280, 800);
        window.setCentralWidget(new QWidget);
        for (int i = 0; i < kTabs; ++i) {
            auto* dock = new QDockWidget(QStringLiteral("Scene %1").arg(i + 1), &window);
            dock->setObjectName(tabId(i));
            dock->setWidget(new QLabel(QStringLiteral("Scene")));
            window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        }
        const bool ok = window.restoreState(saved);
        window.show();
        window.repaint();
        benchmark::DoNotOptimize(ok);
    }
}

}  // namespace

BENCHMARK(BM_Workspace_Parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Workspace_RestoreBuildShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_QMainWindowRestoreState)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
