#include "core/platform/platform_services.h"

#include "core/platform/method_channel.h"

#include <stdexcept>

namespace tessarine_studio {

const std::array<PlatformService, kPlatformServiceCount>& platformServicesInOrder() {
    static const std::array<PlatformService, kPlatformServiceCount> order = {
        PlatformService::Connectivity,  PlatformService::FileDrop,       PlatformService::WindowWebView,
        PlatformService::DeviceInfo,    PlatformService::FilePicker,     PlatformService::FileSelector,
        PlatformService::SecureStorage, PlatformService::TextToSpeech,   PlatformService::WebAuthentication,
        PlatformService::GoogleSignIn,  PlatformService::EngineContext,  PlatformService::PackageInfo,
        PlatformService::Printing,      PlatformService::RichTextBridge, PlatformService::ScreenInfo,
        PlatformService::Preferences,   PlatformService::AppleSignIn,    PlatformService::DataExchange,
        PlatformService::UrlLauncher,   PlatformService::WebView,        PlatformService::WindowManager,
        PlatformService::WindowToFront,
    };
    return order;
}

QString platformServiceKey(PlatformService service) {
    switch (service) {
        case PlatformService::Connectivity:
            return QStringLiteral("connectivity");
        case PlatformService::FileDrop:
            return QStringLiteral("file_drop");
        case PlatformService::WindowWebView:
            return QStringLiteral("window_web_view");
        case PlatformService::DeviceInfo:
            return QStringLiteral("device_info");
        case PlatformService::FilePicker:
            return QStringLiteral("file_picker");
        case PlatformService::FileSelector:
            return QStringLiteral("file_selector");
        case PlatformService::SecureStorage:
            return QStringLiteral("secure_storage");
        case PlatformService::TextToSpeech:
            return QStringLiteral("text_to_speech");
        case PlatformService::WebAuthentication:
            return QStringLiteral("web_authentication");
        case PlatformService::GoogleSignIn:
            return QStringLiteral("google_sign_in");
        case PlatformService::EngineContext:
            return QStringLiteral("engine_context");
        case PlatformService::PackageInfo:
            return QStringLiteral("package_info");
        case PlatformService::Printing:
            return QStringLiteral("printing");
        case PlatformService::RichTextBridge:
            return QStringLiteral("rich_text_bridge");
        case PlatformService::ScreenInfo:
            return QStringLiteral("screen_info");
        case PlatformService::Preferences:
            return QStringLiteral("preferences");
        case PlatformService::AppleSignIn:
            return QStringLiteral("apple_sign_in");
        case PlatformService::DataExchange:
            return QStringLiteral("data_exchange");
        case PlatformService::UrlLauncher:
            return QStringLiteral("url_launcher");
        case PlatformService::WebView:
            return QStringLiteral("web_view");
        case PlatformService::WindowManager:
            return QStringLiteral("window_manager");
        case PlatformService::WindowToFront:
            return QStringLiteral("window_to_front");
    }
    return QString();
}

PlatformRegistrar::PlatformRegistrar(QString key, MethodChannelRegistry& messenger)
    : key_(std::move(key)), messenger_(&messenger) {}

void PlatformRegistrar::setPublished(std::shared_ptr<void> owner, QObject* object) {
    owned_.push_back(std::move(owner));
    if (object) published_ = object;
}

PlatformServiceRegistry::PlatformServiceRegistry(MethodChannelRegistry& messenger) : messenger_(&messenger) {}

PlatformServiceRegistry::~PlatformServiceRegistry() {
    // Plug-ins go in the reverse order of their registration, so that a later one may still
    // use an earlier one while it shuts down.
    while (!registrars_.empty()) registrars_.pop_back();
}

PlatformServiceRegistry& PlatformServiceRegistry::instance() {
    static PlatformServiceRegistry registry(MethodChannelRegistry::instance());
    return registry;
}

PlatformRegistrar& PlatformServiceRegistry::registrarFor(const QString& key) {
    if (key.isEmpty()) throw std::invalid_argument("A platform plug-in needs a key.");
    if (contains(key)) {
        throw std::logic_error(
            QStringLiteral("The platform plug-in \"%1\" is already registered.").arg(key).toStdString());
    }
    registrars_.push_back(std::make_unique<PlatformRegistrar>(key, *messenger_));
    return *registrars_.back();
}

PlatformRegistrar& PlatformServiceRegistry::registrarFor(PlatformService service) {
    return registrarFor(platformServiceKey(service));
}

bool PlatformServiceRegistry::contains(const QString& key) const {
    for (const auto& registrar : registrars_)
        if (registrar->key() == key) return true;
    return false;
}

QList<QString> PlatformServiceRegistry::registeredKeys() const {
    QList<QString> keys;
    keys.reserve(qsizetype(registrars_.size()));
    for (const auto& registrar : registrars_) keys.append(registrar->key());
    return keys;
}

QObject* PlatformServiceRegistry::valuePublishedBy(const QString& key) const {
    for (const auto& registrar : registrars_)
        if (registrar->key() == key) return registrar->published();
    return nullptr;
}

}  // namespace tessarine_studio
