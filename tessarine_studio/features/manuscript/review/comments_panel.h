#pragma once

// The comments panel: a composer that anchors a comment to the editor's selection, and the
// scene's threads with their replies, reply composers, resolve and delete. Comments live on the
// server only: a failed write shows its message and the typed text stays in its field.

#include "features/manuscript/review/review_widgets.h"

#include "protocol/definitions/scene_comments_revisions_and_tags.h"

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;
class WidgetBinding;
class CommentThreadView;

struct CommentThread {
    tessarine_client::SceneComment comment;
    std::vector<tessarine_client::SceneComment> replies;  // oldest first
};

// The threads to show: top-level comments (open ones only unless resolved ones are shown),
// unanchored first, then by anchor; each with all its replies.
std::vector<CommentThread> commentThreads(const std::vector<tessarine_client::SceneComment>& comments,
                                          bool showResolved);

class CommentsPanel : public QWidget {
    Q_OBJECT
public:
    CommentsPanel(ProviderContainer& container, EditorStateSource editor,
                  std::optional<tessarine_client::UuidValue> sceneId, ReviewMessage message = {},
                  QWidget* parent = nullptr);

    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId);

    QPlainTextEdit* composer() const { return composer_; }
    QPushButton* addButton() const { return add_; }
    QLabel* resolvedToggle() const { return toggle_; }
    std::vector<CommentThreadView*> threadViews() const;
    bool isPosting() const { return posting_; }

private:
    void render(ConsumerRef& ref);
    void addComment();
    void setPosting(bool posting);

    ProviderContainer& container_;
    EditorStateSource editor_;
    std::optional<tessarine_client::UuidValue> sceneId_;
    ReviewMessage message_;
    bool posting_ = false;
    bool showResolved_ = false;

    QLabel* noScene_ = nullptr;
    QWidget* scenePart_ = nullptr;
    QPlainTextEdit* composer_ = nullptr;
    QPushButton* add_ = nullptr;
    QWidget* addBusy_ = nullptr;
    QLabel* toggle_ = nullptr;
    QLabel* listMessage_ = nullptr;
    QWidget* busy_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    // Thread views by comment id: kept across refreshes so a half-typed reply survives them.
    std::map<tessarine_client::UuidValue, CommentThreadView*> threads_;
    WidgetBinding* binding_ = nullptr;
};

class CommentThreadView : public QWidget {
    Q_OBJECT
public:
    CommentThreadView(ProviderContainer& container, EditorStateSource editor, ReviewMessage message, QWidget* parent);

    void setThread(const CommentThread& thread);
    const CommentThread& thread() const { return thread_; }
    bool isReplying() const { return replying_; }
    bool canJump() const;

    // What the author's clicks run.
    void toggleReply();
    void submitReply();
    void toggleResolve();
    void deleteComment(const tessarine_client::SceneComment& comment);
    void jumpToAnchor();

    QPlainTextEdit* replyField() const { return replyField_; }
    QPushButton* sendButton() const { return send_; }

private:
    void rebuild();
    void setSending(bool sending);

    ProviderContainer& container_;
    EditorStateSource editor_;
    ReviewMessage message_;
    CommentThread thread_;
    bool replying_ = false;
    bool sending_ = false;

    QVBoxLayout* content_ = nullptr;
    QWidget* composer_ = nullptr;
    QPlainTextEdit* replyField_ = nullptr;
    QPushButton* send_ = nullptr;
};

}  // namespace tessarine_studio
