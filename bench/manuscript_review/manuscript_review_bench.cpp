// The snapshot comparison and the mention scan at the size of a long scene.
//   bench_manuscript_review                       the benchmarks
//   bench_manuscript_review --write-texts DIR     writes old.txt, edited.txt and unrelated.txt
//   bench_manuscript_review --diff A B            one diff of two files (for memory figures)

#include "features/manuscript/review/word_diff.h"
#include "features/manuscript/review/world_node_mentions.h"

#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <random>

using namespace tessarine_studio;

namespace {

constexpr int kWords = 10000;

QString word(std::mt19937& random) {
    static const char* syllables[] = {"ka", "lo", "ren", "ti", "mar", "vel", "os", "du", "sa", "ne", "ith", "or"};
    QString w;
    for (int n = 1 + int(random() % 3); n > 0; --n) w += QString::fromLatin1(syllables[random() % 12]);
    return w;
}

QStringList words(std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    QStringList out;
    for (int i = 0; i < count; ++i) out.append(word(random));
    return out;
}

QString join(const QStringList& w) {
    QString text;
    for (int i = 0; i < w.size(); ++i) {
        text += w[i];
        text += (i % 17 == 16) ? QStringLiteral(".\n\n") : QStringLiteral(" ");
    }
    return text;
}

// The same text with 5 % of its words replaced.
QString edited(const QStringList& base) {
    std::mt19937 random(99);
    QStringList w = base;
    for (int i = 0; i < kWords / 20; ++i) w[random() % w.size()] = QStringLiteral("changed") + QString::number(i);
    return join(w);
}

const QString& oldText() {
    static const QString t = join(words(1, kWords));
    return t;
}
const QString& editedText() {
    static const QString t = edited(words(1, kWords));
    return t;
}
const QString& unrelatedText() {
    static const QString t = join(words(2, kWords));
    return t;
}

void BM_WordDiffFivePercentEdited(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(computeWordDiff(oldText(), editedText()));
}
BENCHMARK(BM_WordDiffFivePercentEdited)->Unit(benchmark::kMillisecond);

void BM_WordDiffUnrelated(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(computeWordDiff(oldText(), unrelatedText()));
}
BENCHMARK(BM_WordDiffUnrelated)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<MentionNode> nodes() {
    std::mt19937 random(5);
    std::vector<MentionNode> out;
    for (int i = 0; i < 1000; ++i) {
        QString name = word(random);
        name[0] = name[0].toUpper();
        if (i % 2) name += QStringLiteral(" ") + word(random);
        QStringList tags;
        if (i % 5 == 0) tags.append(word(random));
        out.push_back({QString::number(i), name, tags});
    }
    return out;
}

// The plain search: every term of every node, one search each.
std::vector<WorldNodeMentionMatch> perTermSearch(const QString& text, const std::vector<MentionNode>& list) {
    const int limit = int(text.size()) - (text.endsWith(u'\n') ? 1 : 0);
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return list[a].name.size() > list[b].name.size(); });
    std::vector<bool> claimed(std::max(limit, 0), false);
    std::vector<WorldNodeMentionMatch> out;
    std::map<std::pair<int, int>, std::size_t> ranges;
    for (std::size_t i : order) {
        for (const QString& term : mentionTerms(list[i])) {
            const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9_])") + QRegularExpression::escape(term) +
                                            QStringLiteral("(?![A-Za-z0-9_])"),
                                        QRegularExpression::CaseInsensitiveOption);
            for (auto it = re.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const int s = int(m.capturedStart()), e = int(m.capturedEnd());
                if (e > limit) continue;
                if (auto r = ranges.find({s, e}); r != ranges.end()) {
                    if (!out[r->second].nodeIds.contains(list[i].id)) out[r->second].nodeIds.append(list[i].id);
                    continue;
                }
                if (std::any_of(claimed.begin() + s, claimed.begin() + e, [](bool c) { return c; })) continue;
                std::fill(claimed.begin() + s, claimed.begin() + e, true);
                ranges[{s, e}] = out.size();
                out.push_back({s, e - s, {list[i].id}, text.mid(s, e - s)});
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    return out;
}

// A scene that names some of the nodes here and there.
const QString& sceneWithMentions() {
    static const QString t = [] {
        const auto list = nodes();
        QStringList w = words(3, kWords);
        std::mt19937 random(4);
        for (int i = 0; i < 400; ++i) w[random() % w.size()] = list[random() % list.size()].name;
        return join(w) + QStringLiteral("\n");
    }();
    return t;
}

void BM_MentionScan(benchmark::State& state) {
    const auto list = nodes();
    std::size_t found = 0;
    for (auto _ : state) found = findWorldNodeMentionMatches(sceneWithMentions(), list).size();
    state.counters["mentions"] = double(found);
}
BENCHMARK(BM_MentionScan)->Unit(benchmark::kMillisecond);

void BM_MentionScanPerTermSearch(benchmark::State& state) {
    const auto list = nodes();
    if (perTermSearch(sceneWithMentions(), list) != findWorldNodeMentionMatches(sceneWithMentions(), list))
        state.SkipWithError("the matcher and the per-term search disagree");
    for (auto _ : state) benchmark::DoNotOptimize(perTermSearch(sceneWithMentions(), list));
}
BENCHMARK(BM_MentionScanPerTermSearch)->Unit(benchmark::kMillisecond)->Iterations(2);

bool writeFile(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

QString readFile(const char* path) {
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-texts") == 0) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        return writeFile(dir + QStringLiteral("/old.txt"), oldText()) &&
                       writeFile(dir + QStringLiteral("/edited.txt"), editedText()) &&
                       writeFile(dir + QStringLiteral("/unrelated.txt"), unrelatedText())
                   ? 0
                   : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--diff") == 0) {
        const auto ops = computeWordDiff(readFile(argv[2]), readFile(argv[3]));
        std::printf("%zu steps\n", ops.size());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
