/*
 * Reads the review threads and revisions of a target through keyed providers and sends changes to
 * the server through the client. A target travels as its JSON text: the text is the provider's
 * key, and the provider parses it back into the target it asks for. Each write waits for the
 * server's answer and only then invalidates the list held under the same target's key. A call that
 * fails therefore throws to the caller and leaves the lists untouched.
 */
#include "features/screenplay/creative_review.h"

#include "core/providers/client_provider.h"
#include "core/session/app_session.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/json.h"

#include <QDebug>

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::CreativeReviewThread;
using tessarine_client::CreativeRevision;
using tessarine_client::CreativeTarget;
using tessarine_client::DateTime;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

// The text is both the cache key and the only thing the provider receives. A field missing from
// toJson would be lost from the request and would also make two different targets share one entry.
std::string creativeTargetKey(const CreativeTarget& target) { return tessarine_client::dumpJson(target.toJson()); }

CreativeTarget creativeTargetOfKey(const std::string& key) {
    return CreativeTarget::fromJson(tessarine_client::parseJson(key));
}

// The key is taken by value, so it belongs to the coroutine and stays valid while the request is
// under way. The client and the task are locals for the same reason.
const FutureProviderFamily<RecordList<CreativeReviewThread>, std::string> creativeThreadsProvider{
    "creativeThreadsProvider", [](Ref ref, std::string key) -> QCoro::Task<RecordList<CreativeReviewThread>> {
        const auto client = ref.read(clientProvider);
        const CreativeTarget target = creativeTargetOfKey(key);
        auto task = client->creativeReview.listThreads(target);
        co_return co_await std::move(task);
    }};

// This family uses the same key text as the threads but holds its own entries, so invalidating a
// target's threads does not reload its revisions, nor the other way round.
const FutureProviderFamily<RecordList<CreativeRevision>, std::string> creativeRevisionsProvider{
    "creativeRevisionsProvider", [](Ref ref, std::string key) -> QCoro::Task<RecordList<CreativeRevision>> {
        const auto client = ref.read(clientProvider);
        const CreativeTarget target = creativeTargetOfKey(key);
        auto task = client->creativeReview.listRevisions(target);
        co_return co_await std::move(task);
    }};

// The server is told only the thread and the flag. The target serves just to find the list to
// reload, so passing another target would change the thread but leave its own list stale.
QCoro::Task<CreativeReviewThread> CreativeReviewActions::resolve(ProviderContainer& scope, bool resolved,
                                                                 CreativeTarget target, UuidValue threadId) {
    const auto client = scope.read(clientProvider);
    auto task = client->creativeReview.resolve(threadId, resolved);
    CreativeReviewThread thread = co_await std::move(task);
    // This has to follow the await: a reload begun earlier could fetch the list as it was before
    // the change.
    scope.invalidate(creativeThreadsProvider(creativeTargetKey(target)));
    co_return thread;
}

QCoro::Task<CreativeReviewThread> CreativeReviewActions::reply(ProviderContainer& scope, std::string body,
                                                               UuidValue parentId, CreativeTarget target) {
    const auto client = scope.read(clientProvider);
    auto task = client->creativeReview.reply(parentId, body);
    CreativeReviewThread thread = co_await std::move(task);
    scope.invalidate(creativeThreadsProvider(creativeTargetKey(target)));
    co_return thread;
}

// A failure is logged here and still reaches the caller. Success leaves through the co_return
// inside the try, so the code after the first handler runs only with an exception in hand.
QCoro::Task<CreativeRevision> CreativeReviewActions::createRevision(ProviderContainer& scope, std::string payload,
                                                                    CreativeTarget target, std::string title) {
    std::exception_ptr failure;
    try {
        const auto client = scope.read(clientProvider);
        auto task = client->creativeReview.createRevision(target, title, payload,
                                                          tessarine_client::CreativeRevisionKind::manual, std::nullopt,
                                                          std::nullopt, std::nullopt);
        CreativeRevision revision = co_await std::move(task);
        scope.invalidate(creativeRevisionsProvider(creativeTargetKey(target)));
        co_return revision;
    } catch (...) {
        failure = std::current_exception();
    }
    // An exception_ptr cannot be inspected directly, so it is thrown once more to learn whether it
    // carries a message. The last line then passes on the same exception, with its type intact.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Error creating creative revision: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error creating creative revision: unknown error");
    }
    std::rethrow_exception(failure);
}

// The throw for a missing author is kept in the task and surfaces when the caller awaits it, not
// at the call itself.
QCoro::Task<CreativeReviewThread> CreativeReviewActions::createThread(ProviderContainer& scope, std::string body,
                                                                      CreativeTarget target) {
    const AppContext* context = appContext();
    if (!context || !context->currentAuthor) throw std::runtime_error("Sign in to comment.");
    CreativeReviewThread draft;
    draft.id = UuidValue::random();
    // The target is copied because its key is needed again after the request, while the body has
    // no later use and is moved. Everything wanted from the context is copied before the await, so
    // a change of author meanwhile does not alter the draft.
    draft.target = target;
    draft.authorProfileId = context->currentAuthor->id;
    draft.authorPenName = context->currentAuthor->penName;
    draft.body = std::move(body);
    draft.createdAt = DateTime::now().toUtc();
    const auto client = scope.read(clientProvider);
    auto task = client->creativeReview.createThread(draft);
    CreativeReviewThread created = co_await std::move(task);
    scope.invalidate(creativeThreadsProvider(creativeTargetKey(target)));
    // The server's record is returned rather than the draft, so callers see whatever the server
    // settled on.
    co_return created;
}

}  // namespace tessarine_studio
