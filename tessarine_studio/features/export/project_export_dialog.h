#pragma once

// Exports a whole project as a ZIP of Markdown and Mermaid files: loads what the archive needs,
// shows its progress, asks where to save and records the export.

#include "protocol/definitions/project_record.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedLayout;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;
class DialogActionButton;

namespace export_screens {

class ProjectExportDialog : public QWidget {
    Q_OBJECT
public:
    // Without a project the dialog follows the author's current project.
    ProjectExportDialog(ProviderContainer& container, std::optional<tessarine_client::Project> project,
                        QWidget* context);

    static TessarineDialog* create(ProviderContainer& container, std::optional<tessarine_client::Project> project,
                                   QWidget* context);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container,
                                  std::optional<tessarine_client::Project> project = std::nullopt);

    const std::optional<tessarine_client::Project>& project() const { return project_; }
    bool isRunning() const { return running_; }
    QString statusText() const;
    // Every status the running export showed, in order (tests read the sequence).
    const QStringList& statusHistory() const { return history_; }
    QString infoText() const;
    DialogActionButton* exportButton() const { return exportButton_; }
    DialogActionButton* cancelButton() const { return cancelButton_; }

    QCoro::Task<void> runExport();

private:
    ProviderContainer& container_;
    std::optional<tessarine_client::Project> given_;
    std::optional<tessarine_client::Project> project_;
    QPointer<QWidget> context_;
    bool running_ = false;
    std::optional<QString> status_;
    QStringList history_;

    QStackedLayout* stack_ = nullptr;
    QWidget* info_ = nullptr;
    QLabel* infoLine_ = nullptr;
    QWidget* progressView_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    DialogActionButton* exportButton_ = nullptr;
    DialogActionButton* cancelButton_ = nullptr;

    TessarineDialog* frame() const;
    void render();
    void setStatus(std::optional<QString> text);
};

}  // namespace export_screens
}  // namespace tessarine_studio
