/*
 * Asks for a plot's name in two modal dialogs, one for a new plot and one for a rename. In both,
 * create builds the widgets and wires the buttons, while show awaits the closing and hands back
 * what the handlers left in a shared result. The new plot dialog just returns the input, whereas
 * the rename dialog saves first and closes when the save has succeeded. The result must be filled
 * before closeWith is called, because show reads it as soon as the dialog has closed.
 */
#include "features/plot/plot_name_dialogs.h"

#include "core/state/guarded.h"
#include "features/plot/plot_actions.h"
#include "features/plot/plot_dialog_parts.h"
#include "features/plot/structure_template.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tessarine_studio {

using namespace plot_dialog_parts;
using plot_texts::NewPlotDialogResult;
using tessarine_client::Plot;
using tessarine_client::UuidValue;

// The result is shared by the caller and the click handler, so it stays valid whichever of them
// goes first. It is filled by the Create button alone.
TessarineDialog* NewPlotDialog::create(std::shared_ptr<std::optional<NewPlotDialogResult>> result) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = field(QStringLiteral("Plot Name"), QStringLiteral("e.g., Three-Act Skeleton or Romance Subplot"));
    auto* nameError = errorLine();
    auto* description = new QPlainTextEdit;
    description->setPlaceholderText(QStringLiteral("Short description of what this plot tracks"));
    description->setAccessibleName(QStringLiteral("Description (optional)"));
    description->setTabChangesFocus(true);
    // Two lines of text in the current font plus 16 pixels for the frame and margins.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 2 + 16);
    auto* templates = new QComboBox;
    templates->setAccessibleName(QStringLiteral("Template"));
    // The template's id travels as the item's data and is read back through currentData, so the
    // visible label can change without touching the result.
    for (const auto& t : structureTemplates())
        templates->addItem(t.value == StructureTemplate::custom ? QStringLiteral("Custom (no preset beats)")
                                                                : QString::fromLatin1(t.label),
                           QString::fromLatin1(t.id));
    layout->addWidget(caption(QStringLiteral("Plot Name")));
    layout->addWidget(name);
    layout->addWidget(nameError);
    layout->addWidget(caption(QStringLiteral("Description (optional)")));
    layout->addWidget(description);
    layout->addWidget(caption(QStringLiteral("Template")));
    layout->addWidget(templates);

    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* create = primaryButton(QStringLiteral("Create Plot"));
    auto* dialog = new TessarineDialog(QStringLiteral("New Plot"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), create}, kWidth);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(create, &QPushButton::clicked, dialog, [=] {
        const auto made =
            plot_texts::newPlotResult(name->text(), description->toPlainText(), templates->currentData().toString());
        // Both functions must agree on what a bad name is: when newPlotResult gives nothing,
        // plotNameError has to return a message for the same text, as it is dereferenced here. The
        // dialog stays open for another try.
        if (!made) {
            showErrorLine(nameError, *plot_texts::plotNameError(name->text()));
            return;
        }
        *result = *made;
        dialog->closeWith(1);
    });
    // Enter in the name field moves on to the description and does not create the plot.
    QObject::connect(name, &QLineEdit::returnPressed, dialog,
                     [description] { description->setFocus(Qt::TabFocusReason); });
    focusLater(name);
    return dialog;
}

QCoro::Task<std::optional<NewPlotDialogResult>> NewPlotDialog::show(QWidget* context) {
    auto result = std::make_shared<std::optional<NewPlotDialogResult>>();
    const auto closed = co_await showTessarineDialog(context, create(result), true);
    // Cancel closes with nullopt, so it ends here just like a dismissal, and the caller gets no
    // result.
    if (!closed) co_return std::nullopt;
    co_return *result;
}

// Takes the plot by value, so the handlers keep the old name to compare with for as long as the
// dialog lives. The container is kept as a plain pointer and must outlive a running save.
TessarineDialog* RenamePlotDialog::create(ProviderContainer& container, Plot plot, UuidValue projectId,
                                          std::shared_ptr<std::optional<bool>> result) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name =
        field(QStringLiteral("Plot Name"), QStringLiteral("e.g., Main Story Arc"), QString::fromStdString(plot.name));
    auto* nameError = errorLine();
    layout->addWidget(caption(QStringLiteral("Plot Name")));
    layout->addWidget(name);
    layout->addWidget(nameError);
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* rename = primaryButton(QStringLiteral("Rename"));
    auto* dialog = new TessarineDialog(QStringLiteral("Rename Plot"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), rename}, kWidth);
    // The save can end after the dialog is gone, so the coroutine holds this guard and tests it
    // before it touches a widget.
    QPointer<TessarineDialog> guard(dialog);
    ProviderContainer* c = &container;
    // Holds raw widget pointers, so after a wait it may be called only once the guard has been
    // found alive.
    auto setSaving = [name, cancel, rename](bool saving) {
        name->setEnabled(!saving);
        cancel->setEnabled(!saving);
        rename->setLoading(saving);
    };
    auto run = [=] {
        // The button and the Enter key both lead here, and this stops a second save while one is
        // running.
        if (rename->isLoading()) return;
        // An unchanged name writes nothing: it stores false and closes with 1, which show passes
        // on as false.
        switch (plot_texts::renameDecision(QString::fromStdString(plot.name), name->text())) {
            case plot_texts::RenameDecision::refused:
                showErrorLine(nameError, *plot_texts::plotNameError(name->text()));
                return;
            case plot_texts::RenameDecision::unchanged:
                *result = false;
                dialog->closeWith(1);
                return;
            case plot_texts::RenameDecision::save:
                break;
        }
        showErrorLine(nameError, QString());
        setSaving(true);
        // The change goes into a copy. If the save fails, the captured plot still has the old name
        // and the next try is compared with that.
        Plot renamed = plot;
        renamed.name = name->text().trimmed().toStdString();
        launch(
            QStringLiteral("RenamePlotDialog"),
            [](ProviderContainer* c, UuidValue projectId, Plot renamed, QPointer<TessarineDialog> guard,
               std::shared_ptr<std::optional<bool>> result, std::function<void(bool)> setSaving) -> QCoro::Task<void> {
                try {
                    co_await PlotActions::updatePlot(*c, projectId, renamed);
                    // With the dialog gone the name is saved all the same, but there is no one
                    // left to tell.
                    if (!guard) co_return;
                    setSaving(false);
                    *result = true;
                    guard->closeWith(1);
                } catch (...) {
                    if (!guard) co_return;
                    // Unlocks the fields and keeps the dialog open with the typed name, so the
                    // author can try again.
                    setSaving(false);
                    showShellMessage(guard,
                                     QStringLiteral("Error renaming plot: ") + errorText(std::current_exception()));
                }
            }(c, projectId, renamed, guard, result, setSaving));
    };
    // Closes with 1 and a stored false, because closing with nothing would make show report a
    // dismissal and not a cancel.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, result] {
        *result = false;
        dialog->closeWith(1);
    });
    QObject::connect(rename, &QPushButton::clicked, dialog, run);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, run);
    focusLater(name);
    return dialog;
}

QCoro::Task<std::optional<bool>> RenamePlotDialog::show(QWidget* context, ProviderContainer& container, Plot plot,
                                                        UuidValue projectId) {
    auto result = std::make_shared<std::optional<bool>>();
    const auto closed =
        co_await showTessarineDialog(context, create(container, std::move(plot), std::move(projectId), result), true);
    if (!closed) co_return std::nullopt;
    co_return *result;
}

}  // namespace tessarine_studio
