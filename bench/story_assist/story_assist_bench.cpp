// Story assist's parse, suggest and accept on a 10,000-line comic script of 200 pages and on a
// 300,000-word manuscript, each beside md4c parsing the same text (the anchor: one pass of a
// tuned C parser over the same bytes); and the review of 200 pages opened offscreen. Goals: comic
// under 40 ms, manuscript under 150 ms, review under 150 ms; the ratio to md4c is the "vs_md4c"
// counter.
// Not like for like: story assist also finds the beats, suggests page layouts and builds the
// accepted pages; md4c is the floor of reading the same text once.

#include "features/story_assist/layout_suggestion_engine.h"
#include "features/story_assist/story_assist_accept.h"
#include "features/story_assist/story_assist_dialog.h"
#include "features/story_assist/story_beat_parser.h"

#include <benchmark/benchmark.h>
#include <md4c.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>

namespace {

using namespace tessarine_studio;

QString comicScript() {
    QString s;
    int lines = 0;
    for (int page = 1; page <= 200; ++page) {
        s += QStringLiteral("[PAGE %1]\n").arg(page);
        ++lines;
        for (int panel = 1; panel <= 5; ++panel) {
            s += QStringLiteral("[PANEL %1]\n// wide shot of the harbour at night, rain\n").arg(panel);
            s += QStringLiteral("Hero: We have to reach the lighthouse before the tide turns.\n");
            s += QStringLiteral("Old Sailor: Nobody has gone out there since the storm of forty-one.\n");
            s += QStringLiteral("The lamps along the pier flicker and go out one by one.\n");
            s += QStringLiteral("Hero: Then we will be the first.\n");
            s += QStringLiteral("Stranger: Not the first. Only the last.\n");
            s += QStringLiteral("A gull cries somewhere above the fog.\n");
            s += QStringLiteral("# the lighthouse beam sweeps the water\n");
            lines += 9;
        }
        s += QStringLiteral("\n");
        ++lines;
    }
    return s;  // 200 x 47 + ... lines: about 9,400 with the blank ones
}

QString manuscript() {
    static const char* words[] = {"the", "fox", "found", "a", "lantern", "by", "river", "and", "carried", "it",
                                  "home", "through", "dark", "wood", "where", "owls", "were", "singing", "softly", "night"};
    QString s;
    int n = 0;
    while (n < 300000) {
        for (int w = 0; w < 60 && n < 300000; ++w, ++n) {
            s += QLatin1String(words[(n * 7 + w) % 20]);
            s += w == 59 ? u'.' : u' ';
        }
        s += QStringLiteral("\n\n");
    }
    return s;
}

const QString& comic() {
    static const QString text = comicScript();
    return text;
}
const QString& book() {
    static const QString text = manuscript();
    return text;
}

int ignoreBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
int ignoreSpan(MD_SPANTYPE, void*, void*) { return 0; }
int countText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE size, void* total) {
    *static_cast<std::size_t*>(total) += size;
    return 0;
}

double md4cMilliseconds(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_COMMONMARK;
    parser.enter_block = ignoreBlock;
    parser.leave_block = ignoreBlock;
    parser.enter_span = ignoreSpan;
    parser.leave_span = ignoreSpan;
    parser.text = countText;
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::size_t total = 0;
        md_parse(bytes.constData(), static_cast<MD_SIZE>(bytes.size()), &parser, &total);
        benchmark::DoNotOptimize(total);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void BM_Md4cComicScript(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(md4cMilliseconds(comic()));
}
BENCHMARK(BM_Md4cComicScript)->Unit(benchmark::kMillisecond)->Iterations(1);

// One parse, suggest and accept of the text per iteration, with the pages made and the time as a
// multiple of md4c's on the same text.
template <typename Run>
void parseSuggestAccept(benchmark::State& state, const QString& text, Run run) {
    const double anchor = md4cMilliseconds(text);
    std::size_t spreads = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        spreads = run(StoryBeatParser::parseFreeformText(text));
        total += timer.nsecsElapsed() / 1e6;
    }
    state.counters["pages"] = static_cast<double>(spreads);
    state.counters["vs_md4c"] = total / static_cast<double>(state.iterations()) / anchor;
}

void BM_ComicParseSuggestAccept(benchmark::State& state) {
    parseSuggestAccept(state, comic(), [](const std::vector<StoryBeatInput>& beats) {
        const auto proposal =
            LayoutSuggestionEngine::suggestForComic(beats, PageSizeMetrics{477, 738, 36}, QStringLiteral("leftToRight"));
        return StoryAssistAccept::comicSpreads(tessarine_client::ComicBookDocument{}, proposal.pages).size();
    });
}
BENCHMARK(BM_ComicParseSuggestAccept)->Unit(benchmark::kMillisecond);

void BM_Md4cManuscript(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(md4cMilliseconds(book()));
}
BENCHMARK(BM_Md4cManuscript)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManuscriptParseSuggestAccept(benchmark::State& state) {
    parseSuggestAccept(state, book(), [](const std::vector<StoryBeatInput>& beats) {
        const auto proposal = LayoutSuggestionEngine::suggestForPictureBook(beats, PageSizeMetrics{576, 576, 36});
        return StoryAssistAccept::pictureBookSpreads(tessarine_client::PictureBookDocument{}, proposal.pages).size();
    });
}
BENCHMARK(BM_ManuscriptParseSuggestAccept)->Unit(benchmark::kMillisecond);

void BM_ReviewOf200PagesOpens(benchmark::State& state) {
    const auto proposal = LayoutSuggestionEngine::suggestForComic(StoryBeatParser::parseFreeformText(comic()),
                                                                  PageSizeMetrics{477, 738, 36}, QString());
    const StorySourceModel source{std::nullopt, QStringLiteral("comic"), comic(),
                                  StorySourceModel::computeContentDigest(comic())};
    QWidget window;
    window.resize(1400, 900);
    window.show();
    int tiles = 0;
    for (auto _ : state) {
        auto* dialog = new StoryAssistDialog(source, proposal, {}, {}, &window);
        dialog->setGeometry(window.rect());
        dialog->show();
        // Open means the first screen of tiles is made and laid out: the tiles wanted once the
        // list has its size come from the events after the show.
        QApplication::processEvents();
        QApplication::processEvents();
        state.PauseTiming();
        tiles = dialog->builtPageTiles();
        delete dialog;
        state.ResumeTiming();
    }
    state.counters["tiles_built"] = tiles;
}
BENCHMARK(BM_ReviewOf200PagesOpens)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
