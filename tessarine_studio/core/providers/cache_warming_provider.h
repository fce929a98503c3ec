#pragma once

// Cache warming: while online, the content of every scene of the current project that has no
// cached copy yet is fetched, one scene at a time, so that the whole project opens offline later.

#include "core/state/provider.h"

#include "protocol/records_fwd.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tessarine_studio {

struct WarmingState {
    int total = 0;  // scenes this run fetches
    int done = 0;   // of them fetched so far
    bool active = false;
    friend bool operator==(const WarmingState&, const WarmingState&) = default;
};

class CacheWarmingNotifier : public Notifier<WarmingState> {
public:
    CacheWarmingNotifier();
    ~CacheWarmingNotifier() override;

    WarmingState build() override;

    // Starts a run for the project unless it has none, it was the last project warmed, a run is
    // going, or the machine is known to be offline.
    void tryWarm(const std::optional<tessarine_client::Project>& project);

private:
    QCoro::Task<void> run(tessarine_client::Project project);
    bool knownOffline() const;

    std::shared_ptr<int> alive_;
    std::optional<tessarine_client::UuidValue> lastProjectId_;
    bool running_ = false;
};

// Watched by the main screen once the author is signed in; the top bar shows its progress.
extern const NotifierProvider<CacheWarmingNotifier> cacheWarmingProvider;

}  // namespace tessarine_studio
