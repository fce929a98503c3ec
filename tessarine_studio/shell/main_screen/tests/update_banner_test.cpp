/*
 * Checks the update banner against a scripted update source: which text and buttons it shows for
 * an offer, a download and a failure. The first test lets the banner's own check find a release,
 * while the second sets the notifier's state by hand. Either way events are drained before the
 * banner is read.
 */
#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/main_screen/update_banner.h"
#include "core/services/update_service.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace tessarine_studio {
namespace {

using namespace testing;

// Answers each check at once with `release` and counts it. No version is reported as dismissed,
// and downloading or installing does nothing.
class StaticEnvironment : public UpdateEnvironment {
public:
    std::optional<ReleaseCandidate> release;
    int checks = 0;
    QCoro::Task<std::optional<ReleaseCandidate>> latestRelease() override {
        ++checks;
        co_return release;
    }
    QString runningVersion() const override { return QStringLiteral("1.0.0"); }
    QString runningBuildNumber() const override { return QStringLiteral("1"); }
    std::optional<QString> dismissedVersion() const override { return std::nullopt; }
    void setDismissedVersion(const QString&) override {}
    QCoro::Task<void> download(QString, QString, std::function<void(qint64, qint64)>) override { co_return; }
    void installAndRestart(const QString&) override {}
    void openDownloadPage(const QString&) override {}
};

TEST(UpdateBannerTest, OffersTheReleaseWithTheRightButtons) {
    struct Case {
        const char* notes;
        bool required;
        QStringList buttons;
    } cases[] = {
        {"* faster", false, {QStringLiteral("What's New"), QStringLiteral("Update Now"), QStringLiteral("Later")}},
        {"", false, {QStringLiteral("Update Now"), QStringLiteral("Later")}},
        {"* faster", true, {QStringLiteral("What's New"), QStringLiteral("Update Now")}},
    };
    // Each case gets its own container, so no update state carries over.
    for (const Case& c : cases) {
        ShellTestEnv env;
        auto updates = std::make_shared<StaticEnvironment>();
        ReleaseCandidate r;
        r.version = QStringLiteral("1.2.0");
        r.releaseNotes = QString::fromLatin1(c.notes);
        r.required = c.required;
        r.packageUrl = QStringLiteral("https://example.invalid/t.deb");
        updates->release = r;
        auto overrides = env.overrides();
        // The shared environment does not override this provider, so it is added before the
        // container is built.
        overrides.push_back(updateEnvironmentProvider.overrideWithValue(updates));
        ProviderContainer container(overrides);
        UpdateBanner banner(container);
        // The first check waits for the event loop, so the banner is still empty here.
        EXPECT_EQ(banner.text(), QString());
        EXPECT_EQ(banner.checkTimer()->interval(), 6 * 60 * 60 * 1000);
        drainEvents();
        EXPECT_EQ(updates->checks, 1);
        EXPECT_EQ(banner.text(), QStringLiteral("Tessarine Studio 1.2.0 is available"));
        EXPECT_EQ(banner.buttonLabels(), c.buttons);
    }
}

TEST(UpdateBannerTest, DownloadingAndErrorStates) {
    ShellTestEnv env;
    // `release` stays empty, so the start-up check offers nothing. It is drained before the states
    // below are set, or it could run after them.
    auto updates = std::make_shared<StaticEnvironment>();
    auto overrides = env.overrides();
    overrides.push_back(updateEnvironmentProvider.overrideWithValue(updates));
    ProviderContainer container(overrides);
    UpdateBanner banner(container);
    drainEvents();
    auto& notifier = container.read(updateProvider.notifier());
    ReleaseInfo release{QStringLiteral("1.2.0"), QStringLiteral("u"), QString(), false, QString()};
    notifier.setState(UpdateState{UpdateStatus::downloading, release, 0.333, std::nullopt});
    drainEvents();
    EXPECT_EQ(banner.text(), QStringLiteral("Downloading update… 33%"));
    // The progress bar shares the row with the buttons but is not a push button, so it is not
    // listed.
    EXPECT_TRUE(banner.buttonLabels().isEmpty());
    // Without an error text the banner falls back to "Unknown error".
    notifier.setState(UpdateState{UpdateStatus::error, release, 0.5, std::nullopt});
    drainEvents();
    EXPECT_EQ(banner.text(), QStringLiteral("Update failed: Unknown error"));
    EXPECT_EQ(banner.buttonLabels(), QStringList{QStringLiteral("Dismiss")});
    banner.pressButton(QStringLiteral("Dismiss"));
    drainEvents();
    EXPECT_EQ(banner.text(), QString());
}

}  // namespace
}  // namespace tessarine_studio
