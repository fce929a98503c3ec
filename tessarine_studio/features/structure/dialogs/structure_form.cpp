/*
 * Provides the parts and the flow of the structure dialogs. buildNameDialog wires a FormField and
 * any extra controls to a submit step that refuses blank text, closes at once on an unchanged name
 * and otherwise launches runDialogWrite. That coroutine closes the dialog with a result code or
 * reopens it for another try, and showStructureDialog turns the code into the caller's answer
 * through showResult. Widgets are held as plain pointers, so a late step first checks that the
 * dialog is still there and open.
 */
#include "features/structure/dialogs/structure_form.h"

#include "core/state/guarded.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessarine_studio::structure {

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withOpacity(currentTheme().colorScheme.onSurface, 0.75));
    label->setPalette(palette);
    return label;
}

}  // namespace

void focusNext(QWidget* from) {
    // The focus chain is a ring, so the walk ends when it is back at `from`; if nothing else
    // qualifies, the focus stays put.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        // Visibility is judged relative to the window, so this also works before the window itself
        // is shown.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(from->window())) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

FormField::FormField(const InputDecoration& decoration, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldLabel(decoration.labelText, this));
    edit_ = new QLineEdit(text, this);
    edit_->setObjectName(QStringLiteral("field"));
    // Its label stands above the field: floated inside as well it would show twice.
    InputDecoration inside = decoration;
    inside.floatsLabel = false;
    inside.applyTo(edit_);
    column->addWidget(edit_);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("fieldError"));
    QPalette palette = error_->palette();
    palette.setColor(QPalette::WindowText, currentTheme().colorScheme.error);
    error_->setPalette(palette);
    error_->setVisible(false);
    column->addWidget(error_);
}

QString FormField::trimmed() const { return edit_->text().trimmed(); }

// Also clears an earlier refusal once the text is acceptable, so each submit leaves the line
// matching the current text.
bool FormField::require(const QString& message) {
    const bool ok = !trimmed().isEmpty();
    error_->setText(ok ? QString() : message);
    error_->setVisible(!ok);
    return ok;
}

QString FormField::error() const { return error_->isVisible() ? error_->text() : QString(); }

FormChoice::FormChoice(const QString& label, const QStringList& items, const QString& placeholder, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldLabel(label, this));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("choice"));
    combo_->setAccessibleName(label);
    combo_->addItems(items);
    combo_->setPlaceholderText(placeholder);
    // Has to come after addItems, because filling an empty combo box can select its first entry.
    // With a placeholder the index goes to -1 and chosen() gives none; without one the first item
    // is preselected.
    combo_->setCurrentIndex(placeholder.isEmpty() && !items.isEmpty() ? 0 : -1);
    combo_->setMinimumHeight(40);
    column->addWidget(combo_);
}

std::optional<QString> FormChoice::chosen() const {
    if (combo_->currentIndex() < 0) return std::nullopt;
    return combo_->currentText();
}

int FormChoice::chosenIndex() const { return combo_->currentIndex(); }

// An index of -1 clears the choice.
void FormChoice::choose(int index) { combo_->setCurrentIndex(index); }

QLabel* introText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withOpacity(currentTheme().colorScheme.onSurface, 0.7));
    label->setPalette(palette);
    return label;
}

// Closing without a code gives none, kWritten (1) gives true, and kNothingWritten (0) gives false.
std::optional<bool> showResult(std::optional<int> closedWith) {
    if (!closedWith) return std::nullopt;
    return *closedWith == kWritten;
}

QCoro::Task<std::optional<bool>> showStructureDialog(QWidget* context, TessarineDialog* dialog) {
    co_return showResult(co_await showTessarineDialog(context, dialog, true));
}

namespace {
int running = 0;
}  // namespace

int runningDialogWrites() { return running; }

QCoro::Task<void> runDialogWrite(QPointer<TessarineDialog> dialog, std::function<void(bool)> setBusy,
                                 std::function<QCoro::Task<void>()> write, QString failurePrefix) {
    const auto open = [&] { return dialog && !dialog->isClosed(); };
    ++running;
    // Lowers the count on every way out, the early returns included. It is a plain int, so dialog
    // writes have to stay on one thread.
    struct Done {
        ~Done() { --running; }
    } done;
    // QCoro tasks start at once, so the busy flag is set before the launching handler returns and
    // a second click finds it.
    setBusy(true);
    std::exception_ptr error;
    try {
        co_await write();
    } catch (...) {
        // Kept for later, because whether it is shown depends on the dialog still being open.
        error = std::current_exception();
    }
    // A dialog closed meanwhile shows nothing: its opener already has its answer.
    if (!open()) co_return;
    if (!error) {
        // Leaves the dialog busy on purpose of order: it closes without accepting another submit
        // in between.
        dialog->closeWith(kWritten);
        co_return;
    }
    showShellMessage(dialog, failurePrefix + errorText(error));
    setBusy(false);
}

NameDialog buildNameDialog(NameDialogSetup setup) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    if (!setup.intro.isEmpty()) column->addWidget(introText(setup.intro, content));
    auto* field = new FormField(setup.field, setup.initialText, content);
    field->setObjectName(QStringLiteral("nameField"));
    column->addWidget(field);
    for (QWidget* extra : setup.extras) {
        // The extras arrive from the caller and become children of the content, which then owns
        // them.
        extra->setParent(content);
        column->addWidget(extra);
    }

    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* primary = TessarineDialog::actionButton(setup.button, {}, true);
    primary->setObjectName(QStringLiteral("primaryButton"));
    auto* dialog = new TessarineDialog(setup.title, content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), primary}, setup.width);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });

    const QPointer<TessarineDialog> guard(dialog);
    auto busy = std::make_shared<bool>(false);
    const auto setBusy = [busy, field, primary, cancel, extras = setup.extras,
                          cancelWhileBusy = setup.cancelWhileBusy](bool on) {
        *busy = on;
        field->edit()->setEnabled(!on);
        for (QWidget* extra : extras) extra->setEnabled(!on);
        primary->setLoading(on);
        if (!cancelWhileBusy) cancel->setEnabled(!on);
    };
    const auto submit = [guard, busy, field, setBusy, setup] {
        // Enter and the button both lead here, so the busy flag has to stop the second of two
        // quick submits.
        if (*busy || !guard || guard->isClosed()) return;
        if (!field->require(setup.refusal)) return;
        // The blank check above works on trimmed text in either mode: with `trims` off, " Ann" is
        // written with its space, yet "   " is still refused.
        const QString name = setup.trims ? field->trimmed() : field->edit()->text();
        if (setup.unchangedFrom && name == *setup.unchangedFrom) {
            guard->closeWith(kNothingWritten);
            return;
        }
        // The coroutine gets its own copy of the function, since a write can outlast the dialog
        // and the handlers connected to it.
        auto write = setup.write;
        launch(QStringLiteral("StructureDialog"),
               runDialogWrite(
                   guard, setBusy, [write, name] { return write(name); }, setup.failurePrefix));
    };
    QObject::connect(primary, &QPushButton::clicked, dialog, submit);
    QObject::connect(field->edit(), &QLineEdit::returnPressed, dialog, [submit, field, enter = setup.enterSubmits] {
        if (enter) submit();
        else focusNext(field->edit());
    });
    // The dialog opens in its name field; a name to change is selected, so typing replaces it.
    field->edit()->selectAll();
    field->edit()->setFocus();
    return NameDialog{dialog, field, primary, cancel};
}

}  // namespace tessarine_studio::structure
