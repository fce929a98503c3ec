/*
 * Builds the small widgets that the plot dialogs put together: captions, input fields, message
 * lines and buttons. Each builder returns a new widget without a parent, so the caller has to
 * place it in a layout or dialog that takes it over.
 */
#include "features/plot/plot_dialog_parts.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/theme_fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tessarine_studio::plot_dialog_parts {

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text.toUpper());
    QFont font = label->font();
    setScaledSize(font, font, 0.8);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, TessarineColors::deepSlate);
    label->setPalette(palette);
    return label;
}

QLineEdit* field(const QString& label, const QString& hint, const QString& initial) {
    auto* edit = new QLineEdit(initial);
    TessarineDialog::inputDecoration(label, hint).applyTo(edit);
    return edit;
}

QLabel* errorLine() {
    auto* line = new QLabel;
    line->setWordWrap(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(kDangerColor));
    line->setPalette(palette);
    line->hide();
    return line;
}

// An empty text hides the line again, so the same call both raises and clears a message.
void showErrorLine(QLabel* line, const QString& text) {
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

QLabel* paragraph(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Plain text keeps a title such as "<b>Storm</b>" literal; QLabel's automatic detection would
    // render it as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

DialogActionButton* secondaryButton(const QString& label) {
    return new DialogActionButton(label, DialogActionButton::Kind::secondary);
}

DialogActionButton* primaryButton(const QString& label) {
    return new DialogActionButton(label, DialogActionButton::Kind::primary);
}

void focusLater(QWidget* widget) {
    QPointer<QWidget> target(widget);
    // A zero timer fires once control is back in the event loop, after the code building the
    // dialog has returned. With the widget as context, Qt drops the call if the widget dies first.
    QTimer::singleShot(0, widget, [target] {
        if (target) target->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace tessarine_studio::plot_dialog_parts
