#pragma once

// The support dialog and its feedback twin, one implementation: the author's tickets (or bug
// reports and feature requests) on the left, a form for a new one or the selected one's
// description, attachments and conversation on the right. The flavour sets the texts, the
// report types, the version sent along and the one-pane layout of narrow windows.

#include "features/support/report_model.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace rich_text_editor {
class RichController;
}

namespace tessarine_studio {

class DialogActionButton;

class SupportDialog : public TessarineDialog {
    Q_OBJECT
public:
    using VersionSource = std::function<QCoro::Task<QString>()>;

    SupportDialog(const ReportFlavor& flavor, std::shared_ptr<ReportBackend> backend, VersionSource version = {},
                  QWidget* parent = nullptr);
    ~SupportDialog() override;

    // For tests and the e2e: the state shown.
    const std::vector<ReportItem>& items() const { return items_; }
    const std::optional<ReportItem>& selected() const { return selected_; }
    const std::vector<ReportComment>& comments() const { return comments_; }
    const std::vector<ReportAttachment>& attachments() const { return attachments_; }
    const std::vector<PendingAttachment>& pendingFiles() const { return pending_; }
    const std::string& reportType() const { return type_; }
    bool isSubmitting() const { return submitting_; }
    bool isNarrow() const;
    bool showsList() const;
    bool showsRightPane() const;
    QString messageText() const;  // the red message under the form, empty when none shows
    rich_text_editor::RichController& descriptionController() { return *descCtrl_; }
    QLineEdit* titleField() const { return titleField_; }
    // Support: the reply field, one line growing to two. Feedback: the one-line comment field.
    QPlainTextEdit* replyField() const { return replyField_; }
    QLineEdit* commentField() const { return commentField_; }
    QScrollArea* conversationArea() const { return conversationArea_; }
    // The eased scroll to the conversation's end after a reply; null before the first.
    QPropertyAnimation* conversationScroll() const { return conversationScroll_; }
    QPushButton* submitButton() const;
    QAbstractButton* backButton() const;

    // The operations the controls start.
    void selectReport(const ReportItem& item);
    void selectNew();
    void pickAttachments();
    void addPickedPaths(const QStringList& paths);
    void removePending(int index);
    void setReportType(const std::string& type);
    void submit();
    void postComment();
    void goBack();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSize sizeFor(QSize window) const;
    void followWindow();
    void showReport(const ReportItem& item, bool fetch);
    void dropDescriptionView();
    QCoro::Task<void> loadReports();
    QCoro::Task<void> loadDetails(tessarine_client::UuidValue id, std::uint64_t token);
    QCoro::Task<void> runSubmit(ReportDraft draft, std::vector<PendingAttachment> files);
    QCoro::Task<void> runPost(tessarine_client::UuidValue id, std::string body, std::uint64_t token);
    void showMessage(const QString& text);
    QString replyText() const;
    void clearReply();
    void easeConversationToEnd();

    QWidget* buildList();
    QWidget* buildForm();
    QWidget* buildView();
    void renderList();
    void renderForm();
    void renderPending();
    void renderView();
    void renderPanes();
    void clearLayout(QLayout* layout);

    const ReportFlavor& flavor_;
    std::shared_ptr<ReportBackend> backend_;
    VersionSource version_;

    std::vector<ReportItem> items_;
    bool loadingItems_ = true;
    std::optional<ReportItem> selected_;
    std::vector<PendingAttachment> pending_;
    std::string type_ = "bug";
    bool submitting_ = false;
    bool uploading_ = false;
    std::vector<ReportComment> comments_;
    std::vector<ReportAttachment> attachments_;
    bool loadingComments_ = false;
    bool loadingAttachments_ = false;
    bool posting_ = false;
    bool detailShown_ = false;
    SelectionToken selection_;
    std::unique_ptr<rich_text_editor::RichController> descCtrl_;
    std::unique_ptr<rich_text_editor::RichController> viewCtrl_;

    QWidget* body_ = nullptr;
    QWidget* listPane_ = nullptr;
    QWidget* divider_ = nullptr;
    QStackedWidget* right_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* view_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QPushButton* bugChip_ = nullptr;
    QPushButton* featureChip_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QWidget* editorBox_ = nullptr;
    QWidget* pendingRow_ = nullptr;
    QHBoxLayout* pendingLayout_ = nullptr;
    QPushButton* addAttachment_ = nullptr;
    QLabel* statusText_ = nullptr;
    DialogActionButton* submitAction_ = nullptr;
    QVBoxLayout* viewHead_ = nullptr;
    QWidget* viewDescriptionBox_ = nullptr;
    QVBoxLayout* viewAttachments_ = nullptr;
    QVBoxLayout* conversation_ = nullptr;
    QScrollArea* conversationArea_ = nullptr;
    QPlainTextEdit* replyField_ = nullptr;
    QLineEdit* commentField_ = nullptr;
    QPropertyAnimation* conversationScroll_ = nullptr;
    QAbstractButton* sendButton_ = nullptr;
    QToolButton* back_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer* messageTimer_ = nullptr;
    bool following_ = false;
};

// Opens the dialog of the flavour over the context's window, on the client's endpoint.
void openSupportDialog(QWidget* context, const ReportFlavor& flavor, std::shared_ptr<ReportBackend> backend,
                       SupportDialog::VersionSource version = {});

}  // namespace tessarine_studio
