/*
 * Reads a scene's or book's review data from the server and carries out the writes on it. The
 * reads are providers that give an empty list, without a call, when they lack an id or a profile.
 * An action awaits its server call first and only after success invalidates the lists it affects;
 * except for unresolving and accepting an invite, it also fires an app event. Comment and
 * collaborator actions log a failure and rethrow it, while revision actions let it pass unlogged.
 * Arguments come by value so they survive suspension, but the scope is a reference and must
 * outlive the action.
 */
#include "features/manuscript/review/review_actions.h"

#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/session/auth_invalidation.h"
#include "core/providers/current_author.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QDebug>

namespace tessarine_studio {

namespace tc = tessarine_client;
using tc::UuidValue;

namespace {

// Both overloads hand out a shared_ptr. A caller that keeps it, in a local or as a temporary
// within the co_await expression, holds the client alive until the reply arrives.
std::shared_ptr<tc::Client> clientOf(const Ref& ref) { return ref.read(clientProvider); }
std::shared_ptr<tc::Client> clientOf(ProviderContainer& scope) { return scope.read(clientProvider); }

// Logs the message followed by the error's text. The text is reached by rethrowing the pointer, so
// it must not be null; the callers pass current_exception() from inside a catch block. Anything
// not derived from std::exception is logged as "unknown error".
void print(const char* message, const std::exception_ptr& error) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    qWarning().noquote() << QString::fromUtf8(message) + text;
}

// Throws instead of returning null, so calling it inside an action's try block makes a missing
// sign-in fail, log and reach the caller like a server error. The reference points at data held
// elsewhere: copy what is needed before the first co_await, as both callers do.
const tc::AuthorProfile& signedInAuthor() {
    const tc::AuthorProfile* author = currentAuthor();
    if (!author) throw std::runtime_error("No author is signed in");
    return *author;
}

// One change of a collaborator can alter three lists: the book's own collaborators, the author's
// books that have any, and the books shared with the author. A new action that changes
// collaborators should go through here so that none of them stays stale.
void invalidateCollaborators(ProviderContainer& scope, const UuidValue& bookId) {
    scope.invalidate(collaboratorsProvider(OptionalId(bookId)));
    scope.invalidate(mySharedBooksProvider);
    scope.invalidate(sharedWithMeProvider);
}

}  // namespace

// Keyed by scene id, one list per scene. The comment actions invalidate exactly the key of the
// scene they touched, so other scenes' lists are left alone.
const FutureProviderFamily<std::vector<tc::SceneComment>, OptionalId> sceneCommentsProvider{
    "sceneCommentsProvider",
    [](Ref ref, OptionalId sceneId) -> QCoro::Task<std::vector<tc::SceneComment>> {
        if (!sceneId) co_return {};
        const auto client = clientOf(ref);
        // Copied out of the optional into the coroutine's frame, where it lives across the await.
        const auto id = *sceneId;
        auto list = co_await client->comment.getCommentsForScene(id);
        // The client's list is copied element by element, since the provider promises a
        // std::vector.
        co_return std::vector<tc::SceneComment>(list.begin(), list.end());
    },
    {kUserDataTag}};

// Same shape as the comments list, but refreshed by the revision actions after a snapshot is
// created or deleted.
const FutureProviderFamily<std::vector<tc::SceneRevision>, OptionalId> sceneRevisionsProvider{
    "sceneRevisionsProvider",
    [](Ref ref, OptionalId sceneId) -> QCoro::Task<std::vector<tc::SceneRevision>> {
        if (!sceneId) co_return {};
        const auto client = clientOf(ref);
        const auto id = *sceneId;
        auto list = co_await client->sceneRevisions.getRevisionsForScene(id);
        co_return std::vector<tc::SceneRevision>(list.begin(), list.end());
    },
    {kUserDataTag}};

const FutureProviderFamily<std::vector<tc::SceneTag>, OptionalId> sceneTagsProvider{
    "sceneTagsProvider",
    [](Ref ref, OptionalId sceneId) -> QCoro::Task<std::vector<tc::SceneTag>> {
        // No scene, no call.
        if (!sceneId) co_return {};
        const auto client = clientOf(ref);
        const auto id = *sceneId;
        auto list = co_await client->sceneTags.getTagsForScene(id);
        co_return std::vector<tc::SceneTag>(list.begin(), list.end());
    },
    {kUserDataTag}};

// Takes a project id where sceneTagsProvider takes a scene id. Both keys are OptionalId, so the
// compiler does not notice if they are swapped.
const FutureProviderFamily<std::vector<tc::SceneTag>, OptionalId> projectTagsProvider{
    "projectTagsProvider",
    [](Ref ref, OptionalId projectId) -> QCoro::Task<std::vector<tc::SceneTag>> {
        if (!projectId) co_return {};
        const auto client = clientOf(ref);
        const auto id = *projectId;
        auto list = co_await client->sceneTags.getAllTags(id);
        co_return std::vector<tc::SceneTag>(list.begin(), list.end());
    },
    {kUserDataTag}};

// Depends on the book id alone, unlike the two shared lists below, which follow the signed-in
// author's profile.
const FutureProviderFamily<std::vector<tc::BookCollaborator>, OptionalId> collaboratorsProvider{
    "collaboratorsProvider",
    [](Ref ref, OptionalId bookId) -> QCoro::Task<std::vector<tc::BookCollaborator>> {
        if (!bookId) co_return {};
        const auto client = clientOf(ref);
        const auto id = *bookId;
        auto list = co_await client->collaborator.getCollaboratorsForBook(id);
        co_return std::vector<tc::BookCollaborator>(list.begin(), list.end());
    },
    {kUserDataTag}};

const FutureProvider<std::vector<tc::Book>> mySharedBooksProvider{
    "mySharedBooksProvider",
    [](Ref ref) -> QCoro::Task<std::vector<tc::Book>> {
        // Follows the profile: empty while it loads or has failed, and read again once it is there.
        const auto profile = ref.watch(authorProfileProvider);
        if (!profile.valueOrNull()) co_return {};
        const auto id = profile.valueOrNull()->id;
        const auto client = clientOf(ref);
        auto list = co_await client->collaborator.getMyBooksWithCollaborators(id);
        co_return std::vector<tc::Book>(list.begin(), list.end());
    },
    {kUserDataTag}};

const FutureProvider<std::vector<tc::BookCollaborator>> sharedWithMeProvider{
    "sharedWithMeProvider",
    [](Ref ref) -> QCoro::Task<std::vector<tc::BookCollaborator>> {
        // Follows the profile: empty while it loads or has failed, and read again once it is there.
        const auto profile = ref.watch(authorProfileProvider);
        if (!profile.valueOrNull()) co_return {};
        const auto id = profile.valueOrNull()->id;
        const auto client = clientOf(ref);
        auto list = co_await client->collaborator.getSharedWithMe(id);
        co_return std::vector<tc::BookCollaborator>(list.begin(), list.end());
    },
    {kUserDataTag}};

// The stored comment returned by the server is the result, not the one built here. Fields are
// filled from the author before the await, so a sign-out during the call does not touch them.
QCoro::Task<tc::SceneComment> CommentActions::createComment(ProviderContainer& scope, UuidValue sceneId,
                                                            std::optional<int> anchorIndex,
                                                            std::optional<int> anchorLength,
                                                            std::optional<std::string> anchorQuote, std::string body) {
    // Declared outside the try so the result outlives it. The dereference at the end holds because
    // the catch block always rethrows: getting past it means the value was set. The other actions
    // with an optional result work the same way.
    std::optional<tc::SceneComment> stored;
    try {
        const tc::AuthorProfile& author = signedInAuthor();
        tc::SceneComment comment;
        comment.sceneId = sceneId;
        comment.authorProfileId = author.id;
        comment.authorPenName = author.penName;
        comment.body = body;
        // An absent index or length leaves the field as the comment was constructed. The three
        // anchor parts are set independently; nothing here checks that they come together.
        if (anchorIndex) comment.anchorIndex = *anchorIndex;
        if (anchorLength) comment.anchorLength = *anchorLength;
        comment.anchorQuote = anchorQuote;
        comment.createdAt = tc::DateTime::now();
        stored = co_await clientOf(scope)->comment.createComment(comment);
    } catch (...) {
        print("Error creating comment: ", std::current_exception());
        throw;
    }
    // Reached only when the write went through, so a failed one neither reloads the list nor
    // announces a comment.
    scope.invalidate(sceneCommentsProvider(OptionalId(sceneId)));
    AppEvent::fire(scope, std::make_shared<SceneCommentCreatedEvent>());
    co_return *stored;
}

// The parent id alone places the reply in its thread; the scene id is not sent and serves only to
// refresh the right list.
QCoro::Task<tc::SceneComment> CommentActions::reply(ProviderContainer& scope, UuidValue parentId, std::string body,
                                                    UuidValue sceneId) {
    std::optional<tc::SceneComment> stored;
    try {
        const tc::AuthorProfile& author = signedInAuthor();
        const UuidValue authorId = author.id;
        // The call takes a plain string, so an author without a pen name sends an empty one,
        // whereas createComment passes the optional on as it is.
        const std::string penName = author.penName.value_or(std::string());
        stored = co_await clientOf(scope)->comment.replyToComment(parentId, body, authorId, penName);
    } catch (...) {
        print("Error replying to comment: ", std::current_exception());
        throw;
    }
    scope.invalidate(sceneCommentsProvider(OptionalId(sceneId)));
    // A reply announces itself with the same event as a new top-level comment, so listeners see no
    // difference in type.
    AppEvent::fire(scope, std::make_shared<SceneCommentCreatedEvent>());
    co_return *stored;
}

// There are three outcomes: true after a deletion, false when the server declined, and an
// exception when the call failed. Only true refreshes the list and fires the event, so callers
// must check the result as well as catch.
QCoro::Task<bool> CommentActions::remove(ProviderContainer& scope, tc::SceneComment comment) {
    bool removed = false;
    try {
        removed = co_await clientOf(scope)->comment.deleteComment(comment.id);
    } catch (...) {
        print("Error deleting comment: ", std::current_exception());
        throw;
    }
    if (removed) {
        scope.invalidate(sceneCommentsProvider(OptionalId(comment.sceneId)));
        AppEvent::fire(scope, std::make_shared<SceneCommentDeletedEvent>());
    }
    co_return removed;
}

// Refreshes by the scene id of the comment passed in, not of the one returned, so the caller's
// copy must carry the right scene.
QCoro::Task<tc::SceneComment> CommentActions::resolve(ProviderContainer& scope, tc::SceneComment comment) {
    std::optional<tc::SceneComment> updated;
    try {
        updated = co_await clientOf(scope)->comment.resolveComment(comment.id);
    } catch (...) {
        print("Error resolving comment: ", std::current_exception());
        throw;
    }
    scope.invalidate(sceneCommentsProvider(OptionalId(comment.sceneId)));
    AppEvent::fire(scope, std::make_shared<SceneCommentResolvedEvent>());
    co_return *updated;
}

// Mirrors resolve but fires no event: listeners hear of a resolve and not of its reversal, while
// the list is refreshed in both cases.
QCoro::Task<tc::SceneComment> CommentActions::unresolve(ProviderContainer& scope, tc::SceneComment comment) {
    std::optional<tc::SceneComment> updated;
    try {
        updated = co_await clientOf(scope)->comment.unresolveComment(comment.id);
    } catch (...) {
        print("Error unresolving comment: ", std::current_exception());
        throw;
    }
    scope.invalidate(sceneCommentsProvider(OptionalId(comment.sceneId)));
    co_return *updated;
}

// Without a try block, a failed call ends the coroutine at the await, with no event, refresh or
// log line. The kind is always manual here.
QCoro::Task<tc::SceneRevision> SceneRevisionActions::createRevision(ProviderContainer& scope,
                                                                    std::optional<std::string> content,
                                                                    UuidValue sceneId, std::string title,
                                                                    int wordCount) {
    tc::SceneRevision revision;
    revision.sceneId = sceneId;
    revision.title = title;
    revision.content = content;
    revision.wordCount = wordCount;
    revision.kind = tc::SceneRevisionKind::manual;
    revision.createdAt = tc::DateTime::now();
    tc::SceneRevision stored = co_await clientOf(scope)->sceneRevisions.createRevision(revision);
    // The event carries the stored revision as the server returned it, and here it goes out before
    // the list is invalidated.
    AppEvent::fire(scope, std::make_shared<SceneSnapshotCreatedEvent>(stored));
    scope.invalidate(sceneRevisionsProvider(OptionalId(sceneId)));
    co_return stored;
}

// The title is not sent to the server; it is passed in for the event, which is fired after the
// revision has been deleted.
QCoro::Task<void> SceneRevisionActions::deleteRevision(ProviderContainer& scope, UuidValue revisionId,
                                                       UuidValue sceneId, std::string title) {
    co_await clientOf(scope)->sceneRevisions.deleteRevision(revisionId);
    AppEvent::fire(scope, std::make_shared<SceneSnapshotDeletedEvent>(QString::fromStdString(title)));
    scope.invalidate(sceneRevisionsProvider(OptionalId(sceneId)));
}

// The book title only feeds the event; the server gets the book id, the identifier as given and
// the role.
QCoro::Task<tc::BookCollaborator> CollaboratorActions::invite(ProviderContainer& scope, UuidValue bookId,
                                                              std::string identifier, tc::BookCollaboratorRole role,
                                                              std::string bookTitle) {
    std::optional<tc::BookCollaborator> record;
    try {
        record = co_await clientOf(scope)->collaborator.inviteCollaborator(bookId, identifier, role);
    } catch (...) {
        print("Error inviting collaborator: ", std::current_exception());
        throw;
    }
    invalidateCollaborators(scope, bookId);
    AppEvent::fire(scope, std::make_shared<CollaboratorInvitedEvent>(*record, QString::fromStdString(bookTitle)));
    co_return *record;
}

// The passed collaborator supplies the record id and the book id. Its old role is not compared
// with the new one, so choosing the same role again still makes the call and fires the event.
QCoro::Task<tc::BookCollaborator> CollaboratorActions::updateRole(ProviderContainer& scope,
                                                                  tc::BookCollaborator collaborator,
                                                                  tc::BookCollaboratorRole role,
                                                                  std::string bookTitle) {
    std::optional<tc::BookCollaborator> record;
    try {
        record = co_await clientOf(scope)->collaborator.updateRole(collaborator.id, role);
    } catch (...) {
        print("Error updating collaborator role: ", std::current_exception());
        throw;
    }
    invalidateCollaborators(scope, collaborator.bookId);
    AppEvent::fire(scope, std::make_shared<CollaboratorRoleChangedEvent>(*record, QString::fromStdString(bookTitle)));
    co_return *record;
}

QCoro::Task<bool> CollaboratorActions::remove(ProviderContainer& scope, tc::BookCollaborator collaborator,
                                              std::string bookTitle) {
    bool removed = false;
    try {
        removed = co_await clientOf(scope)->collaborator.removeCollaborator(collaborator.id);
    } catch (...) {
        print("Error removing collaborator: ", std::current_exception());
        throw;
    }
    // False means nothing was removed: no list is refreshed and no event fired, and the caller
    // gets the false.
    if (removed) {
        invalidateCollaborators(scope, collaborator.bookId);
        // Both the profile and its pen name may be absent, so each is tested before use; without
        // either, the event names a plain "collaborator".
        const QString name = collaborator.profile && collaborator.profile->penName
                                 ? QString::fromStdString(*collaborator.profile->penName)
                                 : QStringLiteral("collaborator");
        AppEvent::fire(scope, std::make_shared<CollaboratorRemovedEvent>(name, QString::fromStdString(bookTitle)));
    }
    co_return removed;
}

// Refreshes the same three lists as an invite, but announces nothing.
QCoro::Task<tc::BookCollaborator> CollaboratorActions::acceptInvite(ProviderContainer& scope,
                                                                    tc::BookCollaborator collaborator) {
    std::optional<tc::BookCollaborator> record;
    try {
        record = co_await clientOf(scope)->collaborator.acceptInvite(collaborator.id);
    } catch (...) {
        print("Error accepting invite: ", std::current_exception());
        throw;
    }
    invalidateCollaborators(scope, collaborator.bookId);
    co_return *record;
}

}  // namespace tessarine_studio
