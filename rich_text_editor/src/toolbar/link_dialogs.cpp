/*
 * Two modal dialogs collect a link and hand it back as an optional result, and a toolbar button
 * opens the first of them. Each dialog stores its result before it accepts, because listeners read
 * it while the accepted signal is being delivered; a cancelled dialog leaves it empty. The dialogs
 * never touch the document themselves: whoever opened them submits the result to the controller.
 */
#include "toolbar/link_dialogs.h"

#include "common/link_validator.h"
#include "l10n/rich_localizations.h"

#include <QDesktopServices>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace rich_text_editor {

LinkDialog::LinkDialog(const std::optional<QString>& link, const QString& text, QWidget* parent) : QDialog(parent) {
    const RichLocalizations& texts = loc(parent);
    setModal(true);
    setWindowTitle(texts.insertURL());
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    textField_ = new QLineEdit(text, this);
    textField_->setPlaceholderText(texts.pleaseEnterTextForYourLink());
    linkField_ = new QLineEdit(link.value_or(QString()), this);
    linkField_->setPlaceholderText(texts.pleaseEnterTheLinkURL());
    linkField_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText);
    textField_->setMinimumWidth(360);
    form->addRow(texts.text(), textField_);
    form->addRow(texts.link(), linkField_);
    column->addSpacing(8);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(texts.ok(), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    column->addWidget(buttons);
    // OK follows both fields. The call further down sets its first state, because the texts given
    // to the constructors of the fields were set before these connections existed.
    const auto update = [this] { ok_->setEnabled(canPress()); };
    connect(textField_, &QLineEdit::textChanged, this, update);
    connect(linkField_, &QLineEdit::textChanged, this, update);
    connect(ok_, &QPushButton::clicked, this, [this] { applyLink(); });
    // Enter in either field confirms only when OK could.
    connect(textField_, &QLineEdit::returnPressed, this, [this] { linkField_->setFocus(); });
    connect(linkField_, &QLineEdit::returnPressed, this, [this] {
        if (canPress()) applyLink();
    });
    update();
    textField_->setFocus();
}

// Both fields must be filled and the address must pass the validator. The text is tested
// untrimmed, so a text of blanks alone counts as filled.
bool LinkDialog::canPress() const {
    return !textField_->text().isEmpty() && !linkField_->text().isEmpty() &&
           LinkValidator::validate(linkField_->text());
}

// Checks again because the OK button and the Enter key both lead here. The result is stored first,
// since accept() emits accepted at once and the listener reads it then.
void LinkDialog::applyLink() {
    if (!canPress()) return;
    result_ = RichTextLink{textField_->text().trimmed(), linkField_->text().trimmed()};
    accept();
}

// A given link decides the first view: with one, the row to visit, edit or remove it; with none or
// an empty one, the address field. Both rows are built either way and showEditView switches
// between them.
LinkStyleDialog::LinkStyleDialog(const std::optional<QString>& link, const QString& text, QWidget* parent)
    : QDialog(parent), text_(text), givenLink_(link.value_or(QString())), editMode_(!givenLink_.isEmpty()) {
    const RichLocalizations& texts = loc(parent);
    setModal(true);
    setWindowTitle(texts.link());
    // Keeps the dialog 80 narrower than its window but never caps it below 200: a window of 800
    // allows 720, one of 250 allows 200.
    if (const QWidget* host = parent ? parent->window() : nullptr) setMaximumWidth(std::max(200, host->width() - 80));
    setMaximumHeight(80);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);

    linkView_ = new QWidget(this);
    auto* linkRow = new QHBoxLayout(linkView_);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(16);
    linkRow->addWidget(new QLabel(texts.visitLink(), linkView_));
    visit_ = new QPushButton(linkView_);
    visit_->setFlat(true);
    visit_->setCursor(Qt::PointingHandCursor);
    visit_->setToolTip(givenLink_);
    visit_->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-align: left; border: none; }"));
    // The face shows at most 320 pixels of the address and the tooltip holds all of it.
    visit_->setText(visit_->fontMetrics().elidedText(givenLink_, Qt::ElideRight, 320));
    linkRow->addWidget(visit_, 1, Qt::AlignLeft);
    edit_ = new QPushButton(texts.edit(), linkView_);
    remove_ = new QPushButton(texts.remove(), linkView_);
    linkRow->addWidget(edit_);
    linkRow->addWidget(remove_);

    fieldView_ = new QWidget(this);
    auto* fieldRow = new QHBoxLayout(fieldView_);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->setSpacing(16);
    fieldRow->addWidget(new QLabel(texts.enterLink(), fieldView_));
    auto* fieldColumn = new QVBoxLayout();
    fieldColumn->setSpacing(0);
    linkField_ = new QLineEdit(fieldView_);
    linkField_->setMinimumWidth(280);
    linkField_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText);
    error_ = new QLabel(fieldView_);
    error_->setStyleSheet(QStringLiteral("color: #B00020;"));
    error_->hide();
    fieldColumn->addWidget(linkField_);
    fieldColumn->addWidget(error_);
    fieldRow->addLayout(fieldColumn, 1);
    apply_ = new QPushButton(texts.apply(), fieldView_);
    apply_->setDefault(true);
    fieldRow->addWidget(apply_);

    outer->addWidget(linkView_);
    outer->addWidget(fieldView_);

    // The field is filled even though the link row is shown first, because the visit button reads
    // its address from this field.
    if (editMode_) {
        linkField_->setText(givenLink_);
        linkField_->selectAll();
    }
    // validateLink returns an error text, so an empty optional means the address is valid and the
    // button may be enabled.
    const auto update = [this] { apply_->setEnabled(!validateLink(linkField_->text())); };
    connect(linkField_, &QLineEdit::textChanged, this, update);
    connect(linkField_, &QLineEdit::returnPressed, this, [this] {
        // Finishing the field asks for validation: the error shows only then.
        const auto error = validateLink(linkField_->text());
        error_->setText(error.value_or(QString()));
        error_->setVisible(error.has_value());
        if (!error) applyLink();
    });
    connect(apply_, &QPushButton::clicked, this, [this] { applyLink(); });
    connect(edit_, &QPushButton::clicked, this, [this] { showEditView(false); });
    connect(remove_, &QPushButton::clicked, this, [this] { removeLink(); });
    connect(visit_, &QPushButton::clicked, this, [this] {
        // Through the link rule, so a "file:" or custom scheme never reaches the system as such.
        const QUrl target = linkTargetToOpen(linkField_->text());
        // Recorded even when the target turns out invalid and nothing is opened.
        visited_ = target;
        if (target.isValid() && !target.isEmpty()) QDesktopServices::openUrl(target);
    });
    // The field was filled before textChanged was connected, so the button's first state has to be
    // set by hand.
    update();
    showEditView(editMode_);
}

std::optional<QString> LinkStyleDialog::validateLink(const QString& link) {
    if (LinkValidator::validate(link)) return std::nullopt;
    return QStringLiteral("That is not a valid URL");
}

// True shows the existing link with its buttons and false shows the address field; editMode_ keeps
// the same sense, so pressing the edit button turns it off. Nothing in the dialog switches back to
// the link row.
void LinkStyleDialog::showEditView(bool linkView) {
    editMode_ = linkView;
    linkView_->setVisible(linkView);
    fieldView_->setVisible(!linkView);
    (linkView ? static_cast<QWidget*>(edit_) : linkField_)->setFocus();
    // The two rows differ in size, so the dialog is fitted again after each switch.
    adjustSize();
}

void LinkStyleDialog::applyLink() {
    if (validateLink(linkField_->text())) return;
    result_ = RichTextLink{text_.trimmed(), linkField_->text().trimmed()};
    accept();
}

// Accepts with a result whose link is empty, which asks for removal. That differs from cancelling,
// where there is no result at all.
void LinkStyleDialog::removeLink() {
    result_ = RichTextLink{text_.trimmed(), std::nullopt};
    accept();
}

RichToolbarLinkStyleButton::RichToolbarLinkStyleButton(RichController& controller,
                                                       const RichToolbarBaseButtonOptions& options,
                                                       const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                                                       RichToolbarStyleSource* source)
    : RichToolbarIconButton(parent), context_(controller, source, this) {
    setTooltipText(resolveTooltip(options, baseOptions, loc(this).insertURL()));
    setIconTheme(resolveIconTheme(options, baseOptions));
    setGlyph("link");
    setOnPressed([this] { openLinkDialog(); });
    // Runs on each change of the shared style and once now, so the button is right before the
    // first change arrives.
    const auto refresh = [this] { setSelected(RichTextLink::isSelected(context_.source().style())); };
    connect(&context_.source(), &RichToolbarStyleSource::changed, this, refresh);
    refresh();
}

// Returns at once; the answer comes later through the accepted signal. While a dialog is visible,
// a further press gets that same one back.
LinkDialog* RichToolbarLinkStyleButton::openLinkDialog() {
    if (dialog_ && dialog_->isVisible()) return dialog_;
    const RichTextLink prepared = RichTextLink::prepare(context_.controller());
    dialog_ = new LinkDialog(prepared.link, prepared.text, this);
    // The closed dialog deletes itself and dialog_, a QPointer, then becomes null, so no stale
    // pointer is left for the next press.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QDialog::accepted, this, [this] {
        // This result() is the dialog's own optional link, which hides the integer result() of
        // QDialog. The controller is asked for again here instead of being kept from the time of
        // opening.
        if (dialog_ && dialog_->result()) dialog_->result()->submit(context_.controller());
    });
    dialog_->open();
    return dialog_;
}

}  // namespace rich_text_editor
