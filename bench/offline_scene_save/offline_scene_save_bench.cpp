// The UI stall of saving a 20,000-word scene (one scene of a 100,000-word chapter) offline again
// and again, as autosave does while the author types: each save stores the scene's cached content
// and queues its entry (what the studio's offline scene save does), beside a QSaveFile of the same
// bytes on the UI thread (what a plain editor's save does: the same bytes on disk before the author
// can type on), and the studio's saves each waiting for the disk, in the same run. A 1 ms timer
// ticks meanwhile; a save's stall is the gap between the ticks around it. The figure is the 99th
// percentile of the saves' stalls; beside it the longest gap of the whole run (a save or the
// writer thread's work behind it) with the UI thread's own CPU time in it (far below the gap: the
// thread waited, on the disk or a busy machine).

#include "core/local/cache_keys.h"
#include "features/structure/manuscript_operations.h"
#include "core/local/cache_store.h"
#include "core/local/operation_queue.h"
#include "core/registry/registries.h"

#include "protocol/json.h"
#include "protocol/uuid_value.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tessarine_studio;
using tessarine_client::Json;
using tessarine_client::UuidValue;

namespace {

constexpr int kSaves = 100;
constexpr int kSaveEveryMs = 150;

// A scene of 20,000 words as the editor stores it: a Delta of one insert.
std::string sceneJson() {
    static const std::string json = [] {
        const char* words[] = {"the",      "night", "was",     "long",  "and", "rain",   "fell",
                               "on",       "quiet", "town",    "while", "she", "walked", "home",
                               "thinking", "of",    "letters", "never", "sent"};
        std::string text;
        for (int n = 0; n < 20000; ++n) {
            text += words[(n * 7 + n / 60) % 19];
            text += (n % 60 == 59) ? '\n' : ' ';
        }
        Json op = Json::object();
        op["insert"] = text + "\n";
        Json ops = Json::array();
        ops.push_back(std::move(op));
        return tessarine_client::dumpJson(ops);
    }();
    return json;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs `save(n)` every kSaveEveryMs, kSaves times, with the 1 ms tick beside it.
void measure(benchmark::State& state, const std::function<void(int)>& save) {
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        double lastCpu = threadCpuMs();
        double worstMs = 0;
        double worstCpuMs = 0;
        double longestCallMs = 0;
        double longestCallCpuMs = 0;  // the UI thread's own CPU time in its longest save call
        bool saveInGap = false;
        std::vector<double> saveStalls;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            const double cpu = threadCpuMs();
            if (double(now - last) > worstMs) {
                worstMs = double(now - last);
                worstCpuMs = cpu - lastCpu;
            }
            if (saveInGap) saveStalls.push_back(double(now - last));
            saveInGap = false;
            last = now;
            lastCpu = cpu;
        });
        int saved = 0;
        QTimer saves;
        saves.setTimerType(Qt::PreciseTimer);
        QObject::connect(&saves, &QTimer::timeout, [&] {
            if (saved == kSaves) return;
            QElapsedTimer call;
            call.start();
            const double cpuBefore = threadCpuMs();
            save(saved++);
            const double callMs = double(call.nsecsElapsed()) / 1e6;
            if (callMs > longestCallMs) {
                longestCallMs = callMs;
                longestCallCpuMs = threadCpuMs() - cpuBefore;
            }
            saveInGap = true;
        });
        tick.start(1);
        saves.start(kSaveEveryMs);
        const QDeadlineTimer until(kSaves * kSaveEveryMs + 300);
        while (!until.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::sort(saveStalls.begin(), saveStalls.end());
        // Nearest rank: of 100 saves, the second longest stall.
        const double p99 = saveStalls.empty()
                               ? 0
                               : saveStalls[std::size_t(std::ceil(0.99 * double(saveStalls.size()))) - 1];
        state.SetIterationTime(p99 / 1e3);
        state.counters["p99_save_stall_ms"] = p99;
        state.counters["median_save_stall_ms"] = saveStalls.empty() ? 0 : saveStalls[saveStalls.size() / 2];
        state.counters["longest_stall_ms"] = worstMs;
        state.counters["its_cpu_ms"] = worstCpuMs;
        state.counters["longest_save_call_ms"] = longestCallMs;
        state.counters["its_call_cpu_ms"] = longestCallCpuMs;
        state.counters["saves"] = saved;
    }
}

// `waitForDisk`: each save also waits until its writes are on disk, as every save did when the
// store synced on the caller's thread.
void studioSaves(benchmark::State& state, bool waitForDisk) {
    QTemporaryDir dir;
    const UuidValue sceneId = UuidValue::random();
    std::size_t queued = 0;
    {
        auto store = std::make_shared<CacheStore>(dir.path());
        OperationQueue queue(store, makeStudioRegistries()->operationTypes());
        std::string content = sceneJson();
        measure(state, [&](int n) {
            content.insert(content.size() - 4, "x");  // a key typed since the last save
            store->put(CK::sceneContent(sceneId), content);
            OperationEntry entry;
            entry.id = std::to_string(n) + "_" + sceneId.toString();
            entry.type = ManuscriptOp::saveSceneContent;
            entry.payload = {{"sceneId", sceneId.toString()},
                             {"content", content},
                             {"wordCount", 20000},
                             {"wordCountDiff", 1},
                             {"characterCount", 110000}};
            entry.createdAt = n;
            queue.enqueue(entry);
            if (waitForDisk) store->drain();
        });
        store->drain();
    }
    // What a restart finds: every save queued.
    queued = OperationQueue(std::make_shared<CacheStore>(dir.path()), makeStudioRegistries()->operationTypes()).load().size();
    state.counters["queued_after_restart"] = double(queued);
}

#define SAVE_ROW "row=offline scene save, 20,000 words, p99 UI stall"

void BM_OfflineSceneSave_Studio(benchmark::State& state) {
    studioSaves(state, false);
    state.SetLabel(SAVE_ROW ";side=ours");
}
// Not in the table: how much of the studio's figure the writer thread takes off the UI thread.
void BM_OfflineSceneSave_StudioWaitingForTheDisk(benchmark::State& state) { studioSaves(state, true); }

void BM_OfflineSceneSave_QSaveFileAnchor(benchmark::State& state) {
    QTemporaryDir dir;
    std::string content = sceneJson();
    measure(state, [&](int) {
        content.insert(content.size() - 4, "x");
        QSaveFile file(dir.filePath(QStringLiteral("scene")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content.data(), qint64(content.size()));
            file.commit();
        }
    });
    state.SetLabel(SAVE_ROW ";side=anchor");
}

}  // namespace

BENCHMARK(BM_OfflineSceneSave_Studio)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_OfflineSceneSave_StudioWaitingForTheDisk)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_OfflineSceneSave_QSaveFileAnchor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
