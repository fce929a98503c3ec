#pragma once

// The studio for a write facade's tests: connectivity as the test says (none: not yet known) and
// the facade's self-save marks and queued writes recorded, at a fixed clock.

#include "core/providers/connectivity_provider.h"
#include "core/providers/record_write_services.h"
#include "core/providers/tests/studio_test_support.h"

#include "test_wait.h"

#include <optional>
#include <vector>

namespace tessarine_studio::testing {

class RecordWriteFixture : public StudioFixture {
protected:
    static constexpr std::int64_t kNowMicroseconds = 1700000000000000;

    void startWith(std::optional<bool> online) {
        auto* self = this;
        start(true, true,
              {connectivityProvider.overrideWith([online](Ref, StreamSink<bool> s) {
                   if (online) s.add(*online);
               }),
               recordWriteServicesProvider.overrideWithValue(RecordWriteServices{
                   [self](ProviderContainer&, const tessarine_client::UuidValue& id) { self->marked.push_back(id); },
                   [self](ProviderContainer&, OperationEntry e) { self->queued.push_back(std::move(e)); },
                   [] { return kNowMicroseconds; }})});
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
    }

    std::vector<tessarine_client::UuidValue> marked;
    std::vector<OperationEntry> queued;
};

}  // namespace tessarine_studio::testing
