#pragma once
// Connectivity (core): whether the machine has a network and the server answers.

#include "core/state/provider.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace tessarine_studio {

// Reports the machine's active connection kinds ("wifi", "ethernet", "none", …) and their
// changes. The studio reads it through connectivityProvider; tests give a fake.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QStringList kinds() const = 0;
Q_SIGNALS:
    void kindsChanged(const QStringList& kinds);
};

// The system's network information. Without a backend it reports no kinds, which counts as
// online: a machine we cannot ask is not declared offline.
std::shared_ptr<ConnectivitySource> makeSystemConnectivitySource();

// Offline only when the one reported kind is "none"; anything else, no kinds included, is online.
bool isOnlineKinds(const QStringList& kinds);

// The source used by connectivityProvider; containers may override it.
extern const Provider<std::shared_ptr<ConnectivitySource>> connectivitySourceProvider;

// true = online: the network reports a connection (or cannot tell) and the server has not
// stopped answering (serverReachabilityProvider). Emits the current state at once, then each
// change of either (equal lists skipped).
extern const StreamProvider<bool> connectivityProvider;

// A connectivity value: true while online or not yet known (missing, loading or an error).
inline bool isOnlineValue(const AsyncValue<bool>* value) {
    if (!value || value->hasError()) return true;
    const bool* online = value->valueOrNull();
    return online == nullptr || *online;
}

// Watches connectivity (reads it, for a container): true while online or not yet known.
template <typename R>
bool isOnline(R& ref) {
    const auto value = [&] {
        if constexpr (requires { ref.watch(connectivityProvider); }) return ref.watch(connectivityProvider);
        else return ref.read(connectivityProvider);
    }();
    return isOnlineValue(&value);
}

}  // namespace tessarine_studio
