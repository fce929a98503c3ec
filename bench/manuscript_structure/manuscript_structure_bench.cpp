// One offline rename in the cached project tree of a large manuscript: 10,000 scenes in 500
// chapters (about 5 MB of JSON), read, patched and written back by the write facade, with its
// queue entry. Beside it, the same file loaded, patched and written by one python3 script, timed
// inside the script (interpreter start-up excluded).
// Fair: both sides read the tree file, rename one scene and replace the file with a synced new
// one before the clock stops (ours waits for the cache's writer thread to have done so).

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"
#include "features/structure/project_actions.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;

const UuidValue kAuthor = UuidValue::parse("aa000000-0000-4000-8000-000000000001");

std::string sceneId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "5c000000-0000-4000-8000-%012d", n);
    return text;
}

// About 5 MB: every scene carries its summary and notes as a real tree does.
Json largeTree() {
    Json chapters = Json::array();
    int n = 0;
    for (int c = 0; c < 500; ++c) {
        Json scenes = Json::array();
        for (int s = 0; s < 20; ++s, ++n)
            scenes.push_back(Json{{"id", sceneId(n)},
                                  {"title", "Scene " + std::to_string(n)},
                                  {"summary", std::string(220, 's')},
                                  {"notes", std::string(180, 'n')},
                                  {"wordCount", 1200},
                                  {"status", "draft"}});
        char id[40];
        std::snprintf(id, sizeof id, "c0000000-0000-4000-8000-%012d", c);
        chapters.push_back(
            Json{{"id", id}, {"title", "Chapter " + std::to_string(c)}, {"partId", nullptr}, {"scenes", scenes}});
    }
    return Json{{"id", "cc000000-0000-4000-8000-000000000001"},
                {"name", "Saga"},
                {"books", Json::array({Json{{"id", "b0000000-0000-4000-8000-000000000001"},
                                            {"title", "Book"},
                                            {"drafts", Json::array({Json{{"id", "d0000000-0000-4000-8000-000000000001"},
                                                                         {"name", "Draft 1"},
                                                                         {"chapters", chapters},
                                                                         {"parts", Json::array()}}})}}})}};
}

const char* kPython = R"PY(
import json, os, sys, time
path, target = sys.argv[1], sys.argv[2]
start = time.perf_counter()
with open(path, encoding="utf-8") as f:
    tree = json.load(f)
def walk(node):
    if isinstance(node, dict):
        if node.get("id") == target:
            node["title"] = "Renamed"
        for v in node.values():
            walk(v)
    elif isinstance(node, list):
        for v in node:
            walk(v)
walk(tree)
with open(path + ".tmp", "w", encoding="utf-8") as f:
    json.dump(tree, f, ensure_ascii=False, separators=(",", ":"))
    f.flush()
    os.fsync(f.fileno())
os.replace(path + ".tmp", path)
print((time.perf_counter() - start) * 1000)
)PY";

void BM_OfflineRenameInLargeTree(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = std::make_shared<CacheStore>(dir.path());
    const std::string tree = dumpJson(largeTree());
    store->put(CK::currentProject(kAuthor), tree);
    WriteQueueServices services;
    services.authorId = [] { return std::optional(kAuthor); };
    services.now = [] { return DateTime::now(); };
    std::int64_t tick = 0;
    services.nowMicroseconds = [&tick] { return ++tick; };
    ProviderContainer container({
        cacheStoreProvider.overrideWithValue(store),
        clientProvider.overrideWithValue(std::make_shared<Client>("http://127.0.0.1:1/")),
        connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(false); }),
        writeQueueServicesProvider.overrideWithValue(services),
    });
    container.read(connectivityProvider);
    QCoreApplication::processEvents();
    store->drain();
    state.SetLabel("row=offline scene rename, 5 MB tree written;side=ours");
    int n = 0;
    for (auto _ : state) {
        // Offline the write never waits: the task has ended when the call returns; the file is
        // on disk once the writer has drained.
        auto task = ProjectActions::renameScene(container, UuidValue::parse(sceneId(n++ % 10000)), "Renamed");
        if (!task.isReady()) state.SkipWithError("the offline rename waited");
        store->drain();
    }
    if (store->get(CK::currentProject(kAuthor))->find("Renamed") == std::string::npos)
        state.SkipWithError("the tree was not patched");
    state.counters["tree_MB"] = static_cast<double>(tree.size()) / 1e6;
}
BENCHMARK(BM_OfflineRenameInLargeTree)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same work in one python3 script on the same tree, timed by the script itself.
void BM_Anchor_PythonRenameInLargeTree(benchmark::State& state) {
    state.SetLabel("row=offline scene rename, 5 MB tree written;side=anchor");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("python_tree.json"));
    QFile out(file);
    const std::string tree = dumpJson(largeTree());
    if (!out.open(QIODevice::WriteOnly) || out.write(tree.data(), qint64(tree.size())) != qint64(tree.size())) {
        state.SkipWithError("cannot write the tree");
        return;
    }
    out.close();
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), file,
                                                 QString::fromStdString(sceneId(4242))});
        if (!python.waitForFinished(120000) || python.exitCode() != 0) {
            state.SkipWithError("python3 failed");
            return;
        }
        state.SetIterationTime(python.readAllStandardOutput().trimmed().toDouble() / 1000.0);
    }
}
BENCHMARK(BM_Anchor_PythonRenameInLargeTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
