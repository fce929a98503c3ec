#pragma once

// Pieces the plot dialogs share: the small capitalised caption over a field, the field itself,
// the check message under it, and the action buttons.

#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace tessarine_studio {

class DialogActionButton;

namespace plot_dialog_parts {

inline constexpr unsigned kDangerColor = 0xFF8A4A4A;

QLabel* caption(const QString& text);
QLineEdit* field(const QString& label, const QString& hint, const QString& initial = {});
// Hidden until a check fails.
QLabel* errorLine();
void showErrorLine(QLabel* line, const QString& text);
// A plain paragraph.
QLabel* paragraph(const QString& text);
DialogActionButton* secondaryButton(const QString& label);
DialogActionButton* primaryButton(const QString& label);
// Focuses the widget once the dialog is on screen.
void focusLater(QWidget* widget);

}  // namespace plot_dialog_parts
}  // namespace tessarine_studio
