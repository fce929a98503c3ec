#pragma once

// Exporting one screenplay document as Final Draft, Fountain, Markdown, Word or PDF. The dialog
// shows a preflight of the script (title page, revision, length, checks and, for Final Draft,
// what the format cannot hold, which the author accepts first), makes the content (the codecs
// here, the server for Final Draft and PDF) and hands it to the opener's save operation.

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include "screenplay/script_document.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessarine_studio {

class DialogActionButton;
class ProviderContainer;
class TessarineDialog;

// Where the server-made formats come from.
class ScreenplayExporter {
public:
    virtual ~ScreenplayExporter() = default;
    // The exported content as text ("pdf": the file in Base64).
    virtual QCoro::Task<QString> exportScript(tessarine_client::UuidValue documentId, QString format) = 0;
};

// The server's screenplay.exportScript.
class EndpointScreenplayExporter final : public ScreenplayExporter {
public:
    explicit EndpointScreenplayExporter(ProviderContainer& container) : container_(container) {}
    QCoro::Task<QString> exportScript(tessarine_client::UuidValue documentId, QString format) override;

private:
    ProviderContainer& container_;
};

// The script the dialog works on: the document's blocks in order, without metadata; a type this
// studio does not know reads as action.
tessarine_export::ScriptDocument screenplayExportScript(const tessarine_client::ScreenplayDocument& document);

class ScreenplayExportDialog : public QWidget {
    Q_OBJECT
public:
    // Saves the content of the format ("fdx", "fountain", "markdown", "docx", "pdf"); a failure
    // is shown in the dialog.
    using SaveFunction = std::function<QCoro::Task<void>(QString content, QString format)>;

    static ScreenplayExportDialog* create(tessarine_client::UuidValue documentId,
                                          std::shared_ptr<ScreenplayExporter> exporter,
                                          tessarine_client::ScreenplayDocument document, SaveFunction onSave);
    // Completes when the dialog closed.
    static QCoro::Task<void> show(QWidget* context, tessarine_client::UuidValue documentId,
                                  std::shared_ptr<ScreenplayExporter> exporter,
                                  tessarine_client::ScreenplayDocument document, SaveFunction onSave);

    TessarineDialog* frame() const { return frame_; }
    QComboBox* formatBox() const { return format_; }
    QString format() const { return formatKey_; }
    void chooseFormat(const QString& key);
    QString preflightText() const;
    QString titlePageText() const;
    // Empty when no revision is set.
    QString revisionText() const;
    QString checksText() const;
    QStringList issueTexts() const;
    QStringList warningTexts() const;
    // Empty without an error.
    QString errorText() const;
    QPushButton* overrideButton() const { return override_; }
    DialogActionButton* exportButton() const { return export_; }
    DialogActionButton* retryButton() const { return retry_; }
    DialogActionButton* cancelButton() const { return cancel_; }
    bool canExport() const;
    bool isExporting() const { return running_; }

    void acceptWarnings();
    void startExport();

private:
    ScreenplayExportDialog(tessarine_client::UuidValue documentId, std::shared_ptr<ScreenplayExporter> exporter,
                           tessarine_client::ScreenplayDocument document, SaveFunction onSave);
    QList<QString> warnings() const;
    void refresh();
    QCoro::Task<void> runExport();

    tessarine_client::UuidValue documentId_;
    std::shared_ptr<ScreenplayExporter> exporter_;
    tessarine_client::ScreenplayDocument document_;
    SaveFunction onSave_;
    QString formatKey_ = QStringLiteral("fdx");
    bool accepted_ = false;
    bool running_ = false;
    std::optional<QString> error_;

    TessarineDialog* frame_ = nullptr;
    QComboBox* format_ = nullptr;
    QLabel* preflight_ = nullptr;
    QLabel* titlePage_ = nullptr;
    QLabel* revision_ = nullptr;
    QLabel* checks_ = nullptr;
    QWidget* issues_ = nullptr;
    QVBoxLayout* issueLines_ = nullptr;
    QWidget* warnings_ = nullptr;
    QVBoxLayout* warningLines_ = nullptr;
    QPushButton* override_ = nullptr;
    QLabel* error_label_ = nullptr;
    DialogActionButton* cancel_ = nullptr;
    DialogActionButton* export_ = nullptr;
    DialogActionButton* retry_ = nullptr;
};

}  // namespace tessarine_studio
