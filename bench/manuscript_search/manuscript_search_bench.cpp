// The manuscript search on a 300,000-word project of 3,000 scenes: the index built from the
// scenes' cached contents, and one keystroke's search for queries of 1 to 12 characters.
// compare_rg.py runs it beside rg and grep over the same texts (written with --export DIR).
// Fair: there, tessarine-manuscript-search and rg each run as a whole process over the same
// files, our index built inside the time; these in-memory figures (index built once, as in the
// studio) have no anchor of their own.
#include "features/writing_rail/manuscript_search.h"

#include "core/local/cache_store.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tessarine_studio;

constexpr int kScenes = 3000;
constexpr int kWordsPerScene = 100;
// What an author types, one character more each keystroke.
const QString kTyped = QStringLiteral("the lighthou");

const char* const kWords[] = {
    "the",   "harbour", "light",      "lighthouse", "keeper", "walked",   "slowly", "along",   "wet",  "stones",
    "and",   "she",     "remembered", "a",          "winter", "when",     "boats",  "stayed",  "in",   "Ahead",
    "The",   "sea",     "was",        "grey",       "over",   "İstanbul", "ferry",  "whistle", "of",   "night",
    "tide",  "turned",  "quietly",    "his",        "letter", "never",    "came",   "lantern", "rope", "gull",
    "cliff", "storm",   "morning",    "LIGHTHOUSE", "salt",   "wind",     "years",  "later",   "they"};

struct Project {
    std::vector<SearchEntry> entries;
    std::vector<std::string> contents;  // Delta JSON per scene
};

const Project& project() {
    static const Project p = [] {
        Project out;
        std::mt19937 random(29);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
        for (int s = 0; s < kScenes; ++s) {
            std::string text;
            for (int w = 0; w < kWordsPerScene; ++w) {
                if (w) text += (w % 17 == 0) ? ". " : " ";
                text += kWords[pick(random)];
            }
            text += ".";
            out.contents.push_back(R"([{"insert":")" + text + R"("},{"insert":"\n"}])");
            out.entries.push_back(SearchEntry{QStringLiteral("Chapter %1").arg(s / 10 + 1),
                                              tessarine_client::UuidValue::random(), QString(), s % 10 + 1});
        }
        return out;
    }();
    return p;
}

struct Cache {
    QTemporaryDir dir;
    CacheStore store{dir.path()};
    Cache() {
        const Project& p = project();
        for (int s = 0; s < kScenes; ++s) store.put("scene_" + p.entries[s].sceneId.toString(), p.contents[s]);
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

ManuscriptSearchIndex buildIndex() {
    const Project& p = project();
    std::vector<QString> texts;
    texts.reserve(kScenes);
    for (const auto& e : p.entries) {
        const auto content = cache().store.get("scene_" + e.sceneId.toString());
        texts.push_back(deltaToPlainText(content ? std::optional<std::string_view>(*content) : std::nullopt));
    }
    return ManuscriptSearchIndex(p.entries, std::move(texts));
}

void BM_IndexFromCache(benchmark::State& state) {
    cache();
    for (auto _ : state) {
        ManuscriptSearchIndex index = buildIndex();
        benchmark::DoNotOptimize(index.size());
    }
    state.counters["scenes"] = kScenes;
    state.counters["words"] = kScenes * kWordsPerScene;
}
BENCHMARK(BM_IndexFromCache)->Unit(benchmark::kMillisecond);

// One keystroke as the panel runs it: the matches counted, the first placed for "1 of N".
void BM_SearchKeystroke(benchmark::State& state) {
    static const ManuscriptSearchIndex index = buildIndex();
    const QString query = kTyped.left(static_cast<int>(state.range(0)));
    int matches = 0;
    for (auto _ : state) {
        const SearchMatches found = index.searchLazily(query, false);
        matches = found.size();
        benchmark::DoNotOptimize(found[0]);
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_SearchKeystroke)->DenseRange(1, 12)->Unit(benchmark::kMillisecond);

// Every match placed at once, as the search did before it counted first.
void BM_SearchAllPlaced(benchmark::State& state) {
    static const ManuscriptSearchIndex index = buildIndex();
    const QString query = kTyped.left(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto found = index.search(query, false);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_SearchAllPlaced)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The scenes' texts, one file per scene, for the anchors.
int exportTexts(const char* folder) {
    QDir().mkpath(QString::fromLocal8Bit(folder));
    const ManuscriptSearchIndex index = buildIndex();
    for (int s = 0; s < index.size(); ++s) {
        QFile file(QDir(QString::fromLocal8Bit(folder))
                       .filePath(QStringLiteral("scene_%1.txt").arg(s, 4, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(index.text(s).toUtf8());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--export") == 0) return exportTexts(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--typed") == 0) {
        std::puts(kTyped.toUtf8().constData());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
