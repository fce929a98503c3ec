#pragma once

// The three dialogs that export the prose of one book: PDF, DOCX and EPUB. They share one frame —
// book, draft, publishing target and theme, the book's matter pages to include, the loading of the
// draft, the progress view, the save and the error path — and differ in their own fields and in
// the generator they call.

#include "features/export/export_rules.h"

#include "cover/cover_render.h"
#include "format/book_format_settings.h"
#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;
class DialogActionButton;

namespace export_screens {

enum class ProseExportKind { pdf, docx, epub };

// One front or back matter page in the list: clicking anywhere on it toggles it.
class FrontMatterRow : public QWidget {
    Q_OBJECT
public:
    FrontMatterRow(const QString& icon, const QString& label, bool checked, QWidget* parent = nullptr);
    QCheckBox* checkBox() const { return check_; }
    QString label() const;
Q_SIGNALS:
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCheckBox* check_;
    QLabel* icon_;
    QLabel* label_;
    QString iconName_;
    void restyle(bool checked);
};

class ProseExportDialog : public QWidget {
    Q_OBJECT
public:
    ProseExportDialog(ProviderContainer& container, ProseExportKind kind, QWidget* context);

    // The dialog frame around a new export dialog; the frame owns it.
    static TessarineDialog* create(ProviderContainer& container, ProseExportKind kind, QWidget* context);
    // Opens it modally (a click outside does not close it) and completes when it closes.
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, ProseExportKind kind);

    ProseExportKind kind() const { return kind_; }
    TessarineDialog* frame() const;

    // What the author has chosen so far (tests and the screenshots read it).
    const std::optional<tessarine_client::Book>& selectedBook() const { return book_; }
    const std::optional<tessarine_client::Draft>& selectedDraft() const { return draft_; }
    PublishingTarget target() const { return target_; }
    const std::string& themeKey() const { return themeKey_; }
    PdfOutput output() const { return output_; }
    tessarine_export::TrimSize trimSize() const { return trim_; }
    bool printBookLayout() const { return printLayout_; }
    bool includeDigitalCover() const { return includeCover_; }
    const std::vector<tessarine_client::FrontMatterPage>& pages() const { return pages_; }
    const std::set<std::string>& enabledPageIds() const { return enabledIds_; }
    bool isLoadingPages() const { return loadingPages_; }
    bool isExporting() const { return exporting_; }
    QString progressText() const;

    QComboBox* bookBox() const { return bookBox_; }
    QComboBox* draftBox() const { return draftBox_; }
    QComboBox* targetBox() const { return targetBox_; }
    QComboBox* themeBox() const { return themeBox_; }
    QComboBox* outputBox() const { return outputBox_; }
    QComboBox* trimBox() const { return trimBox_; }
    QCheckBox* digitalCoverCheck() const { return coverCheck_; }
    QCheckBox* printLayoutCheck() const { return printLayoutCheck_; }
    QWidget* pageNumberNote() const { return pageNote_; }
    DialogActionButton* exportButton() const { return exportButton_; }
    DialogActionButton* cancelButton() const { return cancelButton_; }
    QList<FrontMatterRow*> matterRows() const;
    QString matterSectionText() const;  // the empty-list text, when shown

    // The author's picks, as the boxes make them.
    void selectBook(const tessarine_client::Book& book);
    void pickDraft(const tessarine_client::Draft& draft);
    void pickTarget(PublishingTarget target);
    void pickTheme(const std::string& key);
    void pickOutput(PdfOutput output);
    void pickTrimSize(tessarine_export::TrimSize size);
    void setPageEnabled(const std::string& pageId, bool enabled);
    // The Export button's work; completes when the export ended either way.
    QCoro::Task<void> runExport();

    // The theme's spec with the target's line height and this dialog's page size and layout.
    tessarine_export::BookFormatSettings exportFormat() const;

private:
    ProviderContainer& container_;
    ProseExportKind kind_;
    QPointer<QWidget> context_;

    std::vector<tessarine_client::Book> books_;
    std::vector<tessarine_client::BookFormat> formats_;
    std::optional<tessarine_client::Book> book_;
    std::optional<tessarine_client::Draft> draft_;
    PublishingTarget target_ = PublishingTarget::submission;
    std::string themeKey_ = "classicFiction";
    std::vector<tessarine_client::FrontMatterPage> pages_;
    std::set<std::string> enabledIds_;
    bool loadingPages_ = false;
    bool exporting_ = false;
    std::optional<QString> progress_;
    // The book pick whose page answer may still fill in the list; a later pick outdates it.
    int bookPick_ = 0;
    bool draftPickedByHand_ = false;
    // PDF
    tessarine_export::TrimSize trim_ = tessarine_export::TrimSize::letter;
    bool printLayout_ = false;
    bool includeCover_ = false;
    PdfOutput output_ = PdfOutput::standard;

    QStackedLayout* stack_ = nullptr;
    QWidget* settings_ = nullptr;
    QWidget* progressView_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QComboBox* bookBox_ = nullptr;
    QComboBox* draftBox_ = nullptr;
    QComboBox* targetBox_ = nullptr;
    QComboBox* themeBox_ = nullptr;
    QComboBox* outputBox_ = nullptr;
    QComboBox* trimBox_ = nullptr;
    QCheckBox* coverCheck_ = nullptr;
    QWidget* coverRow_ = nullptr;
    QCheckBox* printLayoutCheck_ = nullptr;
    QWidget* matterSection_ = nullptr;
    QVBoxLayout* matterList_ = nullptr;
    QWidget* pageNote_ = nullptr;
    DialogActionButton* exportButton_ = nullptr;
    DialogActionButton* cancelButton_ = nullptr;
    bool rendering_ = false;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void build();
    void render();
    void renderMatter();
    void setProgress(std::optional<QString> text);
    void finishExport();
    void showMessage(const QString& text);
    QCoro::Task<void> loadPages(tessarine_client::Book book, int pick);
    // The pictures the print cover uses, each with its bytes or none when its download failed.
    QCoro::Task<std::vector<tessarine_export::cover::PrintCoverAsset>> downloadCoverAssets(
        const tessarine_client::Book& book, const tessarine_export::cover::CoverComposition& composition);
    QCoro::Task<std::optional<QByteArray>> downloadOrnament(const tessarine_export::BookFormatSettings& spec);
    std::string serverAddress() const;
};

// The entry points the section and the command palette call.
struct PdfExportDialog {
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container) {
        return ProseExportDialog::show(context, container, ProseExportKind::pdf);
    }
};
struct DocxExportDialog {
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container) {
        return ProseExportDialog::show(context, container, ProseExportKind::docx);
    }
};
struct EpubExportDialog {
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container) {
        return ProseExportDialog::show(context, container, ProseExportKind::epub);
    }
};

}  // namespace export_screens
}  // namespace tessarine_studio
