/*
 * Builds three small input dialogs and turns the way each one closes into a value a coroutine can
 * return. Submitting first writes the field's text into the shared DialogAnswer and then closes
 * the dialog; the matching show() makes that DialogAnswer, waits for the close and reads it back.
 * Cancelling writes nothing, so an unset DialogAnswer means no answer, while an empty text is
 * still an answer. ThreadDialog also needs the close code, because a deletion writes no text
 * either.
 */
#include "features/plot/plot_grid_dialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSizePolicy>
#include <QTimer>

namespace tessarine_studio {

namespace {

// Close code for a submitted text. It must differ from ThreadDialog::kDelete (2), since
// ThreadDialog::show tells the two apart by this number.
constexpr int kAnswered = 1;

QWidget* flexibleGap() {
    auto* gap = new QWidget;
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return gap;
}

// Defers the focus to the event loop, because the field is not yet on screen while create() runs.
// The field is also the timer's context object, so Qt drops the call if the field is destroyed
// first.
void focusSoon(QWidget* field) {
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
}

}  // namespace

TessarineDialog* NameDialog::create(const QString& text, DialogAnswer answer) {
    auto* field = new QLineEdit(text);
    field->setObjectName(QStringLiteral("nameDialogField"));
    TessarineDialog::inputDecoration(QString(), QStringLiteral("e.g. A-plot, Romance, Mystery")).applyTo(field);
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    auto* createButton = TessarineDialog::actionButton(QStringLiteral("Create"), {});
    auto* dialog = new TessarineDialog(QStringLiteral("New plot thread"), field,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), createButton}, 420);
    // The connections live as long as the dialog, not the field; with the field gone, the guard
    // gives an empty text instead of a dead pointer.
    const QPointer<QLineEdit> guard(field);
    // Button and Enter share this closure. The answer is written before the close because show()
    // reads it once the dialog has closed.
    auto submit = [dialog, guard, answer] {
        *answer = guard ? guard->text() : QString();
        dialog->closeWith(kAnswered);
    };
    QObject::connect(createButton, &QPushButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    focusSoon(field);
    return dialog;
}

// The close code can be ignored: only submit fills the answer, so a cancel comes back as none.
QCoro::Task<std::optional<QString>> NameDialog::show(QWidget* context, QString text) {
    auto answer = std::make_shared<std::optional<QString>>();
    co_await showTessarineDialog(context, create(text, answer));
    co_return *answer;
}

TessarineDialog* ThreadDialog::create(const QString& name, DialogAnswer answer) {
    auto* field = new QLineEdit(name);
    field->setObjectName(QStringLiteral("threadDialogField"));
    TessarineDialog::inputDecoration(QString(), QStringLiteral("Thread name")).applyTo(field);
    auto* remove = TessarineDialog::actionButton(QStringLiteral("Delete"), {}, false);
    remove->setObjectName(QStringLiteral("threadDialogDelete"));
    remove->setStyleSheet(QStringLiteral("color: #8A4A4A;"));
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    auto* save = TessarineDialog::actionButton(QStringLiteral("Save"), {});
    auto* dialog =
        new TessarineDialog(QStringLiteral("Edit thread"), field,
                            QList<QWidget*>{remove, flexibleGap(), cancel, TessarineDialog::actionGap(12), save}, 420);
    const QPointer<QLineEdit> guard(field);
    auto submit = [dialog, guard, answer] {
        *answer = guard ? guard->text() : QString();
        dialog->closeWith(kAnswered);
    };
    QObject::connect(save, &QPushButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    // Writes no text; show() recognises a deletion by the code alone.
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(kDelete); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    focusSoon(field);
    return dialog;
}

// Maps the close to three outcomes: delete, a new name, or none. A typed "  Romance " comes back
// as "Romance", and a name of blanks as an empty one, which the caller has to handle.
QCoro::Task<std::optional<ThreadEditResult>> ThreadDialog::show(QWidget* context, QString name) {
    auto answer = std::make_shared<std::optional<QString>>();
    const auto result = co_await showTessarineDialog(context, create(name, answer));
    // Tested before the text, because a deletion leaves the answer unset and the next test would
    // take it for a cancel.
    if (result == kDelete) co_return ThreadEditResult{true, QString()};
    if (result != kAnswered || !*answer) co_return std::nullopt;
    co_return ThreadEditResult{false, (*answer)->trimmed()};
}

TessarineDialog* CellDialog::create(const QString& title, const QString& note, DialogAnswer answer) {
    auto* field = new QPlainTextEdit(note);
    field->setObjectName(QStringLiteral("cellDialogField"));
    field->setPlaceholderText(QStringLiteral("What happens in this thread here? (leave empty to clear)"));
    // The height follows the font: with a line spacing of 15 the field is 61 to 106 pixels high,
    // and a longer note scrolls inside it.
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * 3 + 16);
    field->setMaximumHeight(line * 6 + 16);
    field->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid rgba(0, 0, 0, 60); border-radius: 6px; padding: 6px; }"));
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    auto* save = TessarineDialog::actionButton(QStringLiteral("Save"), {});
    auto* dialog =
        new TessarineDialog(title, field, QList<QWidget*>{cancel, TessarineDialog::actionGap(12), save}, 460);
    const QPointer<QPlainTextEdit> guard(field);
    // Only the button submits here, since Enter in a multi-line field starts a new line.
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, guard, answer] {
        *answer = guard ? guard->toPlainText() : QString();
        dialog->closeWith(kAnswered);
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    focusSoon(field);
    return dialog;
}

QCoro::Task<std::optional<QString>> CellDialog::show(QWidget* context, QString title, QString note) {
    auto answer = std::make_shared<std::optional<QString>>();
    co_await showTessarineDialog(context, create(title, note, answer));
    co_return *answer;
}

}  // namespace tessarine_studio
