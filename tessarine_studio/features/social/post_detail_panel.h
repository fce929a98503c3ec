#pragma once

// One discussion post in full: title, writer, vote row, every tag, the body as plain text, the
// comment field and the approved comments, each with its own vote row. The panel belongs to one
// post id; it is given a fresh copy of the post when its tile is chosen again, and reads the
// post's comments again each time it opens.

#include "features/social/discussion_providers.h"
#include "features/social/voted_list_model.h"

#include <QListView>
#include <QScrollArea>
#include <QStyledItemDelegate>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tessarine_studio {

class LoadingPage;
class ProviderContainer;
class TagChipsWidget;
class VoteRowWidget;
class WidgetBinding;

class CommentListModel final : public VotedListModel<tessarine_client::DiscussionComment> {
public:
    using VotedListModel::VotedListModel;
    void setComments(DiscussionCommentList comments) { setRecords(std::move(comments)); }

protected:
    QString textOf(const tessarine_client::DiscussionComment& comment) const override {
        return QString::fromStdString(comment.body);
    }
};

// Where a comment card's parts lie.
struct CommentCardLayout {
    QRect card;
    QRect avatar;
    QRect name;
    QRect votes;
    QRect upArrow;
    QRect downArrow;
    QRect body;
};

class CommentCardDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::function<void(const tessarine_client::UuidValue& commentId, int value)> onVote;
    std::function<tessarine_client::DateTime()> now = [] { return tessarine_client::DateTime::now(); };

    static CommentCardLayout layoutFor(const QRect& rect, const tessarine_client::DiscussionComment& comment,
                                       const QFont& font);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// The comments as one list that grows with its rows; the panel around it scrolls.
class CommentListView final : public QListView {
    Q_OBJECT
public:
    explicit CommentListView(QWidget* parent = nullptr);
    CommentListModel* commentModel() const { return model_; }
    CommentCardDelegate* cardDelegate() const { return delegate_; }
    CommentCardLayout cardLayout(int row) const;
    // Sets the height to what the rows take in the current width.
    void fitToRows();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CommentListModel* model_;
    CommentCardDelegate* delegate_;
    int fittedWidth_ = -1;
};

class PostDetailPanel final : public QScrollArea {
    Q_OBJECT
public:
    PostDetailPanel(ProviderContainer& container, tessarine_client::DiscussionPost post, bool narrow,
                    QWidget* parent = nullptr);

    const tessarine_client::UuidValue& postId() const { return post_.id; }
    // A fresh copy of the same post: its title, body, tags and counts show; the comment field
    // keeps what was typed.
    void setPost(tessarine_client::DiscussionPost post);

    std::function<void(const QString& tag)> onTag;

    QLabel* titleLabel() const { return title_; }
    QLabel* bodyLabel() const { return body_; }
    QLabel* dividerLabel() const { return divider_; }
    VoteRowWidget* voteRow() const { return votes_; }
    TagChipsWidget* tagChips() const { return chips_; }
    QPlainTextEdit* commentField() const { return commentField_; }
    QPushButton* postButton() const { return postButton_; }
    CommentListView* comments() const { return comments_; }
    LoadingPage* commentsPage() const { return commentsPage_; }
    bool isSending() const { return sending_; }

private:
    void showPost();
    void submitComment();
    QCoro::Task<void> sendComment(QString text);
    void setSending(bool sending);

    ProviderContainer& container_;
    tessarine_client::DiscussionPost post_;
    QLabel* title_;
    QLabel* writer_;
    QLabel* age_;
    VoteRowWidget* votes_;
    TagChipsWidget* chips_;
    QLabel* body_;
    QLabel* divider_ = nullptr;
    QPlainTextEdit* commentField_;
    QPushButton* postButton_;
    CommentListView* comments_;
    LoadingPage* commentsPage_;
    QWidget* header_;
    WidgetBinding* binding_;
    AsyncValue<DiscussionCommentList> shownComments_;
    bool sending_ = false;
};

}  // namespace tessarine_studio
