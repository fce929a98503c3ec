// The chat's message list against a QTextBrowser in the same run: 10,000 messages of 1 to 400
// characters filled at once (shown, scrolled to the end and painted), then 100 scroll steps of
// 120 pixels towards the top, each painted. Reported per side: the fill, the longest and the mean
// step; and the list's ratios to the browser. Goal: the fill no slower than setHtml, every step
// under 16 ms and no slower than the browser's. Run with QT_QPA_PLATFORM=offscreen.

#include "protocol/definitions/author_profile.h"
#include "features/collaboration/chat_message_list.h"
#include "features/collaboration/chat_provider.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBrowser>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace tessarine_studio;
using tessarine_client::ChatMessage;

namespace {

constexpr int kMessages = 10000;
constexpr int kSteps = 100;
constexpr int kStepPixels = 120;

// Both benchmarks call this separately and need the same messages; the fixed seed 42 gives them
// equal text.
std::shared_ptr<ChatLog> makeLog() {
    static const char* words[] = {"harbour", "tide", "lantern", "salt", "the", "a", "we", "chapter", "draft", "scene",
                                  "tomorrow", "maybe", "rewrite", "ending", "pier", "gull", "storm", "quiet", "ink", "page"};
    QRandomGenerator rng(42);
    auto log = std::make_shared<ChatLog>();
    tessarine_client::AuthorProfile ada;
    ada.penName = std::string("Ada");
    tessarine_client::AuthorProfile bo;
    bo.penName = std::string("Bo");
    const auto start = tessarine_client::DateTime::utc(2026, 3, 1, 9).microsecondsSinceEpoch();
    for (int i = 0; i < kMessages; ++i) {
        ChatMessage m;
        const int length = 1 + int(rng.bounded(400));
        std::string text;
        while (int(text.size()) < length) {
            if (!text.empty()) text += ' ';
            text += words[rng.bounded(20)];
        }
        // The loop stops at or past the wanted length and the cut makes it exact: length 5 with
        // "harbour" gives "harbo". The words are ASCII, so no UTF-8 sequence can be split.
        text.resize(std::size_t(length));
        m.content = text;
        m.author = i % 3 ? ada : bo;
        m.sentAt = tessarine_client::DateTime::fromMicrosecondsSinceEpoch(start + std::int64_t(i) * 60'000'000, true);
        log->append(std::move(m));
    }
    return log;
}

QString htmlOf(const ChatLog& log) {
    QString html;
    html.reserve(int(log.size()) * 300);
    // The three-argument arg() fills all places in one pass, so a "%1" inside a message stays
    // text; chained calls would replace it.
    for (const auto& m : log.messages())
        html += QStringLiteral("<p><b>%1</b> <small>%2</small><br>%3</p>")
                    .arg(chatAuthorName(m), chatTimeText(m.sentAt), QString::fromStdString(m.content).toHtmlEscaped());
    return html;
}

struct Figures {
    double fillMs = 0;
    double longestStepMs = 0;
    double meanStepMs = 0;
};

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Fills, then scrolls up step by step, painting each.
Figures measure(QAbstractScrollArea& view, const std::function<void()>& fill) {
    Figures f;
    QElapsedTimer t;
    t.start();
    fill();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // repaint() paints before it returns, so its cost falls inside the timer; update() would leave
    // it to the event loop. A hidden widget is not painted, so the callers show the view first.
    view.viewport()->repaint();
    f.fillMs = msSince(t);
    double total = 0;
    for (int i = 0; i < kSteps; ++i) {
        QElapsedTimer step;
        step.start();
        // The scroll bar clamps at its minimum: the range must hold 100 x 120 = 12,000 pixels, or
        // the last steps repaint the same place.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - kStepPixels);
        view.viewport()->repaint();
        const double ms = msSince(step);
        total += ms;
        f.longestStepMs = std::max(f.longestStepMs, ms);
    }
    f.meanStepMs = total / kSteps;
    return f;
}

// Each pass overwrites these, so the counters show the last pass. The browser's benchmark reads
// chat for its ratios, so the list's must run before it; if a filter leaves the list out, the
// ratios are 0.
Figures chat;
Figures browser;

void report(benchmark::State& state, const Figures& f) {
    state.counters["fill_ms"] = f.fillMs;
    state.counters["longest_step_ms"] = f.longestStepMs;
    state.counters["mean_step_ms"] = f.meanStepMs;
}

void BM_ChatList_10000_Messages(benchmark::State& state) {
    const auto log = makeLog();
    for (auto _ : state) {
        ChatMessageList list;
        list.resize(320, 400);
        list.show();
        QApplication::processEvents();
        chat = measure(list, [&] {
            list.messages()->show(log, log->size());
            list.scrollToBottom();
        });
        // Manual time is in seconds, hence the division. Only the fill is passed on, so making the
        // window and the 100 steps stay out of the reported time.
        state.SetIterationTime(chat.fillMs / 1000.0);
    }
    report(state, chat);
}

void BM_Anchor_QTextBrowser_10000_Messages(benchmark::State& state) {
    const auto log = makeLog();
    // Built once, ahead of the timer: the browser's fill covers setHtml, the jump to the end and
    // the first paint, not the making of the string.
    const QString html = htmlOf(*log);
    for (auto _ : state) {
        QTextBrowser view;
        view.resize(320, 400);
        view.show();
        QApplication::processEvents();
        browser = measure(view, [&] { view.setHtml(html); });
        state.SetIterationTime(browser.fillMs / 1000.0);
    }
    report(state, browser);
    // A ratio above 1 means the list was slower: 30 ms against 60 ms gives 0.5. A zero divisor
    // gives 0.
    state.counters["fill_ratio"] = browser.fillMs > 0 ? chat.fillMs / browser.fillMs : 0;
    state.counters["longest_step_ratio"] = browser.longestStepMs > 0 ? chat.longestStepMs / browser.longestStepMs : 0;
    state.counters["mean_step_ratio"] = browser.meanStepMs > 0 ? chat.meanStepMs / browser.meanStepMs : 0;
}

}  // namespace

BENCHMARK(BM_ChatList_10000_Messages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Anchor_QTextBrowser_10000_Messages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    // Widgets need this object first. It also takes the Qt options it knows out of argv, so the
    // benchmark library parses what remains.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
