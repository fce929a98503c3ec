/*
 * Each document's lane is a coroutine lock that admits only the newest ticket: take nextTicket(),
 * await enter(), and call leave() only after it returned true.
 */
#include "features/screenplay/screenplay_save_lane.h"

#include "core/state/signal_wait.h"

#include <memory>

namespace tessarine_studio {

ScreenplaySaveLane& ScreenplaySaveLane::of(const tessarine_client::UuidValue& documentId) {
    static std::unordered_map<tessarine_client::UuidValue, std::unique_ptr<ScreenplaySaveLane>> lanes;
    auto& lane = lanes[documentId];
    if (!lane) lane = std::make_unique<ScreenplaySaveLane>();
    return *lane;
}

QCoro::Task<bool> ScreenplaySaveLane::enter(std::uint64_t ticket) {
    while (busy_) {
        if (ticket != latest_) co_return false;
        co_await SignalOrTimeout(this, &ScreenplaySaveLane::released);
    }
    // With 4 and 5 waiting on 3, 4 ends here and 5 proceeds.
    if (ticket != latest_) co_return false;
    busy_ = true;
    co_return true;
}

void ScreenplaySaveLane::leave() {
    busy_ = false;
    Q_EMIT released();
}

}  // namespace tessarine_studio
