// The command palette with 10,000 server hits held: each keystroke's work (matching the
// commands, rebuilding the list, repainting the card offscreen) over a typed script; and the
// local server's search over 10,000 titled records and 2,000 scenes. compare_fzf.py runs it
// beside `fzf --filter` over the same 10,045 lines (written with --lines FILE).
#include "features/command_palette/power_bar_overlay.h"
#include "features/command_palette/power_bar_state.h"

#include "core/providers/core_providers.h"
#include "core/providers/server_search.h"
#include "core/state/provider_container.h"

#include "protocol/definitions/author_profile.h"
#include "server_api.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tessarine_studio;
namespace tc = tessarine_client;
using command_palette::PowerBarOverlay;

// Sizes both benchmarks: the palette's search answer, and the server's records, where kHits - 2000
// notes and 2,000 scenes together make kHits.
constexpr int kHits = 10000;
// What an author types, one character more each keystroke.
const QString kTyped = QStringLiteral("harbour night");

const char* const kWords[] = {"harbour", "light", "keeper", "winter", "night", "tide",  "lantern", "storm",
                              "salt",    "wind",  "ferry",  "cliff",  "gull",  "dawn",  "rope",    "letter"};

// The number picks both words and stands at the end, which keeps titles distinct although the word
// pair repeats after 16 x 16 = 256 numbers. For i = 64 the words are 64 % 16 = 0 and 64 / 16 = 4,
// so the title is "harbour night 64"; below 10,000 that pair comes up 39 times.
QString hitTitle(int i) {
    return QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(kWords[i % 16]), QString::fromLatin1(kWords[(i / 16) % 16]))
        .arg(i);
}

std::vector<tc::SearchResult> hits() {
    static const char* const types[] = {"scene", "chapter", "note", "worldNode", "book"};
    std::vector<tc::SearchResult> out;
    out.reserve(kHits);
    for (int i = 0; i < kHits; ++i) {
        tc::SearchResult r;
        r.id = tc::UuidValue::random();
        r.resultType = types[i % 5];
        r.title = hitTitle(i).toStdString();
        r.breadcrumb = "Harbour Lights \u203a The Tide \u203a Chapter " + std::to_string(i % 40);
        out.push_back(std::move(r));
    }
    return out;
}

// The palette over a window, its search answered with the 10,000 hits.
struct Palette {
    // Members are destroyed from last to first, so the window goes before the container that the
    // overlay was built on. Keep container above host.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> host;
    PowerBarOverlay* overlay = nullptr;
    QImage frame;

    Palette() {
        // Built once and shared by pointer with the search override, so a search costs a copy of
        // the vector, not 10,000 new titles and random ids.
        const auto answer = std::make_shared<std::vector<tc::SearchResult>>(hits());
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            authorProfileProvider.overrideWith([](Ref) -> QCoro::Task<tc::AuthorProfile> { co_return tc::AuthorProfile{}; }),
            serverSearchProvider.overrideWithValue(
                [answer](tc::UuidValue, QString) -> QCoro::Task<std::vector<tc::SearchResult>> { co_return *answer; }),
        });
        (void)container->read(authorProfileProvider);
        QCoreApplication::processEvents();
        host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        overlay = new PowerBarOverlay(*container, host.get());
        overlay->searchField()->setText(QStringLiteral("ha"));
        QElapsedTimer waited;
        waited.start();
        // Waits until the model holds the hits or ten seconds have passed. Running out of time is
        // not reported here: BM_PaletteKeystroke counts the rows again and skips itself.
        while (overlay->state().model()->rowCount() < kHits && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Made after the wait, so that it takes the size of the filled card, with room for eight
        // more rows. Later paints reuse this image, which keeps its allocation out of the timing.
        frame = QImage(overlay->card()->size() + QSize(0, 8 * PowerBarOverlay::kRowHeight), QImage::Format_ARGB32_Premultiplied);
    }
    // One keystroke: the field's change (matching, rebuilding) and the card painted again.
    void type(const QString& text) {
        // QLineEdit signals a change only when the text differs, so passing the text already in
        // the field would time little more than the paint.
        overlay->searchField()->setText(text);
        // render draws over what is there; without clearing, see-through parts of the card would
        // pile up from one keystroke to the next.
        frame.fill(Qt::transparent);
        overlay->card()->render(&frame);
    }
};

Palette& palette() {
    // Built at the first call, which must come after main has made the QApplication, since widgets
    // need one. The library may enter a benchmark several times to settle its iteration count, and
    // those runs share this palette.
    static Palette p;
    return p;
}

void BM_PaletteKeystroke(benchmark::State& state) {
    Palette& p = palette();
    if (p.overlay->state().model()->rowCount() < kHits) {
        state.SkipWithError("the hits did not arrive");
        return;
    }
    for (auto _ : state) {
        for (int n = 1; n <= kTyped.size(); ++n) p.type(kTyped.left(n));
        // Returns to the text the constructor left, so that each pass starts alike and its first
        // step, from "ha" to "h", is a real change. This is the extra one in the counter: 13 typed
        // + 1 = 14 keystrokes in the time of one iteration.
        p.type(QStringLiteral("ha"));
    }
    state.counters["keystrokes"] = double(kTyped.size() + 1);
    state.counters["rows"] = p.overlay->state().model()->rowCount();
}
BENCHMARK(BM_PaletteKeystroke)->Unit(benchmark::kMillisecond);

// ---- the local server's search ----

struct Server {
    // Declared before service so that it is destroyed after it: the directory is removed once the
    // service is gone.
    QTemporaryDir dir;
    std::unique_ptr<tessarine_server::DataService> service;
    tessarine_server::Session session;

    tc::Json call(const std::string& endpoint, const std::string& method, tc::Json args) {
        tessarine_server::CallContext context{endpoint, method, std::move(args), &session};
        return service->call(context);
    }

    Server() {
        service = tessarine_server::makeDataService(dir.path());
        session.userId = "11111111-1111-4111-8111-111111111111";
        session.email = "bench@example.org";
        session.authorId = service->createAuthorProfile(session.userId, session.email, false);
        const tc::Json profile = *service->authorProfile(session.authorId);
        const auto projectId =
            call("projects", "createProject", {{"req", {{"authorProfile", profile}, {"name", "Harbour Lights"}, {"type", "fiction"}}}})
                .at("id")
                .get<std::string>();
        const tc::Json project = call("projects", "getProjectsForAuthor", {{"profile", profile}}).at(0);
        const auto bookId = call("projects", "createBook",
                                 {{"req", {{"project", project}, {"title", "The Tide"}, {"subtitle", nullptr},
                                           {"genre", nullptr}, {"skipInitialDraft", false}}}})
                                .at("id")
                                .get<std::string>();
        const auto draftId = call("projects", "getDraftsForBook", {{"bookId", bookId}}).at(0).at("id").get<std::string>();
        // 20 chapters of 100 scenes: c * 100 + s runs from 0 to 1999, so no two scenes share a
        // title.
        for (int c = 0; c < 20; ++c) {
            const auto chapterId =
                call("projects", "createChapter",
                     {{"req", {{"draftId", draftId}, {"title", "Chapter " + std::to_string(c)}, {"skipInitialScene", true},
                               {"partId", nullptr}}}})
                    .at("id")
                    .get<std::string>();
            for (int s = 0; s < 100; ++s)
                call("projects", "createScene",
                     {{"req", {{"chapterId", chapterId}, {"name", hitTitle(c * 100 + s).toStdString()}, {"notes", nullptr}}}});
        }
        // Here i runs from 0 to 7999, so the first 2,000 titles occur twice, once on a scene and
        // once on a note.
        for (int i = 0; i < kHits - 2000; ++i)
            call("note", "createNote",
                 {{"note", {{"__className__", "Note"}, {"projectId", projectId}, {"name", hitTitle(i).toStdString()},
                            {"createdAt", "2026-03-01T10:00:00.000Z"}}}});
    }
};

void BM_ServerSearch(benchmark::State& state) {
    // Filled at the first entry, outside the timed loop, and kept when the library enters the
    // function again.
    static Server server;
    std::size_t found = 0;
    for (auto _ : state) {
        const tc::Json hits =
            server.call("search", "search", {{"authorId", server.session.authorId}, {"query", "harbour night"}});
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(found);
}
BENCHMARK(BM_ServerSearch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The 45 command rows (title and subtitle) and the 10,000 hit rows, one a line, as fzf reads them.
int writeLines(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    for (const auto& c : command_palette::commandTable())
        file.write((c.title + QLatin1Char(' ') + c.subtitle + QLatin1Char('\n')).toUtf8());
    // The breadcrumb is dereferenced unchecked because hits() sets one on each result.
    for (const auto& h : hits()) file.write((QString::fromStdString(h.title) + QLatin1Char(' ') +
                                             QString::fromStdString(*h.breadcrumb) + QLatin1Char('\n'))
                                                .toUtf8());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Both switches end the program before any application object exists. A --lines without a file
    // name after it is passed over, and the benchmarks run.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--typed") == 0) {
            std::printf("%s\n", kTyped.toUtf8().constData());
            return 0;
        }
        if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) return writeLines(argv[i + 1]);
    }
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
