// The release-updates stream: every announcement runs the update check; the stream is kept alive
// and reconnected like the project-updates stream.

#include "live_reload_fakes.h"

#include "core/providers/release_update_stream_provider.h"
#include "core/services/update_service.h"

#include "protocol/definitions/release_and_download_records.h"

#include "test_wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessarine_studio::testing {
namespace {

using namespace tessarine_client;
using ::testing::ElementsAre;

// Counts the checks; offers `latest` as the newest release.
class CountingUpdateEnvironment : public UpdateEnvironment {
public:
    QCoro::Task<std::optional<ReleaseCandidate>> latestRelease() override {
        ++checks;
        co_return latest;
    }
    QString runningVersion() const override { return QStringLiteral("1.0.0"); }
    QString runningBuildNumber() const override { return QStringLiteral("1"); }
    std::optional<QString> dismissedVersion() const override { return std::nullopt; }
    void setDismissedVersion(const QString&) override {}
    QCoro::Task<void> download(QString, QString, std::function<void(qint64, qint64)>) override { co_return; }
    void installAndRestart(const QString&) override {}
    void openDownloadPage(const QString&) override {}

    int checks = 0;
    std::optional<ReleaseCandidate> latest;
};

class ReleaseUpdateStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            liveUpdateClockProvider.overrideWithValue(clock),
            releaseUpdatesConnectProvider.overrideWithValue(
                [s = streams](OutgoingStream<std::string> out) { return s->open(std::move(out), std::nullopt); }),
            updateEnvironmentProvider.overrideWithValue(environment),
        });
        container->read(releaseUpdateStreamProvider);
    }
    void announce(const std::string& version) {
        ReleaseUpdate update;
        update.version = version;
        streams->last()->push(update);
        tessarine_testing::drainEvents();
    }

    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    std::shared_ptr<FakeStreams<ReleaseUpdate>> streams = std::make_shared<FakeStreams<ReleaseUpdate>>();
    std::shared_ptr<CountingUpdateEnvironment> environment = std::make_shared<CountingUpdateEnvironment>();
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(ReleaseUpdateStreamTest, EveryAnnouncementRunsTheCheck) {
    ASSERT_EQ(streams->streams.size(), 1u);
    EXPECT_EQ(environment->checks, 0);
    announce("9.9.9");
    announce("9.9.9");
    EXPECT_EQ(environment->checks, 2);
}

TEST_F(ReleaseUpdateStreamTest, TheCheckDecidesNotTheAnnouncedVersion) {
    ReleaseCandidate release;
    release.version = QStringLiteral("2.0.0");
    release.packageUrl = QStringLiteral("https://example.invalid/studio.deb");
    environment->latest = release;
    announce("0.0.1");  // older than what runs, yet the server's latest release is newer
    const UpdateState state = container->read(updateProvider);
    EXPECT_EQ(state.status, UpdateStatus::available);
    ASSERT_TRUE(state.release);
    EXPECT_EQ(state.release->version, QStringLiteral("2.0.0"));
}

TEST_F(ReleaseUpdateStreamTest, KeepAliveAndBackOff) {
    EXPECT_TRUE(streams->last()->sent.empty());
    clock->tickKeepAlive();
    EXPECT_THAT(streams->last()->sent, ElementsAre("ping"));

    std::vector<std::chrono::milliseconds> delays;
    for (int i = 0; i < 7; ++i) {
        streams->last()->fail("gone");
        const auto delay = clock->pendingReconnect();
        ASSERT_TRUE(delay);
        delays.push_back(*delay);
        ASSERT_TRUE(clock->fireReconnect());
    }
    EXPECT_THAT(delays, ElementsAre(1s, 2s, 4s, 8s, 16s, 30s, 30s));
    EXPECT_EQ(streams->streams.size(), 8u);

    announce("1.2.3");
    streams->last()->end();
    EXPECT_EQ(clock->pendingReconnect(), std::optional<std::chrono::milliseconds>(1s));
}

TEST_F(ReleaseUpdateStreamTest, NothingRunsAfterDisposal) {
    auto stream = streams->last();
    stream->fail("gone");
    const auto reconnect = clock->active(false);
    ASSERT_EQ(reconnect.size(), 1u);
    container.reset();
    EXPECT_TRUE(reconnect.front()->cancelled);
    EXPECT_TRUE(stream->sinkClosed);
    EXPECT_EQ(streams->streams.size(), 1u);
}

}  // namespace
}  // namespace tessarine_studio::testing
