/*
 * Turns events from the application bus into activity lines for the current author and sends each
 * through the scope last given to listen(). Sending runs as a separate task that shares the
 * logger's state, so clearing the scope there is seen by lines already on their way.
 */
#include "core/events/activity_logger.h"

#include "core/providers/author_actions.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/state/guarded.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/notification_and_activity_records.h"

namespace tessarine_studio {

struct ActivityLogger::State {
    ProviderContainer* scope = nullptr;
};

ActivityLogger::ActivityLogger() : state_(std::make_shared<State>()) {}

ActivityLogger::~ActivityLogger() { state_->scope = nullptr; }

ActivityLogger& logger() {
    static ActivityLogger instance;
    return instance;
}

void ActivityLogger::listen(ProviderContainer& scope) {
    state_->scope = &scope;
    // The subscription survives forget(), so after a new scope is set the old subscription serves
    // again; a second one would log every event twice.
    if (isListening()) return;
    subscriptions_.push_back(appEventBus.listen([this](const AppEventPtr& event) { log(event); }));
}

std::optional<tessarine_client::ActivityLog> createActivityLog(const AppEvent& event,
                                                               const tessarine_client::AuthorProfile* profile) {
    if (!profile) return std::nullopt;
    tessarine_client::ActivityLog line;
    line.authorId = profile->id;
    line.component = event.component();
    line.timestamp = event.timestamp();
    line.description = event.toString().toStdString();
    line.subDescription = event.subDescription().toStdString();
    return line;
}

void ActivityLogger::forget(ProviderContainer& scope) {
    // Does nothing for a scope that listen() has already replaced, so the newer one stays in use.
    if (state_->scope == &scope) state_->scope = nullptr;
}

void ActivityLogger::log(const AppEventPtr& event) {
    if (!event || !state_->scope) return;
    auto line = createActivityLog(*event, currentAuthor());
    if (!line) return;
    // The bus does not wait for the server: each line goes out on its own.
    launch(QStringLiteral("ActivityLogger"),
           [](std::shared_ptr<State> state, tessarine_client::ActivityLog line) -> QCoro::Task<void> {
               co_await AuthorActions::logActivity(*state->scope, std::move(line));
               // The scope may have been cleared during the wait above, so it is checked again.
               // State and line are parameters, not captures, because the coroutine keeps its own
               // copies of parameters.
               if (state->scope) state->scope->invalidate(authorActivityLogProvider);
           }(state_, std::move(*line)));
}

}  // namespace tessarine_studio
