/*
 * Sends changes to the author's settings to the server and then invalidates the providers whose
 * data they affect. Switching the project is the longest path: open text is flushed, the server is
 * told, an event goes out, and the profile and initial load are invalidated on success and failure
 * alike. The other writes let a server failure leave before any invalidation. All state lives in
 * the ProviderContainer passed in and in the current author.
 */
#include "core/providers/author_actions.h"
#include "core/providers/open_editors.h"

#include "core/events/app_events.h"
#include "core/providers/current_author.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/definitions/project_record.h"

#include <QtDebug>

namespace tessarine_studio {

using tessarine_client::AuthorProfile;

QCoro::Task<void> AuthorActions::setActiveProject(ProviderContainer& scope, tessarine_client::Project project) {
    const AuthorProfile* current = currentAuthor();
    if (!current) co_return;
    // Copied because currentAuthor() points at shared state that a profile load can replace during
    // the awaits below.
    const AuthorProfile profile = *current;
    // The open editors belong to the project being left: their unsaved text reaches the server or
    // the offline queue before the workspace lets them go.
    const std::shared_ptr<OpenEditors> editors = scope.read(openEditorsProvider);
    // Stands outside the try block: if flushing throws, the action ends here, with the server
    // still on the old project and nothing invalidated.
    co_await editors->flushAll();
    std::exception_ptr error;
    try {
        const auto client = scope.read(clientProvider);
        co_await client->projects.setAuthorCurrentProject(profile, project.id);
        // Fired only once the server has accepted the switch, so listeners never hear of a project
        // that was refused.
        AppEvent::fire(scope, std::make_shared<CurrentProjectChangedEvent>(profile, project));
    } catch (...) {
        // Held back instead of rethrown at once, so that both invalidations run before the caller
        // sees the failure.
        error = std::current_exception();
    }
    // Reload either way: after a failure the screens must show what the server really holds.
    scope.invalidate(authorProfileProvider);
    scope.invalidate(initialLoadProvider);
    if (error) {
        qWarning().noquote() << QStringLiteral("Error setting current project: ") + errorText(error);
        std::rethrow_exception(error);
    }
}

QCoro::Task<void> AuthorActions::setSetupStep(ProviderContainer& scope, std::int64_t step) {
    const AuthorProfile* current = currentAuthor();
    if (!current) co_return;
    const auto authorId = current->id;
    const auto client = scope.read(clientProvider);
    co_await client->author.setSetupStep(authorId, step);
    scope.invalidate(authorProfileProvider);
}

QCoro::Task<void> AuthorActions::updateDailyWordGoal(ProviderContainer& scope, std::int64_t goal) {
    // Kept in a local because profile points into it. Unlike the two methods above, this one goes
    // by the provider's value, so it does nothing while that provider has none.
    const auto profileValue = scope.read(authorProfileProvider);
    const AuthorProfile* profile = profileValue.valueOrNull();
    if (!profile) co_return;
    const auto authorId = profile->id;
    try {
        const auto client = scope.read(clientProvider);
        co_await client->author.updateDailyWordGoal(authorId, goal);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error updating daily word goal: ") +
                                    errorText(std::current_exception());
        throw;
    }
    scope.invalidate(authorDailyWordGoalProvider);
}

QCoro::Task<void> AuthorActions::logActivity(ProviderContainer& scope, tessarine_client::ActivityLog log) {
    const auto client = scope.read(clientProvider);
    co_await client->activityLog.logActivity(log);
}

}  // namespace tessarine_studio
