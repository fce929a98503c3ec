/*
 * Builds the plot commands' dialogs and turns each into an awaitable answer. Every dialog here has
 * a create() that wires the widgets and a show() that awaits them. The two halves share a
 * heap-allocated optional: the accepting handler fills it and then closes the dialog with 1, while
 * Cancel closes with none. The 1 merely marks acceptance, and the real answer travels in the
 * shared optional. standard() gathers these show() functions, and those of a few other dialogs,
 * into the table the commands call.
 */
#include "features/plot/plot_dialogs.h"

#include "features/plot/copy_plot_to_book.h"
#include "features/plot/edit_scene_dialog.h"
#include "features/plot/plot_dialog_parts.h"
#include "features/plot/plot_rows.h"
#include "features/plot/plot_texts.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tessarine_studio {

using namespace plot_dialog_parts;
using tessarine_client::PlotPart;
using tessarine_client::UuidValue;

namespace {

// Stacks widgets without outer margins. Adding them to the layout makes the box their parent. Some
// callers pass an empty list and append rows later through layout(), which works because the
// layout is installed on the box here.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing = 8) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) layout->addWidget(w);
    return box;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// Awaits the dialog and decides whether the shared answer counts. A close without a value gives
// none whatever the optional holds; otherwise the optional is copied out. The shared pointer is
// taken by value, so the coroutine frame keeps the answer alive while it is suspended, even if the
// dialog and its handlers are destroyed first.
template <typename T>
QCoro::Task<std::optional<T>> showFor(QWidget* context, TessarineDialog* dialog,
                                      std::shared_ptr<std::optional<T>> result) {
    const auto closed = co_await showTessarineDialog(context, dialog, true);
    if (!closed) co_return std::nullopt;
    co_return *result;
}

}  // namespace

// ---- prompt -----------------------------------------------------------------------------------------

TessarineDialog* PromptDialog::create(const QString& title, const QString& label, const QString& initialValue,
                                      const QString& submitLabel, std::shared_ptr<std::optional<QString>> result) {
    auto* edit = field(label, {}, initialValue);
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* submit = primaryButton(submitLabel);
    auto* dialog = new TessarineDialog(title, column({caption(label), edit}),
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), submit}, kWidth);
    // One handler serves both the button and Enter. The text is trimmed but not checked: "  Act I
    // " gives "Act I", and blanks give an empty string, which is still an accepted answer and
    // differs from the none of Cancel.
    auto accept = [dialog, edit, result] {
        *result = edit->text().trimmed();
        // Closing comes after the answer is stored, because the waiting show() reads it once the
        // dialog has closed.
        dialog->closeWith(1);
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(submit, &QPushButton::clicked, dialog, accept);
    QObject::connect(edit, &QLineEdit::returnPressed, dialog, accept);
    focusLater(edit);
    return dialog;
}

QCoro::Task<std::optional<QString>> PromptDialog::show(QWidget* context, QString title, QString label,
                                                       QString initialValue, QString submitLabel) {
    // The pointer is copied into both calls below and must not be moved into either: the order in
    // which arguments are evaluated is unspecified, so the other could receive a null pointer.
    auto result = std::make_shared<std::optional<QString>>();
    co_return co_await showFor(context, create(title, label, initialValue, submitLabel, result), result);
}

// ---- new chapter --------------------------------------------------------------------------------------

TessarineDialog* NewChapterDialog::create(const QStringList& actLabels,
                                          std::shared_ptr<std::optional<NewChapterData>> result) {
    auto* title = field(QStringLiteral("Chapter title"), {});
    auto* error = errorLine();
    auto* content = column({caption(QStringLiteral("Chapter title")), title, error});
    // Stays null when there are no act labels; the submit and Enter handlers below test for that.
    QComboBox* acts = nullptr;
    if (!actLabels.isEmpty()) {
        acts = new QComboBox;
        acts->setAccessibleName(QStringLiteral("Act label"));
        acts->addItem(QStringLiteral("None"));
        // Black with alpha 102 of 255, which is 40 percent opacity.
        acts->setItemData(0, QColor(0, 0, 0, 102), Qt::ForegroundRole);  // "None" dimmed
        // The label is stored as the item's data as well as its text, and submit reads the data.
        for (const QString& label : actLabels) acts->addItem(label, label);
        content->layout()->addWidget(caption(QStringLiteral("Act label")));
        content->layout()->addWidget(acts);
    }
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* create = primaryButton(QStringLiteral("Create"));
    auto* dialog = new TessarineDialog(QStringLiteral("New Chapter"), content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), create}, kWidth);
    auto submit = [dialog, title, error, acts, result] {
        // A rejected title shows its message and leaves the dialog open, with nothing written to
        // the result.
        if (const auto message = plot_texts::chapterTitleError(title->text())) {
            showErrorLine(error, *message);
            return;
        }
        NewChapterData data{title->text().trimmed(), std::nullopt};
        // Index 0 is "None" and leaves the label unset. With the labels "Setup" and "Climax",
        // index 2 stores "Climax".
        if (acts && acts->currentIndex() > 0) data.actLabel = acts->currentData().toString();
        *result = data;
        dialog->closeWith(1);
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(create, &QPushButton::clicked, dialog, submit);
    QObject::connect(title, &QLineEdit::returnPressed, dialog, [submit, acts] {
        if (acts) acts->setFocus(Qt::TabFocusReason);  // with act labels Enter moves on
        else submit();
    });
    focusLater(title);
    return dialog;
}

QCoro::Task<std::optional<NewChapterData>> NewChapterDialog::show(QWidget* context, QStringList actLabels) {
    auto result = std::make_shared<std::optional<NewChapterData>>();
    co_return co_await showFor(context, create(actLabels, result), result);
}

// ---- act label picker ---------------------------------------------------------------------------------

TessarineDialog* ActLabelPickerDialog::create(const std::optional<QString>& current, const QStringList& labels,
                                              std::shared_ptr<std::optional<QString>> result) {
    // The pending choice, shared by the row handlers and Save, which run after create() has
    // returned. An empty string stands for "None", so a chapter without a label opens with that
    // row marked.
    auto selected = std::make_shared<QString>(current.value_or(QString()));
    auto* content = column({}, 0);
    std::vector<std::pair<ChoiceRow*, QString>> rows;
    for (const QString& label : labels) rows.emplace_back(new ChoiceRow(ChoiceRow::Look::labelOption, label), label);
    auto* none = new ChoiceRow(ChoiceRow::Look::labelOption, QStringLiteral("None"));
    none->setMuted(true);
    none->setAccent(QColor::fromRgba(0xFF9698B4));
    // "None" must be added last: the loop below puts the divider above the final row. With three
    // labels there are four rows, and the divider comes at i = 3.
    rows.emplace_back(none, QString());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + 1 == rows.size()) content->layout()->addWidget(divider());
        content->layout()->addWidget(rows[i].first);
    }
    // Marks the rows from the pending choice, so picking one clears the others. If the current
    // label is not among those offered, no row is marked until the author picks one.
    auto refresh = [rows, selected] {
        for (const auto& [row, label] : rows)
            row->setSelected(label.isEmpty() ? selected->isEmpty() : label == *selected);
    };
    refresh();
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* save = primaryButton(QStringLiteral("Save"));
    auto* dialog = new TessarineDialog(QStringLiteral("Set Act Label"), content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), save}, kWidth);
    for (const auto& [row, label] : rows)
        QObject::connect(row, &QAbstractButton::clicked, dialog, [selected, label = label, refresh] {
            *selected = label;  // a tap only selects
            refresh();
        });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    // Save is the one place that writes the answer. Picking "None" yields an empty string, which
    // the caller can tell from the none of Cancel.
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, selected, result] {
        *result = *selected;
        dialog->closeWith(1);
    });
    return dialog;
}

QCoro::Task<std::optional<QString>> ActLabelPickerDialog::show(QWidget* context, std::optional<QString> current,
                                                               QStringList labels) {
    auto result = std::make_shared<std::optional<QString>>();
    co_return co_await showFor(context, create(current, labels, result), result);
}

// ---- move to part -------------------------------------------------------------------------------------

TessarineDialog* MovePartDialog::create(const std::optional<UuidValue>& current, const std::vector<PlotPart>& parts,
                                        std::shared_ptr<std::optional<MovePartChoice>> result) {
    // Rows are paired with ready-made choices: the default one means no part, an id means that
    // part, and createNew without an id means the part has yet to be made. No part is created in
    // this dialog; the caller acts on the flag.
    auto* content = column({}, 4);
    std::vector<std::pair<ChoiceRow*, MovePartChoice>> rows;
    auto* none = new ChoiceRow(ChoiceRow::Look::selectableRow, QStringLiteral("No part (ungrouped)"));
    none->setSelected(!current);
    rows.emplace_back(none, MovePartChoice{});
    for (const PlotPart& part : parts) {
        auto* row = new ChoiceRow(ChoiceRow::Look::selectableRow, QString::fromStdString(part.title));
        // An optional without a value equals no id, so for an ungrouped chapter just the first row
        // is marked.
        row->setSelected(current == part.id);
        rows.emplace_back(row, MovePartChoice{part.id, false});
    }
    rows.emplace_back(new ChoiceRow(ChoiceRow::Look::selectableRow, QStringLiteral("Create new part…")),
                      MovePartChoice{std::nullopt, true});
    for (const auto& row : rows) content->layout()->addWidget(row.first);
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* dialog = new TessarineDialog(QStringLiteral("Move to Part"), content, QList<QWidget*>{cancel}, kWidth);
    // A tap answers and closes at once, unlike in the act label picker, so there is no Save
    // button.
    for (const auto& [row, choice] : rows)
        QObject::connect(row, &QAbstractButton::clicked, dialog, [dialog, result, choice = choice] {
            *result = choice;
            dialog->closeWith(1);
        });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    return dialog;
}

QCoro::Task<std::optional<MovePartChoice>> MovePartDialog::show(QWidget* context, std::optional<UuidValue> current,
                                                                std::vector<PlotPart> parts) {
    auto result = std::make_shared<std::optional<MovePartChoice>>();
    co_return co_await showFor(context, create(current, parts, result), result);
}

// ---- the studio's dialogs -----------------------------------------------------------------------------

PlotEditorDialogs PlotEditorDialogs::standard() {
    // Each field is an independent std::function, so a caller can take this set and replace a
    // single dialog.
    PlotEditorDialogs d;
    d.prompt = &PromptDialog::show;
    d.newChapter = &NewChapterDialog::show;
    d.actLabelPicker = &ActLabelPickerDialog::show;
    d.movePart = &MovePartDialog::show;
    d.confirmDelete = [](QWidget* context, QString title, QString message) {
        return ConfirmDeleteDialog::show(context, std::move(title), std::move(message));
    };
    d.editScene = &EditSceneDialog::show;
    d.chooseDraft = &CopyPlotToBookDialog::show;
    d.existingChapters = &ExistingChaptersDialog::show;
    d.showMessage = [](QWidget* context, QString text) { showShellMessage(context, text); };
    return d;
}

}  // namespace tessarine_studio
