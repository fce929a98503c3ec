// The Word import dialog picking a 150,000-word manuscript (30 chapters of 5 scenes of 1,000
// words, runs with fonts, sizes and marks as Word writes them). Measured: the longest gap between
// two ticks of a 1 ms timer on the interface thread while the file is read and parsed and a row
// stands for every section.
//   dialog: the dialog's own load, which reads and parses on the thread pool;
//   anchor: the same read, parse and sections shown, all on the interface thread.

#include "core/state/provider_container.h"
#include "features/import/docx_import_dialog.h"
#include "features/import/import_worker.h"
#include "features/import/readers/docx_parser.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "zip_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

using namespace tessarine_studio;

namespace {

QByteArray run(int words) {
    static const char* const kWords[] = {"the", "rain", "fell", "slowly", "over", "glass", "and", "light"};
    QByteArray text;
    for (int i = 0; i < words; ++i) {
        text += kWords[(i * 7) % 8];
        text += ' ';
    }
    return "<w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"24\"/>"
           "</w:rPr><w:t xml:space=\"preserve\">" +
           text + "</w:t></w:r>";
}

QByteArray heading(const QByteArray& style, const QByteArray& text) {
    return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

QString manuscriptPath(const QTemporaryDir& dir) {
    QByteArray body;
    for (int c = 1; c <= 30; ++c) {
        body += heading("Heading1", "Chapter " + QByteArray::number(c));
        for (int s = 1; s <= 5; ++s) {
            body += heading("Heading2", "Scene " + QByteArray::number(s));
            for (int p = 0; p < 10; ++p) body += "<w:p>" + run(40) + run(10) + run(30) + run(20) + "</w:p>";
        }
    }
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
        "openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        body + "</w:body></w:document>";
    const QByteArray styles =
        "<?xml version=\"1.0\"?><w:styles xmlns:w=\"http://schemas.openxmlformats.org/"
        "wordprocessingml/2006/main\"><w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name "
        "w:val=\"heading 1\"/></w:style><w:style w:type=\"paragraph\" w:styleId=\"Heading2\">"
        "<w:name w:val=\"heading 2\"/></w:style></w:styles>";
    const QString path = dir.filePath(QStringLiteral("manuscript.docx"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(zip_fixture::build(
        {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", document}, {"word/styles.xml", styles}}));
    return path;
}

const QString& path() {
    static QTemporaryDir dir;
    static const QString p = manuscriptPath(dir);
    return p;
}

constexpr qint64 kSettleNs = 100'000'000;

// The longest gap between ticks while `start` runs, until `done` says so and a little after.
double longestStallMs(const std::function<void()>& start, const std::function<bool()>& done) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    QTimer::singleShot(0, start);
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // What the last rows leave queued (layout, painting) still holds up the window: ticks go on
    // a little after the end.
    const qint64 end = clock.nsecsElapsed() + kSettleNs;
    while (clock.nsecsElapsed() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    return double(longest) / 1e6;
}

ProviderContainer& scope() {
    // The dialog only reads here: no service is called.
    static ProviderContainer container(
        {importServicesProvider.overrideWithValue(ImportServicesFactory([](ProviderContainer&) {
            ImportServices services;
            services.currentProject = [] { return std::optional<tessarine_client::Project>(); };
            return services;
        }))});
    return container;
}

void BM_DialogPickStall(benchmark::State& state) {
    path();  // the fixture is written before measuring
    double worst = 0;
    for (auto _ : state) {
        auto* dialog = DocxImportDialog::create(scope());
        std::unique_ptr<TessarineDialog> frame(dialog->frame());
        // Shown and painted before the pick, as in the studio: the rows are then laid out, styled
        // and painted inside the measured time, the dialog's own first showing is not.
        frame->show();
        frame->grab();
        QCoreApplication::processEvents();
        const double stall = longestStallMs([dialog] { launch(QStringLiteral("bench"), dialog->loadFile(path())); },
                                            [dialog] {
                                                return dialog->phase() == ManuscriptImportDialog::Phase::configure &&
                                                       dialog->sectionRowsComplete();
                                            });
        worst = std::max(worst, stall);
        state.SetIterationTime(stall / 1000.0);
    }
    state.counters["worstStallMs"] = worst;
}
BENCHMARK(BM_DialogPickStall)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The anchor: everything on the interface thread.
void BM_UiThreadParseStall(benchmark::State& state) {
    path();
    double worst = 0;
    for (auto _ : state) {
        bool finished = false;
        int sections = 0;
        const double stall = longestStallMs(
            [&] {
                for (const DocxSection& s : DocxParser::parse(readImportFile(path(), kMaxImportFileBytes)))
                    sections += s.wordCount() > 0;
                finished = true;
            },
            [&] { return finished; });
        benchmark::DoNotOptimize(sections);
        worst = std::max(worst, stall);
        state.SetIterationTime(stall / 1000.0);
    }
    state.counters["worstStallMs"] = worst;
}
BENCHMARK(BM_UiThreadParseStall)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
