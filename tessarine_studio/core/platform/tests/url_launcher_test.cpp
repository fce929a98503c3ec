/*
 * Checks which addresses count as web addresses, that no other kind reaches a launcher, and which
 * launcher is chosen. The second test relies on the fake being in use from its construction on.
 * The third needs no test launcher to be set, and it publishes into the shared registry instance,
 * so its registration outlasts the test.
 */
#include "core/platform/url_launcher.h"
#include "core/platform/platform_services.h"

#include "fake_url_launcher.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace tessarine_studio;

namespace {

TEST(UrlLauncher, OnlyWebAddressesCount) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/help", true},
        {"http://127.0.0.1:8080/x?y=1", true},
        {"HTTPS://Example.org", true},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},
        {"tessarine-studio://open?x=1", false},
        {"/usr/bin/xterm", false},
        {"example.org/page", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(isWebAddress(QUrl(QString::fromUtf8(text))), expected) << text;
}

TEST(UrlLauncher, WebAddressesReachTheLauncherInUseAndOthersNever) {
    tessarine_test::FakeUrlLauncher browser;
    EXPECT_EQ(&urlLauncher(), &browser);

    EXPECT_TRUE(openWebAddress(QUrl(QStringLiteral("https://example.org/a"))));
    EXPECT_FALSE(openWebAddress(QUrl(QStringLiteral("file:///tmp/run.sh"))));
    // One entry after two calls: the file address was turned away before the launcher saw it.
    ASSERT_EQ(browser.launched.size(), 1);
    EXPECT_EQ(browser.launched.front(), QUrl(QStringLiteral("https://example.org/a")));

    // A launcher that takes nothing is reported as such.
    browser.accept = false;
    EXPECT_FALSE(openWebAddress(QUrl(QStringLiteral("https://example.org/b"))));
    // The second entry shows that the address was handed over and that the false came from the
    // launcher, not from the address check.
    EXPECT_EQ(browser.launched.size(), 2);
}

TEST(UrlLauncher, TheHostsPublishedLauncherIsUsedWhenNoTestSetsOne) {
    class Recording final : public UrlLauncher {
    public:
        bool launch(const QUrl& url) override {
            opened = url;
            return true;
        }
        QUrl opened;
    };
    // A key can be registered only once per registry, so a second run in the same process would
    // throw; it is skipped instead.
    auto& registry = PlatformServiceRegistry::instance();
    if (registry.contains(platformServiceKey(PlatformService::UrlLauncher)))
        GTEST_SKIP() << "this program already registered a launcher (a repeated run)";
    auto published = std::make_shared<Recording>();
    registry.registrarFor(PlatformService::UrlLauncher).publish(published);
    EXPECT_EQ(&urlLauncher(), published.get());
    EXPECT_TRUE(openWebAddress(QUrl(QStringLiteral("https://example.org/c"))));
    EXPECT_EQ(published->opened, QUrl(QStringLiteral("https://example.org/c")));
}

}  // namespace
