/*
 * Builds the task board of one project: a header over a stack that shows the board, an error line
 * or a spinner. A binding on tasksProvider picks the page and hands one shared list to the
 * columns, while drops and taps go back out as coroutines that update a status or open a dialog.
 * The same column widgets serve the wide row and the narrow tabs and are moved between them on
 * resize. TasksSection wraps the screen and replaces it when the loaded project's id changes.
 */
#include "features/tasks/task_manager_screen.h"

#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "features/tasks/kanban_column.h"
#include "features/tasks/task_board_model.h"
#include "features/tasks/task_card_list.h"
#include "features/tasks/task_dialogs.h"
#include "features/tasks/task_providers.h"
#include "ui/components/shell_message.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/utils/responsive.h"

#include "material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::Task;

namespace screen_detail {

const QColor kBackground{0xFFF7F7FCu};

// Formats a colour for a style sheet with the opacity as a fraction from 0 to 1, so 0.10 ends the
// text in ",0.1)".
QString rgba(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The indigo progress ring; turns only while shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr) : QWidget(parent) {
        timer_.setInterval(16);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Eight degrees per 16 ms tick makes a full turn in 45 ticks, about 0.72 seconds; the
            // modulo keeps the angle below 360.
            angle_ = (angle_ + 8) % 360;
            update();
        });
    }

protected:
    // A stack hides the pages it is not showing, so the timer stops by itself once the board or
    // the error replaces the ring.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring(width() / 2.0 - 16, height() / 2.0 - 16, 32, 32);
        p.setPen(QPen(kTaskIndigo, 3.5, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, anticlockwise when positive. The negated start
        // therefore turns the three-quarter arc clockwise as the angle grows.
        p.drawArc(ring, -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace screen_detail
using namespace screen_detail;

TaskManagerScreen::TaskManagerScreen(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                     QWidget* parent)
    : QWidget(parent), container_(container), projectId_(projectId) {
    setObjectName(QStringLiteral("taskManagerScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("taskHeader"));
    // The id selector keeps the border on the header alone; a bare rule would also reach the
    // labels and buttons inside it.
    header->setStyleSheet(
        QStringLiteral("#taskHeader{border-bottom:1px solid %1;}").arg(rgba(TessarineColors::softInk, 0.10)));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(24, 16, 24, 16);
    headerLayout->setSpacing(10);
    auto* icon = new QLabel(tessarine_icons::glyphText("task_alt"));
    icon->setFont(tessarine_icons::iconFont(24));
    icon->setStyleSheet(QStringLiteral("color:%1;").arg(TessarineColors::ink.name()));
    auto* title = new QLabel(QStringLiteral("Tasks"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color:%1;").arg(TessarineColors::ink.name()));
    auto* help = new HelpIconButton(QStringLiteral("tasks"), container_, header);
    newTask_ = new QPushButton(QStringLiteral("+  New Task"));
    newTask_->setObjectName(QStringLiteral("newTaskButton"));
    newTask_->setCursor(Qt::PointingHandCursor);
    newTask_->setFlat(true);
    newTask_->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:600;border:none;padding:6px 10px;}"
                                           "QPushButton:hover{background:%2;border-radius:8px;}")
                                .arg(kTaskIndigo.name(), rgba(kTaskIndigo, 0.08)));
    headerLayout->addWidget(icon);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(help);
    headerLayout->addWidget(newTask_);
    outer->addWidget(header);

    body_ = new QStackedWidget;
    board_ = new QWidget;
    auto* boardLayout = new QVBoxLayout(board_);
    boardLayout->setContentsMargins(14, 20, 14, 20);
    row_ = new QWidget;
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(12);
    tabs_ = new QTabWidget;
    tabs_->setDocumentMode(true);
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab{font-size:11px;font-weight:600;padding:8px 14px;}"
                                        "QTabBar::tab:selected{color:%1;border-bottom:2px solid %1;}")
                             .arg(kTaskIndigo.name()));
    boardLayout->addWidget(row_);
    boardLayout->addWidget(tabs_);
    for (int i = 0; i < 3; ++i) {
        columns_[static_cast<std::size_t>(i)] = new KanbanColumn(taskColumns()[static_cast<std::size_t>(i)]);
        auto* column = columns_[static_cast<std::size_t>(i)];
        // The index is captured by value because the callback outlives the loop; it later selects
        // the target status in dropOn.
        column->onDrop([this, i](const Task& task) { dropOn(i, task); });
        column->cards()->onTapped([this](const Task& task) {
            launch(QStringLiteral("TaskManagerScreen"), TaskDetailsDialog::show(this, container_, task));
        });
    }
    error_ = new QLabel(QStringLiteral("Could not load tasks."));
    error_->setAlignment(Qt::AlignCenter);
    error_->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(TessarineColors::softInk, 0.6)));
    spinner_ = new Spinner;
    body_->addWidget(board_);
    body_->addWidget(error_);
    body_->addWidget(spinner_);
    outer->addWidget(body_, 1);

    connect(newTask_, &QPushButton::clicked, this, [this] {
        // The screen is passed as a parameter, not captured: parameters are copied into the
        // coroutine frame, while captures would vanish with the temporary lambda. The QPointer
        // turns null if the screen is destroyed first.
        launch(QStringLiteral("TaskManagerScreen"), [](QPointer<TaskManagerScreen> self) -> QCoro::Task<void> {
            if (!self) co_return;
            co_await NewTaskDialog::show(self, self->container_);
        }(this));
    });

    // Puts the columns into the row or the tabs, which also gives them their parent, before the
    // binding starts to fill them.
    arrange();
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto tasks = ref.watch(tasksProvider);
        if (tasks.isLoading()) {
            body_->setCurrentWidget(spinner_);
        } else if (tasks.hasError()) {
            body_->setCurrentWidget(error_);
        } else {
            // Dereferenced only after loading and error are ruled out. The list is copied once and
            // shared as const, so no column can change what another one shows.
            const auto list = std::make_shared<const TaskList>(*tasks.valueOrNull());
            for (auto* column : columns_) column->setTasks(list);
            body_->setCurrentWidget(board_);
        }
    });
}

// Names the page now in front; whatever is neither the board nor the error counts as loading.
QString TaskManagerScreen::bodyState() const {
    if (body_->currentWidget() == board_) return QStringLiteral("board");
    if (body_->currentWidget() == error_) return QStringLiteral("error");
    return QStringLiteral("loading");
}

void TaskManagerScreen::arrange() {
    const bool narrow = isMobileScreen(*this);
    // Resizes that stay on the same side of the breakpoint end here. arranged_ tells a real
    // earlier layout from the mere starting value of narrow_.
    if (arranged_ && narrow == narrow_) return;
    arranged_ = true;
    narrow_ = narrow;
    if (narrow) {
        for (int i = 0; i < 3; ++i) {
            auto* column = columns_[static_cast<std::size_t>(i)];
            // The column leaves the row layout before the tab widget takes it over; inserting at i
            // keeps the tabs in board order.
            rowLayout_->removeWidget(column);
            const auto& def = column->definition();
            tabs_->insertTab(i, column, tessarine_icons::icon(def.icon, 14, def.accent, def.accent),
                             QString::fromLatin1(def.label));
        }
        row_->hide();
        tabs_->show();
    } else {
        while (tabs_->count() > 0) tabs_->removeTab(0);
        // removeTab takes the pages out without deleting them, so the same columns can move back.
        // The tab widget had hidden those that were not current, hence the explicit show().
        for (auto* column : columns_) {
            rowLayout_->addWidget(column, 1);
            column->show();
        }
        tabs_->hide();
        row_->show();
    }
}

void TaskManagerScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Turns the column index into that column's status text and sends the update; the index must be
// valid for taskColumns().
void TaskManagerScreen::dropOn(int column, const Task& task) {
    const QString status = QString::fromLatin1(taskColumns()[static_cast<std::size_t>(column)].status);
    launch(QStringLiteral("TaskManagerScreen"),
           [](QPointer<TaskManagerScreen> self, ProviderContainer& c, Task task, QString status) -> QCoro::Task<void> {
               // The screen may close during the wait, so self is tested again before the message.
               // The container is held by reference and must outlive the update.
               const auto error = co_await c.read(tasksProvider.notifier()).updateTaskStatus(task, status);
               if (error && self) showShellMessage(self, QStringLiteral("Error updating task: ") + *error);
           }(this, container_, task, status));
}

namespace {

// Holds the screen of the loaded project; a new project gets a new screen.
class TasksSection : public QWidget {
public:
    TasksSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
        setObjectName(QStringLiteral("tasksSection"));
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
            const auto project = ref.watch(initialLoadProvider);
            const auto* loaded = project.valueOrNull();
            std::optional<tessarine_client::UuidValue> id;
            // Two levels can be empty: no value has arrived yet, or the value holds no project.
            // Both leave the id unset and lead to the placeholder.
            if (loaded && *loaded) id = (*loaded)->id;
            // A repeated load of the same project keeps its screen. On the first run without a
            // project both ids are empty and equal, so the content_ test is what lets the
            // placeholder be built.
            if (id == shownId_ && content_) return;
            shownId_ = id;
            // Deletion waits for the event loop, so the old widget still exists while its
            // successor is created and added to the layout.
            if (content_) content_->deleteLater();
            if (id) {
                content_ = new TaskManagerScreen(container_, *id, this);
            } else {
                auto* none = new QLabel(QStringLiteral("Select a project to manage tasks."), this);
                none->setAlignment(Qt::AlignCenter);
                content_ = none;
            }
            layout_->addWidget(content_);
        });
    }

private:
    ProviderContainer& container_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    // The project content_ was built for; empty while the placeholder shows and also before the
    // first run.
    std::optional<tessarine_client::UuidValue> shownId_;
};

}  // namespace

QWidget* makeTasksSection(ProviderContainer& container, QWidget* parent) { return new TasksSection(container, parent); }

}  // namespace tessarine_studio
