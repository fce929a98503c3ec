// TextStats::analyze on a generated 100,000-word scene. compare_style.py runs it beside the
// readability tool `style` on the same text (written with --write-scene FILE).
// Not like for like: both read the whole text and derive readability figures from its sentences,
// words and syllables, but the figures each reports differ in part.
#include "features/tools/text_stats.h"

#include "scene_generator.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kSceneWords = 100'000;

const std::string& sceneUtf8() {
    static const std::string text = text_stats_bench::SceneGenerator().scene(kSceneWords);
    return text;
}

void BM_TextStatsAnalyze(benchmark::State& state) {
    const QString text = QString::fromStdString(sceneUtf8());
    int words = 0;
    for (auto _ : state) {
        const tessarine_studio::TextStats stats = tessarine_studio::TextStats::analyze(text);
        benchmark::DoNotOptimize(stats.readingEase);
        words = stats.wordCount;
    }
    state.counters["words"] = words;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(sceneUtf8().size()));
}
BENCHMARK(BM_TextStatsAnalyze)->Unit(benchmark::kMillisecond);

// The same with the file's UTF-8 decoded first, as a tool reading the text from disk would.
void BM_TextStatsDecodeAndAnalyze(benchmark::State& state) {
    for (auto _ : state) {
        const QString text = QString::fromStdString(sceneUtf8());
        const tessarine_studio::TextStats stats = tessarine_studio::TextStats::analyze(text);
        benchmark::DoNotOptimize(stats.readingEase);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(sceneUtf8().size()));
}
BENCHMARK(BM_TextStatsDecodeAndAnalyze)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-scene") == 0) {
        std::FILE* file = std::fopen(argv[2], "wb");
        if (!file) {
            std::perror(argv[2]);
            return 1;
        }
        const std::string& text = sceneUtf8();
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        return std::fclose(file) == 0 && written ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
