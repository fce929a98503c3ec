#pragma once

// What the structure dialogs share: labelled fields refused when blank on submit, a busy state
// while the write runs, and the write's end handled the same way everywhere — it runs to its end
// even when the dialog was closed meanwhile, and only an open dialog closes or shows a failure.

#include "ui/components/dialogs/tessarine_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tessarine_studio::structure {

// A text field with its label above and its refusal line below.
class FormField : public QWidget {
public:
    FormField(const InputDecoration& decoration, const QString& text = {}, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QString trimmed() const;
    // Refuses blank or whitespace-only text with `message`; true when accepted.
    bool require(const QString& message);
    QString error() const;

private:
    QLineEdit* edit_;
    QLabel* error_;
};

// A labelled drop-down of texts; `placeholder` shows while nothing is chosen.
class FormChoice : public QWidget {
public:
    FormChoice(const QString& label, const QStringList& items, const QString& placeholder = {},
               QWidget* parent = nullptr);
    QComboBox* combo() const { return combo_; }
    // The chosen entry's text, or none.
    std::optional<QString> chosen() const;
    int chosenIndex() const;
    void choose(int index);

private:
    QComboBox* combo_;
};

// Moves the focus to the next control that takes it (Enter in a field that does not submit).
void focusNext(QWidget* from);

// A paragraph of dialog text.
QLabel* introText(const QString& text, QWidget* parent = nullptr);

// The outcome of a structure dialog's show: true when its change was written, false when there
// was nothing to write, none when the author left it.
std::optional<bool> showResult(std::optional<int> closedWith);
inline constexpr int kWritten = 1;
inline constexpr int kNothingWritten = 0;

// Shows the dialog modally over the context's window and completes when it closes.
QCoro::Task<std::optional<bool>> showStructureDialog(QWidget* context, TessarineDialog* dialog);

// Runs a dialog's write: `setBusy(true)` first; on success an open dialog closes with
// kWritten; on failure an open dialog shows `failurePrefix` and the error as a snack bar and
// keeps its input; then an open dialog gets `setBusy(false)`.
QCoro::Task<void> runDialogWrite(QPointer<TessarineDialog> dialog, std::function<void(bool)> setBusy,
                                 std::function<QCoro::Task<void>()> write, QString failurePrefix);

// Dialog writes still running, closed dialogs' included (tests wait for them to end).
int runningDialogWrites();

// The one-name dialogs: a name field, extra controls below it, and the primary button.
struct NameDialogSetup {
    QString title;
    int width = 450;
    QString intro;  // none when empty
    InputDecoration field;
    QString initialText;
    QString refusal = QStringLiteral("Please enter a name");
    QString button;
    bool enterSubmits = true;              // else Enter moves to the next field
    bool cancelWhileBusy = true;           // "Cancel" stays usable during the write
    std::optional<QString> unchangedFrom;  // this exact trimmed text writes nothing
    QString failurePrefix;
    std::vector<QWidget*> extras;  // below the field; disabled while busy
    bool trims = true;             // false: the write gets the name as typed (it is still refused when blank)
    // The write, given the trimmed name.
    std::function<QCoro::Task<void>(QString name)> write;
};

struct NameDialog {
    TessarineDialog* dialog = nullptr;
    FormField* field = nullptr;
    DialogActionButton* primary = nullptr;
    DialogActionButton* cancel = nullptr;
};

NameDialog buildNameDialog(NameDialogSetup setup);

}  // namespace tessarine_studio::structure
