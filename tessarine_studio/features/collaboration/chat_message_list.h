#pragma once

// The list of a chat's messages: a model over the shared append-only log (new messages arrive as
// inserted rows, nothing is copied) and a delegate that paints each bubble, with row heights kept
// per width so that scrolling lays out nothing again.

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include <memory>

namespace tessarine_studio {

class ChatLog;

class ChatMessageModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Shows the log's first `count` messages; a new log starts over, the same log only grows.
    void show(std::shared_ptr<const ChatLog> log, std::size_t count);
    const ChatLog* log() const { return log_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const ChatLog> log_;
    int count_ = 0;
};

class ChatBubbleDelegate : public QStyledItemDelegate {
public:
    ChatBubbleDelegate(const ChatMessageModel* model, QListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int textWidth(int rowWidth) const;
    const ChatMessageModel* model_;
    QListView* view_;
    QFont nameFont_;
    QFont textFont_;
    QFont timeFont_;
    mutable int cachedWidth_ = -1;
    mutable QHash<int, int> heights_;
};

class ChatMessageList : public QListView {
public:
    explicit ChatMessageList(QWidget* parent = nullptr);
    ChatMessageModel* messages() const { return model_; }

private:
    ChatMessageModel* model_;
};

}  // namespace tessarine_studio
