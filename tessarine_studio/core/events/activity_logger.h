#pragma once
// Activity logger (core): application events sent to the author's activity log.

#include "core/events/app_event.h"

#include "protocol/records_fwd.h"

#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

// Writes every application event as one line of the current author's activity log on the
// server. Each event is sent on its own and nothing waits for it: a line that cannot be sent
// (offline, server error) is lost, and events fired while no author is known are not logged.
class ActivityLogger {
public:
    ActivityLogger();
    ~ActivityLogger();
    ActivityLogger(const ActivityLogger&) = delete;
    ActivityLogger& operator=(const ActivityLogger&) = delete;

    // Starts logging the events of appEventBus, sending through the scope's client and
    // reloading its activity-log provider after each line. A later call only moves the logger
    // to the new scope: every event is still logged once.
    void listen(ProviderContainer& scope);
    // The scope is going: lines still on their way no longer reload its provider.
    void forget(ProviderContainer& scope);
    bool isListening() const { return !subscriptions_.empty(); }

private:
    struct State;
    void log(const AppEventPtr& event);

    std::vector<ZenBusSubscription<AppEventPtr>> subscriptions_;
    std::shared_ptr<State> state_;
};

// The one logger of the run.
ActivityLogger& logger();

// The line for an event: the event's component, time, text and second line (empty text when
// the kind has none) under the profile's id. None without a profile.
std::optional<tessarine_client::ActivityLog> createActivityLog(const AppEvent& event,
                                                               const tessarine_client::AuthorProfile* profile);

}  // namespace tessarine_studio
