#pragma once

// The shared confirmation before destructive actions, built on the dialog frame.

#include "ui/components/dialogs/tessarine_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tessarine_studio {

class ConfirmDeleteDialog {
public:
    static constexpr int kWidth = 450;
    static constexpr int kConfirmed = 1;
    static constexpr int kCancelled = 0;

    // The dialog itself: the message, "Cancel" and the delete button (closing with kConfirmed).
    static TessarineDialog* create(const QString& title, const QString& message,
                                   const QString& deleteButtonText = QStringLiteral("Delete"));

    // True only when the author pressed the delete button; Cancel, the close button, Escape and
    // a click outside all give false.
    static QCoro::Task<bool> show(QWidget* context, QString title, QString message,
                                  QString deleteButtonText = QStringLiteral("Delete"));

    // Asks first; when confirmed runs onConfirm, waits for it and gives true. An error of
    // onConfirm reaches the caller (the dialog is closed by then).
    static QCoro::Task<bool> run(QWidget* context, std::function<QCoro::Task<void>()> onConfirm, QString title,
                                 QString message, QString deleteButtonText = QStringLiteral("Delete"));
};

}  // namespace tessarine_studio
