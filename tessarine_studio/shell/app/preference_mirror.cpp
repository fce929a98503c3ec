/*
 * Forwards preference changes to the server's author endpoint and reports whose profile they
 * belong to. The author is looked up in the shared context at the time of the call, so a profile
 * loaded later is picked up without rebuilding this object.
 */
#include "shell/app/preference_mirror.h"

#include "core/session/app_session.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/endpoints/endpoint_author.h"

namespace tessarine_studio {

ClientDisplayPreferenceMirror::ClientDisplayPreferenceMirror(std::shared_ptr<tessarine_client::Client> client,
                                                             std::shared_ptr<AppContext> context)
    : client_(std::move(client)), context_(std::move(context)) {}

// Empty without a context or before its current author is set, which tells the caller that there
// is no profile to write to yet.
std::optional<tessarine_client::UuidValue> ClientDisplayPreferenceMirror::signedInAuthorId() const {
    if (!context_ || !context_->currentAuthor) return std::nullopt;
    return context_->currentAuthor->id;
}

QCoro::Task<void> ClientDisplayPreferenceMirror::setAccentColor(tessarine_client::UuidValue authorId,
                                                                qint64 colorValue) {
    // The copy lives in the coroutine's frame and keeps the client alive until the reply, even if
    // this object is destroyed meanwhile. A failed call reaches whoever awaits the task.
    auto client = client_;
    co_await client->author.setAccentColor(authorId, colorValue);
}

QCoro::Task<void> ClientDisplayPreferenceMirror::setThemePalette(tessarine_client::UuidValue authorId,
                                                                 QString paletteId) {
    auto client = client_;
    co_await client->author.setThemePalette(authorId, paletteId.toStdString());
}

QCoro::Task<void> ClientDisplayPreferenceMirror::setAutoSaveDelay(tessarine_client::UuidValue authorId,
                                                                  int delaySeconds) {
    auto client = client_;
    co_await client->author.setAutoSaveDelay(authorId, delaySeconds);
}

}  // namespace tessarine_studio
