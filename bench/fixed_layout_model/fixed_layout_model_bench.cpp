// A 200-page comic (per page 6 panels, 4 balloons, 2 captions, 6 artworks and a page text):
// (a) the layout model read from the records beside QJsonDocument::fromJson of the same texts;
// (b) an undo checkpoint and an undo, and what 50 checkpoints, each after one element change,
//     hold beside the book itself (live heap bytes, counted by this program's operator new);
// (c) replacing one illustration throughout the book.

#include "features/comics/comic_book_editing.h"
#include "features/comics/comic_book_spreads.h"
#include "features/comics/comic_layout.h"
#include "features/fixed_layout/layout_history.h"

#include "protocol/json.h"

#include <QByteArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
// Atomic, because the replaced operators below serve every thread of the program. Its constant
// initialiser means it is ready before any static object allocates.
std::atomic<long long> liveBytes{0};
}

// Replaces the global operator for the whole program. The default array and nothrow forms end up
// here too, while blocks taken straight from malloc are not counted.
void* operator new(std::size_t size) {
    // operator new must not return null for a size of zero, which malloc(0) is allowed to do.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    // Counts the block's usable size, not the requested one, because delete can ask for the same
    // figure again without a header of its own. The total therefore includes the allocator's
    // rounding.
    liveBytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    // The size has to be read before free(), after which the pointer is no longer valid.
    liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
// The compiler may call this sized form instead, so it goes through the counting one to keep the
// total balanced.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace tessarine_studio;
using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::dumpJson;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 200;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Gives the same id for the same pair in every run. The kind fills the first group and n the last:
// idOf(0xe, 305) is 0000000e-0000-4000-8000-000000000305. That is 36 characters, which fits the
// buffer with its end mark. n must not be negative.
UuidValue idOf(int kind, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012d", kind, n);
    return UuidValue::parse(text);
}

ComicElement element(const ComicBookPage& page, const std::optional<UuidValue>& panel, const char* type, int n,
                     Json payload) {
    ComicElement e;
    // Unique as long as a page has at most 100 elements. Page 3, element 5 gives 305, and book()
    // puts 13 on each page, numbered 0 to 12.
    e.id = idOf(0xe, page.sortOrder * 100 + n);
    e.pageId = page.id;
    e.panelId = panel;
    e.type = type;
    e.sortOrder = n;
    e.readingOrder = n;
    // Each element is shifted by 0.01 from the one before, so the geometry texts on a page differ.
    e.geometryJson = dumpJson(comicGeometryJson({0.05 + 0.01 * n, 0.1, 0.4, 0.2}, 0));
    e.payloadJson = dumpJson(payload);
    return e;
}

RecordList<ComicBookSpread> book() {
    RecordList<ComicBookSpread> spreads;
    for (int s = 0; s < kPages / 2; ++s) {
        ComicBookSpread spread;
        spread.id = idOf(0xc, s);
        spread.sortOrder = s;
        // The page list is optional, as are the panels and elements below. Each is created empty
        // here, because the code that follows dereferences it without asking.
        spread.pages.emplace();
        for (int p = 0; p < 2; ++p) {
            ComicBookPage page;
            page.id = idOf(0xd, s * 2 + p);
            page.spreadId = spread.id;
            // Numbered through the whole book and not within the spread: spread 3, page 1 gets 7.
            // The panel and element ids are derived from it, so numbering from 0 in each spread
            // would repeat them.
            page.sortOrder = s * 2 + p;
            page.panels.emplace();
            page.elements.emplace();
            std::vector<UuidValue> panels;
            for (int i = 0; i < 6; ++i) {
                ComicPanel panel;
                // Leaves room for ten panels a page: page 7, panel 2 gives 72.
                panel.id = idOf(0xb, page.sortOrder * 10 + i);
                panel.pageId = page.id;
                panel.sortOrder = i;
                panel.readingOrder = i;
                // Two columns by three rows: panel 3 starts at x = 0.515 and y = 0.353. The right
                // column ends at 0.97 and the bottom row at 0.969.
                panel.geometryJson = dumpJson(comicGeometryJson({0.03 + 0.485 * (i % 2), 0.03 + 0.323 * (i / 2), 0.455, 0.293}, 0));
                panel.styleJson = dumpJson(ComicPanelStyle{}.toJson());
                // The id is kept before the panel is moved away on the next line. The elements
                // below refer to their panels by it.
                panels.push_back(panel.id);
                page.panels->push_back(std::move(panel));
            }
            // Runs on through all the element loops of the page, giving each element its sort
            // order, its reading order and its part of the id.
            int n = 0;
            // The same six assets, 0 to 5, appear on every page, so each is used 200 times in the
            // book.
            for (int i = 0; i < 6; ++i)
                page.elements->push_back(element(page, panels[i], "artwork", n++,
                                                 Json{{"assetId", idOf(0xa, i).toString()},
                                                      {"crop", Json{{"x", 0.0}, {"y", 0.0}, {"width", 1.0}, {"height", 1.0}}}}));
            for (int i = 0; i < 4; ++i)
                page.elements->push_back(element(page, panels[i], "balloon", n++,
                                                 comicScriptLinePayload(ComicElementType::balloon,
                                                                        "Where were you when the lights went out?",
                                                                        "line-" + std::to_string(i))));
            for (int i = 0; i < 2; ++i)
                page.elements->push_back(element(page, std::nullopt, "caption", n++,
                                                 comicScriptLinePayload(ComicElementType::caption, "Later that night.", std::nullopt)));
            page.elements->push_back(element(page, std::nullopt, "text", n++,
                                             comicScriptLinePayload(ComicElementType::text, "The harbour slept.", std::nullopt)));
            spread.pages->push_back(std::move(page));
        }
        spreads.push_back(std::move(spread));
    }
    return spreads;
}

struct Fixture {
    ComicBookDocument document;
    // Filled by its initialiser before the constructor body runs, which then reads it.
    RecordList<ComicBookSpread> records = book();
    std::vector<QByteArray> texts;  // every JSON text of the book
    Fixture() {
        document.title = "Harbour Lights";
        // Two texts for each panel and each element: 6 * 2 + 13 * 2 = 38 a page, or 7,600 for the
        // 200 pages.
        for (const auto& spread : records)
            for (const auto& page : *spread.pages) {
                for (const auto& p : *page.panels) {
                    texts.push_back(QByteArray::fromStdString(p.geometryJson));
                    texts.push_back(QByteArray::fromStdString(p.styleJson));
                }
                for (const auto& e : *page.elements) {
                    texts.push_back(QByteArray::fromStdString(e.geometryJson));
                    texts.push_back(QByteArray::fromStdString(e.payloadJson));
                }
            }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LayoutFromStorage(benchmark::State& state) {
    auto& f = fixture();
    double ours = 0;
    double anchor = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // The anchor parses the texts and throws each result away. It runs in the same iteration
        // as the layout, so both meet the same state of the machine.
        for (const QByteArray& text : f.texts) benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
        anchor += msSince(start);
        start = Clock::now();
        ComicBookLayout layout = ComicBookLayout::fromStorage(f.document, f.records);
        benchmark::DoNotOptimize(&layout);
        // Read while the layout is still alive, so the cost of destroying it is left out.
        const double took = msSince(start);
        ours += took;
        // Only the layout's time is reported as the benchmark's own. The anchor's appears in the
        // counters alone.
        state.SetIterationTime(took / 1000);
    }
    state.counters["texts"] = double(f.texts.size());
    state.counters["ms"] = ours / double(state.iterations());
    state.counters["qjson_ms"] = anchor / double(state.iterations());
    state.counters["ratio"] = ours / anchor;
}
BENCHMARK(BM_LayoutFromStorage)->UseManualTime()->Unit(benchmark::kMillisecond);

// One element's payload changed the way the studio changes it: its page replaced by a copy.
void changeOneElement(ComicBookSpreads& spreads, int step) {
    // The factor 7 shares no divisor with the 100 spreads, so 50 steps in a row touch 50 different
    // spreads. Step 15 changes spread 105 % 100 = 5, page 1, element 15 % 13 = 2.
    const std::size_t s = static_cast<std::size_t>(step * 7) % spreads.spreadCount();
    const std::size_t p = static_cast<std::size_t>(step) % spreads.pageCount(s);
    // A full copy of the page. The edit is made on it and it is then put in place of the old page,
    // which is not written to.
    ComicBookPage page = spreads.page(s, p);
    auto& e = (*page.elements)[static_cast<std::size_t>(step) % page.elements->size()];
    // The new payload is a caption's whatever the element's type, and the step number makes each
    // one different.
    e.payloadJson = dumpJson(comicScriptLinePayload(ComicElementType::caption, "Edit " + std::to_string(step), std::nullopt));
    spreads.replacePage(s, p, std::move(page));
}

void BM_CheckpointAndUndo(benchmark::State& state) {
    ComicBookSpreads live = ComicBookSpreads::fromRecords(fixture().records);
    LayoutHistory<ComicBookSpreads> history([](const ComicBookSpreads& s) { return s; });
    double checkpoints = 0;
    double undos = 0;
    int step = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        history.checkpoint(live);
        const double checkpoint = msSince(start);
        // Falls between the two timed spans, so the cost of the edit is in neither figure.
        changeOneElement(live, step++);
        start = Clock::now();
        // Relies on the checkpoint made earlier in the same pass: the result is dereferenced below
        // without a check.
        auto back = history.undo(live);
        const double undo = msSince(start);
        live = std::move(*back);
        checkpoints += checkpoint;
        undos += undo;
        // The sum of both parts, turned from milliseconds into seconds. The two counters give the
        // parts separately, in milliseconds.
        state.SetIterationTime((checkpoint + undo) / 1000);
    }
    state.counters["checkpoint_ms"] = checkpoints / double(state.iterations());
    state.counters["undo_ms"] = undos / double(state.iterations());
}
BENCHMARK(BM_CheckpointAndUndo)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FiftyCheckpointsMemory(benchmark::State& state) {
    for (auto _ : state) {
        const long long before = liveBytes.load();
        // The object is created with new so that its own size is counted along with what it owns.
        auto* live = new ComicBookSpreads(ComicBookSpreads::fromRecords(fixture().records));
        const long long bookBytes = liveBytes.load() - before;
        auto* history = new LayoutHistory<ComicBookSpreads>([](const ComicBookSpreads& s) { return s; });
        // Read after the history has been created, so the size of the empty history is not part of
        // its growth.
        const long long withBook = liveBytes.load();
        // A checkpoint comes before each edit, and each of the 50 edits falls on a page not
        // changed before.
        for (int step = 0; step < 50; ++step) {
            history->checkpoint(*live);
            changeOneElement(*live, step);
        }
        // The live book's own changed pages replaced old ones that the snapshots now hold: all
        // growth beyond the book is what the history keeps.
        const long long historyBytes = liveBytes.load() - withBook;
        state.counters["book_MB"] = double(bookBytes) / 1e6;
        state.counters["history_MB"] = double(historyBytes) / 1e6;
        state.counters["ratio"] = double(historyBytes) / double(bookBytes);
        delete history;
        delete live;
    }
}
// One pass is enough, since the results are the byte counters and not the time.
BENCHMARK(BM_FiftyCheckpointsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplaceAssetReferences(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // Asset 2 is in the third panel of every page, which makes 200 references in the book.
        // Asset 9 is used by no element that book() makes.
        auto out = ComicBookEditing::replaceAssetReferences(f.records, idOf(0xa, 2), idOf(0xa, 9));
        benchmark::DoNotOptimize(&out);
    }
}
BENCHMARK(BM_ReplaceAssetReferences)->Unit(benchmark::kMillisecond);

}  // namespace

// The library's own main() will do, as nothing here creates a widget or paints and so no
// application object is needed.
BENCHMARK_MAIN();
