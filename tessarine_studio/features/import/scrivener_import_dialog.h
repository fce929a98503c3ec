#pragma once

// Imports a Scrivener project, picked as its .scriv folder or a ZIP of it: a preview of the
// chapters, the book title and draft name, and the front matter and research switches.

#include "features/import/import_services.h"
#include "features/import/readers/scrivener_parser.h"

#include <QCoro/QCoroTask>
#include "ui/components/dialogs/tessarine_dialog.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace tessarine_studio {

class DialogActionButton;

class ScrivenerImportDialog : public QWidget {
    Q_OBJECT
public:
    enum class Phase { pick, preview, importing };

    static ScrivenerImportDialog* create(ProviderContainer& scope);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& scope);
    ~ScrivenerImportDialog() override;

    TessarineDialog* frame() const { return frame_; }
    Phase phase() const { return phase_; }
    const std::optional<ScrivenerProject>& project() const { return project_; }
    QString errorMessage() const;
    QString statusText() const;
    QString statsText() const;
    // The chapter rows as shown: "<title> · <n> scenes".
    QStringList chapterRows() const;
    QLineEdit* titleField() const { return titleField_; }
    QLineEdit* draftField() const { return draftField_; }
    QCheckBox* frontMatterToggle() const { return frontMatterToggle_; }
    QCheckBox* researchToggle() const { return researchToggle_; }
    // The toggles' descriptions, empty when the row is not shown.
    QString frontMatterDescription() const;
    QString researchDescription() const;
    DialogActionButton* importButton() const { return importButton_; }
    DialogActionButton* cancelButton() const { return cancelButton_; }
    void setMessageContext(QWidget* context) { messageContext_ = context; }

    void pickDirectory();
    void pickFile();
    // Reads the folder or archive off the interface thread; only the latest pick shows.
    QCoro::Task<void> loadFromPath(QString path);
    void startImport();

private:
    explicit ScrivenerImportDialog(ProviderContainer& scope);
    bool isOpen() const;
    void setPhase(Phase phase);
    void setError(const QString& text);
    void showPreview();
    void refreshImportButton();
    QCoro::Task<void> runImport();

    ProviderContainer& scope_;
    ImportServices services_;
    QPointer<TessarineDialog> frame_;
    QPointer<QWidget> messageContext_;
    Phase phase_ = Phase::pick;
    std::optional<ScrivenerProject> project_;
    int pickSerial_ = 0;
    std::optional<tessarine_client::Book> createdBook_;
    std::optional<tessarine_client::Draft> createdDraft_;

    QStackedWidget* pages_ = nullptr;
    QLabel* errorBox_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QLineEdit* draftField_ = nullptr;
    QWidget* chapterList_ = nullptr;
    QLabel* stats_ = nullptr;
    QWidget* alsoSection_ = nullptr;
    QWidget* frontMatterRow_ = nullptr;
    QWidget* researchRow_ = nullptr;
    QCheckBox* frontMatterToggle_ = nullptr;
    QCheckBox* researchToggle_ = nullptr;
    QLabel* frontMatterText_ = nullptr;
    QLabel* researchText_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    DialogActionButton* cancelButton_ = nullptr;
    DialogActionButton* importButton_ = nullptr;
};

}  // namespace tessarine_studio
