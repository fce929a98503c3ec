/*
 * Keeps a server stream open and launches an update check for each release message that arrives.
 * build() creates the keeper, registers the cleanup and only then opens the stream. The callbacks
 * hold a weak reference to a token owned by the notifier, so they do nothing once it is reset or
 * replaced.
 */
#include "core/providers/release_update_stream_provider.h"

#include "core/providers/live_stream_connection.h"
#include "core/services/update_service.h"
#include "core/state/guarded.h"

#include "protocol/definitions/release_and_download_records.h"

namespace tessarine_studio {

using namespace tessarine_client;

namespace {
const QString kOwner = QStringLiteral("ReleaseUpdateStreamNotifier");
}  // namespace

ReleaseUpdateStreamNotifier::ReleaseUpdateStreamNotifier() = default;
ReleaseUpdateStreamNotifier::~ReleaseUpdateStreamNotifier() = default;

std::monostate ReleaseUpdateStreamNotifier::build() {
    alive_ = std::make_shared<int>(0);
    keeper_ = std::make_unique<LiveStreamKeeper>(kOwner, ref().read(liveUpdateClockProvider));
    const std::weak_ptr<int> alive = alive_;
    // The handler captures this, so it tests the token first: if the notifier was destroyed
    // earlier, the token has expired and no member is touched.
    ref().onDispose([this, alive] {
        if (!alive.expired()) cleanup();
    });

    const ReleaseUpdatesConnect connect = ref().read(releaseUpdatesConnectProvider);
    ProviderContainer* container = &ref().container();
    keeper_->open([alive, connect, container](OutgoingStream<std::string> sink, LiveStreamKeeper::Events events) {
        return LiveStreamKeeper::listen<ReleaseUpdate>(
            connect(std::move(sink)), std::move(events), [alive, container](const ReleaseUpdate&) {
                // The version announced does not matter: the check decides by itself.
                if (alive.expired()) return;
                runGuarded(kOwner,
                           [&] { launch(kOwner, container->read(updateProvider.notifier()).checkForUpdate()); });
            });
    });
    return {};
}

void ReleaseUpdateStreamNotifier::cleanup() {
    // The token goes before the keeper stops, so a message delivered during the stop starts no
    // check.
    alive_.reset();
    if (keeper_) keeper_->stop();
}

const NotifierProvider<ReleaseUpdateStreamNotifier> releaseUpdateStreamProvider{"releaseUpdateStreamProvider"};

}  // namespace tessarine_studio
