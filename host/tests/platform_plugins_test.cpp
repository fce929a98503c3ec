/*
 * Checks how the host fills the platform service registry: which keys are registered, in what
 * order, and what happens on a second attempt. The expected order comes from the studio library's
 * own service list, so the tests compare two independent routes to the same keys. Every test
 * builds its own channel registry and service registry, which keeps registrations from carrying
 * over.
 */
#include "platform_plugins.h"

#include "fake_spell_engine.h"
#include "core/platform/method_channel.h"
#include "spell_check_plugin.h"

#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>

using namespace tessarine_host;
using tessarine_studio::MethodChannelRegistry;
using tessarine_studio::PlatformRegistrar;
using tessarine_studio::PlatformService;
using tessarine_studio::PlatformServiceRegistry;

namespace {

// Builds the reference order from the service list rather than from the registry under test.
QList<QString> keysInOrder() {
    QList<QString> keys;
    for (const auto service : tessarine_studio::platformServicesInOrder())
        keys.append(tessarine_studio::platformServiceKey(service));
    return keys;
}

TEST(PlatformPlugins, HostRegistersEveryServiceOnceInTheFixedOrder) {
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    registerGeneratedPlugins(registry);

    const QList<QString> keys = registry.registeredKeys();
    ASSERT_EQ(keys.size(), 22);
    EXPECT_EQ(keys, keysInOrder());
    EXPECT_EQ(keys.first(), QStringLiteral("connectivity"));
    EXPECT_EQ(keys.last(), QStringLiteral("window_to_front"));

    // A second registration of the same plug-ins is refused rather than doubled.
    EXPECT_THROW(registerGeneratedPlugins(registry), std::logic_error);
    // The refused attempt must leave the earlier registrations in place and add none.
    EXPECT_EQ(registry.registeredKeys().size(), 22);
}

TEST(PlatformPlugins, EachEntryGetsItsOwnRegistrarInOrder) {
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    QList<QString> calls;
    std::vector<PlatformPlugin> plugins;
    for (const auto service : tessarine_studio::platformServicesInOrder()) {
        // Each entry records the key of the registrar it receives, so a swapped or repeated
        // registrar would show up in the list. The lambdas hold a reference to the list, which
        // therefore has to outlive the registration call.
        plugins.push_back({service, [&calls](PlatformRegistrar& registrar) { calls.append(registrar.key()); }});
    }
    // A test's fake keychain, published where the studio looks for it.
    plugins[6].registerWith = [&calls](PlatformRegistrar& registrar) {
        // The replacement must record its key as well, or the order check below would come up one
        // short.
        calls.append(registrar.key());
        auto store = std::make_shared<QObject>();
        store->setObjectName(QStringLiteral("in-memory secure store"));
        registrar.publish(std::move(store));
    };

    registerGeneratedPlugins(registry, plugins);

    EXPECT_EQ(calls, keysInOrder());
    // The lookup by service finds the fake only if index 6 is the position of SecureStorage in the
    // service order; a change to that order means changing the index too.
    QObject* store = registry.service<QObject>(PlatformService::SecureStorage);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->objectName(), QStringLiteral("in-memory secure store"));
}

TEST(PlatformPlugins, StartOrderRegistersServicesThenOpensTheSpellCheckChannel) {
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    registerGeneratedPlugins(registry);
    auto engine = std::make_shared<test_support::FakeSpellEngine>();
    ASSERT_NE(openSpellCheckChannel(registry, engine), nullptr);

    // The channel is opened after the services, so its key is expected at the end, as the 23rd.
    QList<QString> expected = keysInOrder();
    expected.append(QStringLiteral("SpellCheckPlugin"));
    EXPECT_EQ(registry.registeredKeys(), expected);
    EXPECT_TRUE(channels.hasHandler(QStringLiteral("com.tessarine.studio/spell_check")));

    // The channel is opened once.
    EXPECT_THROW(openSpellCheckChannel(registry, engine), std::logic_error);
}

}  // namespace
