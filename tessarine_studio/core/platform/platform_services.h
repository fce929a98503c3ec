#pragma once

// The platform services that the host registers at start, in a fixed order, and that the
// application library looks up by kind. Each service gets one registrar, keyed by its name;
// the registrar gives it the channel registry and keeps its object alive for the whole run.

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

namespace tessarine_studio {

class MethodChannelRegistry;

// In registration order.
enum class PlatformService {
    Connectivity,       // network connectivity monitoring
    FileDrop,           // dropping files onto the window
    WindowWebView,      // web views in windows of their own
    DeviceInfo,         // device information
    FilePicker,         // file picking dialogs
    FileSelector,       // file open and save dialogs and folder selection
    SecureStorage,      // secure credential storage in the system keychain
    TextToSpeech,       // text to speech
    WebAuthentication,  // web authentication in the system browser that returns to the studio
    GoogleSignIn,       // Google sign-in
    EngineContext,      // access to the host's context for native extensions
    PackageInfo,        // the application's name, version and build number
    Printing,           // printing and print preview of PDF documents
    RichTextBridge,     // the rich-text editor's native bridge (clipboard images and HTML)
    ScreenInfo,         // displays, their sizes and positions
    Preferences,        // the local key-value preferences store
    AppleSignIn,        // Sign in with Apple
    DataExchange,       // native clipboard and drag-and-drop data exchange
    UrlLauncher,        // opening addresses in the system browser
    WebView,            // the embedded web view
    WindowManager,      // frameless window, title bar, show, maximise, focus, close, position
    WindowToFront,      // bringing the studio's window to the front
};

inline constexpr std::size_t kPlatformServiceCount = 22;

// Every service in registration order.
const std::array<PlatformService, kPlatformServiceCount>& platformServicesInOrder();

// The registrar key of a service ("connectivity", "file_drop", …).
QString platformServiceKey(PlatformService service);

class PlatformRegistrar {
public:
    PlatformRegistrar(QString key, MethodChannelRegistry& messenger);

    const QString& key() const { return key_; }
    MethodChannelRegistry& messenger() const { return *messenger_; }

    // Keeps the plug-in alive as long as the registry and, when it is a QObject, lets the
    // application library find it through the registry.
    template <class T>
    T& publish(std::shared_ptr<T> plugin) {
        QObject* object = nullptr;
        if constexpr (std::is_base_of_v<QObject, T>) object = plugin.get();
        T& result = *plugin;
        setPublished(std::shared_ptr<void>(std::move(plugin)), object);
        return result;
    }

    QObject* published() const { return published_; }

private:
    void setPublished(std::shared_ptr<void> owner, QObject* object);

    QString key_;
    MethodChannelRegistry* messenger_;
    std::vector<std::shared_ptr<void>> owned_;
    QObject* published_ = nullptr;
};

class PlatformServiceRegistry {
public:
    // A registry whose services reach native code through the given channel registry.
    explicit PlatformServiceRegistry(MethodChannelRegistry& messenger);
    ~PlatformServiceRegistry();
    PlatformServiceRegistry(const PlatformServiceRegistry&) = delete;
    PlatformServiceRegistry& operator=(const PlatformServiceRegistry&) = delete;

    // The registry of the running studio, over MethodChannelRegistry::instance().
    static PlatformServiceRegistry& instance();

    MethodChannelRegistry& messenger() const { return *messenger_; }

    // The registrar of a plug-in key. Every plug-in is registered once: a second request for
    // the same key raises std::logic_error.
    PlatformRegistrar& registrarFor(const QString& key);
    PlatformRegistrar& registrarFor(PlatformService service);

    bool contains(const QString& key) const;
    // The keys in the order their registrars were requested.
    QList<QString> registeredKeys() const;

    // What the plug-in of the key published; null when it is not registered or published nothing.
    QObject* valuePublishedBy(const QString& key) const;

    template <class T>
    T* service(PlatformService service) const {
        return qobject_cast<T*>(valuePublishedBy(platformServiceKey(service)));
    }

private:
    MethodChannelRegistry* messenger_;
    std::vector<std::unique_ptr<PlatformRegistrar>> registrars_;
};

}  // namespace tessarine_studio
