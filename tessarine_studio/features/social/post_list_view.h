#pragma once

// The discussion feed as a list: one painted tile per post (avatar, title, writer, the first
// four tags, the vote row, the comment count and the age). A click on a chip asks for its tag, on
// an arrow for a vote, anywhere else selects the post; nothing here talks to the server.

#include "features/social/discussion_painting.h"
#include "features/social/discussion_providers.h"
#include "features/social/voted_list_model.h"

#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace tessarine_studio {

class PostListModel final : public VotedListModel<tessarine_client::DiscussionPost> {
public:
    using VotedListModel::VotedListModel;

    void setPosts(DiscussionPostList posts) { setRecords(std::move(posts)); }
    const DiscussionPostList& posts() const { return records(); }
    void setSelectedId(std::optional<tessarine_client::UuidValue> id);
    bool isSelected(const tessarine_client::UuidValue& id) const { return selected_ && *selected_ == id; }

protected:
    QString textOf(const tessarine_client::DiscussionPost& post) const override {
        return QString::fromStdString(post.title);
    }

private:
    std::optional<tessarine_client::UuidValue> selected_;
};

// Where the parts of one tile lie, for painting and for clicks alike.
struct PostTileLayout {
    QRect avatar;
    QRect title;
    int titleLines = 1;
    QRect writer;
    std::vector<ChipGeometry> chips;
    QRect votes;  // the whole vote row
    QRect upArrow;
    QRect downArrow;
    QRect comments;
    QRect age;
};

class PostTileDelegate final : public QStyledItemDelegate {
public:
    explicit PostTileDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    std::function<void(const tessarine_client::DiscussionPost&)> onSelect;
    std::function<void(const QString& tag)> onTag;
    std::function<void(const tessarine_client::UuidValue& postId, int value)> onVote;
    // The time ages are measured against; the clock of the run unless a test sets it.
    std::function<tessarine_client::DateTime()> now = [] { return tessarine_client::DateTime::now(); };

    static PostTileLayout layoutFor(const QRect& rect, const tessarine_client::DiscussionPost& post, const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

class PostListView final : public QListView {
    Q_OBJECT
public:
    explicit PostListView(QWidget* parent = nullptr);
    PostListModel* postModel() const { return model_; }
    PostTileDelegate* tileDelegate() const { return delegate_; }
    // The tile's parts in view coordinates (tests click them).
    PostTileLayout tileLayout(int row) const;

private:
    PostListModel* model_;
    PostTileDelegate* delegate_;
};

}  // namespace tessarine_studio
