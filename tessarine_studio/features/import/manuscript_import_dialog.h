#pragma once

// What the Word and Markdown import dialogs share: the phases, the configure view (sections and
// their kinds, the destination book and draft), the progress view, the error box and the run.
// Each dialog adds its own pick view and reads its files.

#include "features/import/import_services.h"
#include "features/import/manuscript_import_run.h"

#include "ui/components/dialogs/tessarine_dialog.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tessarine_studio {

class DialogActionButton;

class ManuscriptImportDialog : public QWidget {
    Q_OBJECT
public:
    enum class Phase { pick, configure, importing };

    ~ManuscriptImportDialog() override;

    // The frame holding this dialog; null once it is gone.
    TessarineDialog* frame() const { return frame_; }
    Phase phase() const { return phase_; }
    const QList<ImportSection>& sections() const { return sections_; }
    QString errorMessage() const;
    // The progress text shown while importing.
    QString statusText() const;
    QString sectionsCaption() const;
    bool canImport() const;

    DialogActionButton* importButton() const { return importButton_; }
    DialogActionButton* cancelButton() const { return cancelButton_; }
    QComboBox* bookSelector() const { return bookSelector_; }
    QComboBox* draftSelector() const { return draftSelector_; }
    QLineEdit* bookTitleField() const { return bookTitleField_; }
    QLineEdit* draftNameField() const { return draftNameField_; }
    // The kind selector of each section row, in order.
    QList<QComboBox*> kindSelectors() const;
    // The word counts shown, in order ("1.2kw", or empty).
    QStringList wordCountTexts() const;
    // True once a row stands for every section: long reads add their rows a slice at a time.
    bool sectionRowsComplete() const { return builtRows_ == sections_.size(); }

    // The Import button: starts the run.
    void startImport();
    // Where the run's messages go when the dialog is gone: the window it was shown over.
    void setMessageContext(QWidget* context) { messageContext_ = context; }

    // "1.2k" above 999, the number otherwise.
    static QString formatCount(int n);

protected:
    ManuscriptImportDialog(ProviderContainer& scope, ManuscriptSource source, QString title, QWidget* pickView,
                           QString initialBookTitle);

    bool isOpen() const;
    void setError(const QString& text);
    // Stores a read: the sections, and, for a read with sections, the configure phase. An empty
    // read shows `emptyText`. A book title given replaces the field's text.
    void applySections(QList<ImportSection> sections, const QString& emptyText,
                       const std::optional<QString>& bookTitle = std::nullopt);

    ProviderContainer& scope_;
    ImportServices services_;

private:
    void setPhase(Phase phase);
    void buildConfigure(QVBoxLayout* column);
    void rebuildSectionRows();
    // Adds rows until `until` have been built or the slice's time is up.
    void addSectionRows(int until, qint64 budgetNs);
    void scheduleSectionRows();
    void refreshCaptionAndButtons();
    void refreshBooks();
    void refreshDrafts();
    void chooseBook(int index);
    void chooseDraft(int index);
    QCoro::Task<void> runImport();
    void showMessage(const QString& text, std::chrono::milliseconds duration);

    ManuscriptSource source_;
    QPointer<TessarineDialog> frame_;
    QPointer<QWidget> messageContext_;
    Phase phase_ = Phase::pick;
    QList<ImportSection> sections_;
    std::optional<tessarine_client::Book> chosenBook_;
    std::optional<tessarine_client::Draft> chosenDraft_;
    // Made by an earlier run of this dialog, offered even before the project list shows them.
    std::optional<tessarine_client::Book> createdBook_;
    std::optional<tessarine_client::Draft> createdDraft_;
    std::vector<tessarine_client::Book> books_;
    std::vector<tessarine_client::Draft> drafts_;
    std::shared_ptr<void> projectWatch_;

    QStackedWidget* pages_ = nullptr;
    QLabel* errorBox_ = nullptr;
    QLabel* caption_ = nullptr;
    QWidget* sectionRows_ = nullptr;
    QScrollArea* sectionList_ = nullptr;
    QComboBox* bookSelector_ = nullptr;
    QComboBox* draftSelector_ = nullptr;
    QLineEdit* bookTitleField_ = nullptr;
    QLineEdit* draftNameField_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QString status_;
    DialogActionButton* cancelButton_ = nullptr;
    DialogActionButton* importButton_ = nullptr;
    bool filling_ = false;
    int builtRows_ = 0;
    // Raised by each rebuild, so a slice scheduled for an earlier read does nothing.
    int rowsGeneration_ = 0;
};

// Fonts may be sized in points or in pixels: scales whichever is set.
void scaleImportFont(QFont& font, double factor);
// A caption in small bold letter-spaced type followed by a thin line.
QWidget* importSectionDivider(const QString& caption, QWidget* parent);
// An error icon and the wrapped message in a box tinted in the error colour; hidden while empty.
QLabel* importErrorBox(QWidget* parent);

}  // namespace tessarine_studio
