/*
 * Builds a two-button confirmation and reduces every way of closing it to a yes or no. run awaits
 * show, which awaits the dialog made by create, and the caller's action starts only after a yes.
 */
#include "ui/components/dialogs/confirm_delete_dialog.h"

#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QLabel>
#include <QPointer>

namespace tessarine_studio {

// The dialog comes back hidden and without a parent; showTessarineDialog gives it one, so a caller
// using create alone must show or delete it.
TessarineDialog* ConfirmDeleteDialog::create(const QString& title, const QString& message,
                                             const QString& deleteButtonText) {
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    // Keeps markup in the message literal: an item named "<b>x</b>" appears with its tags.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, withOpacity(TessarineColors::inkBlack, 0.70));
    text->setPalette(palette);

    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* remove = new DialogActionButton(deleteButtonText, DialogActionButton::Kind::destructive);
    auto* dialog =
        new TessarineDialog(title, text, QList<QWidget*>{cancel, TessarineDialog::actionGap(12), remove}, kWidth);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(kCancelled); });
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(kConfirmed); });
    return dialog;
}

QCoro::Task<bool> ConfirmDeleteDialog::show(QWidget* context, QString title, QString message,
                                            QString deleteButtonText) {
    auto* dialog = create(title, message, deleteButtonText);
    const std::optional<int> result = co_await showTessarineDialog(context, dialog, true);
    // An empty result, as from Escape or a destroyed window, compares unequal to kConfirmed and so
    // gives false.
    co_return result == kConfirmed;
}

// onConfirm is taken by value, so the coroutine keeps its own copy alive while the dialog is open.
QCoro::Task<bool> ConfirmDeleteDialog::run(QWidget* context, std::function<QCoro::Task<void>()> onConfirm,
                                           QString title, QString message, QString deleteButtonText) {
    const bool confirmed = co_await show(context, std::move(title), std::move(message), std::move(deleteButtonText));
    if (!confirmed) co_return false;
    // If this throws, the true below is never returned, so true means the action ran to its end.
    co_await onConfirm();
    co_return true;
}

}  // namespace tessarine_studio
