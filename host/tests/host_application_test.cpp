// The host's start: the window with the application's view, the platform services in their
// order, and the spell-check channel once launching has finished.

#include "host_application.h"

#include "fake_spell_engine.h"
#include "main_window.h"
#include "core/platform/method_channel.h"
#include "spell_check_plugin.h"

#include "test_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

using namespace tessarine_host;
using tessarine_studio::MethodChannel;
using tessarine_studio::MethodChannelRegistry;
using tessarine_studio::PlatformServiceRegistry;

namespace {

// Follows one start from view to open channel, with a fake engine so that the result does not
// depend on installed dictionaries.
TEST(HostApplication, StartsTheWindowThenTheServicesThenTheSpellCheckChannel) {
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    auto engine = std::make_shared<test_support::FakeSpellEngine>();
    engine->misspelled = {QStringLiteral("teh")};
    // The placeholder makes the later emptiness check prove two things: the view factory ran, and
    // no service was registered when it did.
    QList<QString> keysWhenViewWasMade{QStringLiteral("not made")};
    HostApplication host(
        registry,
        [&] {
            keysWhenViewWasMade = registry.registeredKeys();
            return new QLabel(QStringLiteral("studio"));
        },
        hostPlatformPlugins(), engine);
    host.start();

    // The view is made first, then the 22 services are registered.
    EXPECT_TRUE(keysWhenViewWasMade.isEmpty());
    // This copy is taken before events are processed, so it holds the platform services alone.
    const QList<QString> keys = registry.registeredKeys();
    ASSERT_EQ(keys.size(), 22);
    QList<QString> expected;
    for (const auto service : tessarine_studio::platformServicesInOrder())
        expected.append(tessarine_studio::platformServiceKey(service));
    EXPECT_EQ(keys, expected);

    // The spell-check channel opens when launching has finished, once.
    const MethodChannel channel(SpellCheckPlugin::channelName(), channels);
    // start() has returned but the event loop has not run yet, so the channel must still be
    // closed. Draining the events lets launching finish.
    EXPECT_FALSE(channels.hasHandler(SpellCheckPlugin::channelName()));
    tessarine_testing::drainEvents();
    EXPECT_TRUE(host.isLaunched());
    EXPECT_TRUE(channels.hasHandler(SpellCheckPlugin::channelName()));
    // The 22 services plus the spell-check key, which must come last.
    EXPECT_EQ(registry.registeredKeys().size(), 23);
    EXPECT_EQ(registry.registeredKeys().last(), SpellCheckPlugin::pluginKey());
    // Launching is already finished, so a repeated call must leave the count at 23 and must not
    // throw.
    host.finishLaunching();
    EXPECT_EQ(registry.registeredKeys().size(), 23);

    const auto answer = channel.invokeMethodSync(QStringLiteral("check"),
                                                 QVariantMap{{QStringLiteral("text"), QStringLiteral("teh cat")}});
    ASSERT_TRUE(answer.isSuccess()) << answer.toString().toStdString();
    // The fake flags only "teh", so "cat" adds no range. This also shows that the injected engine
    // is the one serving the channel.
    EXPECT_EQ(answer.value().toList().size(), 1);
}

TEST(HostApplication, TheWindowIsFramelessTitledAndEndsTheStudioWhenClosed) {
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    HostApplication host(
        registry, [] { return new QLabel(QStringLiteral("studio")); }, hostPlatformPlugins(),
        std::make_shared<test_support::FakeSpellEngine>());
    host.start();
    MainWindow* window = host.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarine Studio"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(window->view());
    EXPECT_EQ(window->view()->parentWidget(), window);

    // The window keeps its size when its view is replaced.
    window->showNormal();
    // showNormal() clears a maximised or full-screen state first, so the size set here is the
    // window's ordinary one and can be compared after the view changes.
    window->resize(900, 640);
    window->setView(new QLabel(QStringLiteral("other")));
    EXPECT_EQ(window->size(), QSize(900, 640));

    // Qt needs both settings: the application-wide switch, and the attribute that makes this
    // window count among those whose closing ends the program.
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(window->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
