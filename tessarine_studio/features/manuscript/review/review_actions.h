/*
 * Declares how review data is read and changed: reads go through future providers, writes through
 * static coroutines grouped by subject. The action classes hold no state, so a write is handed the
 * ProviderContainer it works through. Its other arguments are taken by value, which puts copies in
 * the coroutine and lets the caller's own objects change or go while the write is suspended. The
 * container is a reference and has to outlive the task. A caller learns the outcome by awaiting
 * that task.
 */
#pragma once

// Comments, snapshots and collaborators: server only, with no cache and no offline queue. Each
// write prints its failure text and rethrows; the screens show their own message.

#include "core/providers/project_providers.h"
#include "core/state/provider.h"

#include "protocol/definitions/scene_comments_revisions_and_tags.h"
#include "protocol/records.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;

// Do not read these while initialising another namespace-scope object: the order of such
// initialisation across source files is not fixed.
extern const FutureProviderFamily<std::vector<tessarine_client::SceneComment>, OptionalId> sceneCommentsProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::SceneRevision>, OptionalId> sceneRevisionsProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::SceneTag>, OptionalId> sceneTagsProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::SceneTag>, OptionalId> projectTagsProvider;
extern const FutureProviderFamily<std::vector<tessarine_client::BookCollaborator>, OptionalId> collaboratorsProvider;
extern const FutureProvider<std::vector<tessarine_client::Book>> mySharedBooksProvider;
extern const FutureProvider<std::vector<tessarine_client::BookCollaborator>> sharedWithMeProvider;

class CommentActions {
public:
    static QCoro::Task<tessarine_client::SceneComment> createComment(
        ProviderContainer& scope, tessarine_client::UuidValue sceneId, std::optional<int> anchorIndex,
        std::optional<int> anchorLength, std::optional<std::string> anchorQuote, std::string body);
    // The parent and the scene have the same type, so swapping them still compiles. createComment
    // takes the scene first; here it comes last, after the body.
    static QCoro::Task<tessarine_client::SceneComment> reply(ProviderContainer& scope,
                                                             tessarine_client::UuidValue parentId, std::string body,
                                                             tessarine_client::UuidValue sceneId);
    // The bool comes on top of the exception from a failed write, so a caller has both a false
    // answer and a throw to handle.
    static QCoro::Task<bool> remove(ProviderContainer& scope, tessarine_client::SceneComment comment);
    // The argument is a copy, so the caller's comment stays as it was; take the new state from the
    // result.
    static QCoro::Task<tessarine_client::SceneComment> resolve(ProviderContainer& scope,
                                                               tessarine_client::SceneComment comment);
    static QCoro::Task<tessarine_client::SceneComment> unresolve(ProviderContainer& scope,
                                                                 tessarine_client::SceneComment comment);
};

class SceneRevisionActions {
public:
    // Content may be absent. The comparison dialog then compares the snapshot as empty text and
    // leaves its restore button disabled.
    static QCoro::Task<tessarine_client::SceneRevision> createRevision(ProviderContainer& scope,
                                                                       std::optional<std::string> content,
                                                                       tessarine_client::UuidValue sceneId,
                                                                       std::string title, int wordCount);
    // There is no result to check: finishing without an exception is the sign of success. The
    // revision id comes before the scene id, and both have one type.
    static QCoro::Task<void> deleteRevision(ProviderContainer& scope, tessarine_client::UuidValue revisionId,
                                            tessarine_client::UuidValue sceneId, std::string title);
};

class CollaboratorActions {
public:
    static QCoro::Task<tessarine_client::BookCollaborator> invite(ProviderContainer& scope,
                                                                  tessarine_client::UuidValue bookId,
                                                                  std::string identifier,
                                                                  tessarine_client::BookCollaboratorRole role,
                                                                  std::string bookTitle);
    static QCoro::Task<tessarine_client::BookCollaborator> updateRole(ProviderContainer& scope,
                                                                      tessarine_client::BookCollaborator collaborator,
                                                                      tessarine_client::BookCollaboratorRole role,
                                                                      std::string bookTitle);
    static QCoro::Task<bool> remove(ProviderContainer& scope, tessarine_client::BookCollaborator collaborator,
                                    std::string bookTitle);
    static QCoro::Task<tessarine_client::BookCollaborator> acceptInvite(
        ProviderContainer& scope, tessarine_client::BookCollaborator collaborator);
};

}  // namespace tessarine_studio
