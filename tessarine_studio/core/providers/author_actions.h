#pragma once
// Author actions (core): writes of the author's own settings, followed by the reloads they need.

#include "protocol/records_fwd.h"

#include <QCoro/QCoroTask>

#include <cstdint>

namespace tessarine_studio {

class ProviderContainer;

// Writes of the author's own server-side settings. Each calls the server, then invalidates the
// providers that show the changed value. Callers pass their provider scope (ref.container()).
class AuthorActions {
public:
    // Makes the project the author's current one. The profile and the current project are
    // reloaded whether or not the server call succeeded; a failure then reaches the caller.
    // Does nothing while no author is known.
    static QCoro::Task<void> setActiveProject(ProviderContainer& scope, tessarine_client::Project project);
    // Stores the setup-wizard step reached; on failure nothing is invalidated.
    static QCoro::Task<void> setSetupStep(ProviderContainer& scope, std::int64_t step);
    // Stores the daily word goal; on failure nothing is invalidated.
    static QCoro::Task<void> updateDailyWordGoal(ProviderContainer& scope, std::int64_t goal);
    // Sends one activity-log line; completes when the server has answered.
    static QCoro::Task<void> logActivity(ProviderContainer& scope, tessarine_client::ActivityLog log);
};

}  // namespace tessarine_studio
