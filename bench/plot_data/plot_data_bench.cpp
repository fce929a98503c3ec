// One offline scene update of a 2,000-scene plot: both cached copies (the project's plot list
// and the plot itself) read, patched and written back. The anchor parses and dumps the same two
// texts with nlohmann in the same run, so the ratio is the patch's own cost over the JSON work
// it cannot avoid. A third figure is the whole facade call (patch, queue append, invalidation).

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"
#include "features/plot/plot_actions.h"
#include "features/plot/plot_cache.h"
#include "features/plot/plot_providers.h"

#include "protocol/definitions/plot_records.h"
#include "protocol/json.h"
#include "test_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tessarine_studio;
using tessarine_client::Json;
using tessarine_client::UuidValue;

// 100 chapters of 20 scenes make the 2,000 scenes.
constexpr int kChapters = 100;
constexpr int kScenesPerChapter = 20;
const std::string kProject = "cc000000-0000-4000-8000-00000000b001";
const std::string kPlot = "dd000000-0000-4000-8000-00000000b001";

// Builds a fixed id from a kind and a number, so a stored record can be addressed again later
// without a lookup. Kind 0xa and number 50003 give 0000000a-0000-4000-8000-000000050003. The text
// is 36 characters long and fits the buffer with its terminator.
std::string id(int kind, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012d", kind, n);
    return text;
}

// The id is the chapter times 1000 plus the scene, so ids stay distinct while a chapter has fewer
// than 1000 scenes. Chapter 50, scene 3 has number 50003. The same arguments give the same record,
// which is how the updates below hit a scene that is already cached.
Json scene(int chapter, int n) {
    return Json{{"__className__", "PlotScene"},
                {"id", id(0xa, chapter * 1000 + n)},
                {"plotChapterId", id(0xc, chapter)},
                {"title", "Scene " + std::to_string(n)},
                {"summary", "The crew meets in the back room and argues over the plan until the lights go out."},
                {"sceneNumber", n + 1},
                {"sortOrder", n},
                {"povCharacter", "Ada"},
                {"location", "Harbour"},
                {"status", "outlined"},
                {"goal", "Get the key"},
                {"conflict", "The guard stays"},
                {"outcome", "A new plan"},
                {"targetWordCount", 2500},
                {"createdAt", "2026-01-01T00:00:00.000Z"}};
}

// Nests the scenes in their chapters and the chapters in the plot. The parent ids come from the
// same id() calls as the parents' own, so the links agree with the nesting.
Json bigPlot() {
    Json chapters = Json::array();
    for (int c = 0; c < kChapters; ++c) {
        Json scenes = Json::array();
        for (int s = 0; s < kScenesPerChapter; ++s) scenes.push_back(scene(c, s));
        chapters.push_back(Json{{"__className__", "PlotChapter"},
                                {"id", id(0xc, c)},
                                {"plotId", kPlot},
                                {"title", "Chapter " + std::to_string(c)},
                                {"chapterNumber", c + 1},
                                {"sortOrder", c},
                                {"createdAt", "2026-01-01T00:00:00.000Z"},
                                {"scenes", scenes}});
    }
    return Json{{"__className__", "Plot"},
                {"id", kPlot},
                {"projectId", kProject},
                {"name", "Saga"},
                {"createdAt", "2026-01-01T00:00:00.000Z"},
                {"chapters", chapters},
                {"books", Json::array()},
                {"parts", Json::array()}};
}

// Stores the plot under two keys, as the one entry of the project's list and on its own, and keeps
// both texts for the anchor. The directory is declared before the store, so it exists when the
// store opens it and is removed after the fixture lets go of the store.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<CacheStore> store = std::make_shared<CacheStore>(dir.path());
    std::string listText;
    std::string plotText;
    Fixture() {
        const Json plot = bigPlot();
        listText = tessarine_client::dumpJson(Json::array({plot}));
        plotText = tessarine_client::dumpJson(plot);
        store->put(CK::plots(kProject), listText);
        store->put(CK::plot(kPlot), plotText);
    }
};

// Built on the first call and shared by all the benchmarks. Edits to the store carry over from one
// to the next, while the two texts stay as they were built.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Works on the fixture's texts and not on the store, so it measures the same input whatever ran
// before it. The dumped strings are passed to DoNotOptimize so that the work is not dropped as
// unused.
void BM_ParseAndDumpBothCopies(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        Json list = tessarine_client::parseJson(f.listText);
        Json plot = tessarine_client::parseJson(f.plotText);
        benchmark::DoNotOptimize(tessarine_client::dumpJson(list));
        benchmark::DoNotOptimize(tessarine_client::dumpJson(plot));
    }
}
BENCHMARK(BM_ParseAndDumpBothCopies)->Unit(benchmark::kMillisecond);

void BM_OfflineScenePatchBothCopies(benchmark::State& state) {
    auto& f = fixture();
    int n = 0;
    for (auto _ : state) {
        // Goes round the 20 scenes of chapter 50, and the counter in the title makes each update a
        // real change: pass 23 renames scene 3 to "Edited 23".
        Json changed = scene(kChapters / 2, n % kScenesPerChapter);
        changed["title"] = "Edited " + std::to_string(n++);
        plot_cache::mutatePlot(
            *f.store, kProject, kPlot,
            plot_cache::sceneChange(id(0xc, kChapters / 2), plot_cache::ListChange::update(changed)));
    }
}
BENCHMARK(BM_OfflineScenePatchBothCopies)->Unit(benchmark::kMillisecond);

void BM_OfflineSceneUpdateThroughTheFacade(benchmark::State& state) {
    auto& f = fixture();
    // The facade works on the fixture's store, connectivity reports offline, and the self-save
    // mark does nothing.
    ProviderContainer container(
        {cacheStoreProvider.overrideWithValue(f.store),
         connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(false); }),
         plotSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {})});
    // Read before the loop, so this first access is not part of the timed updates.
    container.read(connectivityProvider);
    // Decoded from the generated record, so it carries the id of a cached scene. The loop changes
    // nothing but its title.
    tessarine_client::PlotScene edited = tessarine_client::PlotScene::fromJson(scene(kChapters / 2, 3));
    int n = 0;
    for (auto _ : state) {
        edited.title = "Facade " + std::to_string(n++);
        // Waits for the task to finish, so one iteration is one complete call and updates do not
        // overlap.
        tessarine_testing::waitForTask(
            PlotActions::updateScene(container, UuidValue::parse(kProject), UuidValue::parse(kPlot), edited));
    }
}
BENCHMARK(BM_OfflineSceneUpdateThroughTheFacade)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The application object has to outlive the benchmark runs. A core application is enough, as
    // no widgets are made.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
