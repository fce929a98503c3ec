/*
 * Loads the discussion feed, the author's posts and votes, comments and moderation queues from the
 * server, and sends votes, decisions and new texts back. Reads that depend on the author wait for
 * the profile and give an empty list without one. Writes do not edit the loaded lists: after the
 * server has answered, most invalidate the providers concerned so that they are read again. A
 * write that goes on to use the container takes a lifetime token before its await and checks it
 * afterwards, because the container may be gone by then. A failed call throws before any
 * invalidation or event.
 */
#include "features/social/discussion_providers.h"

#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

namespace tessarine_studio {

using tessarine_client::AuthorProfile;
using tessarine_client::DiscussionPost;
using tessarine_client::UuidValue;

namespace {

template <typename R>
std::vector<R> listOf(const tessarine_client::RecordList<R>& records) {
    return std::vector<R>(records.begin(), records.end());
}

// The signed-in author for a read that is starting: a profile still loading (just after sign-in)
// is waited for; none when nobody is signed in.
QCoro::Task<std::optional<AuthorProfile>> authorForRead(Ref ref) {
    // A profile that fails to load counts as nobody signed in, so the lists built on it come back
    // empty instead of showing that error.
    try {
        co_return co_await ref.read(authorProfileProvider.future());
    } catch (...) {
        co_return std::nullopt;
    }
}

// The signed-in author at this moment, for a write; none while none is loaded.
std::optional<AuthorProfile> authorNow(ProviderContainer& container) {
    // An error counts as no author even if a value is present. The profile is returned as a copy,
    // so callers can hold it across an await.
    const auto profile = container.read(authorProfileProvider);
    if (profile.hasError() || !profile.valueOrNull()) return std::nullopt;
    return *profile.valueOrNull();
}

std::shared_ptr<tessarine_client::Client> clientOf(ProviderContainer& container) {
    return container.read(clientProvider);
}

// A moderation decision: the event goes straight on the bus (no notification), then the log is
// read again.
void announceDecision(ProviderContainer& container, AppEventPtr event) {
    appEventBus.fire(event);
    container.invalidate(authorActivityLogProvider);
}

}  // namespace

// Lives as long as the container: a write answered after it went touches nothing.
const Provider<std::shared_ptr<const int>> socialAliveProvider{
    "socialAliveProvider", [](Ref) { return std::shared_ptr<const int>(std::make_shared<int>(0)); }};

// Only a weak pointer is handed out: a waiting write that held a shared one would keep the token
// alive itself, and its expired() check could never succeed. The number stored in the token has no
// meaning.
std::weak_ptr<const int> socialLifetime(ProviderContainer& container) { return container.read(socialAliveProvider); }

// ---- the feed -----------------------------------------------------------------------------------

void DiscussionFeedNotifier::filter(const QString& search, const std::optional<QString>& tag) {
    // The filter must be stored before the refresh, since fetch takes it from filter_ and not as
    // an argument.
    filter_ = discussionFilter(search, tag);
    refresh();
}

void DiscussionFeedNotifier::refresh() { ref().container().invalidate(discussionFeedProvider); }

QCoro::Task<DiscussionPostList> DiscussionFeedNotifier::fetch(Ref ref) {
    // The request works on its own copy, as filter() may replace filter_ while the answer is
    // awaited.
    const DiscussionFilter wanted = filter_;
    auto client = ref.read(clientProvider);
    co_return listOf(co_await client->discussion.getPosts(wanted.tag, wanted.search, 0));
}

const NotifierProvider<DiscussionFeedNotifier> discussionFeedProvider{"discussionFeedProvider", {kUserDataTag}};

// ---- the author's posts and votes -----------------------------------------------------------------

void MyPostsNotifier::refresh() { ref().container().invalidate(myPostsProvider); }

QCoro::Task<DiscussionPostList> MyPostsNotifier::fetch(Ref ref) {
    const auto author = co_await authorForRead(ref);
    // The wait for the profile may outlast this provider, so mounted() is checked before ref is
    // used again.
    if (!author || !ref.mounted()) co_return DiscussionPostList{};
    auto client = ref.read(clientProvider);
    co_return listOf(co_await client->discussion.getMyPosts(author->id));
}

const NotifierProvider<MyPostsNotifier> myPostsProvider{"myPostsProvider", {kUserDataTag}};

QCoro::Task<DiscussionVoteList> MyVotesNotifier::fetch(Ref ref) {
    const auto author = co_await authorForRead(ref);
    if (!author || !ref.mounted()) co_return DiscussionVoteList{};
    auto client = ref.read(clientProvider);
    co_return listOf(co_await client->discussion.getMyVotes(author->id));
}

QCoro::Task<void> MyVotesNotifier::votePost(UuidValue postId, std::int64_t value) {
    return sendVote(true, postId, value);
}

QCoro::Task<void> MyVotesNotifier::voteComment(UuidValue commentId, std::int64_t value) {
    return sendVote(false, commentId, value);
}

// Shared by votes on posts and on comments. Without a loaded author it ends quietly: nothing is
// sent and nothing is thrown, so a caller cannot tell this from a vote that was sent.
QCoro::Task<void> MyVotesNotifier::sendVote(bool onPost, UuidValue targetId, std::int64_t value) {
    // The container is fetched now because the notifier itself may be gone after the await; from
    // there on only locals are used, and the container only once the token shows that it is still
    // there.
    ProviderContainer& container = ref().container();
    const auto alive = lifetime();
    const auto author = authorNow(container);
    if (!author) co_return;
    auto client = clientOf(container);
    if (onPost) co_await client->discussion.votePost(author->id, targetId, value);
    else co_await client->discussion.voteComment(author->id, targetId, value);
    if (alive.expired()) co_return;
    container.invalidate(myVotesProvider);
    // A comment's counts change only when its post's comments are read again.
    if (onPost) container.invalidate(discussionFeedProvider);
}

const NotifierProvider<MyVotesNotifier> myVotesProvider{"myVotesProvider", {kUserDataTag}};

// ---- comments -------------------------------------------------------------------------------------

const FutureProviderFamily<DiscussionCommentList, UuidValue> postCommentsProvider{
    "postCommentsProvider",
    [](Ref ref, UuidValue postId) -> QCoro::Task<DiscussionCommentList> {
        // Comments are held per post id, so one post's list can be read again without the others.
        // No author is needed for this read.
        auto client = ref.read(clientProvider);
        co_return listOf(co_await client->discussion.getComments(postId));
    },
    {kUserDataTag}};

// ---- the moderators' queues -------------------------------------------------------------------------

QCoro::Task<DiscussionPostList> PendingPostsNotifier::fetch(Ref ref) {
    const auto author = co_await authorForRead(ref);
    // Someone who is not a moderator gets an empty queue without a request being sent.
    if (!author || !author->isModerator || !ref.mounted()) co_return DiscussionPostList{};
    auto client = ref.read(clientProvider);
    co_return listOf(co_await client->discussion.getPendingPosts(author->id));
}

// Looks only in the queue as it is loaded now; the result is empty when the queue has no value or
// no longer holds the post.
QString PendingPostsNotifier::titleOf(const UuidValue& postId) const {
    if (const DiscussionPostList* queue = state().valueOrNull())
        for (const DiscussionPost& p : *queue)
            if (p.id == postId) return QString::fromStdString(p.title);
    return QString();
}

QCoro::Task<void> PendingPostsNotifier::approve(UuidValue postId) {
    ProviderContainer& container = ref().container();
    const auto alive = lifetime();
    const auto author = authorNow(container);
    if (!author) co_return;
    // The title is taken before the call, while the post is still in the loaded queue; the event
    // needs it after the queue has been invalidated.
    const QString title = titleOf(postId);
    auto client = clientOf(container);
    co_await client->discussion.approvePost(postId, author->id);
    if (alive.expired()) co_return;
    // An approved post leaves the queue and can appear in the feed, and its author's own list may
    // show it differently, so all three are read again.
    container.invalidate(pendingPostsProvider);
    container.invalidate(discussionFeedProvider);
    container.invalidate(myPostsProvider);
    announceDecision(container, std::make_shared<DiscussionPostApprovedEvent>(title));
}

QCoro::Task<void> PendingPostsNotifier::reject(UuidValue postId) {
    ProviderContainer& container = ref().container();
    const auto alive = lifetime();
    // Taken before the await for the same reason as in approve: afterwards the queue may have been
    // read again without this post.
    const QString title = titleOf(postId);
    auto client = clientOf(container);
    co_await client->discussion.rejectPost(postId);
    if (alive.expired()) co_return;
    container.invalidate(pendingPostsProvider);
    announceDecision(container, std::make_shared<DiscussionPostRejectedEvent>(title));
}

const NotifierProvider<PendingPostsNotifier> pendingPostsProvider{"pendingPostsProvider", {kUserDataTag}};

QCoro::Task<DiscussionCommentList> PendingCommentsNotifier::fetch(Ref ref) {
    const auto author = co_await authorForRead(ref);
    if (!author || !author->isModerator || !ref.mounted()) co_return DiscussionCommentList{};
    auto client = ref.read(clientProvider);
    // The server is given the moderator's author id, taken from the profile that was just checked.
    co_return listOf(co_await client->discussion.getPendingComments(author->id));
}

QCoro::Task<void> PendingCommentsNotifier::approve(UuidValue commentId) {
    ProviderContainer& container = ref().container();
    const auto alive = lifetime();
    const auto author = authorNow(container);
    if (!author) co_return;
    auto client = clientOf(container);
    co_await client->discussion.approveComment(commentId, author->id);
    if (alive.expired()) co_return;
    container.invalidate(pendingCommentsProvider);
    container.invalidate(discussionFeedProvider);
    container.invalidate(myPostsProvider);
    // Only the comment's id is known here, not its post, so the comments of every post are
    // invalidated rather than one list.
    container.invalidate(postCommentsProvider);
    announceDecision(container, std::make_shared<DiscussionCommentApprovedEvent>());
}

QCoro::Task<void> PendingCommentsNotifier::reject(UuidValue commentId) {
    ProviderContainer& container = ref().container();
    const auto alive = lifetime();
    auto client = clientOf(container);
    co_await client->discussion.rejectComment(commentId);
    if (alive.expired()) co_return;
    // A rejected comment was still waiting in the queue, so the feed and the comment lists are
    // left as they are.
    container.invalidate(pendingCommentsProvider);
    announceDecision(container, std::make_shared<DiscussionCommentRejectedEvent>());
}

const NotifierProvider<PendingCommentsNotifier> pendingCommentsProvider{"pendingCommentsProvider", {kUserDataTag}};

// ---- new posts and comments -------------------------------------------------------------------------

QCoro::Task<void> submitDiscussionPost(ProviderContainer& container, UuidValue authorId, QString title, QString body,
                                       std::vector<std::string> tags) {
    // Title, body and tags are taken by value so that they live in the coroutine while it waits.
    // Nothing is used after the await, so no lifetime check is needed.
    auto client = clientOf(container);
    (void)co_await client->discussion.createPost(authorId, title.toStdString(), body.toStdString(), tags);
}

QCoro::Task<void> submitDiscussionComment(ProviderContainer& container, UuidValue authorId, DiscussionPost post,
                                          QString body) {
    auto client = clientOf(container);
    // A free function has no notifier lifetime to ask, so the token comes from the container, and
    // must be read before the await while the container is surely there.
    const std::weak_ptr<const int> alive = socialLifetime(container);
    (void)co_await client->discussion.createComment(authorId, post.id, body.toStdString(), std::nullopt);
    if (alive.expired()) co_return;
    // The post is known here, so only its own comments are read again. The event takes its title
    // from the copy of the post held by this coroutine, not from a loaded list.
    container.invalidate(postCommentsProvider(post.id));
    AppEvent::fire(container, std::make_shared<DiscussionCommentCreatedEvent>(QString::fromStdString(post.title)));
}

}  // namespace tessarine_studio
