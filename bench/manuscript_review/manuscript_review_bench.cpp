// The snapshot word diff and the world-node mention scan on a 10,000-word scene. The diff's anchor
// is git's word diff as a process (compare.py times this program's --diff the same way: both read
// two files, split them into words and spaces and find an edit script); the scan's anchor is one
// expression of every name run once over the same text, finding the same mentions.
//   bench_manuscript_review                       the benchmarks
//   bench_manuscript_review --write-texts DIR     writes old.txt, edited.txt and unrelated.txt
//   bench_manuscript_review --diff A B            one diff of two files (for memory figures)

#include "features/manuscript/review/word_diff.h"
#include "features/manuscript/review/world_node_mentions.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>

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

// In memory, for the figures; compare.py sets the whole process beside git's.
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

// The anchor a developer would write first: one case-insensitive expression of every term,
// longest first, run once over the text; a find stands for every node with that term.
std::vector<WorldNodeMentionMatch> oneExpressionSearch(const QString& text, const std::vector<MentionNode>& list) {
    const int limit = int(text.size()) - (text.endsWith(u'\n') ? 1 : 0);
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return list[a].name.size() > list[b].name.size(); });
    QHash<QString, QStringList> idsOfTerm;  // folded term -> node ids, longest name first
    QStringList terms;
    for (std::size_t i : order)
        for (const QString& term : mentionTerms(list[i])) {
            const QString key = term.toCaseFolded();
            auto& ids = idsOfTerm[key];
            if (ids.isEmpty()) terms.append(term);
            if (!ids.contains(list[i].id)) ids.append(list[i].id);
        }
    std::stable_sort(terms.begin(), terms.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList escaped;
    for (const QString& t : terms) escaped.append(QRegularExpression::escape(t));
    const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9_])(?:") + escaped.join(u'|') +
                                    QStringLiteral(")(?![A-Za-z0-9_])"),
                                QRegularExpression::CaseInsensitiveOption);
    std::vector<WorldNodeMentionMatch> out;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedEnd() > limit) continue;
        const QString found = m.captured();
        out.push_back({int(m.capturedStart()), int(m.capturedLength()), idsOfTerm.value(found.toCaseFolded()), found});
    }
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

#define MENTION_ROW "row=world-node mentions, 10,000 words, 1,000 nodes"

void BM_MentionScan(benchmark::State& state) {
    const auto list = nodes();
    std::size_t found = 0;
    for (auto _ : state) found = findWorldNodeMentionMatches(sceneWithMentions(), list).size();
    state.counters["mentions"] = double(found);
    state.SetLabel(MENTION_ROW ";side=ours");
}
BENCHMARK(BM_MentionScan)->Unit(benchmark::kMillisecond);

// Like for like while both find the same mentions; the expression lets an earlier short name
// win over a later long one that overlaps it, so a fixture where that happens is marked.
void BM_MentionScanOneExpression(benchmark::State& state) {
    const auto list = nodes();
    const auto ours = findWorldNodeMentionMatches(sceneWithMentions(), list);
    std::size_t found = 0;
    for (auto _ : state) found = oneExpressionSearch(sceneWithMentions(), list).size();
    const bool same = oneExpressionSearch(sceneWithMentions(), list) == ours;
    state.counters["mentions"] = double(found);
    state.SetLabel(same ? MENTION_ROW ";side=anchor" : MENTION_ROW ";side=anchor;like=no");
}
BENCHMARK(BM_MentionScanOneExpression)->Unit(benchmark::kMillisecond);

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
