#pragma once

// Imports Markdown: one file, several files or every .md file of a folder.

#include "features/import/manuscript_import_dialog.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace tessarine_studio {

class MarkdownImportDialog : public ManuscriptImportDialog {
    Q_OBJECT
public:
    static MarkdownImportDialog* create(ProviderContainer& scope);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& scope);

    // The three pick buttons.
    void pickSingleFile();
    void pickMultipleFiles();
    void pickFolder();

    // Read strictly as UTF-8 and parsed off the interface thread.
    QCoro::Task<void> loadSingleFile(QString path);
    QCoro::Task<void> loadMultipleFiles(QStringList paths);
    QCoro::Task<void> loadFolder(QString path);

    // The folder's own files ending in ".md" in any letter case, sorted by path as plain text.
    static QStringList markdownFilesOf(const QString& folder);

private:
    explicit MarkdownImportDialog(ProviderContainer& scope, QWidget* pickView);
    // Only the latest pick shows its result.
    int pickSerial_ = 0;
};

}  // namespace tessarine_studio
