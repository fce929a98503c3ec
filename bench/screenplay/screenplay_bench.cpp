// Fountain reading and pagination of a generated 120-page script, and its Final Draft and Word
// files. Fair: compare.py times tessarine-script-convert (Fountain to PDF, all parsed, paginated
// and drawn, and to Final Draft) beside fountain-js (Fountain to HTML) as whole processes, and in
// memory our parse and Final Draft rendering beside fountain-js's parse with its HTML; the
// outputs differ, so none of these is like for like.
#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/fdx_codec.h"
#include "screenplay/fountain_codec.h"
#include "screenplay/screenplay_paginator.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstring>

using namespace tessarine_export;
using T = ScriptElementType;

namespace {

ScriptDocument generatedScript(int pages) {
    QRandomGenerator rng(120);
    const QStringList names = {QStringLiteral("MARA"), QStringLiteral("JO"), QStringLiteral("DR. OKAFOR")};
    const QStringList words = {QStringLiteral("the"),    QStringLiteral("rain"), QStringLiteral("falls"),
                               QStringLiteral("slowly"), QStringLiteral("over"), QStringLiteral("glass"),
                               QStringLiteral("and"),    QStringLiteral("light")};
    const auto sentence = [&](int n) {
        QString s = QStringLiteral("Then");
        for (int i = 0; i < n; ++i) s += u' ' + words[rng.bounded(static_cast<int>(words.size()))];
        return s + u'.';
    };
    ScriptBlocks blocks;
    int id = 0;
    const auto add = [&](T type, QString text) {
        blocks.append(ScriptBlock(QStringLiteral("b%1").arg(++id), type, std::move(text)));
    };
    while (true) {
        for (int s = 0; s < 10; ++s) {
            add(T::sceneHeading, QStringLiteral("INT. ROOM %1 - DAY").arg(id));
            add(T::action, sentence(10 + rng.bounded(30)));
            for (int k = 0; k < 4; ++k) {
                add(T::character, names[rng.bounded(static_cast<int>(names.size()))]);
                if (rng.bounded(3) == 0) add(T::parenthetical, QStringLiteral("(quietly)"));
                add(T::dialogue, sentence(4 + rng.bounded(20)));
            }
            add(T::transition, QStringLiteral("CUT"));
        }
        ScriptDocument doc(ScriptFormatProfile::screen, blocks);
        if (static_cast<int>(ScreenplayPaginator::paginate(doc).size()) >= pages) return doc;
    }
}

const QString& scriptText() {
    static const QString text = FountainCodec::encode(generatedScript(120), QStringLiteral("Bench"));
    return text;
}

void BM_FountainDecode(benchmark::State& state) {
    const QString& text = scriptText();
    for (auto _ : state) benchmark::DoNotOptimize(FountainCodec::decode(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_FountainDecode)->Unit(benchmark::kMillisecond);

void BM_FountainDecodeAndPaginate(benchmark::State& state) {
    const QString& text = scriptText();
    std::size_t pages = 0;
    for (auto _ : state) {
        const ScriptDocument doc = FountainCodec::decode(text);
        pages = ScreenplayPaginator::paginate(doc).size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_FountainDecodeAndPaginate)->Unit(benchmark::kMillisecond);

// Parsed and rendered as a document again: the in-memory counterpart of fountain-js's parse
// with its HTML.
void BM_FountainDecodeAndRenderFdx(benchmark::State& state) {
    const QString& text = scriptText();
    for (auto _ : state)
        benchmark::DoNotOptimize(FdxCodec::encodeWithWarnings(FountainCodec::decode(text), QStringLiteral("Bench")));
}
BENCHMARK(BM_FountainDecodeAndRenderFdx)->Unit(benchmark::kMillisecond);

void BM_FountainEncode(benchmark::State& state) {
    const ScriptDocument doc = FountainCodec::decode(scriptText());
    for (auto _ : state) benchmark::DoNotOptimize(FountainCodec::encode(doc));
}
BENCHMARK(BM_FountainEncode)->Unit(benchmark::kMillisecond);

// The same 120 pages as Final Draft and Word files.
void BM_FdxEncode(benchmark::State& state) {
    const ScriptDocument doc = FountainCodec::decode(scriptText());
    for (auto _ : state) benchmark::DoNotOptimize(FdxCodec::encodeWithWarnings(doc, QStringLiteral("Bench")));
}
BENCHMARK(BM_FdxEncode)->Unit(benchmark::kMillisecond);

void BM_FdxDecode(benchmark::State& state) {
    const QString xml = FdxCodec::encodeWithWarnings(FountainCodec::decode(scriptText()), QStringLiteral("Bench")).xml;
    for (auto _ : state) benchmark::DoNotOptimize(FdxCodec::decodeWithReview(xml));
    state.SetBytesProcessed(state.iterations() * xml.size() * 2);
}
BENCHMARK(BM_FdxDecode)->Unit(benchmark::kMillisecond);

void BM_DocxEncode(benchmark::State& state) {
    const ScriptDocument doc = FountainCodec::decode(scriptText());
    for (auto _ : state) benchmark::DoNotOptimize(DocxScreenplayCodec::encode(doc, QStringLiteral("Bench")));
}
BENCHMARK(BM_DocxEncode)->Unit(benchmark::kMillisecond);

void BM_DocxDecode(benchmark::State& state) {
    const QByteArray bytes = DocxScreenplayCodec::encode(FountainCodec::decode(scriptText()), QStringLiteral("Bench"));
    for (auto _ : state) benchmark::DoNotOptimize(DocxScreenplayCodec::decode(bytes));
}
BENCHMARK(BM_DocxDecode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // --write FILE: save the generated script for the comparison with another parser.
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly)) return 1;
        out.write(scriptText().toUtf8());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
