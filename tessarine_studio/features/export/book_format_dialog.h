#pragma once

// The "Formatting Theme" dialog of one book: the author's saved themes beside the built-in
// default, one of which is assigned to the book; from here themes are created, edited, deleted
// and copied from the shared gallery.

#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

namespace tessarine_studio {

class DialogActionButton;
class ProviderContainer;
class TessarineDialog;

namespace export_screens {

class BookFormatDialog : public QWidget {
    Q_OBJECT
public:
    BookFormatDialog(ProviderContainer& container, tessarine_client::Book book, QWidget* context);

    static TessarineDialog* create(ProviderContainer& container, tessarine_client::Book book, QWidget* context);
    // Opens it modally (a click outside closes it) and completes when it closes.
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, tessarine_client::Book book);

    TessarineDialog* frame() const;
    const std::optional<tessarine_client::UuidValue>& selected() const { return selected_; }
    bool isBusy() const { return busy_; }
    const std::vector<tessarine_client::BookFormat>& formats() const { return formats_; }
    // The radio choices in order: the default first, then one per saved theme.
    QList<QRadioButton*> choices() const;
    // The Edit or Delete button of a saved theme's row (by tooltip), or null.
    QAbstractButton* rowButton(const tessarine_client::UuidValue& formatId, const QString& tooltip) const;
    QLabel* emptyNote() const { return emptyNote_; }
    QPushButton* newThemeButton() const { return newTheme_; }
    QPushButton* browseButton() const { return browse_; }
    DialogActionButton* assignButton() const { return assignButton_; }
    DialogActionButton* cancelButton() const { return cancelButton_; }

    void choose(std::optional<tessarine_client::UuidValue> formatId);
    // "Assign to book": stores the choice on the book and closes; a failure keeps it open.
    QCoro::Task<void> assign();
    // Asks first; a confirmed delete reloads the list and moves a chosen theme's choice to the default.
    QCoro::Task<void> deleteFormat(tessarine_client::BookFormat format);

private:
    ProviderContainer& container_;
    tessarine_client::Book book_;
    QPointer<QWidget> context_;
    std::optional<tessarine_client::UuidValue> selected_;
    std::vector<tessarine_client::BookFormat> formats_;
    bool busy_ = false;

    QPushButton* newTheme_ = nullptr;
    QPushButton* browse_ = nullptr;
    QScrollArea* listArea_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QLabel* emptyNote_ = nullptr;
    DialogActionButton* assignButton_ = nullptr;
    DialogActionButton* cancelButton_ = nullptr;

    void renderList();
    void renderBusy();
    QWidget* host() const;
};

}  // namespace export_screens
}  // namespace tessarine_studio
