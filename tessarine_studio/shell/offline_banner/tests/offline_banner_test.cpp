/*
 * Runs a real OfflineBanner in a window against a faked write queue and connectivity. The
 * fixture's queue() turns a WriteQueueView back into queue state, and drainEvents() lets pending
 * renders and zero timers run before the checks. The tests go through sequences of states, because
 * reloads, the "Back online." moment and the conflict dialog depend on what came before.
 */
#include "ui/components/dialogs/tessarine_dialog.h"
#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/offline_banner/offline_banner.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

namespace tessarine_studio {
namespace {

using namespace testing;

// Written as a full UUID because queue() parses it into a UuidValue.
constexpr char kConflictScene[] = "5c000000-0000-4000-8000-000000000001";

// Members are destroyed in reverse order: the watch, then the window with the banner in it, then
// the container the banner refers to, and env last. Keep the declaration order.
struct BannerFixture : ::testing::Test {
    ShellTestEnv env;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    OfflineBanner* banner = nullptr;
    std::optional<ProviderSubscription> projectWatch;

    void SetUp() override {
        container = std::make_unique<ProviderContainer>(env.overrides());
        // The current project stays watched, as the screens would watch it.
        projectWatch.emplace(container->listen(initialLoadProvider, [](const auto*, const auto&) {}));
        window = std::make_unique<QWidget>();
        window->resize(900, 500);
        banner = new OfflineBanner(*container, window.get());
        window->show();
        drainEvents();
    }
    // The queue as the banner reads it.
    void queue(WriteQueueView v) {
        std::vector<OperationEntry> entries(static_cast<std::size_t>(v.pending));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i].id = "entry-" + std::to_string(i);
            entries[i].type = "saveSceneContent";
        }
        WriteQueueState s;
        s.pending = shareEntries(std::move(entries));
        s.syncing = v.replaying;
        if (v.failed) s.lastError = QStringLiteral("refused");
        if (v.conflictSceneId)
            s.pendingConflict =
                ConflictEntry{"entry-0", tessarine_client::UuidValue::parse(v.conflictSceneId->toStdString())};
        // The cast holds only while env.overrides() puts a FakeWriteQueue behind the provider.
        static_cast<FakeWriteQueue&>(container->read(writeQueueProvider.notifier())).set(std::move(s));
        drainEvents();
    }
    int reloads() const { return *env.projectLoads - 1; }  // after the first load
    OfflineBannerKind kind() const { return banner->content().kind; }
};

TEST_F(BannerFixture, OfflineThenBackOnlineForAMoment) {
    EXPECT_EQ(kind(), OfflineBannerKind::hidden);
    env.connectivity->setOnline(false);
    queue({3, false, false, {}});
    // This studio's server is on this machine (a loopback peer): its silence is the server's,
    // whatever the network says.
    EXPECT_EQ(banner->content().text, QStringLiteral("The server cannot be reached — 3 changes queued."));
    queue({});
    env.connectivity->setOnline(true);
    drainEvents();
    EXPECT_EQ(kind(), OfflineBannerKind::backOnline);
    EXPECT_TRUE(banner->hideTimer()->isActive());
    // Checked before the start(0) below, which overwrites the interval.
    EXPECT_EQ(banner->hideTimer()->interval(), 4000);
    banner->hideTimer()->start(0);  // run the 4 seconds out at once
    drainEvents();
    EXPECT_EQ(kind(), OfflineBannerKind::hidden);
}

// The first step to {0, idle} ends a replay and reloads; the second finds replaying already false,
// so the count stays at 1.
TEST_F(BannerFixture, ReplayThatEmptiesTheQueueReloadsOnce) {
    queue({2, true, false, {}});
    EXPECT_EQ(banner->content().text, QStringLiteral("Syncing 2 changes..."));
    queue({0, false, false, {}});
    EXPECT_EQ(reloads(), 1);
    queue({0, false, false, {}});
    EXPECT_EQ(reloads(), 1);
}

TEST_F(BannerFixture, FailedReplayOffersRetry) {
    queue({1, true, false, {}});
    // The replay has ended, but failed is set and one change is left, so no reload follows.
    queue({1, false, true, {}});
    EXPECT_EQ(kind(), OfflineBannerKind::failed);
    EXPECT_EQ(reloads(), 0);
    ASSERT_TRUE(banner->retryButton()->isVisibleTo(window.get()));
    banner->retryButton()->click();
    EXPECT_EQ(env.queueCalls->flushes, 1);
}

TEST_F(BannerFixture, ConflictOpensTheDialogAndPassesTheChoice) {
    queue({1, false, false, QString::fromLatin1(kConflictScene)});
    drainEvents();
    auto dialogs = childrenOfType<TessarineDialog>(window.get());
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.front()->title(), QStringLiteral("Sync Conflict"));
    // 1 is the answer of "Keep my offline changes", which reaches resolveConflict() as true.
    dialogs.front()->closeWith(1);
    drainEvents();
    EXPECT_EQ(env.queueCalls->resolutions, std::vector<bool>{true});
}

}  // namespace
}  // namespace tessarine_studio
