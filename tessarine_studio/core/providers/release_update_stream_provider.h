#pragma once

// The release-updates stream: open for the whole run; every release the server announces starts
// an update check at once, so a new release is offered without waiting for the timed check.

#include "core/state/provider.h"

#include <memory>
#include <variant>

namespace tessarine_studio {

class LiveStreamKeeper;

// Publishes nothing of its own; watching the provider starts the stream.
class ReleaseUpdateStreamNotifier : public Notifier<std::monostate> {
public:
    ReleaseUpdateStreamNotifier();
    ~ReleaseUpdateStreamNotifier() override;

    std::monostate build() override;

private:
    void cleanup();

    std::unique_ptr<LiveStreamKeeper> keeper_;
    std::shared_ptr<int> alive_;  // replaced at every build; expires at disposal
};

extern const NotifierProvider<ReleaseUpdateStreamNotifier> releaseUpdateStreamProvider;

}  // namespace tessarine_studio
