/*
 * Posts each waiter's resumption as a queued call on the application object, so the caller
 * finishes its step first.
 */
#include "core/state/save_lane.h"

#include <QCoreApplication>

namespace tessarine_studio::save_lane_detail {

void resumeLater(std::vector<std::coroutine_handle<>> waiters) {
    for (auto handle : waiters)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

}  // namespace tessarine_studio::save_lane_detail
