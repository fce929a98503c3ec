#pragma once

// How a record kind's providers follow a change another device or author made: what to
// invalidate, and what to wait for before the change is shown. Live reload reads these by the
// stored name the server announces ("mindMap", or a part of a kind such as "screenplaySeason").

#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessarine_studio {

class ProviderContainer;

struct KindLive {
    using Invalidate = std::function<void(ProviderContainer&, const tessarine_client::UuidValue& entityId)>;
    // currentProjectId is that of the project open now, if one is loaded.
    using AwaitFresh = std::function<QCoro::Task<void>(ProviderContainer&, tessarine_client::UuidValue entityId,
                                                       std::optional<tessarine_client::UuidValue> currentProjectId)>;

    // What a notice calls a changed record ("Mind map"); the kind's label when empty.
    QString label;
    // Drops the providers that hold records of the kind.
    Invalidate invalidate;
    // The fresh data an open tab waits for before it reloads; may be empty. Its failure is
    // swallowed: the tab reloads all the same and shows what the providers hold.
    AwaitFresh awaitFresh;

    bool isEmpty() const { return label.isEmpty() && !invalidate && !awaitFresh; }
};

}  // namespace tessarine_studio
