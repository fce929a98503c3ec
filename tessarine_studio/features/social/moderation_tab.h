#pragma once

// The moderators' queue: the pending posts and the pending comments, each card with Approve and
// Reject, which act at once. Anyone may see the tab (the queues stay empty for non-moderators);
// what a moderator may do is the server's to decide.

#include "features/social/discussion_providers.h"

#include <QWidget>

class QToolButton;

namespace tessarine_studio {

class ConsumerRef;
class LoadingPage;
class ProviderContainer;
class SegmentedControl;
class WidgetBinding;

// One card of the queue: the writer, the age, the title and the body cut to 300 characters and
// the tags (posts), or the whole body (comments), with the two buttons at the right.
class PendingCard final : public QWidget {
    Q_OBJECT
public:
    PendingCard(const tessarine_client::DiscussionPost& post, QWidget* parent = nullptr);
    PendingCard(const tessarine_client::DiscussionComment& comment, QWidget* parent = nullptr);
    const tessarine_client::UuidValue& targetId() const { return id_; }
    QToolButton* approveButton() const { return approve_; }
    QToolButton* rejectButton() const { return reject_; }

private:
    QWidget* actions();
    tessarine_client::UuidValue id_;
    QToolButton* approve_ = nullptr;
    QToolButton* reject_ = nullptr;
};

class ModerationTab final : public QWidget {
    Q_OBJECT
public:
    explicit ModerationTab(ProviderContainer& container, QWidget* parent = nullptr);

    SegmentedControl* subTabs() const { return tabs_; }
    bool showsComments() const { return comments_; }
    LoadingPage* queuePage() const { return page_; }
    QList<PendingCard*> cards() const;

private:
    void render(ConsumerRef& ref);
    void showCards(QList<QWidget*> cards);

    ProviderContainer& container_;
    SegmentedControl* tabs_;
    LoadingPage* page_;
    QWidget* cardsBox_;
    WidgetBinding* binding_;
    bool comments_ = false;
    // What the cards show, held so that a new list is told from a reload of the same one.
    AsyncValue<DiscussionPostList> shownPosts_;
    AsyncValue<DiscussionCommentList> shownComments_;
    bool cardsOfComments_ = false;
};

}  // namespace tessarine_studio
