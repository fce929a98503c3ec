#pragma once

// The timeline planner's read side: a project's timelines (server, cache fallback, normalised),
// the events linked to a scene, and the device preference that shows the empty "Main" lane.

#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/timeline_records.h"
#include "protocol/uuid_value.h"

#include <optional>
#include <vector>

namespace tessarine_studio {

// The project's timelines in the server's order, normalised; cached under "timelines_<id>".
// While the offline queue holds timeline writes, the cached list (which carries them) is served.
extern const FutureProviderFamily<std::vector<tessarine_client::Timeline>, tessarine_client::UuidValue>
    timelinesProvider;

struct WriteQueueState;
// Whether the offline queue holds a write of a timeline, its lanes or its events.
bool holdsTimelineWrites(const WriteQueueState& queue);

struct SceneTimelineEvent {
    tessarine_client::TimelineEvent event;
    tessarine_client::Timeline timeline;
};
// The events of the loaded project's timelines that link the scene; empty without a scene id
// or while the project or its timelines load.
extern const ProviderFamily<std::vector<SceneTimelineEvent>, std::optional<tessarine_client::UuidValue>>
    sceneTimelineEventsProvider;

inline constexpr const char* kTimelineShowMainRowKey = "timeline_show_empty_main_row";

class TimelineShowMainRowNotifier : public Notifier<bool> {
public:
    // The stored preference, false when it was never written.
    bool build() override;
    void setShowMainRow(bool value);
};
extern const NotifierProvider<TimelineShowMainRowNotifier> timelineShowMainRowProvider;

// A timeline, its lanes or its events changed elsewhere: the project's list is read again.
KindLive timelineLive();

}  // namespace tessarine_studio
