#pragma once

// The review step between picking a Final Draft file and creating a screenplay from it: reads
// the file once, asks for an element type for every paragraph whose style has none, and hands
// the text and those choices to the caller's import function.

#include "protocol/definitions/screenplay_records.h"

#include "screenplay/fdx_codec.h"

#include <QCoro/QCoroTask>
#include "ui/components/dialogs/tessarine_dialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QComboBox;
class QLabel;

namespace tessarine_studio {

class DialogActionButton;

class FdxImportDialog : public QWidget {
    Q_OBJECT
public:
    // Creates the document from the file's text and the chosen types (block id → type name).
    using ImportFunction = std::function<QCoro::Task<tessarine_client::ScreenplayDocument>(
        QString xml, std::map<std::string, std::string> resolutions)>;

    static FdxImportDialog* create(ImportFunction onImport, QString xml);
    // The document made, or none when the author cancelled.
    static QCoro::Task<std::optional<tessarine_client::ScreenplayDocument>> show(QWidget* context,
                                                                                 ImportFunction onImport, QString xml);

    TessarineDialog* frame() const { return frame_; }
    QString summaryText() const;
    QString parseError() const { return parseError_; }
    QString importError() const { return importError_; }
    const std::map<std::string, std::string>& resolutions() const { return resolutions_; }
    // The type selector of the unresolved paragraph at `index`, null past the end.
    QComboBox* resolver(int index) const;
    DialogActionButton* importButton() const { return importButton_; }
    DialogActionButton* cancelButton() const { return cancelButton_; }
    bool canImport() const;
    bool isImporting() const { return importing_; }
    const std::optional<tessarine_client::ScreenplayDocument>& imported() const { return imported_; }

    void startImport();

private:
    FdxImportDialog(ImportFunction onImport, QString xml);
    void parse();
    void refresh();
    QCoro::Task<void> runImport();

    ImportFunction onImport_;
    QString xml_;
    std::optional<tessarine_export::ScriptDocument> document_;
    QList<tessarine_export::FdxUnresolvedParagraph> unresolved_;
    QString parseError_;
    std::map<std::string, std::string> resolutions_;
    bool importing_ = false;
    QString importError_;
    std::optional<tessarine_client::ScreenplayDocument> imported_;

    QPointer<TessarineDialog> frame_;
    QLabel* summary_ = nullptr;
    QLabel* importErrorLabel_ = nullptr;
    QList<QComboBox*> resolvers_;
    DialogActionButton* cancelButton_ = nullptr;
    DialogActionButton* importButton_ = nullptr;
};

}  // namespace tessarine_studio
