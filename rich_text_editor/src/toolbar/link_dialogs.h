#pragma once

// The link dialogs: one that writes a link, one that shows a link to edit, remove or visit.

#include "toolbar/toolbar_button.h"
#include "editor/rich_text_link.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rich_text_editor {

// Asks for a link's text and address; closes with the trimmed pair.
class LinkDialog : public QDialog {
    Q_OBJECT
public:
    LinkDialog(const std::optional<QString>& link, const QString& text, QWidget* parent);
    QLineEdit* textField() const { return textField_; }
    QLineEdit* linkField() const { return linkField_; }
    QPushButton* okButton() const { return ok_; }
    bool canPress() const;
    // Set once the dialog closed with OK.
    const std::optional<RichTextLink>& result() const { return result_; }

private:
    void applyLink();

    QLineEdit* textField_;
    QLineEdit* linkField_;
    QPushButton* ok_;
    std::optional<RichTextLink> result_;
};

// The one-row link menu: shows an existing link (visit, edit, remove) or asks for an address.
class LinkStyleDialog : public QDialog {
    Q_OBJECT
public:
    LinkStyleDialog(const std::optional<QString>& link, const QString& text, QWidget* parent);
    bool isEditMode() const { return editMode_; }
    QLineEdit* linkField() const { return linkField_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* visitButton() const { return visit_; }
    // "That is not a valid URL", or none for a valid address.
    static std::optional<QString> validateLink(const QString& link);
    const std::optional<RichTextLink>& result() const { return result_; }
    // The address the visit control last asked the system to open (none until then).
    const std::optional<QUrl>& visited() const { return visited_; }

private:
    void showEditView(bool edit);
    void applyLink();
    void removeLink();

    QString text_;
    QString givenLink_;
    bool editMode_;
    QWidget* linkView_;
    QWidget* fieldView_;
    QPushButton* visit_;
    QPushButton* edit_;
    QPushButton* remove_;
    QLineEdit* linkField_;
    QLabel* error_;
    QPushButton* apply_;
    std::optional<RichTextLink> result_;
    std::optional<QUrl> visited_;
};

// Selected while the selection is inside a link; opens LinkDialog and applies its answer.
class RichToolbarLinkStyleButton : public RichToolbarIconButton {
    Q_OBJECT
public:
    RichToolbarLinkStyleButton(RichController& controller, const RichToolbarBaseButtonOptions& options,
                               const RichToolbarBaseButtonOptions& baseOptions, QWidget* parent,
                               RichToolbarStyleSource* source = nullptr);
    // Opens the dialog; its answer is applied when it closes.
    LinkDialog* openLinkDialog();

private:
    RichToolbarButtonContext context_;
    QPointer<LinkDialog> dialog_;
};

}  // namespace rich_text_editor
