#pragma once

// The snapshot comparison: the snapshot and the current text side by side, removed words red on
// the left, added words green on the right. The word diff runs on a worker; "Comparing…" shows
// meanwhile.

#include "features/manuscript/review/review_widgets.h"
#include "features/manuscript/review/word_diff.h"

#include "protocol/definitions/scene_comments_revisions_and_tags.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace rich_text_editor {
class RichController;
class RichEditor;
}  // namespace rich_text_editor

namespace tessarine_studio {

class RevisionDiffView : public QWidget {
    Q_OBJECT
public:
    RevisionDiffView(const tessarine_client::SceneRevision& revision, const std::optional<QString>& currentContent,
                     QWidget* parent = nullptr);
    ~RevisionDiffView() override;

    bool isComparing() const { return comparing_; }
    const std::vector<DiffOp>& ops() const { return ops_; }
    rich_text_editor::RichController* leftController() const { return left_.get(); }
    rich_text_editor::RichController* rightController() const { return right_.get(); }

Q_SIGNALS:
    void compared();

private:
    void show(std::vector<DiffOp> ops);

    bool comparing_ = true;
    std::vector<DiffOp> ops_;
    std::unique_ptr<rich_text_editor::RichController> left_;
    std::unique_ptr<rich_text_editor::RichController> right_;
    QLabel* comparingLabel_ = nullptr;
    QWidget* panes_ = nullptr;
};

// Shows the comparison; restoring asks first and then runs `restore` with the snapshot's content.
// Completes when the dialog closes.
QCoro::Task<void> showRevisionDiff(QWidget* context, tessarine_client::SceneRevision revision,
                                   std::optional<QString> currentContent, bool canRestore,
                                   std::function<void(const QString& content)> restore);

// "Replace the current scene content with "<title>"? This cannot be undone." and its answer.
QCoro::Task<bool> confirmRestore(QWidget* context, QString title);

}  // namespace tessarine_studio
