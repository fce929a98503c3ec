/*
 * Checks the registry in which plug-ins register under a key and publish an object for others to
 * find. The tests cover the fixed list of services with their keys, the order in which registered
 * keys are reported, the refusal of empty and repeated keys, the channels a registrar hands on,
 * and the lookup and lifetime of published objects. Each test that registers something builds its
 * own pair of registries, so nothing carries over to the next. The channel registry is declared
 * first because the service registry refers to it and has to be destroyed before it.
 */
#include "core/platform/platform_services.h"

#include "core/platform/method_channel.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>

using namespace tessarine_studio;

namespace {

TEST(PlatformServices, FixedOrderAndKeys) {
    // Written out by hand so that a moved service or a changed key fails here; a new service needs
    // a row at its own place.
    const std::pair<PlatformService, const char*> expected[] = {
        {PlatformService::Connectivity, "connectivity"},
        {PlatformService::FileDrop, "file_drop"},
        {PlatformService::WindowWebView, "window_web_view"},
        {PlatformService::DeviceInfo, "device_info"},
        {PlatformService::FilePicker, "file_picker"},
        {PlatformService::FileSelector, "file_selector"},
        {PlatformService::SecureStorage, "secure_storage"},
        {PlatformService::TextToSpeech, "text_to_speech"},
        {PlatformService::WebAuthentication, "web_authentication"},
        {PlatformService::GoogleSignIn, "google_sign_in"},
        {PlatformService::EngineContext, "engine_context"},
        {PlatformService::PackageInfo, "package_info"},
        {PlatformService::Printing, "printing"},
        {PlatformService::RichTextBridge, "rich_text_bridge"},
        {PlatformService::ScreenInfo, "screen_info"},
        {PlatformService::Preferences, "preferences"},
        {PlatformService::AppleSignIn, "apple_sign_in"},
        {PlatformService::DataExchange, "data_exchange"},
        {PlatformService::UrlLauncher, "url_launcher"},
        {PlatformService::WebView, "web_view"},
        {PlatformService::WindowManager, "window_manager"},
        {PlatformService::WindowToFront, "window_to_front"},
    };
    const auto& order = platformServicesInOrder();
    // Stops the test on a mismatch, because the loop indexes this table by the other list's length
    // and would read past its end.
    ASSERT_EQ(order.size(), std::size(expected));
    QSet<QString> keys;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Failures name the place counted from one: index 0 is reported as 1.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(order[i], expected[i].first);
        EXPECT_EQ(platformServiceKey(order[i]), QString::fromLatin1(expected[i].second));
        keys.insert(platformServiceKey(order[i]));
    }
    // The set drops duplicates, so the sizes agree only when no two services share a key.
    EXPECT_EQ(keys.size(), qsizetype(kPlatformServiceCount));
}

TEST(PlatformServices, KeysAreListedInRegistrationOrder) {
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    EXPECT_TRUE(registry.registeredKeys().isEmpty());

    // Preferences stands after Connectivity in the fixed order but is registered before it here,
    // so the expected list shows that the order of calls decides.
    registry.registrarFor(PlatformService::Preferences);
    registry.registrarFor(QStringLiteral("SpellCheckPlugin"));
    registry.registrarFor(PlatformService::Connectivity);

    EXPECT_EQ(registry.registeredKeys(),
              (QList<QString>{QStringLiteral("preferences"), QStringLiteral("SpellCheckPlugin"),
                              QStringLiteral("connectivity")}));
    EXPECT_TRUE(registry.contains(QStringLiteral("preferences")));
    // A key from the fixed list is not contained until something registers it.
    EXPECT_FALSE(registry.contains(QStringLiteral("printing")));
}

TEST(PlatformServices, EveryPluginIsRegisteredOnce) {
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    registry.registrarFor(PlatformService::SecureStorage);
    EXPECT_THROW(registry.registrarFor(PlatformService::SecureStorage), std::logic_error);
    // Services and free-form names share one set of keys: SecureStorage already took
    // "secure_storage", so the text form collides with it.
    EXPECT_THROW(registry.registrarFor(QStringLiteral("secure_storage")), std::logic_error);
    // std::invalid_argument derives from std::logic_error, so asking for the narrower type tells
    // an empty key from a repeated one.
    EXPECT_THROW(registry.registrarFor(QString()), std::invalid_argument);
    // The three refused calls must leave no trace in the list.
    EXPECT_EQ(registry.registeredKeys(), QList<QString>{QStringLiteral("secure_storage")});
}

TEST(PlatformServices, RegistrarCarriesTheRegistrysChannels) {
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    PlatformRegistrar& registrar = registry.registrarFor(QStringLiteral("SpellCheckPlugin"));
    EXPECT_EQ(registrar.key(), QStringLiteral("SpellCheckPlugin"));
    // Addresses are compared, so a copy of the channels would not pass.
    EXPECT_EQ(&registrar.messenger(), &channels);
    EXPECT_EQ(&registry.messenger(), &channels);
}

TEST(PlatformServices, PublishedFakesAreFoundByKindAndLiveWithTheRegistry) {
    MethodChannelRegistry channels;
    // Held by pointer so that the test can destroy the registry midway and watch what it releases.
    auto registry = std::make_unique<PlatformServiceRegistry>(channels);

    auto fakeStore = std::make_shared<QObject>();
    fakeStore->setObjectName(QStringLiteral("fake secure store"));
    // Taken before the move below empties fakeStore; a weak pointer observes the object without
    // keeping it alive.
    std::weak_ptr<QObject> watchStore = fakeStore;
    registry->registrarFor(PlatformService::SecureStorage).publish(std::move(fakeStore));

    // A plug-in that is no QObject is kept alive but cannot be looked up.
    auto plain = std::make_shared<int>(3);
    std::weak_ptr<int> watchPlain = plain;
    registry->registrarFor(PlatformService::Printing).publish(std::move(plain));

    // Registered but publishing nothing, for the null lookup below.
    registry->registrarFor(PlatformService::Connectivity);

    QObject* store = registry->service<QObject>(PlatformService::SecureStorage);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->objectName(), QStringLiteral("fake secure store"));
    EXPECT_EQ(registry->service<QObject>(PlatformService::Printing), nullptr);
    EXPECT_EQ(registry->service<QObject>(PlatformService::Connectivity), nullptr);
    // WebView was never registered; the lookup answers null just as for a plug-in that published
    // nothing.
    EXPECT_EQ(registry->service<QObject>(PlatformService::WebView), nullptr);
    EXPECT_EQ(registry->valuePublishedBy(QStringLiteral("no such plug-in")), nullptr);

    // The test's own shared pointers were moved away, so only the registry can still be keeping
    // these two alive.
    EXPECT_FALSE(watchStore.expired());
    EXPECT_FALSE(watchPlain.expired());
    registry.reset();
    EXPECT_TRUE(watchStore.expired());
    EXPECT_TRUE(watchPlain.expired());
}

}  // namespace
