/*
 * Holds the non-template steps of a record write: handing an entry to the queue service, and
 * reacting to a failed call by optional printing and then an optional reload.
 */
#include "core/providers/record_writes.h"

#include "core/providers/connectivity_provider.h"
#include "core/state/provider.h"

namespace tessarine_studio {

RecordWrites::RecordWrites(ProviderContainer& scope, std::function<void()> reload, RecordWritePolicy policy)
    : scope_(scope), reload_(std::move(reload)), policy_(std::move(policy)) {}

bool RecordWrites::online(ProviderContainer& scope) { return isOnline(scope); }

void RecordWrites::queue(OperationEntry entry) {
    scope_.read(recordWriteServicesProvider).enqueue(scope_, std::move(entry));
}

void RecordWrites::failed(const std::exception_ptr& failure) {
    // Nothing is thrown here; write() rethrows the failure after this returns.
    if (!policy_.printFailureAs.empty()) printRecordWriteError(policy_.printFailureAs, failure);
    if (policy_.reloadAfterFailure) reload_();
}

}  // namespace tessarine_studio
