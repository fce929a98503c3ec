/*
 * Shows a draft's scenes as columns and the project's plot threads as rows, with a note where they
 * cross. A WidgetBinding calls render(), which watches the providers and replaces the whole body
 * with a message, a busy bar or a new grid. A click starts a coroutine that asks through a dialog
 * and writes through PlotThreadActions; it does not change the grid itself, which waits for the
 * next render(). A render can delete the clicked box and the view can vanish during a wait, so the
 * coroutines work on copies and check a QPointer before they use the view again.
 */
#include "features/plot/plot_grid_view.h"

#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "features/plot/plot_grid_dialogs.h"
#include "features/plot/plot_thread_providers.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace tessarine_studio {

namespace {

using tessarine_client::PlotThread;
using tessarine_client::PlotThreadCell;
using tessarine_client::UuidValue;

constexpr int kGridFirstWidth = 170;
constexpr int kGridColumnWidth = 190;
constexpr int kGridMinHeight = 74;

// Writes a colour as style sheet text, with alpha replacing the colour's own. QColor::alpha() runs
// from 0 to 255, so 0.6 is written as 153.
QString gridRgba(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// One box of the grid; a click runs its action.
class CellBox : public QWidget {
public:
    // An empty onClick makes a passive box, as for the corner and the scene heads: no hand cursor,
    // and click() does nothing.
    CellBox(int width, const QColor& background, std::function<void()> onClick)
        : onClick_(std::move(onClick)), background_(background) {
        setFixedWidth(width);
        setMinimumHeight(kGridMinHeight);
        if (onClick_) setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(8);
    }
    // The cast relies on the layout installed by the constructor, so a box must keep that layout.
    QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }
    void click() {
        if (onClick_) onClick_();
    }

protected:
    // White goes down first, so a translucent background gives the same shade whatever lies behind
    // the box. Only the right and bottom edges get a line; the grid has no spacing, so neighbours
    // share one line instead of drawing two.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(rect(), background_);
        const QColor border(0, 0, 0, 18);
        p.fillRect(QRect(width() - 1, 0, 1, height()), border);
        p.fillRect(QRect(0, height() - 1, width(), 1), border);
    }
    // Acts on the release and only inside the box, so dragging off before letting go cancels the
    // click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    }

private:
    std::function<void()> onClick_;
    QColor background_;
};

// Makes a label limited to maxLines. A single line is shortened with an ellipsis to fit width;
// more lines wrap and are cut by a maximum height, and width then has no effect. With a line
// spacing of 15, five lines allow 79 pixels. The tooltip carries the uncut text in both cases.
QLabel* gridText(const QString& text, const QString& style, int maxLines, int width) {
    auto* label = new QLabel;
    label->setWordWrap(maxLines > 1);
    label->setStyleSheet(style);
    // Titles and notes are the author's text, so the label must show markup characters as typed.
    label->setTextFormat(Qt::PlainText);
    const QFontMetrics metrics(label->font());
    if (maxLines == 1) {
        label->setText(metrics.elidedText(text, Qt::ElideRight, width));
    } else {
        label->setText(text);
        label->setMaximumHeight(metrics.lineSpacing() * maxLines + 4);
    }
    label->setToolTip(text);
    return label;
}

}  // namespace

PlotGridView::PlotGridView(ProviderContainer& container, UuidValue draftId, QWidget* parent)
    : QWidget(parent), container_(container), draftId_(draftId) {
    setObjectName(QStringLiteral("plotGrid"));
    // A child widget paints its palette's Window colour only when this is on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xED, 0xEE, 0xF8));
    setPalette(pal);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    toolbar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(20, 12, 20, 12);
    auto* title = new QLabel(QStringLiteral("Plot Grid"), toolbar_);
    title->setStyleSheet(
        QStringLiteral("font-size: 16pt; font-weight: bold; color: %1;").arg(TessarineColors::ink.name()));
    add_ = new QPushButton(materialIcon(QStringLiteral("add"), 16, Qt::white), QStringLiteral("Add thread"), toolbar_);
    add_->setObjectName(QStringLiteral("plotGridAddThread"));
    add_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 6px 14px; }")
            .arg(TessarineColors::interfaceBlue.name()));
    connect(add_, &QPushButton::clicked, this, [this] { launch(QStringLiteral("PlotGridView"), addThread()); });
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(add_);
    layout_->addWidget(toolbar_);
    auto* rule = new QWidget(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 20);"));
    layout_->addWidget(rule);

    // Made last, because render() needs toolbar_ and layout_ to exist when it first runs.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// Replaces the body and hands the new one to the layout, which gives it its parent. The old one
// goes through deleteLater(), so a box whose click led here can still finish its event. message_
// is set only when the new body is itself a label; the busy bar and the grid reset it to null.
void PlotGridView::setBody(QWidget* body) {
    if (body_) body_->deleteLater();
    body_ = body;
    message_ = qobject_cast<QLabel*>(body);
    layout_->addWidget(body, 1);
}

QString PlotGridView::message() const { return message_ ? message_->text() : QString(); }

// Goes by the object name that render() gives the busy body, so the two strings must stay equal.
bool PlotGridView::isBusy() const { return body_ && body_->objectName() == QLatin1String("plotGridBusy"); }

// Row 0 holds the scene heads and column 0 the thread names, so the cell of thread 0 and scene 2
// is at (1, 3). Gives null while no grid is shown or when the position lies outside it.
QWidget* PlotGridView::cellAt(int row, int column) const {
    if (!gridWidget_ || row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
    auto* grid = static_cast<QGridLayout*>(gridWidget_->layout());
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

// Builds the body anew on each run. The first condition that applies picks it: no project, still
// loading, no scenes, no threads. A draft with neither scenes nor threads therefore asks for
// scenes first.
void PlotGridView::render(const ConsumerRef& ref) {
    auto center = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("plotGridMessage"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setContentsMargins(32, 32, 32, 32);
        label->setStyleSheet(QStringLiteral("font-size: 14pt; color: %1;").arg(TessarineColors::softInk.name()));
        return label;
    };
    const auto project = ref.watch(initialLoadProvider);
    const auto* loaded = project.valueOrNull();
    // Two levels can be empty here, the provider's value and the project inside it, so both are
    // tested before the id is read.
    projectId_ = loaded && *loaded ? std::optional<UuidValue>((*loaded)->id) : std::nullopt;
    // Reset before the early returns, so cellAt() gives null under a message or the busy bar
    // instead of following a pointer into a body that is about to be deleted.
    gridWidget_ = nullptr;
    rows_ = columns_ = 0;
    if (!projectId_) {
        toolbar_->hide();
        setBody(center(QStringLiteral("Open a project to plan its plot threads.")));
        return;
    }
    toolbar_->show();
    // The three sources are watched before one of them is tested, so this render depends on all of
    // them even while the first is still loading.
    const auto chapters = ref.watch(draftChaptersAndScenesProvider(OptionalId(draftId_)));
    const auto threads = ref.watch(plotThreadsProvider(projectId_));
    const auto cells = ref.watch(plotThreadCellsProvider(projectId_));
    if (chapters.isLoading() || threads.isLoading() || cells.isLoading()) {
        auto* busy = new QWidget;
        busy->setObjectName(QStringLiteral("plotGridBusy"));
        auto* box = new QVBoxLayout(busy);
        auto* bar = new QProgressBar(busy);
        // A range of 0 to 0 makes the bar show endless motion instead of a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedWidth(120);
        box->addWidget(bar, 0, Qt::AlignCenter);
        setBody(busy);
        return;
    }
    // A source that failed counts as empty.
    static const std::vector<tessarine_client::Chapter> noChapters;
    // Const lists like the loaded ones, so the conditional expressions for chapters and cells
    // below pass a reference rather than a copy.
    static const std::vector<PlotThread> noThreads;
    static const std::vector<PlotThreadCell> noCells;
    const auto* chapterList = chapters.valueOrNull();
    const auto* threadList = threads.valueOrNull();
    const auto* cellList = cells.valueOrNull();
    // Kept in the view because addThread() counts them to choose a colour. Set before the empty
    // checks, so the count also fits when only a message is shown.
    threads_ = threadList ? *threadList : noThreads;
    const auto columns = orderedScenes(chapterList ? *chapterList : noChapters);
    if (columns.empty()) {
        setBody(center(QStringLiteral("No scenes in this draft yet. Add scenes to plot across them.")));
        return;
    }
    if (threads_.empty()) {
        setBody(center(QStringLiteral(
            "No plot threads yet. Add a thread (e.g. \u201cA-plot\u201d, \u201cRomance\u201d) to begin.")));
        return;
    }
    setBody(grid(columns, threads_, cellList ? *cellList : noCells));
}

// Lays out one row more than there are threads and one column more than there are scenes: two
// threads and three scenes give 3 by 4. The returned scroll area owns the sheet, and the caller
// has to place it.
QWidget* PlotGridView::grid(const std::vector<SceneCol>& columns, const std::vector<PlotThread>& threads,
                            const std::vector<PlotThreadCell>& cells) {
    const auto notes = indexCells(cells);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("plotGridScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget { background: #EDEEF8; }"));
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The sheet takes exactly the size its layout asks for. Together with
    // setWidgetResizable(false) this keeps the columns at their fixed widths, and the area scrolls
    // instead of stretching them.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    const QString muted = gridRgba(TessarineColors::softInk, 0.6);

    auto* corner = new CellBox(kGridFirstWidth, Qt::transparent, {});
    corner->row()->addWidget(
        gridText(QStringLiteral("THREADS"),
                 QStringLiteral("font-size: 10pt; font-weight: 800; letter-spacing: 0.6px; color: %1;").arg(muted), 1,
                 kGridFirstWidth - 20));
    grid->addWidget(corner, 0, 0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        auto* head = new CellBox(kGridColumnWidth, Qt::transparent, {});
        auto* stack = new QVBoxLayout;
        stack->setSpacing(2);
        stack->addWidget(gridText(
            QString::fromStdString(columns[c].scene.title),
            QStringLiteral("font-size: 12.5pt; font-weight: bold; color: %1;").arg(TessarineColors::ink.name()), 1,
            kGridColumnWidth - 20));
        stack->addWidget(gridText(columns[c].chapterTitle, QStringLiteral("font-size: 10pt; color: %1;").arg(muted), 1,
                                  kGridColumnWidth - 20));
        head->row()->addLayout(stack);
        grid->addWidget(head, 0, int(c) + 1);
    }
    // The click actions hold the view through this pointer, so a click that arrives after the view
    // has gone does nothing.
    QPointer<PlotGridView> self(this);
    for (std::size_t r = 0; r < threads.size(); ++r) {
        const PlotThread& thread = threads[r];
        // A thread without a colour and one whose colour cannot be read both fall back to the
        // interface blue.
        const QColor color =
            parseColor(thread.color ? std::optional<QString>(QString::fromStdString(*thread.color)) : std::nullopt)
                .value_or(TessarineColors::interfaceBlue);
        QColor tint = color;
        // Scales the thread's own alpha: an opaque colour gives 0.08, a half-transparent one 0.04.
        tint.setAlphaF(float(color.alphaF() * 0.08));
        // Captures thread by value. The reference points into threads_, which a later render
        // overwrites while this box may still be waiting for its deletion.
        auto* name = new CellBox(kGridFirstWidth, tint, [self, thread] {
            if (self) launch(QStringLiteral("PlotGridView"), self->editThread(thread));
        });
        name->setObjectName(QStringLiteral("plotGridThread"));
        auto* swatch = new QWidget;
        swatch->setFixedSize(4, 22);
        // HexArgb keeps the alpha, which the default name() would drop.
        swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name(QColor::HexArgb)));
        name->row()->addWidget(swatch);
        name->row()->addWidget(
            gridText(QString::fromStdString(thread.name),
                     QStringLiteral("font-size: 13pt; font-weight: bold; color: %1;").arg(TessarineColors::ink.name()),
                     2, kGridFirstWidth - 40),
            1);
        grid->addWidget(name, int(r) + 1, 0);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A missing cell and a stored empty note look alike from here on: no wash and a plus
            // icon.
            const auto found = notes.find(cellKey(thread.id, columns[c].scene.id));
            const QString note = found == notes.end() ? QString() : found->second;
            QColor wash = color;
            wash.setAlphaF(note.isEmpty() ? 0.0f : float(color.alphaF() * 0.05));
            // Copies the column, because the list is local to render() and gone by the time of a
            // click. note is the text as rendered, and editCell() starts from it.
            auto* box = new CellBox(kGridColumnWidth, wash, [self, thread, column = columns[c], note] {
                if (self) launch(QStringLiteral("PlotGridView"), self->editCell(thread, column, note));
            });
            box->setObjectName(QStringLiteral("plotGridCell"));
            if (note.isEmpty()) {
                auto* plus = new QLabel;
                plus->setPixmap(materialIcon(QStringLiteral("add"), 15, QColor(0, 0, 0, 50)).pixmap(15, 15));
                box->row()->addWidget(plus);
                box->row()->addStretch(1);
            } else {
                box->row()->addWidget(
                    gridText(note, QStringLiteral("font-size: 12pt; color: %1;").arg(TessarineColors::ink.name()), 5,
                             kGridColumnWidth - 20),
                    1);
            }
            grid->addWidget(box, int(r) + 1, int(c) + 1);
        }
    }
    // Both counts include the heads, as cellAt() expects.
    rows_ = int(threads.size()) + 1;
    columns_ = int(columns.size()) + 1;
    gridWidget_ = sheet;
    scroll->setWidget(sheet);
    return scroll;
}

// Loops so that a failed write brings the dialog back with the typed text; success, a cancel, a
// blank name or a vanished view ends it. Project id and colour are copied before the first wait,
// since the view may be gone or show another project afterwards. The container is held by
// reference and has to outlive the coroutine.
QCoro::Task<void> PlotGridView::addThread() {
    QPointer<PlotGridView> self(this);
    ProviderContainer& container = container_;
    if (!projectId_) co_return;
    const UuidValue projectId = *projectId_;
    // Chosen once, so a retry keeps its colour even if threads_ has changed meanwhile. Three
    // loaded threads give "#C6893F".
    const QString color = threadColorFor(threads_.size());
    QString typed;
    for (;;) {
        const auto answer = co_await NameDialog::show(this, typed);
        if (!self || !answer) co_return;
        // The raw text is kept for a retry; only the trimmed name is written.
        typed = *answer;
        const QString name = typed.trimmed();
        if (name.isEmpty()) co_return;
        try {
            co_await PlotThreadActions(container).create(projectId, color, name);
            co_return;
        } catch (...) {
            // The write can fail after the view has gone, and then there is nowhere to show the
            // message. Otherwise the loop reopens the dialog, as a catch block cannot co_await.
            if (!self) co_return;
            showShellMessage(self, QStringLiteral("Could not add the thread: ") + errorText(std::current_exception()));
        }
    }
}

// Takes thread by value, so it outlasts the box that was clicked. A failed rename returns to the
// dialog with the new name, while a deletion is tried once.
QCoro::Task<void> PlotGridView::editThread(PlotThread thread) {
    QPointer<PlotGridView> self(this);
    ProviderContainer& container = container_;
    if (!projectId_) co_return;
    const UuidValue projectId = *projectId_;
    QString typed = QString::fromStdString(thread.name);
    for (;;) {
        const auto result = co_await ThreadDialog::show(this, typed);
        if (!self || !result) co_return;
        try {
            if (result->remove) {
                // The edit dialog has already closed, so declining here ends the whole edit. The
                // question names the thread as loaded, not a name typed but not saved.
                const bool confirmed = co_await ConfirmDeleteDialog::show(
                    self, QStringLiteral("Delete plot thread?"),
                    QStringLiteral("\"") + QString::fromStdString(thread.name) +
                        QStringLiteral("\" and its notes will be permanently removed."));
                if (!self || !confirmed) co_return;
                co_await PlotThreadActions(container).remove(projectId, thread.id);
                co_return;
            }
            // The dialog has trimmed the name, so blanks also end here, without a write.
            if (result->name.isEmpty()) co_return;
            typed = result->name;
            // The grid's thread stays as loaded; only the server's answer (refetched) renames it.
            PlotThread renamed = thread;
            renamed.name = typed.toStdString();
            co_await PlotThreadActions(container).update(projectId, renamed);
            co_return;
        } catch (...) {
            if (!self) co_return;
            // result is declared outside the try block, so the handler can still tell which of the
            // two writes failed.
            showShellMessage(self, (result->remove ? QStringLiteral("Could not delete the thread: ")
                                                   : QStringLiteral("Could not save the thread: ")) +
                                       errorText(std::current_exception()));
            // Going round again would reopen the edit dialog, not the deletion.
            if (result->remove) co_return;
        }
    }
}

// Edits one cell's note with the same retry loop as addThread(), but an empty text is written too
// instead of ending the edit.
QCoro::Task<void> PlotGridView::editCell(PlotThread thread, SceneCol column, QString note) {
    QPointer<PlotGridView> self(this);
    ProviderContainer& container = container_;
    if (!projectId_) co_return;
    const UuidValue projectId = *projectId_;
    const QString title =
        QString::fromStdString(thread.name) + QStringLiteral(" \u00b7 ") + QString::fromStdString(column.scene.title);
    // Starts as the rendered note and then holds the last answer, so a failed save reopens the
    // dialog with the author's latest text.
    QString typed = note;
    for (;;) {
        const auto answer = co_await CellDialog::show(this, title, typed);
        // Only a missing answer counts as a cancel; an empty string passes this test and reaches
        // setCell().
        if (!self || !answer) co_return;
        typed = *answer;
        try {
            // Both ids come from the copies made for the click, so a render during the wait cannot
            // turn the write to another cell.
            co_await PlotThreadActions(container).setCell(projectId, thread.id, column.scene.id, typed);
            co_return;
        } catch (...) {
            if (!self) co_return;
            showShellMessage(self, QStringLiteral("Could not save the note: ") + errorText(std::current_exception()));
        }
    }
}

}  // namespace tessarine_studio
