#pragma once

// The community discussions' state: the feed with its filter, the author's own posts and votes,
// the comments of a post, and the moderators' queues with their decisions. Everything is read
// straight from the server (no cache, no queue) and read again after each write. The current
// author is read when an operation runs, not watched.

#include "features/social/discussion_text.h"

#include "core/state/fetch_notifier.h"
#include "core/state/provider.h"

#include "protocol/definitions/discussion_and_favourite_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tessarine_studio {

using DiscussionPostList = std::vector<tessarine_client::DiscussionPost>;
using DiscussionCommentList = std::vector<tessarine_client::DiscussionComment>;
using DiscussionVoteList = std::vector<tessarine_client::DiscussionVote>;

// The approved posts the server lists for the filter (always its first page), in its order. The
// filter lives for the run, through every reload.
class DiscussionFeedNotifier : public FetchNotifier<DiscussionPostList> {
public:
    // Sets the filter (empty texts are none; blanks are sent) and loads again.
    void filter(const QString& search, const std::optional<QString>& tag);
    void refresh();
    const DiscussionFilter& currentFilter() const { return filter_; }

protected:
    QCoro::Task<DiscussionPostList> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("DiscussionFeedNotifier"); }

private:
    DiscussionFilter filter_;
};
extern const NotifierProvider<DiscussionFeedNotifier> discussionFeedProvider;

// The signed-in author's posts in every state; empty without an author.
class MyPostsNotifier : public FetchNotifier<DiscussionPostList> {
public:
    void refresh();

protected:
    QCoro::Task<DiscussionPostList> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("MyPostsNotifier"); }
};
extern const NotifierProvider<MyPostsNotifier> myPostsProvider;

// The signed-in author's votes; empty without an author. A vote is sent as given; the counts and
// the highlighted arrow follow the lists read again afterwards. Without an author nothing is
// sent. Failures reach the caller, and then nothing is read again.
class MyVotesNotifier : public FetchNotifier<DiscussionVoteList> {
public:
    // Then the votes and the feed are read again.
    QCoro::Task<void> votePost(tessarine_client::UuidValue postId, std::int64_t value);
    // Then only the votes: the comment's counts change when its post's comments are read again.
    QCoro::Task<void> voteComment(tessarine_client::UuidValue commentId, std::int64_t value);

protected:
    QCoro::Task<DiscussionVoteList> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("MyVotesNotifier"); }

private:
    QCoro::Task<void> sendVote(bool onPost, tessarine_client::UuidValue targetId, std::int64_t value);
};
extern const NotifierProvider<MyVotesNotifier> myVotesProvider;

// The approved comments of one post, in the server's order. The post's panel invalidates its
// entry as it opens, so each opening reads them again.
extern const FutureProviderFamily<DiscussionCommentList, tessarine_client::UuidValue> postCommentsProvider;

// The posts waiting for a moderator, in the server's order. Empty, without asking the server,
// for anyone who is not a moderator. Decisions read the queue again, put their event straight on
// the bus and reload the activity log; failures reach the caller and change nothing.
class PendingPostsNotifier : public FetchNotifier<DiscussionPostList> {
public:
    // Also reads the feed and the own posts again.
    QCoro::Task<void> approve(tessarine_client::UuidValue postId);
    QCoro::Task<void> reject(tessarine_client::UuidValue postId);

protected:
    QCoro::Task<DiscussionPostList> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("PendingPostsNotifier"); }

private:
    // The title of the post in the last queue that arrived; empty when it is not there.
    QString titleOf(const tessarine_client::UuidValue& postId) const;
};
extern const NotifierProvider<PendingPostsNotifier> pendingPostsProvider;

class PendingCommentsNotifier : public FetchNotifier<DiscussionCommentList> {
public:
    // Also reads the feed, the own posts and every post's comments again.
    QCoro::Task<void> approve(tessarine_client::UuidValue commentId);
    QCoro::Task<void> reject(tessarine_client::UuidValue commentId);

protected:
    QCoro::Task<DiscussionCommentList> fetch(Ref ref) override;
    QString owner() const override { return QStringLiteral("PendingCommentsNotifier"); }
};
extern const NotifierProvider<PendingCommentsNotifier> pendingCommentsProvider;

// Expires with the container: a write of the social screens answered after the container went
// touches nothing.
std::weak_ptr<const int> socialLifetime(ProviderContainer& container);

// Sends a new post; it waits for a moderator. The dialog fires its event, and only while it is
// still open. Failures reach the caller.
QCoro::Task<void> submitDiscussionPost(ProviderContainer& container, tessarine_client::UuidValue authorId,
                                       QString title, QString body, std::vector<std::string> tags);
// Sends a comment on the post, then reads the post's comments again and fires the comment's
// event (carrying the post's title) through AppEvent::fire. Failures reach the caller with
// nothing read or fired.
QCoro::Task<void> submitDiscussionComment(ProviderContainer& container, tessarine_client::UuidValue authorId,
                                          tessarine_client::DiscussionPost post, QString body);

}  // namespace tessarine_studio
