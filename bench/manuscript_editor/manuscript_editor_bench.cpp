// The manuscript editor on a 100,000-word chapter (five scenes) beside a QTextEdit holding the same
// text in the same run: open to the first frame (QTextEdit::setHtml, shown, painted) and to every
// scene installed and laid out (QTextEdit with its whole document laid out); the longest UI stall
// while typing ten keys a second with autosave online (a fake server that writes each save to
// disk on its own thread, as the server's process would), offline (the studio's cache store and
// offline queue, as an offline save writes them) and during a spell check, beside the QTextEdit
// saving toMarkdown() through QSaveFile after each burst; the first full check of the text with
// the shipped word list (scripts: compare with `enchant-2 -l` on the text it writes).

#include "core/local/cache_keys.h"
#include "features/structure/manuscript_operations.h"
#include "core/local/cache_store.h"
#include "core/local/operation_queue.h"
#include "core/registry/registries.h"
#include "features/manuscript/document_editor.h"
#include "features/manuscript/rich_spell_checker.h"
#include "features/manuscript/spell_check_service.h"

#include "controller/rich_controller.h"
#include "delta/json.h"
#include "document/document.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPromise>
#include <QThreadPool>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <ctime>
#include <string>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

using namespace tessarine_studio;
namespace rte = rich_text_editor;

namespace {

constexpr int kScenes = 5;
constexpr int kWords = 100000;

QStringList sceneTexts() {
    static const QStringList texts = [] {
        const QStringList words =
            QStringLiteral(
                "the night was long and the rain fell on the quiet town while she walked home thinking of letters "
                "never sent and of the river that ran past the old mill with its broken wheel and mossy stones")
                .split(QLatin1Char(' '));
        QStringList out;
        int n = 0;
        for (int s = 0; s < kScenes; ++s) {
            QString text;
            for (int paragraph = 0; n < (s + 1) * kWords / kScenes; ++paragraph) {
                const int length = 40 + (paragraph * 37) % 90;
                for (int i = 0; i < length && n < (s + 1) * kWords / kScenes; ++i, ++n) {
                    text += words[(n * 7 + paragraph) % words.size()];
                    // A misspelling now and then, so the check has something to find.
                    if (n % 997 == 0) text += QStringLiteral("x");
                    text += QLatin1Char(i + 1 == length ? '\n' : ' ');
                }
            }
            if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
            out << text;
        }
        return out;
    }();
    return texts;
}

QString deltaJson(const QString& text) {
    rte::Json ops = rte::Json::array();
    ops.push_back({{"insert", text.toStdString()}});
    return QString::fromStdString(rte::dumpJson(ops));
}

// The stored scenes as the server or the cache hands them over: made once, outside the timed
// steps, as the anchor's HTML is.
const QStringList& sceneJsons() {
    static const QStringList jsons = [] {
        QStringList out;
        for (const QString& text : sceneTexts()) out << deltaJson(text);
        return out;
    }();
    return jsons;
}

ChapterOutline chapter() {
    static const ChapterOutline outline = [] {
        ChapterOutline c;
        c.id = SceneId::random();
        c.number = 1;
        c.title = QStringLiteral("The Mill");
        for (int i = 0; i < kScenes; ++i)
            c.scenes.push_back({SceneId::random(), QStringLiteral("Scene %1").arg(i + 1)});
        return c;
    }();
    return outline;
}

enum class SaveMode { Online, Offline };

// A file written and synced on a pool thread, off the UI thread.
QFuture<bool> writeElsewhere(QString file, QByteArray bytes) {
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, file = std::move(file), bytes = std::move(bytes)] {
        QSaveFile out(file);
        promise->addResult(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit());
        promise->finish();
    });
    return future;
}

ManuscriptServices services(SaveMode mode, const QString& folder, bool spell) {
    ManuscriptServices s;
    const ChapterOutline c = chapter();
    s.loadSceneContent = [c](SceneId id, bool) -> QCoro::Task<std::optional<QString>> {
        for (int i = 0; i < kScenes; ++i)
            if (c.scenes[i].id == id) co_return sceneJsons()[i];
        co_return std::nullopt;
    };
    // Offline, a save writes what the studio's offline save writes: the scene's cached content and
    // its queue entry, each on disk before the call returns.
    auto store = std::make_shared<CacheStore>(folder);
    auto queue = std::make_shared<OperationQueue>(store, makeStudioRegistries()->operationTypes());
    s.saveSceneContent = [mode, store, queue](SceneId id, QString json, int words, int wordDiff,
                                              int characters) -> QCoro::Task<std::optional<QDateTime>> {
        if (mode == SaveMode::Offline) {
            const std::string content = json.toStdString();
            store->put(CK::sceneContent(id), content);
            OperationEntry entry;
            entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            entry.type = ManuscriptOp::saveSceneContent;
            entry.payload = {{"sceneId", id.toString()},
                             {"content", content},
                             {"wordCount", words},
                             {"wordCountDiff", wordDiff},
                             {"characterCount", characters}};
            entry.createdAt = QDateTime::currentMSecsSinceEpoch();
            queue->enqueue(entry);
            co_return std::nullopt;
        }
        // The network's part of the round trip, then the server's: a process that writes the save
        // to disk.
        QTimer network;
        network.setSingleShot(true);
        network.start(10);
        co_await network;
        const QString file = store->directory() + QStringLiteral("/server_") + QString::fromStdString(id.toString());
        const bool written = co_await writeElsewhere(file, json.toUtf8());
        if (!written) co_return std::nullopt;
        co_return QDateTime::currentDateTime();
    };
    s.queueSceneContent = [](SceneId, QString, int, int, int) {};
    s.autosaveDelaySeconds = [] { return 1; };
    if (spell) {
        static DictionarySpellChecker dictionary(QStringLiteral(TESSARINE_WORD_LIST), [] { return nullptr; });
        s.spellCheck = [](QString text) { return dictionary.check(std::move(text)); };
    } else {
        s.spellCheck = [](QString) -> QCoro::Task<std::vector<SpellRange>> { co_return {}; };
    }
    return s;
}

// The window the studio gives an editor: its toolbar finds the editor texts there.
struct Host : QWidget {
    Host() {
        rte::installRichLocalizations(this, rte::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        new QVBoxLayout(this);
        resize(1100, 900);
    }
    DocumentEditor* open(ManuscriptServices services) {
        auto* editor = new DocumentEditor(DocumentEditorConfig{std::nullopt, chapter(), std::nullopt},
                                          std::move(services), {}, this);
        layout()->addWidget(editor);
        show();
        return editor;
    }
};

bool allLoaded(DocumentEditor& editor) {
    for (const auto& scene : chapter().scenes)
        if (!editor.state().isLoaded(scene.id)) return false;
    return true;
}

void processUntil(const std::function<bool()>& done, int ms = 60000) {
    const QDeadlineTimer until(ms);
    while (!done() && !until.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs events until `widget` has painted once and gives the time on `clock` when that paint
// was done (what the event loop runs after it is not counted).
double msAtFirstPaint(const QElapsedTimer& clock, QWidget* widget) {
    struct FirstPaint : QObject {
        QWidget* widget = nullptr;
        const QElapsedTimer* clock = nullptr;
        double doneMs = -1;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched != widget || event->type() != QEvent::Paint || doneMs >= 0) return false;
            widget->removeEventFilter(this);
            QCoreApplication::sendEvent(widget, event);
            doneMs = double(clock->nsecsElapsed()) / 1e6;
            return true;
        }
    } paint;
    paint.widget = widget;
    paint.clock = &clock;
    widget->installEventFilter(&paint);
    processUntil([&] { return paint.doneMs >= 0; }, 10000);
    widget->removeEventFilter(&paint);
    return paint.doneMs;
}

// To the first frame: from making the editor until the first screen of the chapter (its first
// scene; the scenes below it may still be loading) has been painted; beside the mean, the first
// open in the process, which also pays the editor's own first use (its fonts, its styles). Untimed after it: how long
// the rest of the chapter takes to come in, and the longest gap of the event loop meanwhile.
void BM_FirstFrame_DocumentEditor(benchmark::State& state) {
    QTemporaryDir dir;
    double restMs = 0;
    double restStallMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto host = std::make_unique<Host>();
        DocumentEditor& editor = *host->open(services(SaveMode::Online, dir.path(), false));
        const double painted = msAtFirstPaint(clock, editor.sceneEditor(chapter().scenes.front().id)->viewport());
        state.SetIterationTime(painted / 1e3);
        if (!state.counters.count("first_open_ms")) state.counters["first_open_ms"] = painted;

        QElapsedTimer rest;
        rest.start();
        qint64 last = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = rest.elapsed();
            restStallMs = std::max(restStallMs, double(now - last));
            last = now;
        });
        tick.start(1);
        processUntil([&] { return allLoaded(editor); });
        restMs = std::max(restMs, double(rest.elapsed()));
        restStallMs = std::max(restStallMs, double(rest.elapsed() - last));
        tick.stop();
    }
    state.counters["rest_loaded_ms"] = restMs;
    state.counters["rest_longest_stall_ms"] = restStallMs;
    state.SetLabel("row=manuscript editor first frame, 100,000 words;side=ours");
}

// Every scene in: runs events until each scene's text is installed and the page's layout has
// taken it (the editors' heights are their laid-out text), and gives the time on `clock` then.
double msAllScenesShown(const QElapsedTimer& clock, DocumentEditor& editor) {
    processUntil([&] { return allLoaded(editor); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    (void)editor.sizeHint();
    return double(clock.nsecsElapsed()) / 1e6;
}

// From making the editor until the whole chapter is installed and laid out, the last four
// scenes included.
void BM_AllScenesShown_DocumentEditor(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto host = std::make_unique<Host>();
        DocumentEditor& editor = *host->open(services(SaveMode::Online, dir.path(), false));
        (void)msAtFirstPaint(clock, editor.sceneEditor(chapter().scenes.front().id)->viewport());
        state.SetIterationTime(msAllScenesShown(clock, editor) / 1e3);
    }
    state.SetLabel("row=manuscript editor all scenes shown, 100,000 words;side=ours");
}

QString chapterHtml() {
    QString html;
    for (const QString& text : sceneTexts())
        for (const QStringView paragraph : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            html += QStringLiteral("<p>") + paragraph.toString().toHtmlEscaped() + QStringLiteral("</p>");
    return html;
}

// The anchor, timed from making the QTextEdit: to its first paint, and (`wholeText`) on until
// its whole document is laid out. QTextEdit lays out what it shows first and the rest on a timer;
// its document's size waits for all of it.
void textEditOpen(benchmark::State& state, bool wholeText) {
    const QString html = chapterHtml();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto edit = std::make_unique<QTextEdit>();
        edit->resize(1100, 900);
        edit->setHtml(html);
        edit->show();
        const double painted = msAtFirstPaint(clock, edit->viewport());
        if (wholeText) (void)edit->document()->size();
        state.SetIterationTime((wholeText ? double(clock.nsecsElapsed()) / 1e6 : painted) / 1e3);
        if (!wholeText && !state.counters.count("first_open_ms")) state.counters["first_open_ms"] = painted;
    }
}

void BM_FirstFrame_QTextEditSetHtml(benchmark::State& state) {
    textEditOpen(state, false);
    state.SetLabel("row=manuscript editor first frame, 100,000 words;side=anchor");
}

void BM_AllShown_QTextEditSetHtml(benchmark::State& state) {
    textEditOpen(state, true);
    state.SetLabel("row=manuscript editor all scenes shown, 100,000 words;side=anchor");
}

// Longest gap between the ticks of a 1 ms timer while `typeOne` runs ten times a second, in
// bursts of a second with a pause of 1.5 s after each, three times: the autosave (1 s after the
// last key) and the spell check (0.6 s) start in each pause and may still run when typing goes on.
// Beside it, the UI thread's own CPU time in that gap: far below the gap, the thread waited (the
// disk, or a busy machine that ran something else).
// `busiestMs`: the most CPU time the thread spent in any one gap, whatever the machine's load.
struct Stall {
    double wallMs = 0;
    double cpuMs = 0;
    double busiestMs = 0;
    double atMs = 0;  // when the longest gap ended, from the start of the run
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Stall longestStall(QWidget& target, const std::function<void()>& typeOne) {
    constexpr int kKeysPerBurst = 10;
    constexpr int kTicksPerCycle = 25;  // 2.5 s at 100 ms
    constexpr qint64 kRunMs = 3 * kTicksPerCycle * 100 + 200;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    double lastCpu = threadCpuMs();
    Stall worst;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const double cpu = threadCpuMs();
        if (double(now - last) > worst.wallMs) {
            worst.wallMs = double(now - last);
            worst.cpuMs = cpu - lastCpu;
            worst.atMs = double(now);
        }
        worst.busiestMs = std::max(worst.busiestMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    int step = 0;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (step++ % kTicksPerCycle < kKeysPerBurst) typeOne();
    });
    tick.start(1);
    keys.start(100);
    processUntil([&] { return clock.elapsed() > kRunMs; }, kRunMs + 2000);
    keys.stop();
    tick.stop();
    (void)target;
    return worst;
}

void sendKey(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(widget, &release);
}

// The longest gap over every pass, and the most UI-thread CPU any one gap held.
void reportLongestStall(benchmark::State& state, QWidget& target, const std::function<void()>& typeOne) {
    Stall worst;
    for (auto _ : state) {
        const Stall run = longestStall(target, typeOne);
        state.SetIterationTime(run.wallMs / 1e3);  // the stall is the figure, not the run's length
        const double busiest = std::max(worst.busiestMs, run.busiestMs);
        if (run.wallMs > worst.wallMs) worst = run;
        worst.busiestMs = busiest;
    }
    state.counters["longest_stall_ms"] = worst.wallMs;
    state.counters["its_cpu_ms"] = worst.cpuMs;
    state.counters["busiest_gap_cpu_ms"] = worst.busiestMs;
    state.counters["stall_at_ms"] = worst.atMs;
}

void typingStall(benchmark::State& state, SaveMode mode, bool spell) {
    QTemporaryDir dir;
    Host host;
    DocumentEditor& editor = *host.open(services(mode, dir.path(), spell));
    processUntil([&] { return allLoaded(editor); });
    rte::RichEditor* view = editor.sceneEditor(chapter().scenes[2].id);
    view->setFocus();
    editor.state().existingController(chapter().scenes[2].id)->updateSelection(rte::TextSelection::collapsed(5000));
    if (spell) editor.state().spellCheckerFor(chapter().scenes[2].id)->forceRecheck();
    // The window's first show and paint are the opening, measured above, not a stall of typing.
    QElapsedTimer opened;
    opened.start();
    (void)msAtFirstPaint(opened, editor.sceneEditor(chapter().scenes[0].id)->viewport());
    reportLongestStall(state, editor, [&] { sendKey(view); });
}

// The three typing cases share the anchor's row pattern; the anchor runs once per row.
const char* const kStallRows[] = {"row=typing stall, autosave online", "row=typing stall, autosave offline",
                                  "row=typing stall, during a spell check"};

void BM_TypingStall_Online(benchmark::State& state) {
    typingStall(state, SaveMode::Online, false);
    state.SetLabel(std::string(kStallRows[0]) + ";side=ours");
}
void BM_TypingStall_Offline(benchmark::State& state) {
    typingStall(state, SaveMode::Offline, false);
    state.SetLabel(std::string(kStallRows[1]) + ";side=ours");
}
void BM_TypingStall_DuringSpellCheck(benchmark::State& state) {
    typingStall(state, SaveMode::Online, true);
    state.SetLabel(std::string(kStallRows[2]) + ";side=ours");
}

void BM_TypingStall_QTextEditMarkdownSave(benchmark::State& state) {
    QTemporaryDir dir;
    QTextEdit edit;
    edit.resize(1100, 900);
    edit.setHtml(chapterHtml());
    edit.show();
    edit.setFocus();
    QElapsedTimer opened;
    opened.start();
    (void)msAtFirstPaint(opened, edit.viewport());
    QTimer autosave;
    autosave.setSingleShot(true);
    QObject::connect(&autosave, &QTimer::timeout, [&] {
        QSaveFile file(dir.filePath(QStringLiteral("chapter.md")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(edit.toMarkdown().toUtf8());
            file.commit();
        }
    });
    QObject::connect(edit.document(), &QTextDocument::contentsChanged, &autosave, [&] { autosave.start(1000); });
    reportLongestStall(state, edit, [&] { sendKey(&edit); });
    // The anchor writes on the UI thread in every row: it has no queue and no spell check, so the
    // offline and spell-check rows are not like for like.
    const auto row = state.range(0);
    state.SetLabel(std::string(kStallRows[row]) + ";side=anchor" + (row == 0 ? "" : ";like=no"));
}

void BM_FirstFullCheck_WordList(benchmark::State& state) {
    const QString text = sceneTexts().join(QString());
    // The text for `enchant-2 -l` beside it (bench/manuscript_editor/compare_enchant.sh).
    QFile out(QStringLiteral("manuscript_bench_text.txt"));
    if (out.open(QIODevice::WriteOnly)) out.write(text.toUtf8());
    out.close();
    std::size_t found = 0;
    for (auto _ : state) {
        DictionarySpellChecker dictionary(QStringLiteral(TESSARINE_WORD_LIST), [] { return nullptr; });
        auto task = dictionary.check(text);
        std::optional<std::vector<SpellRange>> result;
        auto run = [&]() -> QCoro::Task<void> { result = co_await std::move(task); };
        auto running = run();
        processUntil([&] { return result.has_value(); });
        found = result ? result->size() : 0;
    }
    state.counters["misspelt"] = double(found);
}

// Qt's first use in the process (platform plugin, font database, style) is paid here, by
// neither side: the first frames compare the two editors, not which of them ran first.
void warmUpQt() {
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("The night was long and rain fell on the quiet town."));
    edit.resize(400, 200);
    edit.show();
    QElapsedTimer clock;
    clock.start();
    msAtFirstPaint(clock, edit.viewport());
}

}  // namespace

BENCHMARK(BM_FirstFrame_DocumentEditor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_FirstFrame_QTextEditSetHtml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_AllScenesShown_DocumentEditor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_AllShown_QTextEditSetHtml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_TypingStall_Online)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TypingStall_Offline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TypingStall_DuringSpellCheck)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TypingStall_QTextEditMarkdownSave)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_FirstFullCheck_WordList)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    warmUpQt();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
