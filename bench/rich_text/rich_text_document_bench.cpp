// The document core on manuscript-sized work, each figure beside QTextDocument doing the same:
//  - loading a ~2 MB Delta (about 300,000 words with headings, lists and styled runs),
//    against QTextDocument::setHtml of the same text;
//  - typing one character at 10,000 random places of a 100,000-word document (through the edit
//    rules, and composed straight into the document);
//  - composing 10,000 small changes.
#include "document/document.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <random>

using namespace rich_text_editor;

namespace {

// Short and long words, about the length of English prose on average.
const char* const kWords[] = {"the",    "harbour", "lamp", "night", "she",  "walked", "to",      "the",
                              "water",  "and",     "knew", "every", "vow",  "her",    "brother", "had",
                              "broken", "in",      "a",    "cold",  "year", "of",     "north",   "hills"};

// One text in three forms, so that the loaders compared below all read the same words. `delta` is
// the parsed op array, `deltaText` the same ops as JSON text, `html` the markup for QTextDocument.
struct Manuscript {
    Json delta;
    std::string deltaText;
    QString html;
    // Counts body words only; chapter titles are left out.
    int words = 0;
};

// A manuscript of `targetWords` words: chapters with headings, paragraphs with bold and italic runs,
// now and then a bulleted list.
Manuscript makeManuscript(int targetWords) {
    // The fixed seed gives the same text on every run, so timings can be compared. Changing the
    // order or number of draws below changes the whole manuscript.
    std::mt19937 rng(42);
    // The distribution includes both ends, hence the - 1: 24 words give indexes 0 to 23.
    std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> paragraphWords(40, 120);
    Manuscript m;
    Json ops = Json::array();
    QString html = QStringLiteral("<html><body>");
    std::string plain;
    // Unstyled text gathers in `plain` and becomes a single op only when a styled op has to
    // follow. Call this before each op with attributes, or the text would land after it. With
    // nothing gathered it adds no op, so no empty insert arises.
    auto flushPlain = [&] {
        if (!plain.empty()) ops.push_back(Json{{"insert", plain}});
        plain.clear();
    };
    int paragraph = 0;
    // The target is tested between paragraphs, so the last one is always whole and the count can
    // pass the target by up to 119 words.
    while (m.words < targetWords) {
        if (paragraph % 25 == 0) {
            const std::string title = "Chapter " + std::to_string(paragraph / 25 + 1);
            plain += title;
            flushPlain();
            // In a Delta a line's format sits on the newline that ends it, so the title goes out
            // as plain text and only the "\n" carries the header attribute.
            ops.push_back(Json{{"insert", "\n"}, {"attributes", {{"header", 1}}}});
            html += QStringLiteral("<h1>%1</h1>").arg(QString::fromStdString(title));
        }
        // List items come in neighbouring pairs: paragraphs 5 and 6, then 22 and 23, then 39 and
        // 40.
        const bool listItem = paragraph % 17 == 5 || paragraph % 17 == 6;
        html += listItem ? QStringLiteral("<ul><li>") : QStringLiteral("<p>");
        const int n = listItem ? 12 : paragraphWords(rng);
        for (int i = 0; i < n; ++i) {
            const std::string w = kWords[word(rng)];
            const std::string text = w + (i + 1 < n ? " " : "");
            // Styles words 7, 22, 37 and so on. The step of 15 is odd, so the index changes parity
            // each time and the styles alternate: 7 is italic, 22 bold, 37 italic. A list item has
            // 12 words and so gets just the italic one.
            if (i % 15 == 7) {
                flushPlain();
                ops.push_back(Json{{"insert", text}, {"attributes", {{i % 2 ? "italic" : "bold", true}}}});
                html += (i % 2 ? QStringLiteral("<i>%1</i>") : QStringLiteral("<b>%1</b>"))
                            .arg(QString::fromStdString(text));
            } else {
                plain += text;
                html += QString::fromStdString(text);
            }
        }
        m.words += n;
        if (listItem) {
            flushPlain();
            ops.push_back(Json{{"insert", "\n"}, {"attributes", {{"list", "bullet"}}}});
            html += QStringLiteral("</li></ul>");
        } else {
            // An ordinary paragraph's newline has no attributes, so it stays in `plain` and shares
            // an op with the start of the next paragraph.
            plain += "\n";
            html += QStringLiteral("</p>");
        }
        ++paragraph;
    }
    // Writes out the tail of the last paragraph. After a list item nothing is left and this does
    // nothing.
    flushPlain();
    html += QStringLiteral("</body></html>");
    m.delta = std::move(ops);
    // Reads `m.delta`, not `ops`, which has been moved from by now.
    m.deltaText = dumpJson(m.delta);
    m.html = std::move(html);
    return m;
}

// Built on the first call and kept, because the library may call a benchmark function several
// times while it settles the iteration count. Callers fetch it before their timed loop, so the
// building is not measured.
const Manuscript& large() {
    static const Manuscript m = makeManuscript(300'000);
    return m;
}

const Manuscript& medium() {
    static const Manuscript m = makeManuscript(100'000);
    return m;
}

// ---- (a) loading ----

void BM_LoadDelta(benchmark::State& state) {
    const Manuscript& m = large();
    for (auto _ : state) {
        // Starts from parsed JSON, so no text parsing is timed. The document is released at the
        // end of the loop body, which does count.
        auto document = Document::fromJson(m.delta);
        benchmark::DoNotOptimize(document->length());
    }
    state.counters["bytes"] = static_cast<double>(m.deltaText.size());
    state.counters["words"] = m.words;
}

// Adds the JSON parse to the load, which makes it the closer match for setHtml, since that parses
// its markup too.
void BM_LoadDeltaFromJsonText(benchmark::State& state) {
    const Manuscript& m = large();
    for (auto _ : state) {
        auto document = Document::fromJson(Json::parse(m.deltaText));
        benchmark::DoNotOptimize(document->length());
    }
}

void BM_QTextDocumentSetHtml(benchmark::State& state) {
    const Manuscript& m = large();
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(m.html);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["html_bytes"] = static_cast<double>(m.html.toUtf8().size());
}

// ---- (b) typing at random places ----

constexpr int kInserts = 10'000;

// Place i is drawn for a document that already holds i inserts: with a length of 100 the first
// lies in 0 to 99, the sixth in 0 to 104. The places must therefore be used in this order.
// `documentLength` must be at least 1. The fixed seed gives each iteration the same places.
std::vector<int> randomPlaces(int documentLength, int count) {
    std::mt19937 rng(7);
    std::vector<int> places;
    for (int i = 0; i < count; ++i) {
        // The document grows by one character per insert; stay before its final newline.
        std::uniform_int_distribution<int> at(0, documentLength - 1 + i);
        places.push_back(at(rng));
    }
    return places;
}

// range(0) == 1: every insert is an undo step of its own (the clock moves 400 ms per insert, as
// when an author types in one place and then another); 0: the real clock, so the whole run falls
// into one undo step that each insert is composed into.
void BM_InsertCharacterAtRandomPlaces(benchmark::State& state) {
    const Manuscript& m = medium();
    const QString x = QStringLiteral("x");
    qint64 now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = Document::fromJson(m.delta);
        // Each reading moves the clock on by a full interval. The lambda holds `now` by reference,
        // so `now` is declared outside the loop and outlives the document.
        if (state.range(0) == 1) document->history().setClock([&now] { return now += History::kInterval; });
        const std::vector<int> places = randomPlaces(document->length(), kInserts);
        state.ResumeTiming();
        for (int at : places) document->insert(at, x);
        benchmark::DoNotOptimize(document->length());
    }
    // The flags multiply the count by the iterations, divide by the time and invert the result,
    // giving seconds per insert. Three iterations taking 6 s in all make 30,000 / 6 = 5,000
    // inserts per second, shown as 200 µs.
    state.counters["per_insert"] =
        benchmark::Counter(kInserts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same typing composed straight into the document, without the edit rules: what the
// document core (content Delta, tree and undo history) costs per keystroke.
void BM_ComposeCharacterAtRandomPlaces(benchmark::State& state) {
    const Manuscript& m = medium();
    const QString x = QStringLiteral("x");
    qint64 now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = Document::fromJson(m.delta);
        if (state.range(0) == 1) document->history().setClock([&now] { return now += History::kInterval; });
        const std::vector<int> places = randomPlaces(document->length(), kInserts);
        state.ResumeTiming();
        for (int at : places) {
            Delta change;
            // Skips `at` characters and inserts there; the text after that point needs no op of
            // its own.
            change.retain(at).insert(x);
            document->compose(change, ChangeSource::Local);
        }
        benchmark::DoNotOptimize(document->length());
    }
    state.counters["per_insert"] =
        benchmark::Counter(kInserts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_QTextDocumentInsertCharacterAtRandomPlaces(benchmark::State& state) {
    const Manuscript& m = medium();
    const QString x = QStringLiteral("x");
    for (auto _ : state) {
        state.PauseTiming();
        QTextDocument document;
        document.setHtml(m.html);
        // characterCount() includes the closing paragraph separator, so the last valid cursor
        // position is one less than it. Undo is on by default in QTextDocument, so its recording
        // is part of the measured cost.
        const std::vector<int> places = randomPlaces(document.characterCount() - 1, kInserts);
        QTextCursor cursor(&document);
        state.ResumeTiming();
        for (int at : places) {
            cursor.setPosition(at);
            cursor.insertText(x);
        }
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["per_insert"] =
        benchmark::Counter(kInserts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- (c) composing small changes ----

struct SmallChange {
    int at;
    int kind;  // 0 insert, 1 delete, 2 bold
};

// Stopping 10 short of the end leaves room for the longest change in the starting document: with a
// length of 100, `at` is at most 90 and a bold run covers 90 to 92. `documentLength` must be at
// least 10.
std::vector<SmallChange> smallChanges(int documentLength, int count) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> kind(0, 2);
    std::vector<SmallChange> out;
    for (int i = 0; i < count; ++i) {
        std::uniform_int_distribution<int> at(0, documentLength - 10);
        // Braces evaluate left to right, so the place is always drawn before the kind; as plain
        // function arguments the order would be open.
        out.push_back({at(rng), kind(rng)});
    }
    return out;
}

// The sizes here (insert 2, delete 2, bold 3) must match those in BM_QTextDocumentSmallChanges, or
// the two would no longer do the same work.
Delta changeDelta(const SmallChange& c) {
    Delta change;
    change.retain(c.at);
    if (c.kind == 0) change.insert(QStringLiteral("ab"));
    else if (c.kind == 1) change.remove(2);
    else change.retain(3, AttributeMap(Json{{"bold", true}}));
    return change;
}

// Works on the bare content Delta, with no Document around it, so the tree and undo history stay
// out of the figure.
void BM_ComposeSmallChangesIntoContent(benchmark::State& state) {
    const Manuscript& m = medium();
    const Delta base = Document::fromJson(m.delta)->toDelta();
    std::vector<Delta> changes;
    for (const auto& c : smallChanges(static_cast<int>(base.length()), kInserts)) changes.push_back(changeDelta(c));
    for (auto _ : state) {
        Delta content = base;
        // Each result is the input of the next change, so the order of the list matters.
        for (const auto& change : changes) content = content.compose(change);
        benchmark::DoNotOptimize(content.length());
    }
    state.counters["per_change"] =
        benchmark::Counter(kInserts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ComposeSmallChangesIntoDocument(benchmark::State& state) {
    const Manuscript& m = medium();
    qint64 now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = Document::fromJson(m.delta);
        if (state.range(0) == 1) document->history().setClock([&now] { return now += History::kInterval; });
        const auto list = smallChanges(document->length(), kInserts);
        std::vector<Delta> changes;
        // The Deltas are built while the timer is paused, leaving only compose in the measured
        // part.
        for (const auto& c : list) changes.push_back(changeDelta(c));
        state.ResumeTiming();
        for (const auto& change : changes) document->compose(change, ChangeSource::Local);
        benchmark::DoNotOptimize(document->length());
    }
    state.counters["per_change"] =
        benchmark::Counter(kInserts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_QTextDocumentSmallChanges(benchmark::State& state) {
    const Manuscript& m = medium();
    QTextCharFormat bold;
    // Only the weight is set, so merging this format leaves a run's other properties, such as
    // italic, as they were.
    bold.setFontWeight(QFont::Bold);
    for (auto _ : state) {
        state.PauseTiming();
        QTextDocument document;
        document.setHtml(m.html);
        const auto list = smallChanges(document.characterCount() - 1, kInserts);
        QTextCursor cursor(&document);
        state.ResumeTiming();
        for (const auto& c : list) {
            cursor.setPosition(c.at);
            if (c.kind == 0) {
                cursor.insertText(QStringLiteral("ab"));
            } else {
                // The first setPosition put both anchor and position at `c.at`; keeping the anchor
                // now selects the range. For a bold change at 90 the position moves to 93,
                // selecting three characters.
                cursor.setPosition(c.at + (c.kind == 1 ? 2 : 3), QTextCursor::KeepAnchor);
                if (c.kind == 1) cursor.removeSelectedText();
                else cursor.mergeCharFormat(bold);
            }
        }
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["per_change"] =
        benchmark::Counter(kInserts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LoadDelta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDeltaFromJsonText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentSetHtml)->Unit(benchmark::kMillisecond);
// Arg(1) and Arg(0) select the two clock modes through range(0). The count is fixed at 3 because
// one iteration is already 10,000 edits plus an untimed load.
BENCHMARK(BM_InsertCharacterAtRandomPlaces)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ComposeCharacterAtRandomPlaces)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentInsertCharacterAtRandomPlaces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ComposeSmallChangesIntoContent)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ComposeSmallChangesIntoDocument)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentSmallChanges)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // QTextDocument needs fonts, so a GUI application; it never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the platform variable is set, since the constructor reads it, and before any
    // QTextDocument. It also takes Qt's own options out of argc and argv before the benchmark
    // library parses the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
