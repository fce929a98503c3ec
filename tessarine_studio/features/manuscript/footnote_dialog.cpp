/*
 * Two modal-style dialogs built in code: one edits a footnote as plain text, the other shows it
 * read-only. The static prompt runs the editor to its end and turns the outcome into an optional,
 * so callers can tell a cancelled edit from a note saved empty.
 */
#include "features/manuscript/footnote_dialog.h"

#include "ui/theme/theme_fonts.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

namespace {

// Grows from one line to five as the note grows.
void fitLines(QPlainTextEdit* field) {
    // Blocks are paragraphs, so a long wrapped paragraph still counts as one line and scrolls. An
    // empty document has one block; eight blocks clamp to 5.
    const int lines = std::clamp(int(field->document()->blockCount()), 1, 5);
    const QFontMetrics fm(field->font());
    // With line spacing 16 and margin 4, three blocks give 3 * 16 + 2 * 4 + 6 = 62 pixels.
    field->setFixedHeight(lines * fm.lineSpacing() + 2 * int(field->document()->documentMargin()) + 6);
}

}  // namespace

FootnoteDialog::FootnoteDialog(const QString& initial, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Footnote"));
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Footnote"), this);
    QFont f = title->font();
    setScaledSize(f, f, 1.2);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("footnoteField"));
    field_->setPlaceholderText(QStringLiteral("Footnote text (leave empty to remove)"));
    field_->setPlainText(initial);
    // Tab moves on to the buttons, so a note can't gain a tab character by typing. Return still
    // adds a line rather than saving.
    field_->setTabChangesFocus(true);
    connect(field_, &QPlainTextEdit::textChanged, this, [this] { fitLines(field_); });
    // The initial text was set before the connection above, so its height must be fitted here.
    fitLines(field_);
    layout->addWidget(field_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    save->setObjectName(QStringLiteral("save"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    field_->setFocus();
}

QString FootnoteDialog::text() const { return field_->toPlainText(); }

std::optional<QString> FootnoteDialog::prompt(QWidget* parent, const QString& initial) {
    FootnoteDialog dialog(initial, parent);
    // Escape and the window's close button end here too; an accepted empty field returns an empty
    // string instead.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.text();
}

FootnoteViewer::FootnoteViewer(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Footnote"));
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Footnote"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* body = new QLabel(text, this);
    body->setWordWrap(true);
    // Without this, QLabel would guess the format and could render a note containing tags as rich
    // text.
    body->setTextFormat(Qt::PlainText);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(body);
    auto* buttons = new QDialogButtonBox(this);
    // The reject role makes the button box emit rejected, which closes the dialog.
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace tessarine_studio
