/*
 * Combines two signals, the system's network state and the server's reachability, into one online
 * value. The system source turns network information into kind names and emits them on change;
 * connectivityProvider remembers the latest kinds and reachability and publishes true only if both
 * allow it. Either input can change alone, so each handler updates its half of the shared state
 * and then recomputes the whole.
 */
#include "core/providers/connectivity_provider.h"

#include "core/providers/server_reachability.h"

#include <QNetworkInformation>

namespace tessarine_studio {
namespace {

QStringList kindsOf(const QNetworkInformation* info) {
    if (!info) return {};
    // Reachability is asked before the medium: a disconnected machine gives "none" whatever its
    // adapter, and an unknown state gives an empty list, which counts as online. A merely local
    // network goes on to the medium and so counts as connected.
    switch (info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return {QStringLiteral("none")};
        case QNetworkInformation::Reachability::Unknown:
            return {};
        default:
            break;
    }
    switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
            return {QStringLiteral("ethernet")};
        case QNetworkInformation::TransportMedium::WiFi:
            return {QStringLiteral("wifi")};
        case QNetworkInformation::TransportMedium::Cellular:
            return {QStringLiteral("mobile")};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return {QStringLiteral("bluetooth")};
        default:
            // Covers an unknown medium too: the machine is connected, so the kind must not be
            // "none".
            return {QStringLiteral("other")};
    }
}

class SystemConnectivitySource final : public ConnectivitySource {
public:
    SystemConnectivitySource() {
        // The Qt instance is shared by the whole process and is null until a backend is loaded. If
        // loading fails, info_ stays null, no signals are connected and kinds() stays empty.
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        info_ = QNetworkInformation::instance();
        if (!info_) return;
        // One network switch can raise both signals with equal lists; connectivityProvider drops
        // the repeat.
        connect(info_, &QNetworkInformation::reachabilityChanged, this, [this] { Q_EMIT kindsChanged(kinds()); });
        connect(info_, &QNetworkInformation::transportMediumChanged, this, [this] { Q_EMIT kindsChanged(kinds()); });
    }
    QStringList kinds() const override { return kindsOf(info_); }

private:
    QNetworkInformation* info_ = nullptr;
};

}  // namespace

std::shared_ptr<ConnectivitySource> makeSystemConnectivitySource() {
    return std::make_shared<SystemConnectivitySource>();
}

// {"none"} is offline, while {} and {"none", "wifi"} are online.
bool isOnlineKinds(const QStringList& kinds) { return !(kinds.size() == 1 && kinds.front() == QLatin1String("none")); }

const Provider<std::shared_ptr<ConnectivitySource>> connectivitySourceProvider{
    "connectivitySourceProvider", [](Ref) { return makeSystemConnectivitySource(); }};

const StreamProvider<bool> connectivityProvider{
    "connectivityProvider", [](Ref ref, StreamSink<bool> sink) {
        auto source = ref.watch(connectivitySourceProvider);
        auto reachability = ref.watch(serverReachabilityProvider);
        struct Seen {
            QStringList kinds;
            bool reachable = true;
        };
        // Shared by both handlers, so each sees the other's latest value. Without a reachability
        // object the server counts as reachable.
        auto seen = std::make_shared<Seen>(Seen{source->kinds(), !reachability || reachability->isReachable()});
        // Wifi with a silent server gives false. A move from wifi to ethernet publishes true
        // again, because the kinds changed although the result did not.
        auto publish = [sink, seen] { sink.add(isOnlineKinds(seen->kinds) && seen->reachable); };
        publish();
        auto kindsConnection = QObject::connect(source.get(), &ConnectivitySource::kindsChanged,
                                                [publish, seen](const QStringList& kinds) {
                                                    if (kinds == seen->kinds) return;
                                                    seen->kinds = kinds;
                                                    publish();
                                                });
        // Stays empty when there is no reachability object; disconnecting an empty connection does
        // nothing.
        QMetaObject::Connection reachConnection;
        if (reachability) {
            reachConnection = QObject::connect(reachability.get(), &ServerReachability::reachableChanged,
                                               [publish, seen](bool reachable) {
                                                   if (reachable == seen->reachable) return;
                                                   seen->reachable = reachable;
                                                   publish();
                                               });
        }
        // These handlers have no receiver object to end them, so without this they would go on
        // feeding the old sink after a rebuild.
        ref.onDispose([kindsConnection, reachConnection] {
            QObject::disconnect(kindsConnection);
            QObject::disconnect(reachConnection);
        });
    }};

}  // namespace tessarine_studio
