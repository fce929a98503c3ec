#pragma once

// The plot grid's small dialogs: naming a new thread, editing a thread and editing a cell's note.
// Each is made by create() (tests press its buttons) and shown by a coroutine that completes with
// the author's answer, or none when dismissed. The texts they start with are the caller's, so a
// write that fails can show the dialog again with what the author typed.

#include "ui/components/dialogs/tessarine_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace tessarine_studio {

// The answer of a dialog, written when it closes with one.
using DialogAnswer = std::shared_ptr<std::optional<QString>>;

class NameDialog {
public:
    // Title "New plot thread"; Enter or "Create" answer the field's text (unchecked), "Cancel" none.
    static TessarineDialog* create(const QString& text, DialogAnswer answer);
    static QCoro::Task<std::optional<QString>> show(QWidget* context, QString text);
};

struct ThreadEditResult {
    bool remove = false;
    QString name;  // trimmed; empty when removing
};

class ThreadDialog {
public:
    static constexpr int kDelete = 2;
    // "Edit thread": "Delete", "Cancel", "Save". Save answers the field's text, Delete kDelete.
    static TessarineDialog* create(const QString& name, DialogAnswer answer);
    static QCoro::Task<std::optional<ThreadEditResult>> show(QWidget* context, QString name);
};

class CellDialog {
public:
    // Titled "<thread> · <scene>"; "Save" answers the note exactly as typed, also when empty.
    static TessarineDialog* create(const QString& title, const QString& note, DialogAnswer answer);
    static QCoro::Task<std::optional<QString>> show(QWidget* context, QString title, QString note);
};

}  // namespace tessarine_studio
