/*
 * Builds offline queue entries and passes them to the container's write queue. An entry takes its
 * id from a strictly rising microsecond clock and its creation time from a separate reading in
 * milliseconds. The self-save mark is a provider holding a function, so callers reach the
 * live-reload notifier through whatever the container supplies.
 */
#include "features/world/world_queue.h"

#include "core/local/operation_queue.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/write_queue_provider.h"

#include <QDebug>

#include <chrono>

namespace tessarine_studio {

namespace world_queue {

std::string entryId(std::string_view suffix) {
    static std::int64_t last = 0;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Equal or backward clock readings still give a larger number: with last at 1000 and the clock
    // at 990, the id starts with 1001.
    last = now > last ? now : last + 1;
    return std::to_string(last) + std::string(suffix);
}

OperationEntry entry(std::string_view type, std::string_view suffix, tessarine_client::Json payload) {
    OperationEntry e;
    e.id = entryId(suffix);
    e.type = std::string(type);
    e.payload = std::move(payload);
    e.createdAt =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return e;
}

std::string temporaryId() { return tessarine_client::UuidValue::random().toString(); }

bool online(ProviderContainer& container) {
    const auto value = container.read(connectivityProvider);
    return isOnlineValue(&value);
}

void enqueue(ProviderContainer& container, OperationEntry entry) {
    container.read(writeQueueProvider.notifier()).enqueue(std::move(entry));
}

void logFailure(std::string_view what, const std::exception_ptr& error) {
    QString text = QStringLiteral("unknown error");
    // Rethrowing is how the pointer's exception can be inspected; one not derived from
    // std::exception keeps the text "unknown error".
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    qDebug().noquote() << QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size()))
                       << text + QStringLiteral(",");
}

}  // namespace world_queue

const Provider<SelfSaveMark> worldSelfSaveMarkProvider{
    "worldSelfSaveMarkProvider", [](Ref) -> SelfSaveMark {
        // The notifier is looked up at each call, in the container passed in.
        return [](ProviderContainer& container, const tessarine_client::UuidValue& id) {
            container.read(liveReloadProvider.notifier()).markSelfSaved(id);
        };
    }};

}  // namespace tessarine_studio
