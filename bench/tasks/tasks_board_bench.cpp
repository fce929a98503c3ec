// Building and first painting the task board with 2,000 tasks whose descriptions are 1 KB of
// Delta, beside three QListViews (one a status, as the board's columns) over QStandardItemModels
// showing the same titles and plain descriptions, in the same run. The ratio of the two is
// reported as a counter.
// Fair: both sides read every description's plain text, measure every card of their column (the
// board to know its height, the lists to place their rows) and paint only the cards in view; a
// list row holds the title and as much of the description as a card shows (two lines of it).

#include "features/tasks/kanban_column.h"
#include "features/tasks/task_board_model.h"
#include "features/tasks/task_card_list.h"

#include "protocol/json.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QListView>
#include <QStandardItemModel>
#include <QWindow>

#include <memory>

using namespace tessarine_studio;
using tessarine_client::Task;

namespace {

constexpr int kTasks = 2000;
// About the characters of two card lines at the board's column width.
constexpr int kCardShows = 140;

std::vector<Task> makeTasks() {
    static const char* statuses[] = {"todo", "in_progress", "completed"};
    static const char* priorities[] = {"low", "medium", "high"};
    std::vector<Task> out;
    out.reserve(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        Task t;
        t.title = "Task " + std::to_string(i) + ": revise the harbour chapter";
        // About 1 KB of Delta: plain runs and bold runs.
        tessarine_client::Json ops = tessarine_client::Json::array();
        while (tessarine_client::dumpJson(ops).size() < 1000) {
            ops.push_back({{"insert", "The storm turns the story toward the lighthouse, "}});
            ops.push_back({{"insert", "bold step"}, {"attributes", {{"bold", true}}}});
            ops.push_back({{"insert", " and the keeper decides.\n"}});
        }
        t.description = tessarine_client::dumpJson(ops);
        t.status = statuses[i % 3];
        t.priority = priorities[i % 3];
        if (i % 4 == 0) t.dueDate = tessarine_client::DateTime::local(2026, 3, 1 + i % 28);
        out.push_back(std::move(t));
    }
    return out;
}

const std::vector<Task>& tasks() {
    static const std::vector<Task> all = makeTasks();
    return all;
}

void waitExposed(QWidget& widget) {
    QElapsedTimer t;
    t.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

double lastBoardMs = 0;
double lastListMs = 0;

void BM_Board_Build_And_FirstPaint(benchmark::State& state) {
    state.SetLabel("row=task board, 2,000 tasks built and painted;side=ours");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QWidget board;
        board.resize(1280, 800);
        auto* layout = new QHBoxLayout(&board);
        std::vector<KanbanColumn*> columns;
        for (const auto& def : taskColumns()) {
            columns.push_back(new KanbanColumn(def));
            layout->addWidget(columns.back(), 1);
        }
        const auto all = std::make_shared<const std::vector<Task>>(tasks());
        for (auto* c : columns) c->setTasks(all);
        board.show();
        waitExposed(board);
        board.repaint();
        lastBoardMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(lastBoardMs / 1000.0);
    }
    state.counters["tasks"] = kTasks;
}

void BM_Anchor_QListView_Build_And_FirstPaint(benchmark::State& state) {
    state.SetLabel("row=task board, 2,000 tasks built and painted;side=anchor");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QWidget board;
        board.resize(1280, 800);
        auto* layout = new QHBoxLayout(&board);
        std::vector<std::unique_ptr<QStandardItemModel>> models;
        for (const auto& def : taskColumns()) {
            auto model = std::make_unique<QStandardItemModel>();
            for (const Task* t : tasksInColumn(tasks(), def.status))
                model->appendRow(new QStandardItem(QString::fromStdString(t->title) + QLatin1Char('\n') +
                                                   plainTextOfDescription(t->description).left(kCardShows)));
            auto* view = new QListView;
            view->setModel(model.get());
            view->setWordWrap(true);
            layout->addWidget(view, 1);
            models.push_back(std::move(model));
        }
        board.show();
        waitExposed(board);
        board.repaint();
        lastListMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(lastListMs / 1000.0);
    }
    state.counters["board_to_anchor"] = lastListMs > 0 ? lastBoardMs / lastListMs : 0;
}

}  // namespace

BENCHMARK(BM_Board_Build_And_FirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Anchor_QListView_Build_And_FirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
