/*
 * Turns a typed word goal into a server update and reports how the dialog ended. show builds the
 * widgets, puts weak pointers to them in a shared state, then waits; Save and the Return key both
 * start saveGoal, which checks the text with readDailyGoal and reports mistakes inside the dialog.
 * A finished save writes its outcome into the state and only then closes the dialog, because
 * closing resumes show, which reads that outcome.
 */
#include "ui/components/daily_goal_settings_dialog.h"

#include "core/providers/author_actions.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tessarine_studio {

DailyGoalInput readDailyGoal(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {std::nullopt, QStringLiteral("Please enter a goal")};
    bool ok = false;
    // Text that is not wholly a number leaves ok false, so "12.5" is refused like "-5" or
    // "1000001"; " 1000 " gives 1000, and 0 is accepted.
    const qlonglong value = trimmed.toLongLong(&ok);
    // A negative or absurd goal is no goal an author can write to.
    if (!ok || value < 0 || value > kMaxDailyWordGoal) return {std::nullopt, QStringLiteral("Please enter a valid number")};
    return {static_cast<std::int64_t>(value), {}};
}

namespace {

// What the open dialog shares with its save: the widgets, while they live.
struct GoalDialogState {
    // QPointers, because the window can take the widgets down while a save is still waiting for
    // the server.
    QPointer<QLineEdit> field;
    QPointer<QLabel> error;
    QPointer<DialogActionButton> save;
    QPointer<TessarineDialog> dialog;
    // Empty until a save settles it: true for a stored goal, false for an unchanged one.
    std::optional<bool> outcome;
    bool saving = false;
};

// Holds the state by shared pointer, so it stays valid after show has returned. Bad input and an
// unchanged goal finish without suspending; only a changed goal locks the field and waits.
QCoro::Task<void> saveGoal(std::shared_ptr<GoalDialogState> state, ProviderContainer* container,
                           std::int64_t currentTarget) {
    // Two triggers lead here, so a second one during a running save is dropped.
    if (state->saving || !state->field) co_return;
    const DailyGoalInput input = readDailyGoal(state->field->text());
    if (!input.goal) {
        state->error->setText(input.error);
        state->error->show();
        co_return;
    }
    state->error->hide();
    if (*input.goal == currentTarget) {
        state->outcome = false;
        // Any value but none will do here: show takes none as closed without saving and otherwise
        // returns the outcome.
        state->dialog->closeWith(1);
        co_return;
    }
    state->saving = true;
    state->field->setEnabled(false);
    state->save->setLoading(true);
    // Taken before the wait, since the dialog may be gone when an error arrives and the message
    // still needs a window to appear in.
    QPointer<QWidget> window = state->dialog ? state->dialog->window() : nullptr;
    try {
        co_await AuthorActions::updateDailyWordGoal(*container, *input.goal);
        state->outcome = true;
        if (state->dialog) state->dialog->closeWith(1);
    } catch (...) {
        if (window)
            showShellMessage(window, QStringLiteral("Error updating daily goal: ") + errorText(std::current_exception()));
    }
    // Still open after a failure: the author may retry or cancel.
    state->saving = false;
    // A successful save passes here too, with its dialog already closed, hence the checks.
    if (state->field) state->field->setEnabled(true);
    if (state->save) state->save->setLoading(false);
}

}  // namespace

QCoro::Task<std::optional<bool>> DailyGoalSettingsDialog::show(QWidget* context, ProviderContainer& container,
                                                               std::int64_t currentTarget) {
    auto state = std::make_shared<GoalDialogState>();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(QString::number(currentTarget), content);
    field->setObjectName(QStringLiteral("dailyGoalField"));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    TessarineDialog::inputDecoration(QStringLiteral("Word Goal"), QStringLiteral("e.g. 1000"),
                                     materialIcon(QStringLiteral("edit_note"), 18, TessarineColors::softInk))
        .applyTo(field);
    column->addWidget(field);
    auto* error = new QLabel(content);
    error->setObjectName(QStringLiteral("dailyGoalError"));
    error->setStyleSheet(QStringLiteral("color: #C0392B;"));
    error->hide();
    column->addWidget(error);
    state->field = field;
    state->error = error;

    // Captured as a pointer, so the container must still be alive whenever Save is pressed.
    ProviderContainer* scope = &container;
    auto save = [state, scope, currentTarget] {
        launch(QStringLiteral("DailyGoalSettingsDialog"), saveGoal(state, scope, currentTarget));
    };
    // The dialog does not exist yet, so the button gets an empty action and its real one is
    // connected below.
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), [] {}, false);
    auto* saveButton = TessarineDialog::actionButton(QStringLiteral("Save"), save);
    state->save = saveButton;
    auto* dialog = new TessarineDialog(QStringLiteral("Daily Word Goal"), content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), saveButton}, 450);
    state->dialog = dialog;
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(field, &QLineEdit::returnPressed, field, save);
    // Runs on the next turn of the event loop, after showing the dialog has given the focus to its
    // host; done directly, the focus would be lost to the host. With the field as context, the
    // call is dropped if the field dies first.
    QTimer::singleShot(0, field, [field] {
        field->setFocus();
        field->selectAll();
    });
    auto shown = showTessarineDialog(context, dialog, true);
    const auto closed = co_await std::move(shown);
    if (!closed) co_return std::nullopt;
    co_return state->outcome;
}

}  // namespace tessarine_studio
