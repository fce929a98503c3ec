#include "ui/components/dialogs/tessarine_dialog.h"
#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/offline_banner/offline_banner.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

namespace tessarine_studio {
namespace {

using namespace testing;

class QueueNotifier : public Notifier<WriteQueueView> {
public:
    WriteQueueView build() override { return {}; }
    void set(WriteQueueView v) { setState(std::move(v)); }
};
const NotifierProvider<QueueNotifier> testQueueProvider{"testQueueProvider"};

struct BannerFixture : ::testing::Test {
    ShellTestEnv env;
    int reloads = 0;
    int retries = 0;
    std::vector<bool> resolutions;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    OfflineBanner* banner = nullptr;

    void SetUp() override {
        env.hooks->writeQueue = [](ConsumerRef& ref) { return ref.watch(testQueueProvider); };
        env.hooks->reloadAfterReplay = [this](ProviderContainer&) { ++reloads; };
        env.hooks->retryQueue = [this](ProviderContainer&) { ++retries; };
        env.hooks->resolveConflict = [this](ProviderContainer&, bool keep) -> QCoro::Task<void> {
            resolutions.push_back(keep);
            co_return;
        };
        container = std::make_unique<ProviderContainer>(env.overrides());
        window = std::make_unique<QWidget>();
        window->resize(900, 500);
        banner = new OfflineBanner(*container, window.get());
        window->show();
        drainEvents();
    }
    void queue(WriteQueueView v) {
        container->read(testQueueProvider.notifier()).set(std::move(v));
        drainEvents();
    }
    OfflineBannerKind kind() const { return banner->content().kind; }
};

TEST_F(BannerFixture, OfflineThenBackOnlineForAMoment) {
    EXPECT_EQ(kind(), OfflineBannerKind::hidden);
    env.connectivity->setOnline(false);
    queue({3, false, false, {}});
    EXPECT_EQ(banner->content().text, QStringLiteral("No internet connection — 3 changes queued."));
    queue({});
    env.connectivity->setOnline(true);
    drainEvents();
    EXPECT_EQ(kind(), OfflineBannerKind::backOnline);
    EXPECT_TRUE(banner->hideTimer()->isActive());
    EXPECT_EQ(banner->hideTimer()->interval(), 4000);
    banner->hideTimer()->start(0);  // run the 4 seconds out at once
    drainEvents();
    EXPECT_EQ(kind(), OfflineBannerKind::hidden);
}

TEST_F(BannerFixture, ReplayThatEmptiesTheQueueReloadsOnce) {
    queue({2, true, false, {}});
    EXPECT_EQ(banner->content().text, QStringLiteral("Syncing 2 changes..."));
    queue({0, false, false, {}});
    EXPECT_EQ(reloads, 1);
    queue({0, false, false, {}});
    EXPECT_EQ(reloads, 1);
}

TEST_F(BannerFixture, FailedReplayOffersRetry) {
    queue({1, true, false, {}});
    queue({1, false, true, {}});
    EXPECT_EQ(kind(), OfflineBannerKind::failed);
    EXPECT_EQ(reloads, 0);
    ASSERT_TRUE(banner->retryButton()->isVisibleTo(window.get()));
    banner->retryButton()->click();
    EXPECT_EQ(retries, 1);
}

TEST_F(BannerFixture, ConflictOpensTheDialogAndPassesTheChoice) {
    queue({1, false, false, QStringLiteral("scene-1")});
    drainEvents();
    auto dialogs = childrenOfType<TessarineDialog>(window.get());
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.front()->title(), QStringLiteral("Sync Conflict"));
    dialogs.front()->closeWith(1);
    drainEvents();
    EXPECT_EQ(resolutions, std::vector<bool>{true});
}

}  // namespace
}  // namespace tessarine_studio
