// A palette switch as the settings page makes it (the palette's setter, which the theme cards
// call), in the signed-in studio against the local server with four tabs open, one of them a
// chapter of 10,000 words: from the call until the window is repainted after every widget has
// taken the new colours. The anchor, same run and same window: QApplication::setPalette plus
// setStyleSheet on the window, then the same repaint. Reported: the median of each and the ratio;
// the switch must stay within 1.2 times the anchor and under 100 ms.

#include "signed_up_author.h"
#include "studio_harness.h"
#include "studio_project.h"

#include "features/settings/settings_theme.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/tessarine_palette.h"
#include "core/state/provider_container.h"
#include "shell/app/app_root.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_testing::await;

namespace {

constexpr int kChapterWords = 10000;
constexpr int kScenes = 10;

// The signed-in studio with three scenes and their 10,000-word chapter open in the workspace.
struct Studio {
    tessarine_testing::StudioMachine machine;
    std::unique_ptr<AppBootstrap> app;
    Project project;
    AppRoot* root = nullptr;

    Studio() {
        app = machine.startStudio(QSize(1280, 800));
        tessarine_testing::signUpThroughForm(*app, machine.server, "bench@example.org", "a long enough password");
        tessarine_testing::makeCurrentProject(*app, "Bench", project);
        Client& c = tessarine_testing::clientOf(*app);
        const Book book = await(c.projects.createBook(NewBookRequest{.project = project, .title = "Tides"}));
        const Draft draft = await(c.projects.createDraft(NewDraftRequest{.name = "First", .bookId = book.id}));
        const Chapter chapter =
            await(c.projects.createChapter(NewChapterRequest{.draftId = draft.id, .title = "Long", .skipInitialScene = true}));
        std::vector<Scene> scenes;
        const int perScene = kChapterWords / kScenes;
        for (int i = 0; i < kScenes; ++i) {
            const Scene s = *await(c.projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "Scene " + std::to_string(i + 1)}));
            std::string text;
            for (int w = 0; w < perScene; ++w) text += (w % 12 == 11) ? "harbour. " : "harbour ";
            const std::string delta = R"([{"insert":")" + text + R"(\n"}])";
            await(c.projects.saveSceneContent(s.id, delta, perScene, perScene, std::int64_t(text.size())));
            scenes.push_back(s);
        }
        tessarine_testing::goToSection(*app, TessarineSection::workspace);
        auto& tabs = *tessarine_testing::containerOf(*app).read(workspaceControllerProvider);
        auto idText = [](const UuidValue& id) { return tessarine_testing::idTextOf(id); };
        tabs.openTab(WorkspaceTab(QStringLiteral("scene"), idText(scenes[0].id), QStringLiteral("Scene 1")));
        tabs.openTab(WorkspaceTab(QStringLiteral("scene"), idText(scenes[1].id), QStringLiteral("Scene 2")));
        tabs.openTab(WorkspaceTab(QStringLiteral("scene"), idText(scenes[2].id), QStringLiteral("Scene 3")));
        tabs.openTab(WorkspaceTab(QStringLiteral("chapter"), idText(chapter.id), QStringLiteral("Long")));
        tessarine_testing::runFor(std::chrono::seconds(3));  // the chapter's scenes load and lay out
        for (QWidget* w : app->findChildren<QWidget*>())
            if (auto* r = dynamic_cast<AppRoot*>(w)) root = r;
    }
};

// Made at the first benchmark, gone before the application object.
std::unique_ptr<Studio> running;

Studio& studio() {
    if (!running) running = std::make_unique<Studio>();
    return *running;
}

// One change and the repaint of the whole window once it has been taken everywhere.
template <typename Change, typename Settled>
double timeSwitch(QWidget& window, Change change, Settled settled) {
    QElapsedTimer t;
    t.start();
    change();
    while (!settled() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents);
    QApplication::sendPostedEvents();
    window.repaint();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double lastSwitchMs = 0;

void BM_PaletteSwitch_FourTabs(benchmark::State& state) {
    Studio& s = studio();
    if (!s.root) {
        state.SkipWithError("no signed-in studio root");
        return;
    }
    auto& container = tessarine_testing::containerOf(*s.app);
    QWidget& window = *s.app;
    std::vector<double> times;
    bool sepia = false;
    for (auto _ : state) {
        sepia = !sepia;
        const TessarinePalette next = TessarinePalette::byId(sepia ? QStringLiteral("sepiaStudy") : QStringLiteral("classic"));
        const int before = s.root->fullRebuildCount();
        const double ms = timeSwitch(
            window, [&] { container.read(themePaletteProvider.notifier()).setPalette(next); },
            [&] { return s.root->fullRebuildCount() > before; });
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    lastSwitchMs = median(times);
    state.counters["median_ms"] = lastSwitchMs;
}

void BM_Anchor_SetPaletteAndStyleSheet(benchmark::State& state) {
    Studio& s = studio();
    QWidget& window = *s.app;
    const QString before = window.styleSheet();
    std::vector<double> times;
    bool sepia = false;
    for (auto _ : state) {
        sepia = !sepia;
        const QColor accent = sepia ? QColor(0xFF, 0xE0, 0x96, 0x73) : QColor(0xFF, 0x63, 0x66, 0xF1);
        const QPalette palette = TessarineTheme::lightEditorial(accent).toPalette();
        const QString sheet = settingsAccentStyleSheet(accent);
        const double ms = timeSwitch(
            window,
            [&] {
                QApplication::setPalette(palette);
                window.setStyleSheet(sheet);
            },
            [] { return true; });
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    window.setStyleSheet(before);
    const double anchor = median(times);
    state.counters["median_ms"] = anchor;
    state.counters["switch_to_anchor"] = anchor > 0 ? lastSwitchMs / anchor : 0;
}

}  // namespace

BENCHMARK(BM_PaletteSwitch_FourTabs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Anchor_SetPaletteAndStyleSheet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    running.reset();
    return 0;
}
