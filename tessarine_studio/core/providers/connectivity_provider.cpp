#include "core/providers/connectivity_provider.h"

#include <QNetworkInformation>

namespace tessarine_studio {
namespace {

QStringList kindsOf(const QNetworkInformation* info) {
    if (!info) return {};
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {QStringLiteral("none")};
    case QNetworkInformation::Reachability::Unknown:
        return {};
    default:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::WiFi: return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Cellular: return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth: return {QStringLiteral("bluetooth")};
    default: return {QStringLiteral("other")};
    }
}

class SystemConnectivitySource final : public ConnectivitySource {
public:
    SystemConnectivitySource() {
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        info_ = QNetworkInformation::instance();
        if (!info_) return;
        connect(info_, &QNetworkInformation::reachabilityChanged, this,
                [this] { Q_EMIT kindsChanged(kinds()); });
        connect(info_, &QNetworkInformation::transportMediumChanged, this,
                [this] { Q_EMIT kindsChanged(kinds()); });
    }
    QStringList kinds() const override { return kindsOf(info_); }

private:
    QNetworkInformation* info_ = nullptr;
};

}  // namespace

std::shared_ptr<ConnectivitySource> makeSystemConnectivitySource() {
    return std::make_shared<SystemConnectivitySource>();
}

bool isOnlineKinds(const QStringList& kinds) {
    return !(kinds.size() == 1 && kinds.front() == QLatin1String("none"));
}

const Provider<std::shared_ptr<ConnectivitySource>> connectivitySourceProvider{
    "connectivitySourceProvider", [](Ref) { return makeSystemConnectivitySource(); }};

const StreamProvider<bool> connectivityProvider{
    "connectivityProvider", [](Ref ref, StreamSink<bool> sink) {
        auto source = ref.watch(connectivitySourceProvider);
        auto last = std::make_shared<QStringList>(source->kinds());
        sink.add(isOnlineKinds(*last));
        auto connection = QObject::connect(source.get(), &ConnectivitySource::kindsChanged,
                                           [sink, last](const QStringList& kinds) {
                                               if (kinds == *last) return;
                                               *last = kinds;
                                               sink.add(isOnlineKinds(kinds));
                                           });
        ref.onDispose([connection] { QObject::disconnect(connection); });
    }};

}  // namespace tessarine_studio
