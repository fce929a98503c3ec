// Restoring a project's workspace: 30 tabs in 4 groups (two columns of two groups), read from
// the preferences, parsed, built into splitters and tab groups and shown with the four visible
// tabs' contents. Steps: parse (the stored JSON and the V1 string), build (controller restore
// and the docking widgets), first show (window shown and painted). The anchor is what Qt offers
// for the same job: QMainWindow::restoreState over 30 dock widgets tabified in four areas,
// created, restored, shown and painted the same way.
// Fair: each side's window is built, restored, shown, painted and torn down inside the timing.

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/docking/dock_layout.h"
#include "features/workspace/tab_content_factory.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_layout_store.h"
#include "features/workspace/workspace_section.h"

#include "protocol/client.h"
#include "protocol/definitions/project_record.h"

#include <QApplication>
#include <QElapsedTimer>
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
        snapshot.tabs.push_back(
            WorkspaceTab(QStringLiteral("scene"), tabId(i).mid(6), QStringLiteral("Scene %1").arg(i + 1)));
    return snapshot;
}

// The one kind the stored layout opens, registered as its feature would.
std::shared_ptr<const Registries> benchKinds() {
    static const auto kinds = [] {
        auto registries = std::make_shared<Registries>();
        KindSpec scene;
        scene.storedName = QStringLiteral("scene");
        scene.label = QStringLiteral("Scene");
        scene.icon = QStringLiteral("description_outlined");
        registries->addKind(std::move(scene), QStringLiteral("bench"));
        return std::shared_ptr<const Registries>(std::move(registries));
    }();
    return kinds;
}

struct Stored {
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;
    Stored() : prefs(std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("bench.ini")))) {
        WorkspaceLayoutStore(prefs.get(), benchKinds()).save(kProject, makeSnapshot());
    }
};

Stored& stored() {
    static Stored s;
    return s;
}

TabContent placeholderContent(const WorkspaceTab& tab) {
    return TabContent{new TabContentBoundary(makeTabMessage(benchKinds()->kind(tab.kind())->label)), nullptr};
}

void BM_Workspace_Parse(benchmark::State& state) {
    WorkspaceLayoutStore store(stored().prefs.get(), benchKinds());
    for (auto _ : state) {
        auto snapshot = store.load(kProject);
        auto layout = readLayoutV1(snapshot->layout);
        benchmark::DoNotOptimize(layout);
    }
}

void BM_Workspace_RestoreBuildShow(benchmark::State& state) {
    state.SetLabel("row=workspace of 30 tabs restored, shown and closed;side=ours");
    int groups = 0;
    for (auto _ : state) {
        WorkspaceController controller{WorkspaceLayoutStore(stored().prefs.get(), benchKinds())};
        controller.setContentFactory(placeholderContent);
        QWidget window;
        window.resize(1280, 800);
        controller.restoreProject(kProject);
        auto* area = new DockArea(controller, &window);
        area->setGeometry(window.rect());
        window.show();
        window.repaint();
        groups = area->groupCount();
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
    state.SetLabel("row=workspace of 30 tabs restored, shown and closed;side=anchor");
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

// A studio start as far as the workspace: the section (tree, docking area, toolbar) built in
// its window over the current project, that project's stored layout restored (30 tabs in 4
// groups, or nothing stored), and the first frame painted. The difference between the two runs
// is what a stored layout adds to the start.
void BM_StudioStart_FirstWorkspaceFrame(benchmark::State& state) {
    const bool withLayout = state.range(0) != 0;
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(QStringLiteral("start.ini")));
    tessarine_client::Project project;
    project.id = tessarine_client::UuidValue::parse("5a6a0000-0000-4000-8000-000000000030");
    project.name = "Saga";
    const QString projectId = QString::fromStdString(project.id.toString()).toLower();
    if (withLayout) WorkspaceLayoutStore(&prefs, benchKinds()).save(projectId, makeSnapshot());
    // Nothing answers at this address: lists the tree asks for fail at once and show empty.
    auto client = std::make_shared<tessarine_client::Client>("http://127.0.0.1:1/");
    auto cache = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
    auto registries = benchKinds();
    bool restored = true;
    // One start before timing: the first window of a run loads fonts and styles for both cases.
    bool warm = false;
    for (auto _ : state) {
        for (int pass = warm ? 1 : 0; pass < 2; ++pass) {
            if (pass == 0) state.PauseTiming();
            auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
                preferenceStoreProvider.overrideWithValue(&prefs),
                registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
                clientProvider.overrideWithValue(client),
                cacheStoreProvider.overrideWithValue(cache),
                initialLoadProvider.overrideWith(
                    [project](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return project; }),
            });
            auto window = std::make_unique<QWidget>();
            window->resize(1280, 800);
            auto* section = new WorkspaceSection(*container, window.get());
            section->setGeometry(window->rect());
            window->show();
            QElapsedTimer deadline;
            deadline.start();
            while (section->controller().projectId() != projectId && deadline.elapsed() < 10000)
                QCoreApplication::processEvents();
            window->repaint();
            const std::size_t open = section->controller().layout().items().size();
            restored = restored && open == std::size_t(withLayout ? kTabs : 0);
            if (pass == 1) state.PauseTiming();
            window.reset();
            container.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            warm = true;
        }
    }
    if (!restored) state.SkipWithError("the workspace did not restore its layout");
    state.counters["tabs"] = withLayout ? kTabs : 0;
}

}  // namespace

BENCHMARK(BM_StudioStart_FirstWorkspaceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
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
