// A 100,000-word Markdown manuscript to Delta, beside md4c's own parse of the same text from the
// same QString (with callbacks that only count the text): the conversion parses with md4c and
// builds the Delta on top, so the parse is the floor it cannot go below; not like for like.
#include "common/delta_x.h"

#include <benchmark/benchmark.h>
#include <md4c.h>

#include <QString>

#include <cstddef>
#include <iterator>

namespace {

using rich_text_editor::Delta;
using rich_text_editor::DeltaX;

// A deterministic manuscript: chapters of paragraphs with emphasis, links, dialogue, soft line
// breaks, now and then a list, a quotation, a code block and a scene break.
QString manuscript(int words) {
    static const char* vocabulary[] = {"the",    "rain", "fell",   "over",     "harbour", "and",   "she",
                                       "walked", "past", "silent", "lanterns", "while",   "ships", "creaked",
                                       "in",     "dark", "water",  "someone",  "called",  "her",   "name"};
    constexpr int vocabularySize = static_cast<int>(std::size(vocabulary));
    QString text;
    text.reserve(words * 7);
    int written = 0;
    int chapter = 0;
    unsigned seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    while (written < words) {
        text += QStringLiteral("# Chapter %1\n\n").arg(++chapter);
        written += 2;
        for (int paragraph = 0; paragraph < 40 && written < words; ++paragraph) {
            const unsigned kind = next() % 20;
            if (kind == 0) text += QStringLiteral("> ");
            if (kind == 1) text += QStringLiteral("- ");
            const int length = 40 + static_cast<int>(next() % 80);
            for (int w = 0; w < length; ++w) {
                const QString word = QString::fromLatin1(vocabulary[next() % vocabularySize]);
                const unsigned style = next() % 40;
                if (style == 0) text += QStringLiteral("*%1*").arg(word);
                else if (style == 1) text += QStringLiteral("**%1**").arg(word);
                else if (style == 2) text += QStringLiteral("[%1](https://example.org/%1)").arg(word);
                else if (style == 3) text += QStringLiteral("`%1`").arg(word);
                else text += word;
                text += (w % 14 == 13) ? QStringLiteral("\n") : QStringLiteral(" ");
                ++written;
            }
            text += QStringLiteral(".\n\n");
            if (kind == 2) text += QStringLiteral("```text\nnotes kept verbatim\n```\n\n");
            if (kind == 3) text += QStringLiteral("---\n\n");
        }
    }
    return text;
}

const QString& text() {
    static const QString value = manuscript(100'000);
    return value;
}

int ignoreBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
int ignoreSpan(MD_SPANTYPE, void*, void*) { return 0; }
int countText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE size, void* total) {
    *static_cast<std::size_t*>(total) += size;
    return 0;
}

// The labels join at compile time: gcc 12 at -O2 takes a std::string built by operator+ from a
// short string for an overrun of its inline buffer (-Warray-bounds), though none happens.
#define MARKDOWN_ROW "row=Markdown to Delta, 100,000 words"

void BM_Md4cParse(benchmark::State& state) {
    // The conversion takes a QString: the anchor starts from one too.
    const QString& markdown = text();
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_COMMONMARK;
    parser.enter_block = ignoreBlock;
    parser.leave_block = ignoreBlock;
    parser.enter_span = ignoreSpan;
    parser.leave_span = ignoreSpan;
    parser.text = countText;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = markdown.toUtf8();
        std::size_t total = 0;
        md_parse(bytes.constData(), static_cast<MD_SIZE>(bytes.size()), &parser, &total);
        benchmark::DoNotOptimize(total);
        size = bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.SetLabel(MARKDOWN_ROW ";side=anchor;like=no");
}
BENCHMARK(BM_Md4cParse)->Unit(benchmark::kMillisecond);

void BM_MarkdownToDelta(benchmark::State& state) {
    const QString& markdown = text();
    int operations = 0;
    for (auto _ : state) {
        const Delta delta = DeltaX::fromMarkdown(markdown);
        operations = delta.size();
        benchmark::DoNotOptimize(operations);
    }
    state.counters["operations"] = operations;
    state.SetBytesProcessed(state.iterations() * markdown.toUtf8().size());
    state.SetLabel(MARKDOWN_ROW ";side=ours;like=no");
}
BENCHMARK(BM_MarkdownToDelta)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
