// The book preview's and the format builder's costs, each beside its anchor in the same run:
//  - a 150,000-word draft (60 chapters of 5 scenes): the preview page built from the records and
//    shown in the view, up to its first paint, beside the same HTML set into a QTextBrowser;
//  - one format change (as a slider step makes it) on a one-chapter sample: the format resolved,
//    the page rebuilt, set and repainted, beside setting and repainting the finished HTML alone;
//  - the builder itself: one step of its "Line height" slider until the preview has reloaded and
//    repainted, and a burst of 20 steps in one event-loop turn (one reload), beside the anchor.

#include "features/export/format_builder_rules.h"
#include "features/export/format_builder_screen.h"

#include "core/state/provider_container.h"

#include "epub/epub_generator.h"
#include "format/book_format_settings.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/json.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBrowser>

using namespace tessarine_client;
using tessarine_export::BookFormatSettings;
using tessarine_export::EpubGenerator;

namespace {

// The book, its chapters and the scene texts that previewHtml takes. The texts sit apart from the
// chapters, in a map keyed by scene id, each as the dumped JSON of a list of insert operations.
struct Draft150k {
    Book book;
    std::vector<Chapter> chapters;
    tessarine_export::SceneContents contents;
};

const Draft150k& bigDraft() {
    // Built once, on the first call, and then shared by reference. Both 150,000-word benchmarks
    // call this before their loops, so the cost of making the draft stays out of the timings and
    // both measure the same text.
    static const Draft150k draft = [] {
        Draft150k d;
        d.book.title = "The Long Harbour";
        const std::string sentence = "The keeper climbed the stair and counted every step of it again tonight. ";
        // 500 words a scene: 300 scenes make 150,000 words.
        for (int c = 0; c < 60; ++c) {
            Chapter chapter;
            chapter.title = "Chapter " + std::to_string(c + 1);
            chapter.sortOrder = c;
            RecordList<Scene> scenes;
            for (int s = 0; s < 5; ++s) {
                Scene scene;
                scene.sortOrder = s;
                Json ops = Json::array();
                for (int p = 0; p < 5; ++p) {
                    std::string paragraph;
                    // The sentence has 13 words, so eight of them give 104 a paragraph, and five
                    // paragraphs come to a little over 500 words a scene.
                    for (int k = 0; k < 8; ++k) paragraph += sentence;
                    // The cut drops the space that ends the last sentence, so the bold run follows
                    // the full stop directly.
                    ops.push_back({{"insert", paragraph.substr(0, paragraph.size() - 1)}});
                    ops.push_back({{"insert", "bold"}, {"attributes", {{"bold", true}}}});
                    // The newline is an operation of its own and closes the paragraph. The bold
                    // run gives each paragraph a change of format, so the page is not one plain
                    // run of text.
                    ops.push_back({{"insert", "\n"}});
                }
                d.contents[scene.id] = dumpJson(ops);
                scenes.push_back(scene);
            }
            chapter.scenes = scenes;
            d.chapters.push_back(chapter);
        }
        return d;
    }();
    return draft;
}

// The one timed path that the preview, format step and anchor benchmarks share, so that they
// differ in how the HTML is made and not in how it is shown. repaint() paints at once, where
// update() would only queue it, and processEvents() then runs the work that setHtml posted, inside
// the caller's timing.
void showAndPaint(QTextBrowser& view, const QString& html) {
    view.setHtml(html);
    view.viewport()->repaint();
    QApplication::processEvents();
}

// Each benchmark leaves the time of its latest iteration here, in milliseconds, for another to
// divide by. A ratio therefore compares two single iterations, not two averages. Zero means that
// the benchmark has not run yet.
double lastPreviewMs = 0;
double lastAnchorMs = 0;
double lastStepMs = 0;
double lastStepAnchorMs = 0;

void BM_Preview_150kWords_BuildAndShow(benchmark::State& state) {
    const auto& d = bigDraft();
    QTextBrowser view;
    // Must stay equal to the size in BM_Anchor_QTextBrowser_150kWords: the width decides the line
    // breaks, and with them the layout work being compared.
    view.resize(393, 852);
    view.show();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The HTML is built inside the timed span here, while the anchor builds the same HTML
        // before its loop. The difference between the two is the cost of previewHtml and the
        // string conversion.
        const QString html =
            QString::fromStdString(EpubGenerator::previewHtml(d.book, d.chapters, BookFormatSettings{}, d.contents));
        showAndPaint(view, html);
        // Jumping to the end and painting again puts the last screen of the long page into the
        // measurement, not just the first one.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->repaint();
        lastPreviewMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        // UseManualTime() takes its time from this call, in seconds, so each iteration has to make
        // it.
        state.SetIterationTime(lastPreviewMs / 1000.0);
    }
    // Zero stands for "no anchor": if a filter leaves the anchor out, lastAnchorMs is still 0 and
    // the division is skipped.
    state.counters["preview_to_anchor"] = lastAnchorMs > 0 ? lastPreviewMs / lastAnchorMs : 0;
}

void BM_Anchor_QTextBrowser_150kWords(benchmark::State& state) {
    const auto& d = bigDraft();
    const QString html =
        QString::fromStdString(EpubGenerator::previewHtml(d.book, d.chapters, BookFormatSettings{}, d.contents));
    QTextBrowser view;
    view.resize(393, 852);
    view.show();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        showAndPaint(view, html);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->repaint();
        lastAnchorMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(lastAnchorMs / 1000.0);
    }
    // Size of the page in UTF-8, which is not the length of the QString, since that counts UTF-16
    // units.
    state.counters["html_kib"] = static_cast<double>(html.toUtf8().size()) / 1024.0;
}

struct Sample {
    Book book;
    std::vector<Chapter> chapters;
    tessarine_export::SceneContents contents;
};

// Makes a new small book at each call: one chapter of two scenes with one line each. The format
// step and its anchor each call it once, before their loops.
Sample sample() {
    Sample s;
    s.book.title = "The Sample";
    s.book.subtitle = "A Formatting Preview";
    Chapter chapter;
    chapter.title = "Chapter One";
    Scene a, b;
    a.sortOrder = 1;
    b.sortOrder = 2;
    chapter.scenes = RecordList<Scene>{a, b};
    s.contents[a.id] = dumpJson(Json::array({{{"insert", "Morning came slowly over the quiet hills.\n"}}}));
    s.contents[b.id] =
        dumpJson(Json::array({{{"insert", "Later, when the rain finally arrived, it came all at once.\n"}}}));
    s.chapters.push_back(chapter);
    return s;
}

void BM_FormatStep_RebuildAndRepaint(benchmark::State& state) {
    const Sample s = sample();
    QTextBrowser view;
    view.resize(700, 900);
    view.show();
    double lineHeight = 1.0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Moves by 0.01 each time, so every rebuild gets a format different from the one before:
        // 1.01, 1.02 and so on, to about 1.5 after the 50 registered iterations. From 2.0 it would
        // start again at 1.0.
        lineHeight = lineHeight >= 2.0 ? 1.0 : lineHeight + 0.01;
        BookFormatSettings format;
        format.lineHeight = lineHeight;
        showAndPaint(view, QString::fromStdString(EpubGenerator::previewHtml(s.book, s.chapters, format, s.contents)));
        lastStepMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(lastStepMs / 1000.0);
    }
    // Divides by the time left by BM_Anchor_QTextBrowser_Sample, which has to run just before. The
    // builder's anchor writes to the same variable later.
    state.counters["step_to_anchor"] = lastStepAnchorMs > 0 ? lastStepMs / lastStepAnchorMs : 0;
}

void BM_Anchor_QTextBrowser_Sample(benchmark::State& state) {
    const Sample s = sample();
    const QString html =
        QString::fromStdString(EpubGenerator::previewHtml(s.book, s.chapters, BookFormatSettings{}, s.contents));
    QTextBrowser view;
    view.resize(700, 900);
    view.show();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        showAndPaint(view, html);
        lastStepAnchorMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(lastStepAnchorMs / 1000.0);
    }
}

using tessarine_studio::export_screens::FormatBuilderScreen;
using tessarine_studio::RealSlider;

double lastBuilderStepMs = 0;

// Steps the builder's line-height slider and waits for the reloaded preview's repaint.
double builderSteps(FormatBuilderScreen& builder, int& tick, int steps) {
    RealSlider* slider = builder.slider("lineHeight");
    // The load count is read before the first step, so a reload that comes at any point after it
    // is noticed.
    const int loads = builder.previewLoads();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < steps; ++i) {
        // One step is a hundredth of a unit. At the maximum the tick goes back to 0, so the value
        // keeps changing however many iterations run. The caller owns the tick, which lets it
        // carry on from one call to the next.
        tick = tick >= slider->maximum() ? 0 : tick + RealSlider::kTicksPerUnit / 100;
        // No events are processed between the steps, so with steps = 20 all the changes fall
        // within one turn of the event loop.
        slider->setValue(tick);
    }
    while (builder.previewLoads() == loads) QApplication::processEvents();
    // The wait above ends only when the load count moves, so the steps must lead to a reload. This
    // repaint is synchronous and puts the painting into the returned milliseconds.
    builder.preview()->viewport()->repaint();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void BM_Builder_SliderStepToRepaint(benchmark::State& state) {
    tessarine_studio::ProviderContainer container;
    FormatBuilderScreen builder(container, std::nullopt);
    builder.resize(1280, 860);
    // The qualified name calls QWidget's own show(), whatever show() the screen class may declare.
    builder.QWidget::show();
    // Lets the first layout and paint events run before the loop, so they do not count towards the
    // first step.
    QApplication::processEvents();
    int tick = 0;
    for (auto _ : state) {
        lastBuilderStepMs = builderSteps(builder, tick, 1);
        state.SetIterationTime(lastBuilderStepMs / 1000.0);
    }
    // Here lastStepAnchorMs holds the time of BM_Anchor_QTextBrowser_BuilderSample, which is
    // registered directly before this benchmark and has overwritten the earlier sample's figure.
    state.counters["step_to_anchor"] = lastStepAnchorMs > 0 ? lastBuilderStepMs / lastStepAnchorMs : 0;
}

void BM_Builder_TwentyStepsInOneTurn(benchmark::State& state) {
    tessarine_studio::ProviderContainer container;
    FormatBuilderScreen builder(container, std::nullopt);
    builder.resize(1280, 860);
    builder.QWidget::show();
    QApplication::processEvents();
    int tick = 0;
    double ms = 0;
    int reloads = 0;
    for (auto _ : state) {
        const int before = builder.previewLoads();
        ms = builderSteps(builder, tick, 20);
        // Counts the reloads seen by the time builderSteps returns. The counter below shows the
        // last burst, not a sum over all of them.
        reloads = builder.previewLoads() - before;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["reloads_per_burst"] = reloads;
}

void BM_Anchor_QTextBrowser_BuilderSample(benchmark::State& state) {
    const QString html =
        QString::fromStdString(tessarine_studio::export_screens::formatPreviewHtml(tessarine_client::BookFormat{}));
    QTextBrowser view;
    // A different size from the other sample's 700 by 900, so the two sample anchors cannot stand
    // in for each other.
    view.resize(760, 780);
    view.show();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        showAndPaint(view, html);
        lastStepAnchorMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(lastStepAnchorMs / 1000.0);
    }
}

}  // namespace

// Benchmarks run in the order of registration, so every anchor comes before the benchmarks that
// divide by its time. Moving one below them would give a ratio of 0 or one against the wrong
// anchor.
BENCHMARK(BM_Anchor_QTextBrowser_150kWords)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Preview_150kWords_BuildAndShow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Anchor_QTextBrowser_Sample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_FormatStep_RebuildAndRepaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_Anchor_QTextBrowser_BuilderSample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_Builder_SliderStepToRepaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_Builder_TwentyStepsInOneTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin as it is constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
