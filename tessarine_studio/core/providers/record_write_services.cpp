/*
 * Supplies the default services behind a record write and builds the entries that go into the
 * offline queue. The provider bundles three functions; the first two look up their notifier in the
 * container passed at call time, so the bundle holds no container of its own. The entry builder
 * takes its time from that same bundle, so a replaced clock also controls ids and creation times.
 */
#include "core/providers/record_write_services.h"

#include "core/providers/live_reload_provider.h"
#include "core/providers/write_queue_provider.h"

#include <QDebug>
#include <QString>

#include <chrono>

namespace tessarine_studio {

using tessarine_client::UuidValue;

const Provider<RecordWriteServices> recordWriteServicesProvider{
    "recordWriteServicesProvider", [](Ref) {
        RecordWriteServices s;
        s.markSelfSaved = [](ProviderContainer& scope, const UuidValue& id) {
            scope.read(liveReloadProvider.notifier()).markSelfSaved(id);
        };
        s.enqueue = [](ProviderContainer& scope, OperationEntry entry) {
            scope.read(writeQueueProvider.notifier()).enqueue(std::move(entry));
        };
        s.nowMicroseconds = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
        return s;
    }};

OperationEntry recordWriteEntry(ProviderContainer& scope, std::string_view suffix, std::string_view type,
                                tessarine_client::Json payload) {
    // The clock is read once, so the id and createdAt describe the same instant.
    const std::int64_t now = scope.read(recordWriteServicesProvider).nowMicroseconds();
    OperationEntry entry;
    entry.id = std::to_string(now) + "_" + std::string(suffix);
    entry.type = std::string(type);
    entry.payload = std::move(payload);
    // Microseconds become milliseconds by integer division: with now = 1700000000123456 and suffix
    // "board", the id is "1700000000123456_board" and createdAt is 1700000000123.
    entry.createdAt = now / 1000;
    return entry;
}

void printRecordWriteError(std::string_view action, const std::exception_ptr& error) {
    // A string_view need not end in a null byte, so the length is passed explicitly.
    const QString what = QString::fromUtf8(action.data(), qsizetype(action.size()));
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Error %1: %2").arg(what, QString::fromUtf8(e.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error %1: unknown error").arg(what);
    }
}

}  // namespace tessarine_studio
