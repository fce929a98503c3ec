#pragma once

// Imports a Word document: pick a .docx, set each section's kind, choose the book and draft, run.

#include "features/import/manuscript_import_dialog.h"

#include <QCoro/QCoroTask>

namespace tessarine_studio {

class DocxImportDialog : public ManuscriptImportDialog {
    Q_OBJECT
public:
    // Built for tests; show() opens it modally and completes when it has closed.
    static DocxImportDialog* create(ProviderContainer& scope);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& scope);

    // The pick button: asks for one .docx file and reads it.
    void pickFile();
    // Reads and parses the file off the interface thread, then shows its sections.
    QCoro::Task<void> loadFile(QString path);

    // The file's name without a final ".docx" in any letter case, trimmed.
    static QString nameFromPath(const QString& path);

private:
    DocxImportDialog(ProviderContainer& scope, QWidget* pickView);
};

}  // namespace tessarine_studio
